#!/usr/bin/python3
"""tavrik-cli prepare on pictures of every common format, made by ImageMagick:
the bitmap it writes is taken by `image`, and the listing, read back by
python's intelhex, holds the picture's dark parts as set bits, dot for dot
where ImageMagick's own framing and threshold of the same picture is clear."""

import os
import re
import shutil
import struct
import subprocess
import unittest

from intelhex import IntelHex

from bitmaps import HEIGHT, WIDTH, read_bytes
from e2e import FolderCase, runner, take_program

CLI = take_program()

# Drawn large, with parts of every lightness the threshold must tell apart:
# black, a dark navy, a light yellow that must stay white, and white.
SCENE = ["-size", "200x120", "xc:white",
         "-fill", "black", "-draw", "circle 60,60 60,14",
         "-fill", "#000050", "-draw", "rectangle 120,20 180,55",
         "-fill", "#FFFFB0", "-draw", "rectangle 120,70 180,105",
         "-fill", "black", "-draw", "rectangle 125,75 140,100",
         "-stroke", "black", "-strokewidth", "8", "-draw", "line 10,110 190,110"]
# The same on a transparent canvas: the parts drawn are opaque, the rest is
# transparent black, which must come out white.
CLEAR_SCENE = ["-size", "200x120", "xc:none",
               "-fill", "black", "-draw", "circle 60,60 60,14",
               "-fill", "rgba(0,0,0,0.3)", "-draw", "rectangle 120,20 180,100"]

FRAMES = {"--fit": ["-resize", "84x48", "-gravity", "center", "-extent", "84x48"],
          "--fill": ["-resize", "84x48^", "-gravity", "center", "-extent", "84x48"],
          "--stretch": ["-resize", "84x48!"]}


# Prepare's halftone as it was before it picked a method and stretched the
# tones: a threshold at 50 % on the picture's own greys, as ImageMagick's
# reference is made.
PLAIN = ("--keep-tones", "--threshold", "50")
# What prepare says when it picks the method itself.
PICKED = r": (many tones, as a photo has: dithered|two tones far apart, [^:]* as a drawing has: thresholded) as "

run = runner(CLI)
# What tavrik-cli prepare runs, beside it; its private "read" gives the window a picture.
read = runner(os.path.join(os.path.dirname(CLI), "tavrik-prepare"), text=False)


def convert(*args):
    subprocess.run(["convert", *args], check=True)


def pbm_dots(args):
    """The dots of what ImageMagick writes as a plain PBM (1 = black), top row first."""
    out = subprocess.run(["convert", *args, "-compress", "none", "pbm:-"], check=True,
                         capture_output=True, text=True).stdout.split()
    width, height = int(out[1]), int(out[2])
    bits = [int(v) for v in "".join(out[3:])]
    return [[bits[r * width + c] == 1 for c in range(width)] for r in range(height)]


def reference(picture, frame="--fit", threshold=50):
    """ImageMagick's framing of the picture on white, thresholded on its grey."""
    return pbm_dots([picture, "-background", "white", "-flatten", *FRAMES[frame],
                     "-colorspace", "Gray", "-threshold", f"{threshold}%"])


