#!/usr/bin/env bash
# Makes the seed corpus: bitmaps in every format the BMP reader takes, written by
# ImageMagick, into fuzz/corpus/bmp/, a few texts into fuzz/corpus/text/,
# Intel HEX files into fuzz/corpus/hex/, pictures of every format libvips reads
# into fuzz/corpus/picture/ and halftone inputs into fuzz/corpus/halftone/.
# The files are kept in the repository so that every run starts from the same
# seeds; run this again only to change them. It makes the same bytes each time:
# fixed seeds, no dates or other metadata.
set -euo pipefail
cd "$(dirname "$0")"
bmp=corpus/bmp
text=corpus/text
hex=corpus/hex
picture=corpus/picture
halftone=corpus/halftone
# The first three also keep the reproducers of mended faults, so they are
# written over, not emptied.
rm -rf "$picture" "$halftone"
mkdir -p "$bmp" "$text" "$hex" "$picture" "$halftone"

# Drawn pictures, so that rows and columns differ; no random source.
shapes=(-size 84x48 xc:white -fill black -draw "circle 42,24 42,6" -draw "line 0,0 83,47" -draw "rectangle 70,2 81,9")
grey=(-size 84x48 gradient:black-white)
colour=(-size 84x48 gradient:red-blue)
half_alpha=(-alpha set -channel A -evaluate set 50% +channel)

# 1 bpp in each header: core (BMP2), info (BMP3), V4/V5 (BMP).
convert "${shapes[@]}" -monochrome BMP2:"$bmp/mono_core.bmp"
convert "${shapes[@]}" -monochrome BMP3:"$bmp/mono_info.bmp"
convert "${shapes[@]}" -monochrome BMP:"$bmp/mono_v4.bmp"
convert -size 84x48 xc:black -monochrome BMP3:"$bmp/mono_black.bmp"
# 4 and 8 bpp palettes, uncompressed and RLE8 (ImageMagick writes no RLE4; it
# turns a 16-colour picture into RLE8, so RLE4 is built by hand below).
convert "${grey[@]}" -colors 16 -type Palette BMP2:"$bmp/pal4_core.bmp"
convert "${grey[@]}" -colors 16 -type Palette BMP3:"$bmp/pal4_info.bmp"
convert "${grey[@]}" -colors 100 -type Palette BMP2:"$bmp/pal8_core.bmp"
convert "${grey[@]}" -colors 100 -type Palette -compress None BMP3:"$bmp/pal8_info.bmp"
convert "${grey[@]}" -colors 100 -type Palette -compress RLE BMP3:"$bmp/rle8_info.bmp"
convert "${shapes[@]}" -monochrome -compress RLE BMP:"$bmp/rle8_v5.bmp"
# 16 bpp bitfields, 24 bpp, 32 bpp plain and with bitfields.
convert "${colour[@]}" -define bmp:subtype=RGB565 BMP:"$bmp/bf16_rgb565.bmp"
convert "${colour[@]}" -define bmp:subtype=RGB555 BMP:"$bmp/bf16_rgb555.bmp"
convert "${colour[@]}" -alpha set -define bmp:subtype=ARGB4444 BMP:"$bmp/bf16_argb4444.bmp"
convert "${colour[@]}" -type TrueColor BMP2:"$bmp/rgb24_core.bmp"
convert "${colour[@]}" -type TrueColor BMP3:"$bmp/rgb24_info.bmp"
convert "${colour[@]}" "${half_alpha[@]}" -define bmp3:alpha=true BMP3:"$bmp/rgb32_info.bmp"
convert "${colour[@]}" "${half_alpha[@]}" BMP:"$bmp/bf32_v5.bmp"
# Other sizes: a single pixel, odd widths that need row padding, a larger RLE8.
convert -size 1x1 xc:black -monochrome BMP3:"$bmp/mono_1x1.bmp"
convert -size 13x7 gradient:black-white -colors 16 -type Palette BMP3:"$bmp/pal4_13x7.bmp"
convert -size 17x9 gradient:red-blue -type TrueColor BMP3:"$bmp/rgb24_17x9.bmp"
convert -size 5x3 gradient:red-blue "${half_alpha[@]}" BMP:"$bmp/bf32_5x3.bmp"
convert -size 100x60 gradient:black-white -colors 8 -type Palette -compress RLE BMP3:"$bmp/rle8_100x60.bmp"

