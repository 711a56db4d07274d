#!/usr/bin/python3
"""tavrik-cli at scale: many random bitmaps written by ImageMagick and many random
texts in UTF-8 and Windows-1250, converted by the tool and read back three ways
(srec_cat, python's intelhex and a record-by-record parse here).  Every byte is
compared with a display image worked out from the pixels as ImageMagick reads
them, and with text codes worked out here from the display code rules; and
what the tool says of each text (the characters the display lacks, the line
breaks, the cut) with what the same working gives.

Usage: /usr/bin/python3 tests/e2e/readback_at_scale.py PATH/TO/tavrik-cli
"""

import codecs
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor

from intelhex import IntelHex

SEED = 0x7A5
WIDTH, HEIGHT = 84, 48
IMAGE_SIZE = 504
TEXT_SIZE = 8192
BITMAPS = 200
RANDOM_TEXTS = 100


class Mismatch(Exception):
    pass


# --------------------------------------------------------------- listings


HEX_LINE = re.compile(rb"^:(?:[0-9A-F]{2})+$")


def parse_listing(path, lengths):
    """Own reading of a listing: every line, its checksum, address and length.

    `lengths` are the data record sizes expected in order, from address 0."""
    raw = open(path, "rb").read()
    name = os.path.basename(path)
    if not raw.endswith(b"\r\n"):
        raise Mismatch(f"{name}: does not end with CR LF")
    lines = raw[:-2].split(b"\r\n")
    if len(lines) != len(lengths) + 1:
        raise Mismatch(f"{name}: {len(lines)} lines, expected {len(lengths) + 1}")
    if lines[-1] != b":00000001FF":
        raise Mismatch(f"{name}: last line {lines[-1]!r} is not the end-of-file record")
    data, address = bytearray(), 0
    for number, (line, length) in enumerate(zip(lines, lengths), 1):
        where = f"{name} line {number}"
        if not HEX_LINE.match(line):
            raise Mismatch(f"{where}: not upper-case hex record text: {line!r}")
        record = bytes.fromhex(line[1:].decode())
        if len(record) != record[0] + 5:
            raise Mismatch(f"{where}: byte count {record[0]} but {len(record) - 5} data bytes")
        if record[0] != length:
            raise Mismatch(f"{where}: {record[0]} data bytes, expected {length}")
        if record[3] != 0:
            raise Mismatch(f"{where}: record type {record[3]:02X}, expected 00")
        if (record[1] << 8 | record[2]) != address:
            raise Mismatch(f"{where}: address {record[1]:02X}{record[2]:02X}, expected {address:04X}")
        if sum(record) % 256:
            raise Mismatch(f"{where}: checksum {record[-1]:02X} wrong, should be "
                           f"{-sum(record[:-1]) % 256:02X}")
        data += record[4:-1]
        address += length
    return bytes(data)


def srec_read(path):
    result = subprocess.run(["srec_cat", path, "-intel", "-o", "-", "-binary"],
                            capture_output=True)
    if result.returncode:
        raise Mismatch(f"srec_cat refused {os.path.basename(path)}: {result.stderr.decode()}")
    return result.stdout


def intelhex_read(path):
    ih = IntelHex(path)
    if len(ih) and (ih.minaddr() != 0 or ih.maxaddr() != len(ih) - 1):
        raise Mismatch(f"intelhex: {os.path.basename(path)} is not one block from 0")
    return ih.tobinstr() if len(ih) else b""


def read_back(path, lengths):
    """The listing's bytes as each of the three readers sees them."""
    return {"own parse": parse_listing(path, lengths),
            "srec_cat": srec_read(path),
            "intelhex": intelhex_read(path)}


def first_difference(expected, actual):
    for i, (a, b) in enumerate(zip(expected, actual)):
        if a != b:
            return i
    return min(len(expected), len(actual))


def fmt(data, i):
    return f"0x{data[i]:02X}" if i < len(data) else "nothing (too short)"


def compare(expected, readings, describe):
    """First differing byte per reader; `describe(i)` names the image/text at byte i."""
    problems = []
    for reader, actual in readings.items():
        if actual != expected:
            i = first_difference(expected, actual)
            problems.append(f"{describe(i)}: byte at address 0x{i:04X} expected {fmt(expected, i)}, "
                            f"{reader} read {fmt(actual, i)} (length {len(actual)}, "
                            f"expected {len(expected)})")
    return problems