def listing_dots(hex_path):
    """The dots of the listing's one display image, read back by intelhex: byte
    c of bank b holds column c of dot rows 8b to 8b + 7, bit 0 the top one."""
    image = IntelHex(hex_path).tobinarray(start=0, size=WIDTH * HEIGHT // 8)
    return [[(image[(r // 8) * WIDTH + c] >> (r % 8)) & 1 == 1 for c in range(WIDTH)] for r in range(HEIGHT)]


def grey_picture(path, rows):
    """An 84 x 48 picture of exactly these grey values (rows of 84), so that no
    resampling comes between the values and the dots."""
    pgm = path + ".pgm"
    with open(pgm, "w") as out:
        out.write(f"P2\n{WIDTH} {HEIGHT}\n255\n")
        for row in rows:
            out.write(" ".join(str(v) for v in row) + "\n")
    convert(pgm, path)
    return path


def off_edge(dots, expected):
    """The dots that differ where the expected picture is the same all round
    them: a difference at an edge is resampling, anywhere else a fault."""
    bad = []
    for r in range(HEIGHT):
        for c in range(WIDTH):
            if dots[r][c] == expected[r][c]:
                continue
            around = {expected[y][x] for y in range(max(r - 1, 0), min(r + 2, HEIGHT))
                      for x in range(max(c - 1, 0), min(c + 2, WIDTH))}
            if len(around) == 1:
                bad.append((c, r))
    return bad


def working_picture(data):
    """The picture `tavrik-prepare read` writes: "TVGP", width, height, frames
    and whether the darkest shrink follows, then the pixels, row by row."""
    assert data[:4] == b"TVGP", data[:24]
    width, height, frames, darkest = struct.unpack("<4I", data[4:20])
    size = width * height
    assert len(data) == 20 + size * (1 + darkest), (len(data), width, height, darkest)
    rows = [data[20 + r * width:20 + (r + 1) * width] for r in range(height)]
    return width, height, frames, rows, data[20 + size:] if darkest else None


def count(dots, columns=range(WIDTH)):
    return sum(row[c] for row in dots for c in columns)


class Prepare(FolderCase):
    prefix = "tavrik-prepare-"

    def prepare(self, picture, *options, name="out.bmp"):
        out = self.path(name)
        result = run("prepare", picture, "-o", out, *options, cwd=self.dir)
        self.assertEqual(result.returncode, 0, result.stderr)
        if {"--threshold", "--dither"} & set(options):
            self.assertEqual(result.stderr, "", picture)
        else:
            self.assertRegex(result.stderr, "^" + re.escape(picture) + PICKED + r"[^\n]*\n$")
        return out

    def listed(self, bitmap):
        """The bitmap through `image` as a user runs it, with no --as-is, read back."""
        hex_path = self.path("temp.hex")
        result = run("image", bitmap, "-o", hex_path, cwd=self.dir)
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        return listing_dots(hex_path)

    def assertLike(self, dots, expected):
        bad = off_edge(dots, expected)
        self.assertEqual(bad, [], "dots that differ away from any edge")
        differing = sum(a != b for row_a, row_b in zip(dots, expected) for a, b in zip(row_a, row_b))
        # Upscaling filters differ most: a circle grown 1.4 times comes out a dot wider in places.
        self.assertLess(differing, 0.06 * WIDTH * HEIGHT)

    def test_every_format_comes_out_as_its_dark_parts(self):
        scene = self.path("scene.png")
        convert(*SCENE, scene)
        top_down = self.path("top_down.bmp")
        convert(scene, "-type", "truecolor", "BMP3:" + top_down)
        data = bytearray(read_bytes(top_down))
        offset, width, height = (int.from_bytes(data[at:at + 4], "little") for at in (10, 18, 22))
        row = (3 * width + 3) // 4 * 4
        rows = [data[offset + i * row: offset + (i + 1) * row] for i in range(height)]
        data[22:26] = (-height).to_bytes(4, "little", signed=True)
        data[offset:] = b"".join(reversed(rows))
        with open(top_down, "wb") as out:
            out.write(data)
        formats = [
            ("png", "PNG24:"), ("palette.png", "PNG8:"), ("grey.png", "-colorspace", "Gray", "PNG:"),
            ("deep.png", "-depth", "16", "PNG48:"), ("photo.jpg", "-quality", "90", "JPEG:"),
            ("cmyk.jpg", "-colorspace", "CMYK", "JPEG:"), ("gif", "GIF:"), ("webp", "-quality", "90", "WEBP:"),
            ("lossless.webp", "-define", "webp:lossless=true", "WEBP:"), ("tiff", "-compress", "lzw", "TIFF:"),
            ("deep.tiff", "-depth", "16", "TIFF:"), ("24.bmp", "-type", "truecolor", "BMP3:"),
            ("8.bmp", "-type", "palette", "BMP3:"), ("rle.bmp", "-type", "palette", "-compress", "RLE", "BMP3:"),
            ("4.bmp", "-colors", "8", "-type", "palette", "BMP3:"), ("1.bmp", "-threshold", "50%", "-type",
                                                                    "bilevel", "BMP3:"),
            ("v5.bmp", "-type", "truecolor", "BMP:")]
        pictures = [top_down]
        for name, *args in formats:
            path = self.path("scene." + name)
            convert(scene, *args[:-1], args[-1] + path)
            pictures.append(path)
        self.assertEqual(read_bytes(self.path("scene.rle.bmp"))[30], 1)  # RLE8 indeed
        self.assertEqual(read_bytes(self.path("scene.4.bmp"))[28], 4)
        for picture in pictures:
            with self.subTest(os.path.basename(picture)):
                bitmap = self.prepare(picture, *PLAIN)
                expected = reference(picture)
                self.assertGreater(count(expected), 400)
                self.assertLike(self.listed(bitmap), expected)

    def test_the_bitmap_is_the_usual_one_bit_file_that_a_viewer_shows_as_listed(self):
        scene = self.path("scene.png")
        convert(*SCENE, scene)
        bitmap = self.prepare(scene)
        data = read_bytes(bitmap)
        self.assertEqual(len(data), 638)
        self.assertEqual(data[:2] + data[10:11] + data[28:29], b"BM\x3e\x01")
        self.assertGreater(int.from_bytes(data[22:26], "little", signed=True), 0)  # bottom row first
        self.assertEqual(data[54:62], b"\xff\xff\xff\x00\x00\x00\x00\x00")  # entry 0 white, entry 1 black
        self.assertEqual(pbm_dots([bitmap]), self.listed(bitmap))
        check = run("preview", self.path("temp.hex"), "--from", bitmap, cwd=self.dir)
        self.assertEqual(check.returncode, 0, check.stderr)
        self.assertIn("image 1: every dot matches " + bitmap + "\n", check.stdout)
        self.assertNotIn("note:", check.stdout)

    def test_each_framing_against_imagemagick(self):
        # Wider than the display, and taller, so that each framing has something to do; of
        # sizes that leave even margins, as ImageMagick centres an odd one a dot lower.
        for size in ("210x60", "60x120"):
            picture = self.path(f"shape{size}.png")
            convert("-size", size, "xc:white", "-fill", "black", "-draw", "circle 30,30 30,8",
                    "-draw", f"rectangle 0,0 {int(size.split('x')[0]) - 1},5", picture)
            for frame in FRAMES:
                with self.subTest(size=size, frame=frame):
                    self.assertLike(self.listed(self.prepare(picture, frame, *PLAIN)), reference(picture, frame))

    def test_transparent_parts_are_background(self):
        for name, fmt in (("clear.png", "PNG32:"), ("clear16.png", "PNG64:"), ("clear.webp", "WEBP:"),
                          ("clear.tiff", "TIFF:"), ("clear.bmp", "BMP:")):
            with self.subTest(name):
                picture = self.path(name)
                convert(*CLEAR_SCENE, "-define", "webp:lossless=true", fmt + picture)
                dots = self.listed(self.prepare(picture, *PLAIN))
                self.assertLike(dots, reference(picture))
                self.assertEqual(count(dots, range(50, WIDTH)), 0)  # the faint rectangle is light on white
                self.assertGreater(count(dots), 300)  # the opaque circle is there
        # A GIF whose transparent colour is black.
        gif = self.path("clear.gif")
        convert("-size", "200x120", "xc:black", "-fill", "white", "-draw", "rectangle 100,0 199,119",
                "-transparent", "black", gif)
        self.assertEqual(count(self.listed(self.prepare(gif))), 0)

    def test_the_default_picks_the_method_and_says_which(self):
        # A drawing of two inks, anti-aliased; a photo-like field of greys.
        drawing = self.path("drawing.png")
        convert("-size", "300x200", "xc:white", "-fill", "#202060", "-draw", "circle 150,100 150,20",
                "-stroke", "#202060", "-strokewidth", "6", "-draw", "line 0,190 299,10", drawing)
        photo = self.path("photo.png")
        convert("-size", "300x200", "plasma:gray40-gray70", "-colorspace", "Gray", "-seed", "7", photo)
        for picture, same, words in ((drawing, ["--threshold", "50"], "thresholded as --threshold 50 does"),
                                     (photo, ["--dither", "atkinson"], "dithered as --dither atkinson does")):
            with self.subTest(os.path.basename(picture)):
                result = run("prepare", picture, "-o", self.path("picked.bmp"), cwd=self.dir)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertIn(words, result.stderr)
                self.assertEqual(len(result.stderr.splitlines()), 1)
                given = self.prepare(picture, *same, name="given.bmp")
                self.assertEqual(read_bytes(self.path("picked.bmp")), read_bytes(given))
        # Its dark ink comes out solid: the tones were stretched before the threshold.
        dots = self.listed(self.prepare(drawing))
        self.assertLike(dots, pbm_dots([drawing, *FRAMES["--fit"], "-colorspace", "Gray", "-threshold", "30%"]))

    def test_a_small_picture_grows_in_whole_squares_on_its_background(self):
        # 30 x 17 pixels of every other kind: grown twice, each pixel 2 x 2
        # dots, as ImageMagick's -scale repeats it, on a margin of 12 and 7.
        small = self.path("small.png")
        convert("-size", "30x17", "pattern:checkerboard", "-threshold", "50%", small)
        expected = pbm_dots([small, "-scale", "200%", "-background", "white", "-gravity", "center",
                             "-extent", "84x48"])
        self.assertEqual(self.listed(self.prepare(small, *PLAIN)), expected)
        self.assertEqual(self.listed(self.prepare(small, *PLAIN, "--background", "black")),
                         [[dot or not (12 <= c < 72 and 7 <= r < 41) for c, dot in enumerate(row)]
                          for r, row in enumerate(expected)])
        # A transparent one shows the background through it.
        clear = self.path("clear-icon.png")
        convert("-size", "20x20", "xc:none", "-fill", "black", "-draw", "rectangle 5,5 14,14", clear)
        on_white = self.listed(self.prepare(clear, *PLAIN))
        on_black = self.listed(self.prepare(clear, *PLAIN, "--background", "black"))
        self.assertEqual(count(on_white), 20 * 20)  # the 10 x 10 square, grown twice
        self.assertEqual(count(on_black), WIDTH * HEIGHT)

    def test_threshold_and_invert_on_exact_greys(self):
        values = [min(255, 25 * (c * 11 // WIDTH)) for c in range(WIDTH)]  # 11 bands: 0, 25, ... 250
        bands = grey_picture(self.path("bands.png"), [values] * HEIGHT)
        for threshold in (0, 10, 30, 50, 98, 100):
            for invert in (False, True):
                with self.subTest(threshold=threshold, invert=invert):
                    options = ["--keep-tones", "--threshold", str(threshold)] + (["--invert"] if invert else [])
                    dots = self.listed(self.prepare(bands, *options))
                    dark = [v < threshold * 255 / 100 for v in values]
                    self.assertEqual(dots, [[d != invert for d in dark]] * HEIGHT)
        white = grey_picture(self.path("white.png"), [[255] * WIDTH] * HEIGHT)
        self.assertEqual(count(self.listed(self.prepare(white, "--threshold", "100"))), 0)
        # Stretched, the bands' two middle greys part the darker half from the lighter one.
        stretched = self.listed(self.prepare(bands, "--threshold", "50"))
        self.assertEqual(stretched, [[v < 125 for v in values]] * HEIGHT)

    def test_each_dither_keeps_the_greys(self):
        gradient = grey_picture(self.path("gradient.png"),
                                [[round(255 * c / (WIDTH - 1)) for c in range(WIDTH)]] * HEIGHT)
        grey = grey_picture(self.path("grey.png"), [[128] * WIDTH] * HEIGHT)
        self.assertEqual(count(self.listed(self.prepare(grey, "--threshold", "50"))), 0)  # without dither: all light
        seen = {}
        for method in ("floyd-steinberg", "atkinson", "ordered"):
            with self.subTest(method):
                dots = self.listed(self.prepare(gradient, "--dither", method, "--keep-tones"))
                for band in range(4):  # each quarter of the gradient holds its share of dark dots
                    columns = range(band * 21, band * 21 + 21)
                    mean = sum(1 - c / (WIDTH - 1) for c in columns) / len(columns)
                    self.assertAlmostEqual(count(dots, columns) / (21 * HEIGHT), mean, delta=0.08)
                half = self.listed(self.prepare(grey, "--dither", method))
                self.assertAlmostEqual(count(half) / (WIDTH * HEIGHT), 0.5, delta=0.03)
                inverted = self.listed(self.prepare(gradient, "--dither", method, "--keep-tones", "--invert"))
                self.assertEqual(inverted, [[not d for d in row] for row in dots])
                seen[method] = dots
        self.assertEqual(len({str(d) for d in seen.values()}), 3)
        # An 8 x 8 Bayer matrix: every whole tile of mid grey holds exactly 32 dark dots.
        ordered = self.listed(self.prepare(grey, "--dither", "ordered"))
        for tile_row in range(HEIGHT // 8):
            for tile_column in range(WIDTH // 8):
                tile = sum(ordered[tile_row * 8 + y][tile_column * 8 + x] for y in range(8) for x in range(8))
                self.assertEqual(tile, 32, (tile_column, tile_row))

    def test_what_is_not_a_picture_is_refused_and_nothing_is_written(self):
        scene = self.path("scene.png")
        convert(*SCENE, scene)
        jpeg = self.path("scene.jpg")
        convert(scene, jpeg)
        cases = {"text.png": b"not a picture at all\n", "empty.png": b"",
                 "cut.png": read_bytes(scene)[:300], "cut.jpg": read_bytes(jpeg)[:2000]}
        for name, data in cases.items():
            with open(self.path(name), "wb") as out:
                out.write(data)
        os.mkdir(self.path("folder.png"))
        rows = [
            ("text.png", "it is not a picture in a format read here: PNG, JPEG, GIF, WebP, TIFF, HEIF, AVIF or BMP"),
            ("empty.png", "it is not a picture in a format read here: PNG, JPEG, GIF, WebP, TIFF, HEIF, AVIF or BMP"),
            ("cut.png", None), ("cut.jpg", None),
            ("missing.png", f'Cannot open file "{self.path("missing.png")}". No such file or directory.'),
            ("folder.png", f'Cannot open file "{self.path("folder.png")}". Is a directory.'),
            ("/dev/null", 'Cannot open file "/dev/null". Not a regular file.'),
        ]
        earlier = b"the earlier bytes"
        for name, why in rows:
            for existing in (False, True):
                with self.subTest(name=name, existing=existing):
                    out = self.path("out.bmp")
                    if existing:
                        with open(out, "wb") as handle:
                            handle.write(earlier)
                    elif os.path.exists(out):
                        os.remove(out)
                    picture = self.path(name)
                    result = run("prepare", picture, "-o", out, cwd=self.dir)
                    self.assertEqual(result.returncode, 1)
                    if why is None or why.startswith("it "):
                        self.assertTrue(result.stderr.startswith(f'Cannot read the picture "{picture}": '),
                                        result.stderr)
                        if why:
                            self.assertEqual(result.stderr, f'Cannot read the picture "{picture}": {why}.\n')
                        self.assertEqual(result.stderr.count("\n"), 1, result.stderr)
                    else:
                        self.assertEqual(result.stderr, why + "\n")
                    self.assertEqual(read_bytes(out) if existing else os.path.exists(out),
                                     earlier if existing else False)
                    self.assertEqual(sorted(os.listdir(self.dir)),
                                     sorted(list(cases) + ["folder.png", "scene.png", "scene.jpg"]
                                            + (["out.bmp"] if existing else [])))

    def test_the_picture_is_never_overwritten(self):
        picture = self.path("logo.bmp")
        convert(*SCENE, "BMP3:" + picture)
        before = read_bytes(picture)
        os.link(picture, self.path("same.bmp"))
        for out in ("logo.bmp", "./logo.bmp", "same.bmp"):
            with self.subTest(out):
                result = run("prepare", picture, "-o", out, cwd=self.dir)
                self.assertEqual(result.returncode, 1)
                self.assertIn("would be lost: nothing was written", result.stderr)
                self.assertEqual(read_bytes(picture), before)

    def test_a_wrong_command_line_is_a_usage_error(self):
        scene = self.path("scene.png")
        convert(*SCENE, scene)
        rows = [
            ([scene], "prepare needs -o BITMAP.bmp, the bitmap to write"),
            ([scene, "-o", "out.BMP"], 'the bitmap prepare writes must have the extension ".bmp", written in lower '
                                       "case"),
            ([scene, "-o", "out.png"], 'the bitmap prepare writes must have the extension ".bmp", written in lower '
                                       "case"),
            (["-o", "out.bmp"], "prepare takes exactly one picture"),
            ([scene, scene, "-o", "out.bmp"], "prepare takes exactly one picture"),
            ([scene, "-o", "out.bmp", "--fit", "--fill"], "give one of --fit, --fill and --stretch"),
            ([scene, "-o", "out.bmp", "--threshold", "101"], "--threshold takes a percentage of white, 0 to 100"),
            ([scene, "-o", "out.bmp", "--threshold", "-5"], "--threshold takes a percentage of white, 0 to 100"),
            ([scene, "-o", "out.bmp", "--threshold"], "--threshold takes a percentage of white, 0 to 100"),
            ([scene, "-o", "out.bmp", "--dither", "random"], "--dither takes floyd-steinberg, atkinson or ordered"),
            ([scene, "-o", "out.bmp", "--sharpen"], 'unknown option "--sharpen"'),
        ]
        for args, problem in rows:
            with self.subTest(args=args[1:]):
                result = run("prepare", *args, cwd=self.dir)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stderr.splitlines()[0], "tavrik-cli: " + problem)
                self.assertIn("tavrik-cli prepare PICTURE -o BITMAP.bmp", result.stderr)
        self.assertEqual(sorted(os.listdir(self.dir)), ["scene.png"])
        # Options in the other ways a shell user writes them.
        for args in (["--threshold=40", "--dither=atkinson"], ["--", scene]):
            with self.subTest(args=args):
                result = run("prepare", *([scene] if args[0] != "--" else []), "-o", "out.bmp", *args, cwd=self.dir)
                self.assertEqual(result.returncode, 0, result.stderr)
        # After "--", a picture may be named like a flag; it is read, not obeyed.
        shutil.copy(scene, self.path("--invert"))
        result = run("prepare", "-o", "named.bmp", "--", "--invert", cwd=self.dir)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(read_bytes(self.path("named.bmp")), read_bytes(self.path("out.bmp")))

    def dots(self, picture, *options):
        return pbm_dots([self.prepare(picture, *options)])

    def test_rotate_and_mirror_turn_the_picture_as_imagemagick_does(self):
        # Asymmetric every way: a corner block, a bar along one side, a dot off centre.
        picture = self.path("turn.png")
        convert("-size", "200x120", "xc:white", "-fill", "black", "-draw", "rectangle 0,0 49,29",
                "-draw", "rectangle 190,0 199,119", "-draw", "circle 120,80 120,95", picture)
        for rotation in ("0", "90", "180", "270"):
            for mirror in (False, True):
                turned = self.path(f"turned{rotation}{mirror}.png")
                convert(picture, "-rotate", rotation, *(["-flop"] if mirror else []), turned)
                options = (["--rotate", rotation] if rotation != "0" else []) + (["--mirror"] if mirror else [])
                for frame in FRAMES:
                    with self.subTest(rotation=rotation, mirror=mirror, frame=frame):
                        self.assertEqual(self.dots(picture, *options, frame), self.dots(turned, frame))

    def test_thin_lines_keep_a_line_that_the_mean_loses(self):
        # A 1-pixel line in a picture 40 times the display's width: a dot takes
        # a fortieth of it, and the working picture shrinks it on the way.
        picture = self.path("lines.png")
        convert("-size", "3360x1920", "xc:white", "-fill", "black", "-draw", "line 1000,0 1000,1919",
                "-draw", "line 0,1300 3359,1300", picture)
        self.assertEqual(count(self.listed(self.prepare(picture))), 0)
        dots = self.listed(self.prepare(picture, "--thin-lines"))
        column, row = 1000 * WIDTH // 3360, 1300 * HEIGHT // 1920
        self.assertEqual(sum(dots[r][column] for r in range(HEIGHT)), HEIGHT)
        self.assertEqual(sum(dots[row]), WIDTH)
        self.assertEqual(count(dots), WIDTH + HEIGHT - 1)

    def prepare_frames(self, picture, name="anim.bmp", *options):
        result = run("prepare", picture, "-o", self.path(name), "--frames", *options, cwd=self.dir)
        self.assertEqual(result.returncode, 0, result.stderr)
        # The method picked, once when every frame takes the same, else for each frame.
        once = "^" + re.escape(picture) + PICKED + r"[^\n]*\n$"
        each = "^(" + re.escape(picture) + r", frame \d+" + PICKED + r"[^\n]*\n){2,}$"
        self.assertRegex(result.stderr, f"{once}|{each}")
        return result.stdout.splitlines()

    def assertEachFrameAlone(self, picture, names, *options):
        for n, name in enumerate(names, 1):
            with self.subTest(frame=n):
                alone = self.prepare(picture, "--frame", str(n), *options, name="alone.bmp")
                self.assertEqual(read_bytes(name), read_bytes(alone))

    def test_frames_give_a_bitmap_of_each_frame_as_composed(self):
        # Each GIF frame draws a block further right on a transparent canvas,
        # the last as it disposes of the one before: kept, cleared to the
        # background, put back as it was.
        gif = self.path("anim.gif")
        convert("-size", "100x60", "xc:white", "-fill", "black", "-draw", "rectangle 0,0 29,59",
                "-dispose", "none", "(", "-size", "20x60", "xc:black", "-set", "page", "+35+0", ")",
                "-dispose", "background", "(", "-size", "20x60", "xc:black", "-set", "page", "+60+0", ")",
                "-dispose", "none", "(", "-size", "10x60", "xc:black", "-set", "page", "+85+0", ")",
                "-loop", "0", gif)
        names = self.prepare_frames(gif, "film.bmp", "--fill")
        self.assertEqual(names, [self.path(f"film-0{n}.bmp") for n in range(1, 5)])
        self.assertEachFrameAlone(gif, names, "--fill")
        # ImageMagick's own composition of the frames, each as a picture of its own.
        convert(gif, "-coalesce", self.path("coalesced-%d.png"))
        for n, name in enumerate(names):
            with self.subTest(coalesced=n):
                self.assertEqual(pbm_dots([name]), self.dots(self.path(f"coalesced-{n}.png"), "--fill"))
        self.assertEqual(len({read_bytes(name) for name in names}), 4)
        # A TIFF's pages and an animated WebP's frames alike.
        tiff = self.path("pages.tiff")
        convert("-size", "60x40", "xc:white", "-fill", "black", "-draw", "circle 30,20 30,5",
                "(", "-size", "40x60", "xc:black", "-fill", "white", "-draw", "rectangle 5,5 20,50", ")", tiff)
        webp = self.path("anim.webp")
        convert("-size", "60x40", "xc:white", "(", "xc:white", "-fill", "black", "-draw", "rectangle 0,0 20,39", ")",
                "(", "xc:white", "-fill", "black", "-draw", "rectangle 30,0 50,39", ")", "-loop", "0",
                "-define", "webp:lossless=true", webp)
        for picture, frames in ((tiff, 2), (webp, 3)):
            with self.subTest(os.path.basename(picture)):
                names = self.prepare_frames(picture, os.path.basename(picture) + ".bmp")
                self.assertEqual(names, [f"{picture}-0{n}.bmp" for n in range(1, frames + 1)])
                self.assertEachFrameAlone(picture, names)
                self.assertEqual(len({read_bytes(name) for name in names}), frames)
        convert(tiff + "[1]", self.path("page2.png"))
        self.assertEqual(pbm_dots([tiff + "-02.bmp"]), self.dots(self.path("page2.png")))
        # A picture of one frame.
        self.assertEqual(self.prepare_frames(self.path("page2.png"), "still.bmp"), [self.path("still-01.bmp")])

    def test_more_frames_than_a_listing_holds_are_refused_before_anything_is_written(self):
        gif = self.path("many.gif")
        convert("-size", "20x10", *[f"xc:gray{n}" for n in range(47)], gif)
        result = run("prepare", gif, "-o", self.path("many.bmp"), "--frames", cwd=self.dir)
        self.assertEqual((result.returncode, result.stdout), (1, ""))
        self.assertEqual(result.stderr, f'The picture "{gif}" holds 47 frames, and a listing holds at most 46 '
                                        'images: take some of them with --frame N, one at a time.\n')
        # One that cannot be written leaves none of the others either.
        os.mkdir(self.path("many-02.bmp"))
        convert(gif + "[0-2]", self.path("three.gif"))
        result = run("prepare", self.path("three.gif"), "-o", self.path("many.bmp"), "--frames", cwd=self.dir)
        self.assertEqual((result.returncode, result.stdout), (1, ""))
        self.assertEqual(result.stderr, f'Cannot create file "{self.path("many-02.bmp")}". Is a directory.\n')
        self.assertEqual(sorted(os.listdir(self.dir)), ["many-02.bmp", "many.gif", "three.gif"])
        result = run("prepare", gif, "-o", self.path("many.bmp"), "--frames", "--frame", "2", cwd=self.dir)
        self.assertEqual(result.returncode, 2)
        self.assertEqual(result.stderr.splitlines()[0],
                         "tavrik-cli: give --frame N or --frames, not both: --frames makes a bitmap of every frame")

    def test_bitmaps_of_an_earlier_run_beyond_the_frames_are_refused_with_their_remedy(self):
        ten = self.path("ten.gif")
        convert("-size", "20x10", *[f"xc:gray{10 * n}" for n in range(10)], ten)
        names = self.prepare_frames(ten, "anim.bmp")
        self.assertEqual(len(names), 10)
        earlier = {name: read_bytes(name) for name in names}
        three = self.path("three.gif")
        convert(ten + "[7-9]", three)
        result = run("prepare", three, "-o", self.path("anim.bmp"), "--frames", cwd=self.dir)
        beyond = " ".join(self.path(f"anim-{n:02}.bmp") for n in range(4, 11))
        self.assertEqual((result.returncode, result.stdout), (1, ""))
        self.assertEqual(result.stderr, f'The picture "{three}" holds 3 frames, and the bitmaps of an earlier run '
                                        f'beyond them would be listed as its frames: remove them first with "rm '
                                        f'{beyond}", or write these under another name.\n')
        self.assertEqual({name: read_bytes(name) for name in names}, earlier, "nothing was written")
        # Removed as it says, the run goes through; names that a shell must quote are quoted.
        subprocess.run(f"rm {beyond}", shell=True, check=True)
        self.assertEqual(self.prepare_frames(three, "anim.bmp"), [self.path(f"anim-0{n}.bmp") for n in (1, 2, 3)])
        self.prepare_frames(ten, "two words.bmp")
        result = run("prepare", three, "-o", self.path("two words.bmp"), "--frames", cwd=self.dir)
        self.assertIn(f"\"rm '{self.path('two words-04.bmp')}' '{self.path('two words-05.bmp')}' ", result.stderr)
        # An empty NAME would give bitmaps whose names `image` takes for options.
        for output in (".bmp", self.path(".bmp")):
            with self.subTest(output):
                result = run("prepare", three, "-o", output, "--frames", cwd=self.dir)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stderr.splitlines()[0],
                                 'tavrik-cli: with --frames, -o NAME.bmp needs a NAME before ".bmp": the bitmaps '
                                 "are NAME-01.bmp, NAME-02.bmp and on")
                self.assertFalse(os.path.exists(self.path("-01.bmp")))

    def test_read_gives_the_working_picture_within_its_bound(self):
        # Left half black, a 1-pixel grey line in the white half: shrunk, the
        # line fades in the mean and stays in the darkest shrink.
        big = self.path("big.png")
        convert("-size", "4000x2000", "xc:white", "-fill", "black", "-draw", "rectangle 0,0 1999,1999",
                "-fill", "gray(40)", "-draw", "line 3000,0 3000,1999", big)
        result = read("read", big)
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        width, height, frames, rows, darkest = working_picture(result.stdout)
        self.assertLessEqual(width * height, 1 << 20)
        self.assertGreater(width * height, (1 << 20) * 0.99)
        self.assertAlmostEqual(width / height, 2, delta=0.01)
        self.assertEqual(frames, 1)
        line = int(3000.5 * width / 4000)
        self.assertEqual((rows[0][0], rows[-1][width // 2 - 2], rows[0][width // 2 + 2], rows[-1][-1]),
                         (0, 0, 255, 255))
        self.assertGreater(min(rows[height // 2][line - 1:line + 2]), 150)
        self.assertEqual(min(darkest[width * (height // 2) + line - 1:width * (height // 2) + line + 2]), 40)
        # Small enough to be worked as it is: its own pixels, and no darkest shrink.
        values = [[(3 * c + 7 * r) % 256 for c in range(WIDTH)] for r in range(HEIGHT)]
        grey = grey_picture(self.path("grey.png"), values)
        width, height, frames, rows, darkest = working_picture(read("read", grey).stdout)
        self.assertEqual((width, height, frames, darkest), (WIDTH, HEIGHT, 1, None))
        self.assertEqual([list(row) for row in rows], values)

    def test_read_refuses_as_prepare_does(self):
        gif = self.path("two.gif")
        convert("-size", "20x10", "xc:black", "xc:white", gif)
        frames = [working_picture(read("read", gif, *option).stdout) for option in ([], ["--frame", "2"])]
        self.assertEqual([(f[2], f[3][0][0]) for f in frames], [(2, 0), (2, 255)])
        rows = [(["read", self.path("missing.png")], f'Cannot open file "{self.path("missing.png")}". '
                                                      'No such file or directory.'),
                (["read", gif, "--frame", "3"], f'Cannot read the picture "{gif}": it holds 2 frames, and there '
                                                'is no frame 3.')]
        for args, message in rows:
            with self.subTest(args[1:]):
                result = read(*args)
                self.assertEqual((result.returncode, result.stdout, result.stderr.decode()), (1, b"", message + "\n"))
                prepared = run("prepare", args[1], "-o", self.path("out.bmp"), *args[2:])
                self.assertEqual((prepared.returncode, prepared.stderr), (1, message + "\n"))

    def test_without_its_program_prepare_says_what_is_missing(self):
        lone = self.path("bin")
        os.mkdir(lone)
        shutil.copy(CLI, lone)
        result = subprocess.run([os.path.join(lone, "tavrik-cli"), "prepare", "x.png", "-o", "x.bmp"],
                                cwd=self.dir, capture_output=True, text=True)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr,
                         f'prepare needs the program tavrik-prepare, which is not installed: there is no '
                         f'"{lone}/tavrik-prepare" or "{self.dir}/libexec/tavrik/tavrik-prepare".\n')


if __name__ == "__main__":
    unittest.main(verbosity=2)