python3 - "$bmp" "$text" "$hex" <<'EOF'
import struct, sys
bmp, text, hexdir = sys.argv[1], sys.argv[2], sys.argv[3]

# RLE4, 84 x 48: encoded runs, an absolute run with its pad byte, deltas and
# line ends, closed by the end-of-bitmap mark.
rows = []
for y in range(48):
    if y == 20:
        rows.append(bytes([0, 2, 10, 0, 74, 0x5A, 0, 0]))  # 10 pixels right, then the rest of the row
    elif y == 31:
        rows.append(bytes([0, 2, 0, 1]))  # skips this row: it stays unwritten
    else:
        rows.append(bytes([40, 0x1E, 0, 5, 0x12, 0x34, 0x50, 0, 39, 0x77, 0, 0]))
data = b"".join(rows) + bytes([0, 1])
palette = b"".join(bytes([v * 17, v * 17, v * 17, 0]) for v in range(16))
info = struct.pack("<IiiHHIIiiII", 40, 84, 48, 1, 4, 2, len(data), 2835, 2835, 16, 0)
offset = 14 + len(info) + len(palette)
header = b"BM" + struct.pack("<IHHI", offset + len(data), 0, 0, offset)
open(f"{bmp}/rle4_info_handmade.bmp", "wb").write(header + info + palette + data)

def write(name, content):
    open(f"{text}/{name}", "wb").write(content)

sk = "Žltý kôň úpel ďábelské ódy. Ľalia, ťava, šťava; ôsmy, päť!\n"
cz = "Příliš žluťoučký kůň úpěl ďábelské ódy. Ř ř Ů ů Ě ě Ň ň\n"
write("utf8_sk_cz.txt", (sk + cz + "Hello, World!\n").encode("utf-8"))
write("utf8_bom_crlf.txt", ("\ufeff" + sk + cz).replace("\n", "\r\n").encode("utf-8"))
write("cp1250_sk_cz.txt", (sk + cz).replace("\n", "\r\n").encode("cp1250"))
write("breaks_mixed.txt", b"A\rB\nC\r\nD\n\rE\r\r\nF\n\nG\r\rH")
runs = "".join(f"A{' ' * n}B\n" for n in (1, 29, 30, 31, 32, 60, 61, 62))
write("spaces_and_signs.txt", (runs + "it's @ \\ ` { | } ~\tend [x]^_ <=> #$%&*+-./:;?\n").encode("ascii"))

# Bit text as the bitmap step writes it: 48 lines of 84 "pixel, space" pairs;
# one copy with CR LF, one with LF, other digits and a 49th line.
def bit_line(y, digits="01"):
    return "".join(digits[(x * 7 + y * 3) % 11 % len(digits)] + " " for x in range(84))
write("bits48_crlf.txt", "".join(bit_line(y) + "\r\n" for y in range(48)).encode("ascii"))
write("bits49_lf_digits.txt",
      ("".join(bit_line(y, "0123456789") + "\n" for y in range(48)) + "rest\n").encode("ascii"))

# Intel HEX: listings shaped as the tool writes them, and the other record types.
def record(kind, address, data, case=str.upper):
    body = bytes([len(data), address >> 8 & 0xFF, address & 0xFF, kind]) + bytes(data)
    return ":" + case((body + bytes([-sum(body) & 0xFF])).hex())

def records(start, data, size=16):
    return [record(0, start + at, data[at:at + size]) for at in range(0, len(data), size)]

END = ":00000001FF"
image = bytes((i * 37) & 0xFF for i in range(504))
def listing(name, lines, eol="\r\n"):
    open(f"{hexdir}/{name}", "w", newline="").write("".join(line + eol for line in lines))
listing("image.hex", records(0, image) + [END])
listing("two_images_two_batches.hex", records(0, image + image[::-1]) + [END] + records(0, image) + [END])
listing("text.hex", records(0, bytes((i * 11) & 0xFF for i in range(8192))) + [END])
listing("only_end.hex", [END, END])
listing("extended.hex", [record(2, 0, [0x10, 0]), *records(0xFFF0, image[:32]), record(4, 0, [0, 2]),
                         *records(0xFFF8, image[:8], 8), record(3, 0, [0, 0, 1, 0]), record(5, 0, [0, 2, 0, 0]), END],
        eol="\n")
