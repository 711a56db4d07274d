#!/usr/bin/python3
"""tavrik-cli's check, preview and output forms on real files: bitmaps made by
ImageMagick, listings read by srec_cat, C headers compiled by g++, and the
terminal and PNG previews read back dot by dot against the pixels ImageMagick
itself reads from the bitmap."""

import os
import re
import shutil
import subprocess
import unittest

from bitmaps import HEIGHT, WIDTH, make_bitmap, pattern, read_bytes
from e2e import FolderCase, runner, take_program

CLI = take_program()
SAMPLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "samples")
INK, GLASS = (0x1E, 0x26, 0x1C), (0xC4, 0xD0, 0xAE)


run = runner(CLI)


def looks_of_bitmap(path):
    """The picture as a viewer shows it, which the source panel draws: its black pixels, as ImageMagick reads them."""
    pbm = subprocess.run(["convert", path, "-compress", "none", "pbm:-"], check=True,
                         capture_output=True, text=True).stdout.split()
    black = [int(v) for v in "".join(pbm[3:])]
    return [[black[r * WIDTH + c] == 1 for c in range(WIDTH)] for r in range(HEIGHT)]


def dots_of_bitmap(path):
    """The dots the display must show: each pixel's bit value, read from the
    file's own header and rows, and checked against the colour ImageMagick reads
    for the pixel where the palette tells black from white."""
    data = read_bytes(path)
    u32 = lambda at: int.from_bytes(data[at:at + 4], "little", signed=True)
    offset, header_size, width, height = u32(10), u32(14), u32(18), u32(22)
    assert (width, abs(height), int.from_bytes(data[28:30], "little")) == (WIDTH, HEIGHT, 1)
    palette = [data[14 + header_size + 4 * i: 14 + header_size + 4 * i + 3] for i in range(2)]
    pbm = subprocess.run(["convert", path, "-compress", "none", "pbm:-"], check=True,
                         capture_output=True, text=True).stdout.split()
    black = [int(v) for v in "".join(pbm[3:])]
    dots = []
    for r in range(HEIGHT):
        stored = HEIGHT - 1 - r if height > 0 else r
        row = data[offset + 12 * stored: offset + 12 * stored + 12]
        bits = [(row[c // 8] >> (7 - c % 8)) & 1 for c in range(WIDTH)]
        if sorted(palette) == [b"\0\0\0", b"\xff\xff\xff"]:
            assert all((palette[bit] == b"\0\0\0") == black[r * WIDTH + c] for c, bit in enumerate(bits))
        dots.append([bit == 1 for bit in bits])
    return dots


BRAILLE_DOTS = ((0, 0), (0, 1), (0, 2), (1, 0), (1, 1), (1, 2), (0, 3), (1, 3))  # (column, row) of dots 1 to 8


def panel_dots(lines, title):
    """Reads the dots back from the terminal panel under `title`, in the cells
    the legend on the first line names: half blocks, two rows a line, or braille
    cells, 2 x 4 dots each, a raised dot a set one."""
    braille = lines[0].startswith("\u28ff")
    wide, high = (2, 4) if braille else (1, 2)
    top, left = next((i, line.index(title)) for i, line in enumerate(lines) if title in line)
    dots = [[False] * WIDTH for _ in range(HEIGHT)]
    for band in range(HEIGHT // high):
        row = lines[top + 2 + band]
        cells = row[left + 1: left + 1 + WIDTH // wide]
        assert len(cells) == WIDTH // wide and row[left] == "\u2502", row
        for c, ch in enumerate(cells):
            if braille:
                bits = ord(ch) - 0x2800
                assert 0 <= bits < 256, row
                for bit, (x, y) in enumerate(BRAILLE_DOTS):
                    dots[band * 4 + y][c * 2 + x] = bool(bits >> bit & 1)
            else:
                top_dot, bottom = {" ": (0, 0), "\u2580": (1, 0), "\u2584": (0, 1), "\u2588": (1, 1)}[ch]
                dots[2 * band][c], dots[2 * band + 1][c] = bool(top_dot), bool(bottom)
    return dots


def drawing(lines):
    """The lines of the terminal preview but its verdicts and their notes, sentences broken at the width."""
    verdicts = set(sentence_lines(lines))
    return [l for l in lines if l not in verdicts]


def sentence_lines(lines):
    """The lines of the verdicts and their notes: each opening line and the indented lines that go on with it."""
    within = False
    for line in lines:
        within = bool(re.match(r"image \d+: |  note: ", line)) or (within and line.startswith("  "))
        if within:
            yield line


def verdicts(stdout):
    """The verdicts of a terminal preview, each one line again where the width broke it."""
    whole = []
    for line in sentence_lines(stdout.splitlines()):
        if re.match(r"image \d+: ", line):
            whole.append(line)
        elif line.startswith("  note: "):
            whole.append(None)  # a note's lines are not the verdict's
        elif whole[-1] is not None:
            whole[-1] += " " + line.strip()
    return [v for v in whole if v is not None]


def png_pixels(path):
    size = subprocess.run(["identify", "-format", "%w %h", path], check=True,
                          capture_output=True, text=True).stdout.split()
    raw = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], check=True, capture_output=True).stdout
    return int(size[0]), int(size[1]), raw


def png_panel_dots(png, scale, panel_row, panel_column):
    """The dots of one panel of a preview PNG, from the colour at each dot's centre."""
    width, _, raw = png
    margin = 2 * scale
    x0 = margin + panel_column * (WIDTH * scale + margin)
    y0 = margin + panel_row * (HEIGHT * scale + margin)
    dots = []
    for r in range(HEIGHT):
        row = []
        for c in range(WIDTH):
            x, y = x0 + c * scale + (scale - 1) // 2, y0 + r * scale + (scale - 1) // 2
            at = 3 * (y * width + x)
            colour = tuple(raw[at:at + 3])
            assert colour in (INK, GLASS), (r, c, colour)
            row.append(colour == INK)
        dots.append(row)
    return dots


class ListingTools(FolderCase):
    prefix = "tavrik-tools-"

    def setUp(self):
        super().setUp()
        self.fixtures = [os.path.abspath(os.path.join(SAMPLES, "sample.bmp")),
                         make_bitmap(self.dir, "random.bmp", pattern(7)),
                         make_bitmap(self.dir, "header_v5.bmp", pattern(8), "BMP"),
                         make_bitmap(self.dir, "blank.bmp", [[False] * WIDTH] * HEIGHT),
                         make_bitmap(self.dir, "black.bmp", [[True] * WIDTH] * HEIGHT)]

    def listing(self, *bitmaps, name="temp.hex"):
        result = run("image", "-o", name, *bitmaps, cwd=self.dir)
        self.assertEqual(result.returncode, 0, result.stderr)
        return self.path(name)

    def test_every_fixture_round_trips_through_the_terminal_preview(self):
        # Braille with the source under the listing, braille beside it, and half blocks beside it.
        for columns in ("80", "90", "174"):
            for bitmap in self.fixtures:
                with self.subTest(columns=columns, bitmap=os.path.basename(bitmap)):
                    hex_path = self.listing(bitmap)
                    result = run("preview", hex_path, "--from", bitmap, cwd=self.dir, env=dict(os.environ, COLUMNS=columns))
                    self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                    [verdict] = verdicts(result.stdout)
                    self.assertTrue(verdict.startswith("image 1: every dot matches " + bitmap), verdict)
                    lines = result.stdout.splitlines()
                    self.assertEqual(panel_dots(lines, "image 1, batch 1, 0000-01F7"), dots_of_bitmap(bitmap))
                    self.assertEqual(panel_dots(lines, "source "), looks_of_bitmap(bitmap))
                    self.assertLessEqual(max(map(len, drawing(lines))), int(columns))
                    self.assertNotIn("differing dots", result.stdout)
                    beside = next(l for l in lines if l.startswith("image 1, batch 1"))
                    self.assertEqual("source " in beside, columns != "80")

    def test_the_terminal_preview_fits_80_columns_and_uses_a_wider_terminal(self):
        straight = self.fixtures[1]
        mirrored = self.path("mirrored.bmp")
        subprocess.run(["convert", straight, "-flop", "BMP3:" + mirrored], check=True)
        hex_path = self.listing(straight)
        for env in ({"COLUMNS": "80"}, {}):  # no terminal: 80 too
            for args in ([], ["--from", straight], ["--from", mirrored]):
                with self.subTest(env=env, args=args):
                    base = {k: v for k, v in os.environ.items() if k != "COLUMNS"}
                    result = run("preview", hex_path, *args, cwd=self.dir, env=dict(base, **env))
                    lines = result.stdout.splitlines()
                    self.assertTrue(lines[0].startswith("\u28ff braille"), lines[0])
                    self.assertEqual([l for l in drawing(lines) if len(l) > 80], [])
                    found = verdicts(result.stdout)
                    self.assertEqual(len(found), len(args) // 2)
                    if env:  # a reader's width: the sentences broken to fit it
                        self.assertEqual([l for l in lines if len(l) > 80], [])
                    else:  # a program's pipe: each whole on its line
                        self.assertEqual([l for l in lines if l.startswith("image 1: ")], found)
                    if mirrored in args:
                        self.assertIn("differ from " + mirrored + ", the first at", found[0])
        narrow = run("preview", hex_path, "--from", "mirrored.bmp", cwd=self.dir, env=dict(os.environ, COLUMNS="40"))
        lines = narrow.stdout.splitlines()
        # Only the panels, 44 columns of braille, and their cut titles cannot be narrower.
        self.assertEqual([l for l in lines if len(l) > 40 and l[0] not in "┌│└s"], [])
        self.assertIn("differ from mirrored.bmp, the first at", verdicts(narrow.stdout)[0])
        wide = run("preview", hex_path, "--from", mirrored, cwd=self.dir, env=dict(os.environ, COLUMNS="262"))
        self.assertTrue(wide.stdout.startswith("\u2588 a dot that is on"))
        self.assertEqual(max(map(len, drawing(wide.stdout.splitlines()))), 3 * (WIDTH + 2) + 4)

    def test_the_png_preview_shows_every_dot_of_several_images(self):
        bitmaps = self.fixtures[:3]
        hex_path = self.listing(*bitmaps)
        for scale in (1, 3, 8):
            with self.subTest(scale=scale):
                png = self.path(f"preview{scale}.png")
                result = run("preview", hex_path, "-o", png, "--scale", str(scale), cwd=self.dir)
                self.assertEqual(result.returncode, 0, result.stderr)
                pixels = png_pixels(png)
                margin = 2 * scale
                self.assertEqual(pixels[:2], (margin + WIDTH * scale + margin,
                                              margin + 3 * (HEIGHT * scale + margin)))
                for i, bitmap in enumerate(bitmaps):
                    self.assertEqual(png_panel_dots(pixels, scale, i, 0), dots_of_bitmap(bitmap))

    def test_a_match_that_the_display_shows_inverted_says_so_and_the_remedy_mends_it(self):
        """Set bits are dark dots: a source whose set bits are its white pixels (ImageMagick's and
        Windows' palette, entry 0 black) matches bit for bit, and the display shows it inverted.
        The command the note gives makes a bitmap whose listing shows the source as a viewer does."""
        light_ones = make_bitmap(self.dir, "light_ones.bmp", pattern(21))
        dark_ones = self.path("dark_ones.bmp")
        data = bytearray(read_bytes(light_ones))
        self.assertEqual(bytes(data[54:62]), b"\0\0\0\0\xff\xff\xff\0")
        data[54:62] = b"\xff\xff\xff\0\0\0\0\0"  # the same bits, entry 1 black
        with open(dark_ones, "wb") as out:
            out.write(data)
        for bitmap, noted in ((light_ones, True), (dark_ones, False)):
            with self.subTest(bitmap=os.path.basename(bitmap)):
                result = run("preview", self.listing(bitmap), "--from", bitmap, cwd=self.dir)
                self.assertEqual(result.returncode, 0, result.stderr)
                inverted = (", but the display shows it inverted: its palette makes its dark pixels clear bits, and a "
                            "set bit is a dark dot; to have it shown as a viewer shows it, make it with "
                            f'"tavrik-cli prepare {bitmap} -o NEW.bmp" (its dark parts become set bits), or draw it '
                            "with its dark parts as palette entry 1")
                self.assertEqual(verdicts(result.stdout),
                                 ["image 1: every dot matches " + bitmap + (inverted if noted else "")])

        mended = self.path("NEW.bmp")
        result = run("prepare", light_ones, "-o", mended, cwd=self.dir)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(dots_of_bitmap(mended), looks_of_bitmap(light_ones))
        result = run("preview", self.listing(mended), "--from", mended, cwd=self.dir)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(verdicts(result.stdout), ["image 1: every dot matches " + mended])

    def test_a_source_that_differs_is_shown_and_explained(self):
        straight = self.fixtures[1]
        hex_path = self.listing(straight)
        mirrored = self.path("mirrored.bmp")
        subprocess.run(["convert", straight, "-flop", "BMP3:" + mirrored], check=True)
        listed, source = dots_of_bitmap(straight), dots_of_bitmap(mirrored)
        differing = [[a != b for a, b in zip(x, y)] for x, y in zip(listed, source)]
        for columns in ("80", "262"):
            result = run("preview", hex_path, "--from", mirrored, cwd=self.dir, env=dict(os.environ, COLUMNS=columns))
            self.assertEqual(result.returncode, 1)
            self.assertRegex(verdicts(result.stdout)[0], r"image 1: \d+ of 4032 dots differ from " + mirrored +
                             r", the first at column \d+, row \d+; the listing looks mirrored left to right")
            self.assertEqual(panel_dots(result.stdout.splitlines(), "differing dots"), differing)

        png = self.path("differs.png")
        self.assertEqual(run("preview", hex_path, "--from", mirrored, "-o", png, cwd=self.dir).returncode, 1)
        pixels = png_pixels(png)
        self.assertEqual(png_panel_dots(pixels, 8, 0, 1), looks_of_bitmap(mirrored))
        width, _, raw = pixels
        red = 0
        for r in range(HEIGHT):
            for c in range(WIDTH):
                x, y = 16 + 2 * (WIDTH * 8 + 16) + c * 8 + 3, 16 + r * 8 + 3
                red += tuple(raw[3 * (y * width + x): 3 * (y * width + x) + 3]) == (0xD0, 0x1C, 0x1C)
        self.assertEqual(red, sum(map(sum, differing)))

    def test_a_source_tavrik_cannot_read_as_one_bit_is_named(self):
        hex_path = self.listing(self.fixtures[1])
        colour = self.path("colour.bmp")
        subprocess.run(["convert", self.fixtures[1], "-type", "truecolor", "BMP3:" + colour], check=True)
        result = run("preview", hex_path, "--from", colour, cwd=self.dir)
        self.assertEqual(result.returncode, 0, result.stdout)  # the same picture, only stored in colour
        self.assertIn("note: it has 24 bits per pixel, and tavrik reads every bitmap as one bit per pixel", result.stdout)
        small = make_bitmap(self.dir, "small.bmp", [[True] * 10] * 10)
        result = run("preview", hex_path, "--from", small, cwd=self.dir)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr, f'Cannot compare with "{small}": the source is 10 x 10 pixels, '
                                        "the display 84 x 48.\n")

    def test_batches_are_previewed_and_compared_one_by_one(self):
        first, second = self.fixtures[1], self.fixtures[2]
        both = self.path("both.hex")
        with open(both, "wb") as out:  # what SAVE, ADD, SAVE in the window gives
            out.write(read_bytes(self.listing(first, name="a.hex")) + read_bytes(self.listing(second, name="b.hex")))
        check = run("check", both, cwd=self.dir)
        self.assertEqual(check.returncode, 0, check.stderr)
        self.assertEqual(check.stdout, f"{both}: 66 records in 2 batches\n"
                                       "batch 1 (lines 1-33): 32 data records, 504 bytes at 0000-01F7\n"
                                       "  image 1: 0000-01F7\n"
                                       "batch 2 (lines 34-66): 32 data records, 504 bytes at 0000-01F7\n"
                                       "  image 2: 0000-01F7\n")
        self.assertEqual(run("preview", both, "--from", first, "--from", second, cwd=self.dir).returncode, 0)
        result = run("preview", both, "--batch", "2", "--from", second, cwd=self.dir)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertIn("image 1, batch 2, 0000-01F7", result.stdout)
        result = run("preview", both, "--from", first, cwd=self.dir)
        self.assertEqual(result.returncode, 1)
        self.assertIn("The listing shows 2 images but 1 source was given: give --from once per image", result.stderr)
        result = run("preview", both, "--batch", "3", cwd=self.dir)
        self.assertEqual((result.returncode, result.stderr), (1, f"{both} holds 2 batches: there is no batch 3.\n"))

    def test_a_text_listing_is_checked_and_previewed_as_text(self):
        text = os.path.abspath(os.path.join(SAMPLES, "sample.txt"))
        self.assertEqual(run("text", text, cwd=self.dir).returncode, 0)
        check = run("check", "text.hex", cwd=self.dir)
        self.assertEqual(check.stdout, "text.hex: 513 records in 1 batch\n"
                                       "batch 1 (lines 1-513): 512 data records, 8192 bytes at 0000-1FFF\n"
                                       "  a text image of 8192 bytes, not whole images of 504 bytes\n")
        result = run("preview", "text.hex", "--from", text, cwd=self.dir)
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        self.assertTrue(result.stdout.startswith("text image, batch 1, 0000-1FFF: 8192 codes"), result.stdout)
        self.assertTrue(result.stdout.endswith(f"text image: every code matches {text}\n"), result.stdout)

    def test_check_refuses_a_damaged_listing_with_its_line(self):
        good = read_bytes(self.listing(self.fixtures[1])).decode("ascii").split("\r\n")
        cases = {
            "bad checksum": (lambda lines: lines[:4] + [lines[4][:-2] + "00"] + lines[5:], "line 5: "),
            "bad digit": (lambda lines: lines[:2] + [lines[2][:9] + "G" + lines[2][10:]] + lines[3:], "line 3: "),
            "no end-of-file record": (lambda lines: lines[:32] + [""], "line 32: "),
            "overlap": (lambda lines: lines[:2] + [lines[1]] + lines[2:], "line 3: "),
        }
        for name, (damage, where) in cases.items():
            with self.subTest(name):
                path = self.path(name.replace(" ", "_") + ".hex")
                with open(path, "w", newline="") as out:
                    out.write("\r\n".join(damage(good)))
                result = run("check", path, cwd=self.dir)
                self.assertEqual(result.returncode, 1)
                self.assertEqual(result.stdout, "")
                self.assertTrue(result.stderr.startswith(f"{path}, {where}"), result.stderr)
                self.assertEqual(run("preview", path, cwd=self.dir).stderr, result.stderr)

    def test_check_warns_of_several_batches_which_a_reader_stopping_at_the_first_end_drops(self):
        from intelhex import IntelHex
        first, second = self.listing(self.fixtures[1], name="first.hex"), self.listing(self.fixtures[2], name="second.hex")
        # The window's pane after a second SAVE: the first batch, then the next image and its end-of-file record.
        with open(self.path("session.hex"), "wb") as out:
            out.write(read_bytes(first) + read_bytes(second))
        result = run("check", "session.hex", cwd=self.dir)
        self.assertEqual(result.returncode, 0)
        self.assertEqual(result.stdout.splitlines()[0], "session.hex: 66 records in 2 batches")
        self.assertEqual(result.stderr, "session.hex: warning: 2 batches, each ended by an end-of-file record: a "
                         "programmer or tool that stops at the first end-of-file record, as many do, takes batch 1 "
                         "alone and drops the later ones; give each batch a listing of its own\n")
        # intelhex is such a reader: the second image is gone.
        self.assertEqual(IntelHex(self.path("session.hex")).tobinstr(), IntelHex(first).tobinstr())
        self.assertNotEqual(IntelHex(second).tobinstr(), IntelHex(first).tobinstr())
        single = run("check", first, cwd=self.dir)
        self.assertEqual((single.returncode, single.stderr), (0, ""))

    def test_binary_form_equals_what_srec_cat_reads_from_the_listing(self):
        bitmap = self.fixtures[1]
        self.listing(bitmap)
        self.assertEqual(run("image", "--format", "bin", bitmap, cwd=self.dir).returncode, 0)
        srec = subprocess.run(["srec_cat", "temp.hex", "-intel", "-o", "-", "-binary"], cwd=self.dir,
                              check=True, capture_output=True).stdout
        self.assertEqual(read_bytes(self.path("temp.bin")), srec)
        self.assertEqual(len(srec), 504)

        text = os.path.abspath(os.path.join(SAMPLES, "sample.txt"))
        self.assertEqual(run("text", text, cwd=self.dir).returncode, 0)
        self.assertEqual(run("text", "--format=bin", "-o", "codes.bin", text, cwd=self.dir).returncode, 0)
        srec = subprocess.run(["srec_cat", "text.hex", "-intel", "-o", "-", "-binary"], cwd=self.dir,
                              check=True, capture_output=True).stdout
        self.assertEqual(read_bytes(self.path("codes.bin")), srec)
        self.assertFalse(os.path.exists(self.path("text.bin")))

    def test_the_c_header_compiles_and_holds_the_same_bytes(self):
        bitmaps = self.fixtures[:3]
        self.assertEqual(run("image", "--format", "bin", *bitmaps, cwd=self.dir).returncode, 0)
        os.mkdir(self.path("odd *"))
        odd = "odd */name.bmp"  # a path that would end the comment
        shutil.copy(bitmaps[2], self.path(odd))
        self.assertEqual(run("image", "--format", "c", bitmaps[0], bitmaps[1], odd, cwd=self.dir).returncode, 0)
        text = os.path.abspath(os.path.join(SAMPLES, "sample.txt"))
        self.assertEqual(run("text", "--format", "bin", text, cwd=self.dir).returncode, 0)
        self.assertEqual(run("text", "--format", "c", text, cwd=self.dir).returncode, 0)
        with open(self.path("dump.cpp"), "w") as out:
            out.write('#include <cstdio>\n#include "temp.h"\n#include "text.h"\n'
                      "static_assert(sizeof tavrik_image_1 == 504 && sizeof tavrik_text == 8192);\n"
                      "int main() {\n"
                      "  std::fwrite(tavrik_image_1, 1, 504, stdout);\n"
                      "  std::fwrite(tavrik_image_2, 1, 504, stdout);\n"
                      "  std::fwrite(tavrik_image_3, 1, 504, stdout);\n"
                      "  std::fwrite(tavrik_text, 1, 8192, stdout);\n}\n")
        subprocess.run(["g++", "-std=c++20", "-Wall", "-Wextra", "-Werror", "-o", "dump", "dump.cpp"],
                       cwd=self.dir, check=True)
        dumped = subprocess.run([self.path("dump")], check=True, capture_output=True).stdout
        self.assertEqual(dumped, read_bytes(self.path("temp.bin")) + read_bytes(self.path("text.bin")))
        header = read_bytes(self.path("temp.h")).decode()
        self.assertIn("/* image 2: " + bitmaps[1] + ", 504 bytes at addresses 01F8-03EF */", header)
        self.assertIn("/* image 3: odd * /name.bmp, 504 bytes", header)

    def test_wrong_command_lines_exit_with_2(self):
        hex_path = self.listing(self.fixtures[0])
        for args in (["preview"], ["preview", hex_path, "--scale", "0", "-o", "x.png"],
                     ["preview", hex_path, "--scale", "4"], ["preview", hex_path, "--batch", "x"],
                     ["check"], ["check", hex_path, hex_path], ["image", "--format", "s19", self.fixtures[0]]):
            with self.subTest(args=args):
                result = run(*args, cwd=self.dir)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertTrue(result.stderr.startswith("tavrik-cli: "), result.stderr)
        self.assertFalse(os.path.exists(self.path("x.png")))


if __name__ == "__main__":
    unittest.main()