def run_cli(cli, args, cwd):
    result = subprocess.run([cli, *args], cwd=cwd, capture_output=True, text=True)
    if result.returncode:
        raise Mismatch(f"tavrik-cli {' '.join(args)} exited {result.returncode}: {result.stderr}")
    return result


# --------------------------------------------------------------- bitmaps


def draw(rng):
    """One random picture as 48 rows of 84 ink values (0 or 1)."""
    ink = [[0] * WIDTH for _ in range(HEIGHT)]

    def flip(x, y):
        if 0 <= x < WIDTH and 0 <= y < HEIGHT:
            ink[y][x] ^= 1

    for _ in range(rng.choice([1, 1, 2, 3])):
        shape = rng.choice(["noise", "noise", "rect", "ellipse", "line", "stripes",
                            "checker", "dots", "solid"])
        if shape == "noise":
            density = rng.choice([0.01, 0.5, 0.99, rng.random()])
            for y in range(HEIGHT):
                for x in range(WIDTH):
                    if rng.random() < density:
                        flip(x, y)
        elif shape == "rect":
            x0, x1 = sorted(rng.randrange(WIDTH) for _ in range(2))
            y0, y1 = sorted(rng.randrange(HEIGHT) for _ in range(2))
            outline = rng.random() < 0.5
            for y in range(y0, y1 + 1):
                for x in range(x0, x1 + 1):
                    if not outline or x in (x0, x1) or y in (y0, y1):
                        flip(x, y)
        elif shape == "ellipse":
            cx, cy = rng.uniform(0, WIDTH), rng.uniform(0, HEIGHT)
            rx, ry = rng.uniform(2, 50), rng.uniform(2, 30)
            for y in range(HEIGHT):
                for x in range(WIDTH):
                    if ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1:
                        flip(x, y)
        elif shape == "line":
            x0, y0 = rng.randrange(WIDTH), rng.randrange(HEIGHT)
            x1, y1 = rng.randrange(WIDTH), rng.randrange(HEIGHT)
            steps = max(abs(x1 - x0), abs(y1 - y0), 1)
            for s in sorted({(round(x0 + (x1 - x0) * k / steps), round(y0 + (y1 - y0) * k / steps))
                             for k in range(steps + 1)}):
                flip(*s)
        elif shape == "stripes":
            period, vertical = rng.randint(2, 11), rng.random() < 0.5
            phase = rng.randrange(period)
            for y in range(HEIGHT):
                for x in range(WIDTH):
                    if ((x if vertical else y) + phase) % period < period // 2 + 1:
                        flip(x, y)
        elif shape == "checker":
            cell = rng.randint(1, 9)
            for y in range(HEIGHT):
                for x in range(WIDTH):
                    if (x // cell + y // cell) % 2:
                        flip(x, y)
        elif shape == "dots":
            # Corners, the last column and the bank edges are where off-by-ones show.
            spots = [(0, 0), (WIDTH - 1, 0), (0, HEIGHT - 1), (WIDTH - 1, HEIGHT - 1)]
            spots += [(rng.choice([0, 7, 8, 80, 83]), rng.choice([7, 8, 15, 16, 39, 40]))
                      for _ in range(6)]
            spots += [(rng.randrange(WIDTH), rng.randrange(HEIGHT)) for _ in range(rng.randint(0, 9))]
            for spot in set(spots):
                flip(*spot)
        else:
            for y in range(HEIGHT):
                for x in range(WIDTH):
                    flip(x, y)
    return ink


def fixed_pictures():
    blank = lambda: [[0] * WIDTH for _ in range(HEIGHT)]
    pictures = [blank(), [[1] * WIDTH for _ in range(HEIGHT)]]
    for x, y in [(0, 0), (WIDTH - 1, 0), (0, HEIGHT - 1), (WIDTH - 1, HEIGHT - 1), (40, 7), (41, 8)]:
        p = blank()
        p[y][x] = 1
        pictures.append(p)
    return pictures


def random_colour(rng):
    return tuple(rng.randrange(256) for _ in range(3))


def palette_choice(rng):
    """Colours of ink 0 and ink 1, in the order the XPM (and so the BMP palette) lists them."""
    white, black = (255, 255, 255), (0, 0, 0)
    pair = rng.choice([(white, black), (black, white), (white, black), "random", "near"])
    if pair == "random":
        pair = (random_colour(rng), random_colour(rng))
        while pair[0] == pair[1]:
            pair = (pair[0], random_colour(rng))
    elif pair == "near":
        c = random_colour(rng)
        pair = (c, (c[0], c[1], c[2] ^ 1))
    return pair


def write_pbm(path, ink):
    with open(path, "w") as out:
        out.write(f"P1\n{WIDTH} {HEIGHT}\n")
        out.writelines(" ".join(map(str, row)) + "\n" for row in ink)


def write_xpm(path, ink, colours):
    with open(path, "w") as out:
        out.write(f'/* XPM */\nstatic char *p[] = {{\n"{WIDTH} {HEIGHT} 2 1",\n')
        for key, (r, g, b) in zip("ab", colours):
            out.write(f'"{key} c #{r:02X}{g:02X}{b:02X}",\n')
        out.writelines('"' + "".join("ab"[v] for v in row) + '",\n' for row in ink)
        out.write("};\n")


def make_bitmaps(folder, rng):
    """Writes the sources and lets ImageMagick turn each group into BMP files in one call."""
    pictures = fixed_pictures()
    pictures += [draw(rng) for _ in range(BITMAPS - len(pictures))]
    groups, recipes = {}, []
    for n, ink in enumerate(pictures):
        route = "bilevel" if n % 40 == 3 else rng.choice(["pbm", "pbm", "xpm", "xpm", "xpm"])
        fmt_ = "BMP3" if rng.random() < 0.85 else "BMP"
        colours = palette_choice(rng) if route == "xpm" else ((255, 255, 255), (0, 0, 0))
        source = os.path.join(folder, f"src{n:03d}." + ("xpm" if route == "xpm" else "pbm"))
        (write_xpm(source, ink, colours) if route == "xpm" else write_pbm(source, ink))
        recipes.append({"n": n, "ink": ink, "colours": colours, "route": route, "format": fmt_,
                      "source": source, "path": os.path.join(folder, f"p{n:03d}.bmp")})
        groups.setdefault((route, fmt_), []).append(recipes[-1])
    for (route, fmt_), members in groups.items():
        # "-type bilevel" costs ImageMagick ~0.4 s an image; "+dither -colors 2" writes the
        # same bytes at once, so only a few take the slow road.  XPM keeps its palette order.
        kind = {"bilevel": ["-type", "bilevel"], "pbm": ["+dither", "-colors", "2"],
                "xpm": ["-type", "palette"]}[route]
        pattern = os.path.join(folder, f"{route}_{fmt_}_%03d.bmp")
        subprocess.run(["convert", *[s["source"] for s in members], *kind, "+adjoin",
                        f"{fmt_}:{pattern}"], check=True)
        for i, s in enumerate(members):
            os.replace(pattern % i, s["path"])
    return recipes


def pixels_as_imagemagick_reads(recipes):
    """One ImageMagick call for all files: RGB of every pixel, 8 bits a channel."""
    raw = subprocess.run(["convert", *[s["path"] for s in recipes], "-depth", "8", "rgb:-"],
                         check=True, capture_output=True).stdout
    size = WIDTH * HEIGHT * 3
    if len(raw) != size * len(recipes):
        raise Mismatch(f"ImageMagick gave {len(raw)} bytes of pixels for {len(recipes)} bitmaps")
    for k, s in enumerate(recipes):
        block = raw[k * size:(k + 1) * size]
        s["rgb"] = [[tuple(block[(y * WIDTH + x) * 3:(y * WIDTH + x) * 3 + 3]) for x in range(WIDTH)]
                    for y in range(HEIGHT)]


def palette(data):
    """The two palette entries of a one-bit BMP, as (R, G, B), from its own header."""
    start = 14 + int.from_bytes(data[14:18], "little")
    return [(data[start + 2], data[start + 1], data[start]),
            (data[start + 6], data[start + 5], data[start + 4])]


def expected_display_image(recipe):
    data = open(recipe["path"], "rb").read()
    if recipe["format"] == "BMP3" and len(data) != 638:
        raise Mismatch(f"{os.path.basename(recipe['path'])}: ImageMagick wrote {len(data)} bytes, "
                       "not 638")
    if data[28] != 1:
        raise Mismatch(f"{os.path.basename(recipe['path'])}: {data[28]} bits per pixel, not 1")
    entries = palette(data)
    index = {}
    # A one-colour picture gets a second, unused (black) entry; its pixels are index 0.
    for i in (1, 0):
        index[entries[i]] = i
    bits = []
    for y, row in enumerate(recipe["rgb"]):
        for x, colour in enumerate(row):
            if colour not in index:
                raise Mismatch(f"{recipe['path']}: pixel ({x},{y}) colour {colour} not in palette "
                               f"{entries}")
            # Guards the harness: the file must show the picture that was drawn.
            if colour != recipe["colours"][recipe["ink"][y][x]]:
                raise Mismatch(f"{recipe['path']}: ImageMagick changed pixel ({x},{y})")
        bits.append([index[c] for c in row])
    image = bytearray(IMAGE_SIZE)
    for bank in range(6):
        for col in range(WIDTH):
            image[bank * WIDTH + col] = sum(bits[bank * 8 + k][col] << k for k in range(8))
    recipe["palette"] = entries
    return bytes(image)


# The listing pane holds 65,536 characters: 46 images of 1,424 fit, a 47th does not.
MOST_IMAGES = 46


def split_batches(count, rng):
    sizes = [1, 2, MOST_IMAGES]
    while sum(sizes) < count:
        sizes.append(min(rng.randint(10, MOST_IMAGES), count - sum(sizes)))
    return sizes


def check_one_too_many(cli, folder, recipes):
    listing = os.path.join(folder, "too_many.hex")
    pictures = [s["path"] for s in recipes[:MOST_IMAGES + 1]]
    result = subprocess.run([cli, "image", "-o", listing, *pictures],
                            cwd=folder, capture_output=True, text=True)
    said = f"A listing holds at most {MOST_IMAGES} images, not the {MOST_IMAGES + 1} given"
    if result.returncode != 1 or said not in result.stderr:
        return [f"{MOST_IMAGES + 1} images in one listing: expected exit 1 with {said!r}, "
                f"got {result.returncode} {result.stderr!r}"]
    if os.path.exists(listing):
        return [f"{MOST_IMAGES + 1} images in one listing failed but still wrote {listing}"]
    return []


def check_bitmaps(cli, folder, rng):
    recipes = make_bitmaps(folder, rng)
    pixels_as_imagemagick_reads(recipes)
    expected = [expected_display_image(s) for s in recipes]
    problems, start, compared = [], 0, 0
    for b, size in enumerate(split_batches(len(recipes), rng)):
        batch = recipes[start:start + size]
        listing = os.path.join(folder, f"batch{b}.hex")
        run_cli(cli, ["image", "-o", listing, *[s["path"] for s in batch]], folder)
        want = b"".join(expected[start:start + size])

        def describe(i, batch=batch, b=b):
            s = batch[min(i // IMAGE_SIZE, len(batch) - 1)]
            bank, col = divmod(i % IMAGE_SIZE, WIDTH)
            return (f"image {s['n']} ({os.path.basename(s['path'])}, {s['route']} {s['format']}, "
                    f"palette {s['palette']}) in batch{b}.hex, image byte {i % IMAGE_SIZE} "
                    f"= bank {bank} column {col}")

        try:
            problems += compare(want, read_back(listing, ([16] * 31 + [8]) * size), describe)
        except Mismatch as error:
            problems.append(f"batch{b}.hex ({size} images from image {batch[0]['n']}): {error}")
        compared += len(want)
        start += size
    problems += check_one_too_many(cli, folder, recipes)
    return problems, len(recipes), compared


# --------------------------------------------------------------- texts


CODES = {chr(ord("A") + i): i for i in range(26)}
CODES.update({chr(ord("a") + i): 26 + i for i in range(26)})
CODES.update({chr(ord("0") + i): 52 + i for i in range(10)})
CODES.update({"!": 65, '"': 64, "#": 76, "$": 80, "%": 78, "&": 79, "'": 255, "(": 67, ")": 68,
              "*": 73, "+": 71, ",": 63, "-": 72, ".": 62, "/": 74, ":": 69, ";": 70, "<": 83,
              "=": 90, ">": 82, "?": 66, "[": 88, "]": 89, "^": 81, "_": 84})
assert len(CODES) == 87 and not set(CODES.values()) & ({75, 77, 85, 86, 87} | set(range(91, 255)))


def positions(data):
    """The characters the tool reads, one per position, as this test reads the rules:
    UTF-16 after its byte-order mark (an unpaired surrogate or odd last byte U+FFFD);
    valid UTF-8 (strict: no surrogates, overlongs or values past U+10FFFF) is decoded,
    one leading BOM dropped; anything else is Windows-1250, one byte one character.
    Every code point is one position; CR LF, lone LF and lone CR each become CR LF."""
    utf16 = {b"\xff\xfe": "utf-16-le", b"\xfe\xff": "utf-16-be"}.get(data[:2])
    try:
        if utf16:
            text = data[2:].decode(utf16, errors="replace")
            return re.sub("\r\n|\r|\n", "\r\n", text)
        text = data.decode("utf-8")
        if text.startswith("\ufeff"):
            text = text[1:]
    except UnicodeDecodeError:
        # One character per byte either way; the bytes that Windows-1250 leaves
        # undefined stand for the C1 control of the same value.
        text = data.decode("cp1250", errors="c1")
    return re.sub("\r\n|\r|\n", "\r\n", text)


def text_image(chars):
    """The 8192 codes, and for each the position that yielded it (None past the end)."""
    codes, sources = bytearray(), []
    pos = run = 0
    code = 0  # each tool run is a fresh start
    while len(codes) < TEXT_SIZE:
        t = chars[pos] if pos < len(chars) else ""
        code = CODES.get(t, code)
        if t in (" ", ""):
            run += 1
            if run == 1:
                code = 255
            elif run <= 29:
                pos += 1
                continue
            elif run > 30:
                run = 0
        if t != " ":
            run = 0
        codes.append(code)
        sources.append(pos if pos < len(chars) else None)
        pos += 1
    return bytes(codes), sources


codecs.register_error("c1", lambda error: (chr(error.object[error.start]), error.start + 1))
CHARACTER_OF = {code: c for c, code in CODES.items() if code != 255}


def shown(text):
    """A name or character as the tool prints it: control characters escaped."""
    out = ""
    for c in text:
        if c in "\\\t\n\r":
            out += {"\\": "\\\\", "\t": "\\t", "\n": "\\n", "\r": "\\r"}[c]
        elif ord(c) < 0x20 or ord(c) == 0x7F:
            out += f"\\x{ord(c):02X}"
        elif 0x80 <= ord(c) <= 0x9F or c in "\u2028\u2029":
            out += f"\\u{ord(c):04X}"
        else:
            out += c
    return out


def code_text(code):
    if code == 255:
        return "code 0xFF (a blank)"
    return f"code 0x{code:02X}" + (f' ("{CHARACTER_OF[code]}")' if code in CHARACTER_OF else "")


def expected_warnings(name, chars, codes, sources):
    """What tavrik-cli text must say of the text, worked out from this test's model:
    each character in no row that the image takes, the line breaks once, the cut."""
    def at(pos):
        line = chars.count("\n", 0, pos) + 1
        column = pos - (chars.rfind("\n", 0, pos) + 1) + 1
        return f"{name}:{line}:{column}: warning: "
    unshown, breaks, first_break, final_break = [], 0, None, None
    for i, pos in enumerate(sources):
        if pos is None:
            break
        c = chars[pos]
        if c == "\r" and pos == len(chars) - 2:
            final_break = pos
        elif c == "\r":
            breaks += 1
            first_break = pos if first_break is None else first_break
        elif c not in "\n " and c not in CODES:
            unshown.append((pos, c, codes[i]))
    # (position, line), put in file order at the end.
    lines = [(pos, f'{at(pos)}"{shown(c)}" (U+{ord(c):04X}) is in no row of the display\'s table: it shows as '
                   f"{code_text(code)}, the code before it") for pos, c, code in unshown[:20]]
    if len(unshown) > 20:
        more = len(unshown) - 20
        lines.append((unshown[20][0], f"{name}: warning: {more} more character{' is' if more == 1 else 's are'} "
                                      "in no row of the display's table"))
    each = " in no row of the display's table: each shows as two more of the code before it, for its CR and its LF"
    if breaks:
        count = "the text's line break is" if breaks == 1 else f"the text's {breaks} line breaks are"
        lines.append((first_break, f"{at(first_break)}{count}{each}"))
    if final_break is not None:
        lines.append((final_break, f"{at(final_break)}the text's final line break is{each}; a text without it, "
                                   "or --no-final-break, leaves it out"))
    end = sources[-1] + 1 if sources[-1] is not None else len(chars)
    left = next((p for p in range(end, len(chars)) if chars[p] not in " \r\n"), None)
    if left is not None:
        lines.append((left, f"{at(left)}the text runs past the image's 8192 codes: this character and all after "
                            "it are left out"))
    judged = chars[:65536]
    controls = sum(1 for c in judged if ord(c) < 0x20 and c not in "\t\n\f\r")
    no_text = "\x00" in judged or controls * 32 > len(judged)
    head = [f"{name}: warning: it holds NUL or other control characters, which no text has: it looks like UTF-16 "
            "without a byte-order mark, or no text at all"] if no_text else []
    return "".join(line + "\n" for line in head + [line for _, line in sorted(lines, key=lambda pl: pl[0])])


def blanks_yield(n):
    """Codes that a run of n spaces yields before a non-blank, from the run-length rule."""
    q, m = divmod(n, 31)
    return 3 * q + (0 if m == 0 else 1 if m < 30 else 2)


def u8(s):
    return s.encode("utf-8")


# Known streams: (name, file bytes, first codes; 255 follows).  They pin down the model
# that the random texts rely on, and the tool at the same time.
SP = " "
KNOWN = [
    ("hello", u8("Hello, World!"), [7, 30, 37, 37, 40, 63, 255, 22, 40, 43, 37, 29, 65]),
    ("cases and digits", u8("aAzZ09"), [26, 0, 51, 25, 52, 61]),
    ("apostrophe in a word", u8("it's"), [34, 45, 255, 44]),
    ("apostrophe splits a run", u8("A ' B"), [0, 255, 255, 255, 1]),
    ("at sign repeats", u8("A@B"), [0, 0, 1]),
    ("at sign after blank", u8("A @B"), [0, 255, 255, 1]),
    ("tab is no blank", u8("A\tB"), [0, 0, 1]),
    ("no-break space is no blank", u8("A\u00a0\u00a0B"), [0, 0, 0, 1]),
    ("line break two positions", u8("AB\r\nC"), [0, 1, 1, 1, 2]),
    ("first no-row char gives 0", u8("@A"), [0, 0]),
    ("accent is not its letter", u8("A\u00e9B\u00c9"), [0, 0, 1, 1]),
    ("empty", b"", []),
    ("29 spaces", u8("A" + SP * 29 + "B"), [0, 255, 1]),
    ("30 spaces", u8("A" + SP * 30 + "B"), [0, 255, 255, 1]),
    ("31 spaces", u8("A" + SP * 31 + "B"), [0, 255, 255, 255, 1]),
    ("32 spaces", u8("A" + SP * 32 + "B"), [0] + [255] * 4 + [1]),
    ("60 spaces", u8("A" + SP * 60 + "B"), [0] + [255] * 4 + [1]),
    ("runs 0 to 130", u8("".join("X" + SP * n for n in range(131)) + "X"),
     sum(([23] + [255] * blanks_yield(n) for n in range(131)), []) + [23]),
    ("runs ended by apostrophes", u8("".join("X" + SP * n + "'" for n in range(64))),
     sum(([23] + [255] * (blanks_yield(n) + 1) for n in range(64)), [])),
    ("exactly 8192", u8("AB" * 4096 + "C"), [0, 1] * 4096),
    ("blank run over the end of the image", u8("A" * 8191 + SP * 40 + "B"), [0] * 8191 + [255]),
    ("line break over the end of the image", u8("A" * 8191 + "\nB"), [0] * 8192),
    ("trailing spaces run past the text", u8("A" + SP * 45), [0, 255, 255, 255]),
    # READING: the cases below rest on how this test reads what the rules leave open;
    # each name states the reading.
    ("READING: astral char is one position", u8("A\U0001F600\U00010348B"), [0, 0, 0, 1]),
    ("READING: NUL is one position", b"A\x00B", [0, 0, 1]),
    ("READING: NEL, U+2028, VT, FF are no line breaks", u8("A\u0085\u2028\x0b\x0cB"), [0] * 5 + [1]),
    ("READING: LF CR is two breaks", b"A\n\rB\r\r\nC", [0] * 5 + [1] * 5 + [2]),
    ("READING: only the first BOM is dropped", u8("\ufeff\ufeffAB"), [0, 0, 1]),
    ("READING: BOM before invalid UTF-8 is 3 cp1250 chars", b"\xef\xbb\xbfA\x9aB", [0] * 5 + [1]),
    ("READING: bytes undefined in cp1250 are one position", b"A\x81\x83\x88\x90\x98B", [0] * 6 + [1]),
    ("READING: encoded surrogate is not UTF-8", b"A\xed\xa0\x80B", [0] * 4 + [1]),
    ("READING: overlong is not UTF-8", b"A\xc0\xafB", [0] * 3 + [1]),
    ("READING: past U+10FFFF is not UTF-8", b"A\xf4\x90\x80\x80B", [0] * 5 + [1]),
    ("READING: cp1250 bytes that are valid UTF-8 read as UTF-8", b"A\xc5\xbdB", [0, 0, 1]),
    ("READING: combining accent is its own position", u8("Ae\u0301B"), [0, 30, 30, 1]),
    ("READING: UTF-16 after its byte-order mark", b"\xff\xfeA\x00B\x00", [0, 1]),
    ("READING: big-endian UTF-16, a pair one position", b"\xfe\xff\x00A\xd8\x3d\xde\x00\x00B", [0, 0, 1]),
    ("READING: unpaired surrogate and odd byte are U+FFFD", b"\xff\xfeA\x00\x00\xdcB\x00C", [0, 0, 1, 1]),
]

NO_ROW_ASCII = "@\\`{|}~\t\x00\x01\x07\x0b\x0c\x1a\x1b\x1f\x7f"
UTF8_ONLY = ("áčďéěíňóřšťúůýžĺľŕÁČĎÉŠŽäöüßÄÖÜ€„“”‚‘’–—…\u00a0\u00ad"
             "ΩЖж中あＡ\u212a\u0301\ufeff\u2028\u0085\U0001F600\U00010348")
BREAKS = ["\r\n", "\n", "\r", "\r\r\n", "\n\r", "\n\n", "\r\n\r\n"]
RUNS = [1, 2, 3, 28, 29, 30, 31, 32, 33, 59, 60, 61, 62, 63, 64, 90, 91, 92, 93, 94, 124]


def random_text(rng, n):
    """Bytes of a random text and a label.  Windows-1250 texts get raw high bytes."""
    cp1250 = rng.random() < 0.4
    size = rng.choice([rng.randint(0, 40), rng.randint(40, 3000), rng.randint(8000, 20000)])
    blank_weight = rng.choice([0.02, 0.1, 0.3])
    table = list(CODES)
    parts = []
    length = 0
    while length < size:
        r = rng.random()
        if r < blank_weight:
            part = SP * (rng.choice(RUNS) if rng.random() < 0.7 else rng.randint(1, 200))
            if rng.random() < 0.2:
                part += "'" + SP * rng.choice([0, 1, 30])
        elif r < blank_weight + 0.05:
            part = rng.choice(BREAKS)
        elif r < blank_weight + 0.12:
            part = rng.choice(NO_ROW_ASCII)
        elif r < blank_weight + 0.2:
            part = chr(0x100 + rng.randint(0x80, 0xFF)) if cp1250 else rng.choice(UTF8_ONLY)
        else:
            part = "".join(rng.choice(table) for _ in range(rng.randint(1, 12)))
        parts.append(part)
        length += len(part)
    text = "".join(parts)
    if rng.random() < 0.2:
        text += SP * rng.choice(RUNS)  # the run goes on past the end of the text
    if cp1250:
        data = bytes(ord(c) - 0x100 if ord(c) >= 0x100 else ord(c) for c in text)
        if data.isascii():
            label = "ascii"
        else:
            try:
                data.decode("utf-8")
                label = "cp1250 bytes that are valid UTF-8"
            except UnicodeDecodeError:
                label = "cp1250"
    else:
        bom = rng.random() < 0.3
        data = (b"\xef\xbb\xbf" if bom else b"") + u8(text)
        label = "utf-8 with BOM" if bom else "utf-8"
    return f"t{n:03d}.txt", label, data


def describe_text(name, label, chars, sources):
    def describe(i):
        if i >= len(sources):
            return f"text {name} ({label})"
        pos = sources[i]
        if pos is None:
            return f"text {name} ({label}, {len(chars)} positions), past the end of the text"
        return (f"text {name} ({label}, {len(chars)} positions), code from position {pos} "
                f"{chars[pos]!r}, around it {chars[max(0, pos - 12):pos + 12]!r}")
    return describe


def check_one_text(cli, folder, name, label, data, known=None):
    path = os.path.join(folder, name)
    with open(path, "wb") as out:
        out.write(data)
    chars = positions(data)
    expected, sources = text_image(chars)
    problems = []
    if known is not None:
        wanted = bytes(known) + b"\xff" * (TEXT_SIZE - len(known))
        if expected != wanted:
            i = first_difference(wanted, expected)
            problems.append(f"known text {label!r}: this test's model gives 0x{expected[i]:02X} "
                            f"at code {i}, the case says 0x{wanted[i]:02X}")
        expected = wanted
    listing = os.path.join(folder, name[:-4] + ".hex")
    try:
        result = run_cli(cli, ["text", "-o", listing, path], folder)
        problems += compare(expected, read_back(listing, [16] * 512),
                            describe_text(name, label, chars, sources))
        said, wanted = result.stderr.splitlines(), expected_warnings(path, chars, expected, sources).splitlines()
        if said != wanted:
            i = next((i for i, (a, b) in enumerate(zip(said, wanted)) if a != b), min(len(said), len(wanted)))
            problems.append(f"text {name} ({label}): warning line {i + 1} should be "
                            f"{wanted[i] if i < len(wanted) else 'absent'!r}, is {said[i] if i < len(said) else 'absent'!r}")
    except Mismatch as error:
        problems.append(f"text {name} ({label}): {error}")
    cut = len(sources) == TEXT_SIZE and sources[-1] is not None
    return problems, cut


def check_texts(cli, folder, rng):
    jobs = [(f"k{n:02d}.txt", label, data, codes) for n, (label, data, codes) in enumerate(KNOWN)]
    jobs += [(*random_text(rng, n), None) for n in range(RANDOM_TEXTS)]
    kinds = {}
    for _, label, _, known in jobs:
        if known is None:
            kinds[label] = kinds.get(label, 0) + 1
    with ThreadPoolExecutor(max_workers=4) as pool:
        results = list(pool.map(lambda job: check_one_text(cli, folder, *job), jobs))
    problems = [p for found, _ in results for p in found]
    cut = sum(c for _, c in results)
    return problems, len(jobs), len(jobs) * TEXT_SIZE, cut, kinds


# --------------------------------------------------------------- main


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: readback_at_scale.py PATH/TO/tavrik-cli")
    started = time.monotonic()
    folder = tempfile.mkdtemp(prefix="tavrik-scale-")
    # A private copy: the build tree may be rebuilt while this runs.
    cli = os.path.join(folder, "tavrik-cli")
    shutil.copy2(sys.argv[1], cli)
    rng = random.Random(SEED)
    try:
        image_problems, images, image_bytes = check_bitmaps(cli, folder, rng)
        text_problems, texts, text_bytes, cut, kinds = check_texts(cli, folder, rng)
    except (Mismatch, subprocess.CalledProcessError) as error:
        print(f"FAIL: {error}\n(files kept in {folder})", file=sys.stderr)
        return 1
    problems = image_problems + text_problems
    for p in problems[:40]:
        print("FAIL:", p, file=sys.stderr)
    if problems:
        print(f"{len(problems)} mismatches; files kept in {folder}", file=sys.stderr)
        return 1
    shutil.rmtree(folder, ignore_errors=True)
    mix = ", ".join(f"{v} {k}" for k, v in sorted(kinds.items()))
    print(f"OK: {images} bitmaps ({image_bytes} bytes) and {texts} texts ({len(KNOWN)} known, "
          f"{RANDOM_TEXTS} random: {mix}; {cut} cut at 8192) ({text_bytes} bytes), each byte "
          f"read back by srec_cat, intelhex and own parse, in {time.monotonic() - started:.1f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