listing("lower_case.hex", [record(0, 0x20, image[:16], str.lower), END.lower()], eol="\n")
EOF

# Pictures for the picture reader, made by ImageMagick, libvips and librsvg:
# each format's common kinds, odd sizes, and a few cut short.
# No metadata, so no dates: -strip everywhere, and PNG's time chunks left out.
png=(-strip -define png:exclude-chunks=date,time)
plasma=(-seed 7 -size 84x48 plasma: -blur 0x1 -depth 8)
# Uncompressed kinds smaller, and odd-sized so that rows need padding.
small_colour=(-size 41x23 gradient:red-blue)
convert "${shapes[@]}" -monochrome -depth 1 "${png[@]}" PNG:"$picture/png_grey1.png"
convert "${grey[@]}" -type Grayscale -depth 8 "${png[@]}" PNG:"$picture/png_grey8.png"
convert "${grey[@]}" -type Grayscale -depth 16 "${png[@]}" PNG:"$picture/png_grey16.png"
convert "${grey[@]}" "${half_alpha[@]}" -type GrayscaleAlpha -depth 8 "${png[@]}" PNG:"$picture/png_grey_alpha.png"
convert "${colour[@]}" -depth 8 "${png[@]}" PNG24:"$picture/png_rgb8.png"
convert "${colour[@]}" -depth 16 "${png[@]}" PNG48:"$picture/png_rgb16.png"
convert "${colour[@]}" "${half_alpha[@]}" -depth 8 "${png[@]}" PNG32:"$picture/png_rgba8.png"
convert "${colour[@]}" "${half_alpha[@]}" -depth 16 "${png[@]}" PNG64:"$picture/png_rgba16.png"
convert "${plasma[@]}" -colors 16 "${png[@]}" PNG8:"$picture/png_palette.png"
convert "${shapes[@]}" -transparent white "${png[@]}" PNG8:"$picture/png_palette_transparent.png"
convert "${colour[@]}" -depth 8 -interlace PNG "${png[@]}" PNG24:"$picture/png_interlaced.png"
convert -size 1x1 xc:gray40 "${png[@]}" PNG:"$picture/png_1x1.png"
convert -size 400x20 gradient:black-white -depth 8 "${png[@]}" PNG:"$picture/png_wide_400x20.png"
convert -size 20x300 gradient:white-black -depth 8 "${png[@]}" PNG:"$picture/png_tall_20x300.png"

convert "${plasma[@]}" -strip -quality 80 -sampling-factor 2x2 "$picture/jpeg_baseline.jpg"
convert "${plasma[@]}" -strip -quality 80 -sampling-factor 1x1 "$picture/jpeg_444.jpg"
convert "${plasma[@]}" -strip -quality 80 -interlace JPEG "$picture/jpeg_progressive.jpg"
convert "${plasma[@]}" -strip -quality 80 -colorspace Gray "$picture/jpeg_grey.jpg"
convert "${plasma[@]}" -strip -quality 80 -colorspace CMYK "$picture/jpeg_cmyk.jpg"

convert "${plasma[@]}" -strip -colors 64 "$picture/gif_still.gif"
convert "${shapes[@]}" -strip -transparent white "$picture/gif_transparent.gif"
convert "${colour[@]}" -strip -colors 32 -interlace GIF "$picture/gif_interlaced.gif"
convert -delay 20 -loop 0 \( "${shapes[@]}" \) \( "${shapes[@]}" -rotate 180 \) \( "${grey[@]}" -colors 8 \) \
    -strip "$picture/gif_animated.gif"

convert "${plasma[@]}" -strip -quality 75 "$picture/webp_lossy.webp"
convert "${shapes[@]}" -strip -define webp:lossless=true "$picture/webp_lossless.webp"
convert "${colour[@]}" "${half_alpha[@]}" -strip -quality 75 "$picture/webp_alpha.webp"
vips webpsave "$picture/gif_animated.gif[n=-1]" "$picture/webp_animated.webp" --strip

convert "${small_colour[@]}" -strip -depth 8 -compress None -define tiff:rows-per-strip=4 "$picture/tiff_strips.tif"
convert "${colour[@]}" -strip -depth 8 -compress Zip -define tiff:tile-geometry=16x16 "$picture/tiff_tiled.tif"
convert "${colour[@]}" -strip -depth 16 -compress Zip "$picture/tiff_16bit_deflate.tif"
convert "${grey[@]}" -strip -type Grayscale -depth 8 -compress LZW "$picture/tiff_grey_lzw.tif"
convert "${shapes[@]}" -strip -monochrome -compress Group4 "$picture/tiff_group4.tif"
convert "${colour[@]}" -strip -colorspace CMYK -compress Zip "$picture/tiff_cmyk.tif"
convert "${colour[@]}" "${half_alpha[@]}" -strip -compress Zip "$picture/tiff_alpha.tif"
convert \( "${shapes[@]}" \) \( "${grey[@]}" \) -strip -compress Zip "$picture/tiff_two_pages.tif"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
convert "${plasma[@]}" -strip PNG24:"$scratch/plasma.png"
convert "${colour[@]}" "${half_alpha[@]}" -strip PNG32:"$scratch/alpha.png"
vips heifsave "$picture/png_rgb16.png" "$picture/heic_12bit.heic" --strip
vips heifsave "$scratch/plasma.png" "$picture/heic_8bit.heic" --strip --bitdepth 8
vips heifsave "$scratch/plasma.png" "$picture/avif.avif" --strip --compression av1
vips heifsave "$scratch/alpha.png" "$picture/avif_alpha.avif" --strip --compression av1 --bitdepth 8
vips jp2ksave "$scratch/plasma.png" "$picture/jpeg2000.jp2" --strip
vips jxlsave "$scratch/plasma.png" "$picture/jpegxl.jxl" --strip

convert "${shapes[@]}" -monochrome BMP3:"$picture/bmp_1bit.bmp"
convert "${grey[@]}" -colors 16 -type Palette BMP3:"$picture/bmp_4bit.bmp"
convert "${plasma[@]}" -colors 100 -type Palette -compress None BMP3:"$picture/bmp_8bit.bmp"
convert "${grey[@]}" -colors 100 -type Palette -compress RLE BMP3:"$picture/bmp_rle8.bmp"
convert "${small_colour[@]}" -type TrueColor BMP3:"$picture/bmp_24bit.bmp"
convert "${small_colour[@]}" "${half_alpha[@]}" BMP:"$picture/bmp_32bit.bmp"

convert -size 41x23 gradient:black-white -strip -depth 8 "$picture/pnm_grey.pgm"
convert "${small_colour[@]}" -strip -depth 8 "$picture/pnm_rgb.ppm"

cat >"$picture/svg_simple.svg" <<'SVG'
<svg xmlns="http://www.w3.org/2000/svg" width="84" height="48" viewBox="0 0 84 48">
  <rect width="84" height="48" fill="white"/>
  <circle cx="42" cy="24" r="18" fill="black"/>
  <path d="M0 0 L83 47" stroke="black" stroke-width="2"/>
  <rect x="60" y="2" width="21" height="18" fill="#808080" opacity="0.5"/>
</svg>
SVG
cat >"$picture/svg_external.svg" <<'SVG'
<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="84" height="48">
  <image x="0" y="0" width="42" height="48" xlink:href="png_rgb8.png"/>
  <image x="42" y="0" width="42" height="48" xlink:href="https://example.invalid/picture.png"/>
</svg>
SVG
# cairo dates its PDF files by SOURCE_DATE_EPOCH when it is set.
SOURCE_DATE_EPOCH=0 rsvg-convert -f pdf -o "$picture/pdf_one_page.pdf" "$picture/svg_simple.svg"

python3 - "$picture" <<'EOF'
import struct, sys, zlib
picture = sys.argv[1]

def read(name):
    return open(f"{picture}/{name}", "rb").read()

def write(name, content):
    open(f"{picture}/{name}", "wb").write(content)

# A top-down BMP, which ImageMagick does not write: rows top first, height negative.
bmp = read("bmp_24bit.bmp")
offset, = struct.unpack_from("<I", bmp, 10)
width, height = struct.unpack_from("<ii", bmp, 18)
stride = (width * 3 + 3) // 4 * 4
rows = [bmp[offset + y * stride:offset + (y + 1) * stride] for y in range(height)]
write("bmp_top_down.bmp", bmp[:22] + struct.pack("<i", -height) + bmp[26:offset] + b"".join(reversed(rows)))

# A JPEG that says it is to be turned a quarter clockwise (EXIF orientation 6),
# in an APP1 segment after the start of image.
tiff = b"MM\0\x2a" + struct.pack(">I", 8) + struct.pack(">HHHIHHI", 1, 0x0112, 3, 1, 6, 0, 0)
app1 = b"Exif\0\0" + tiff
jpeg = read("jpeg_baseline.jpg")
write("jpeg_exif_rotated.jpg", jpeg[:2] + b"\xff\xe1" + struct.pack(">H", len(app1) + 2) + app1 + jpeg[2:])

# A thin grey PNG, 1 x 35845: filling the display with it must take a sliver
# of its working picture, never grow it (to 84 x 3010980 pixels).
rows = zlib.compress(bytes(2 * 35845), 9)
def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
thin = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 1, 35845, 8, 0, 0, 0, 0))
        + chunk(b"IDAT", rows) + chunk(b"IEND", b""))
thin += b"\0" * ((1 - len(thin)) % 3)  # bytes after the end, which a PNG reader leaves
write("png_thin_1x35845.png", thin)

# Cut short: the first half of a file.
for name in ("png_rgb8.png", "jpeg_baseline.jpg", "gif_animated.gif", "webp_lossy.webp", "tiff_strips.tif"):
    stem, _, ext = name.rpartition(".")
    data = read(name)
    write(f"{stem}_cut_in_half.{ext}", data[:len(data) // 2])
EOF

# Halftone inputs: the threshold, the method, invert and the picture's form
# (see fuzz/halftone_fuzz.cpp), a dot to change, then the picture's bytes.
python3 - "$halftone" <<'EOF'
import sys
halftone = sys.argv[1]
NONE, FLOYD_STEINBERG, ATKINSON, ORDERED = range(4)
BYTES, BITS, GREY, RUNS = range(4)

def seed(name, percent, method, form, picture, invert=False, changed=1000):
    head = bytes([percent, method | invert << 2 | form << 3, changed >> 8, changed & 0xFF])
    open(f"{halftone}/{name}", "wb").write(head + bytes(picture))

ramp = range(256)
bands = [v for v, n in ((0, 40), (64, 83), (128, 84), (191, 84), (240, 84), (255, 30)) for _ in range(n)]
for method, name in ((NONE, "none"), (FLOYD_STEINBERG, "floyd_steinberg"), (ATKINSON, "atkinson"), (ORDERED, "ordered")):
    seed(f"{name}_ramp_50", 50, method, BYTES, ramp)
    seed(f"{name}_bands_35_inverted", 35, method, BYTES, bands, invert=True, changed=2100)
    seed(f"{name}_runs_65", 65, method, RUNS, [0, 40, 128, 83, 255, 10, 64, 200, 250, 255])
seed("none_ramp_0", 0, NONE, BYTES, ramp)
seed("none_ramp_100", 100, NONE, BYTES, ramp)
seed("floyd_steinberg_grey_128", 50, FLOYD_STEINBERG, GREY, [128])
seed("atkinson_grey_240", 50, ATKINSON, GREY, [240])
seed("ordered_white_100", 100, ORDERED, GREY, [255])
seed("ordered_black_49", 49, ORDERED, GREY, [0])
seed("floyd_steinberg_bits_1", 1, FLOYD_STEINBERG, BITS, [0x0F, 0x33, 0x55, 0xFF, 0x00, 0x81])
seed("atkinson_bits_0", 0, ATKINSON, BITS, [0x0F, 0x33, 0x55, 0xFF, 0x00, 0x81])
seed("ordered_bits_50", 50, ORDERED, BITS, [0xF0, 0xCC, 0xAA])
EOF
ls -l "$bmp" "$text" "$hex" "$picture" "$halftone"
