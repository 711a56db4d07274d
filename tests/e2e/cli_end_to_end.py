#!/usr/bin/python3
"""tavrik-cli on real files: bitmaps made by ImageMagick, listings read back by
SRecord's srec_cat and python's intelhex, and compared byte for byte with the
display image worked out from the picture itself."""

import os
import shutil
import subprocess
import tempfile
import unittest

from bitmaps import HEIGHT, ROWS_SIZE, WIDTH, make_bitmap, pattern, pattern_bitmap, read_bytes
from e2e import FolderCase, runner, take_program

CLI = take_program()
run = runner(CLI)


def palette_white_index(path):
    """Which palette index of a one-bit BMP is white, read from its own header."""
    data = read_bytes(path)
    header_size = int.from_bytes(data[14:18], "little")
    entry1 = data[14 + header_size + 4: 14 + header_size + 7]
    return 1 if entry1 == b"\xff\xff\xff" else 0


def display_image(black, white_index):
    """Bank bytes: bit k of (bank, column) is the pixel's bit at row 8*bank+k."""
    image = bytearray(504)
    for bank in range(6):
        for col in range(WIDTH):
            for bit in range(8):
                pixel_bit = white_index if not black[bank * 8 + bit][col] else 1 - white_index
                if pixel_bit:
                    image[bank * 84 + col] |= 1 << bit
    return bytes(image)


def srec_bytes(hex_path, folder):
    out = os.path.join(folder, "out.bin")
    subprocess.run(["srec_cat", hex_path, "-intel", "-o", out, "-binary"], check=True)
    return read_bytes(out)


class ImageListing(FolderCase):
    prefix = "tavrik-e2e-"

    def convert_and_compare(self, formats):
        pictures, expected = [], b""
        for i, fmt in enumerate(formats):
            black = pattern(100 + i)
            path = make_bitmap(self.dir, f"p{i}.bmp", black, fmt)
            pictures.append(path)
            expected += display_image(black, palette_white_index(path))
        result = run("image", *pictures, cwd=self.dir)
        self.assertEqual(result.returncode, 0, result.stderr)
        listing = os.path.join(self.dir, "temp.hex")
        self.assertEqual(srec_bytes(listing, self.dir), expected)
        text = read_bytes(listing)
        self.assertTrue(text.endswith(b"\r\n:00000001FF\r\n"))
        self.assertEqual(text.count(b"\r\n"), 32 * len(formats) + 1)
        return text

    def test_one_bit_bmp3(self):
        self.assertEqual(os.path.getsize(make_bitmap(self.dir, "x.bmp", pattern(1), "BMP3")), 638)
        self.convert_and_compare(["BMP3"])

    def test_default_bmp_with_its_larger_header(self):
        self.convert_and_compare(["BMP"])

    def test_three_images_at_consecutive_addresses(self):
        self.convert_and_compare(["BMP3", "BMP", "BMP3"])

    def test_a_full_listing_of_46_images(self):
        pictures, expected = [], b""
        for seed in range(46):
            path = os.path.join(self.dir, f"p{seed}.bmp")
            with open(path, "wb") as out:
                out.write(pattern_bitmap(seed))
            rows = pattern_bitmap(seed)[-ROWS_SIZE:]  # bottom row first, index 1 black
            black = [[rows[(HEIGHT - 1 - y) * 12 + x // 8] >> (7 - x % 8) & 1 for x in range(WIDTH)]
                     for y in range(HEIGHT)]
            pictures.append(path)
            expected += display_image(black, 0)
        result = run("image", *pictures, cwd=self.dir)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(srec_bytes(os.path.join(self.dir, "temp.hex"), self.dir), expected)

    def test_output_option_and_intelhex_agree(self):
        from intelhex import IntelHex
        black = pattern(7)
        path = make_bitmap(self.dir, "a.bmp", black, "BMP3")
        os.makedirs(os.path.join(self.dir, "out"))
        result = run("image", "-o", "out/listing.hex", path, cwd=self.dir)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertFalse(os.path.exists(os.path.join(self.dir, "temp.hex")))
        ih = IntelHex(os.path.join(self.dir, "out", "listing.hex"))
        self.assertEqual(ih.tobinstr(), display_image(black, palette_white_index(path)))

    def test_as_is_takes_the_last_576_of_the_first_1000_bytes_of_any_file(self):
        path = os.path.join(self.dir, "big.bmp")
        subprocess.run(["convert", "-size", "84x48", "plasma:", "-seed", "3", "-type", "palette",
                        "BMP3:" + path], check=True)
        data = read_bytes(path)
        self.assertGreater(len(data), 1000)
        result = run("image", "--as-is", path, cwd=self.dir)
        self.assertEqual(result.returncode, 0, result.stderr)
        # Rows are the 576 bytes before offset 1000, line r from 1000 - 12 r;
        # a column bit of 1 in the file is a set bit in the image.
        rows = data[424:1000]
        bits = [[(rows[576 - 12 * (r + 1) + k // 8] >> (7 - k % 8)) & 1 for k in range(WIDTH)]
                for r in range(HEIGHT)]
        expected = bytearray(504)
        for bank in range(6):
            for col in range(WIDTH):
                for bit in range(8):
                    if bits[bank * 8 + bit][col]:
                        expected[bank * 84 + col] |= 1 << bit
        self.assertEqual(srec_bytes(os.path.join(self.dir, "temp.hex"), self.dir), bytes(expected))


class BitmapsTheListingWouldGarble(unittest.TestCase):
    """Refused by name and reason, before anything is written."""

    def test_each_is_refused_with_what_is_wrong(self):
        folder = tempfile.mkdtemp(prefix="tavrik-e2e-")
        self.addCleanup(shutil.rmtree, folder, True)
        plasma = ["-size", "84x48", "plasma:", "-seed", "5"]
        rows = [
            ("small.bmp", ["-size", "84x42", "pattern:checkerboard", "-type", "bilevel"],
             "84 x 42 pixels, the display has 84 x 48"),
            ("wide.bmp", ["-size", "128x64", "pattern:checkerboard", "-type", "bilevel"],
             "128 x 64 pixels, the display has 84 x 48"),
            ("four.bmp", [*plasma, "-colors", "12", "-type", "palette", "-compress", "None"],
             "4 bits per pixel, the display takes one"),
            ("eight.bmp", [*plasma, "-type", "palette", "-compress", "None"], "8 bits per pixel, the display takes one"),
            ("rle.bmp", [*plasma, "-type", "palette", "-compress", "RLE"],
             "8 bits per pixel, the display takes one; its pixels are compressed"),
            ("colour.bmp", [*plasma, "-type", "truecolor"], "24 bits per pixel, the display takes one"),
        ]
        for name, args, why in rows:
            with self.subTest(name):
                path = os.path.join(folder, name)
                subprocess.run(["convert", *args, "BMP3:" + path], check=True)
                result = run("image", path, cwd=folder)
                self.assertEqual((result.returncode, result.stderr), (1, (
                    f'Cannot convert "{path}": {why}. Its listing would not show its picture: make an 84 x 48 '
                    f'one-bit bitmap of it with "tavrik-cli prepare {path} -o NEW.bmp", or give --as-is to take its '
                    "bytes as the window does.\n")))
                self.assertFalse(os.path.exists(os.path.join(folder, "temp.hex")))

    def test_rows_stored_top_first_or_not_where_the_listing_takes_them(self):
        folder = tempfile.mkdtemp(prefix="tavrik-e2e-")
        self.addCleanup(shutil.rmtree, folder, True)
        good = make_bitmap(folder, "good.bmp", pattern(4), "BMP3")
        data = read_bytes(good)
        top = bytearray(data)
        top[22:26] = (-HEIGHT).to_bytes(4, "little", signed=True)  # the same rows, said to be top row first
        cases = [("top.bmp", bytes(top), "its rows are stored top row first"),
                 ("tail.bmp", data + b"\0\0", "its pixel rows begin at byte 62, the listing takes them from byte 64")]
        for name, content, why in cases:
            with self.subTest(name):
                path = os.path.join(folder, name)
                with open(path, "wb") as out:
                    out.write(content)
                result = run("image", path, cwd=folder)
                self.assertEqual(result.returncode, 1)
                self.assertTrue(result.stderr.startswith(f'Cannot convert "{path}": {why}. '), result.stderr)
                self.assertEqual(run("image", "--as-is", path, cwd=folder).returncode, 0)


class Failures(FolderCase):
    prefix = "tavrik-e2e-"

    def setUp(self):
        super().setUp()
        self.good = make_bitmap(self.dir, "good.bmp", pattern(2), "BMP3")
        with open(self.good, "r+b") as out:  # entry 1 black, so that the display shows it as it looks
            out.seek(54)
            out.write(b"\xff\xff\xff\0\0\0\0\0")
        with open(os.path.join(self.dir, "temp.hex"), "wb") as out:
            out.write(b"earlier")

    def expect_failure(self, args, message, code=1):
        result = run(*args, cwd=self.dir)
        self.assertEqual(result.returncode, code, result.stderr)
        if message is not None:
            self.assertEqual(result.stderr, message + "\n")
        self.assertEqual(read_bytes(os.path.join(self.dir, "temp.hex")), b"earlier")
        self.assertEqual(sorted(os.listdir(self.dir)), ["good.bmp", "good.bmp.pbm", "temp.hex"])

    def test_bad_inputs_leave_the_earlier_listing(self):
        missing = os.path.join(self.dir, "missing.bmp")
        self.expect_failure(["image", self.good, missing],
                            f'Cannot open file "{missing}". No such file or directory.')
        self.expect_failure(["image", self.good, "GOOD.BMP"],
                            'Cannot convert "GOOD.BMP": a bitmap must have the extension ".bmp", '
                            'written in lower case.')
        not_a_folder = os.path.join(self.dir, "temp.hex", "x")
        self.expect_failure(["image", "-o", not_a_folder, self.good],
                            f'Cannot create file "{not_a_folder}". Not a directory.')
        handle, empty = tempfile.mkstemp(suffix=".bmp")
        os.close(handle)
        try:
            self.expect_failure(["image", self.good, empty], None)
        finally:
            os.remove(empty)

    def test_more_bitmaps_than_a_listing_holds_are_refused_before_any_is_read(self):
        pictures = [self.good] * 46 + [os.path.join(self.dir, "missing.bmp")]
        self.expect_failure(["image", *pictures],
                            "A listing holds at most 46 images, not the 47 given: "
                            "split the bitmaps over several listings.")

    def test_usage_errors_exit_with_2(self):
        for args in (["image"], ["frobnicate", "x"], ["image", "-o"], ["text", "a.txt", "b.txt"], ["image", "-x"], []):
            with self.subTest(args=args):
                self.expect_failure(args, None, code=2)

    def test_help_and_version(self):
        self.assertIn("tavrik-cli image", run("--help", cwd=self.dir).stdout)
        self.assertRegex(run("--version", cwd=self.dir).stdout, r"^tavrik-cli \d+\.\d+\.\d+\n$")

    def test_a_commands_help_goes_to_standard_output(self):
        whole = run("--help", cwd=self.dir).stdout
        for command in ("image", "text", "check", "preview", "prepare"):
            for asked in (["--help"], ["-h"], ["in.bmp", "-o", "x", "--help"]):
                with self.subTest(command=command, asked=asked):
                    result = run(command, *asked, cwd=self.dir)
                    self.assertEqual((result.returncode, result.stderr), (0, ""))
                    form = result.stdout.split("\n\n")[0]
                    # The command's form, as the whole usage has it.
                    self.assertTrue(form.startswith(f"Usage: tavrik-cli {command} "), result.stdout)
                    self.assertIn(form.removeprefix("Usage:"), whole)
                    self.assertIn("\nOptions:\n", result.stdout)
                    self.assertRegex(result.stdout, r"\n  0 .*\n  1 .*\n  2 .*\n$")
        self.assertEqual(sorted(os.listdir(self.dir)), ["good.bmp", "good.bmp.pbm", "temp.hex"])

    def test_a_wrong_command_line_gives_the_commands_form_and_a_hint(self):
        image_form = run("image", "--help", cwd=self.dir).stdout.split("\n\n")[0]
        rows = [
            (["image", "--formt", "hex", "a.bmp"],
             ['tavrik-cli: unknown option "--formt"; did you mean --format?', *image_form.splitlines(),
              "Try 'tavrik-cli image --help'"]),
            (["image", "--colour", "a.bmp"],
             ['tavrik-cli: unknown option "--colour"', *image_form.splitlines(), "Try 'tavrik-cli image --help'"]),
            (["imgae", "a.bmp"], ['tavrik-cli: unknown command "imgae"; did you mean image?', "Try 'tavrik-cli --help'"]),
            ([], ["tavrik-cli: no command given", "Try 'tavrik-cli --help'"]),
        ]
        for args, lines in rows:
            with self.subTest(args=args):
                result = run(*args, cwd=self.dir)
                self.assertEqual((result.returncode, result.stdout), (2, ""))
                self.assertEqual(result.stderr.splitlines(), lines)
                self.assertLessEqual(len(lines), 5)
        # prepare's own program answers in the same words.
        result = run("prepare", "x.png", "-o", "x.bmp", "--invrt", cwd=self.dir)
        self.assertEqual(result.returncode, 2)
        self.assertEqual(result.stderr.splitlines()[0], 'tavrik-cli: unknown option "--invrt"; did you mean --invert?')
        self.assertEqual(result.stderr.splitlines()[-1], "Try 'tavrik-cli prepare --help'")


class TextListing(unittest.TestCase):
    def test_text_hex_holds_the_codes(self):
        from intelhex import IntelHex
        folder = tempfile.mkdtemp(prefix="tavrik-e2e-")
        try:
            with open(os.path.join(folder, "hello.txt"), "w", encoding="utf-8") as out:
                out.write("Hello, World!\n\u00e9A")
            result = run("text", "hello.txt", cwd=folder)
            self.assertEqual(result.returncode, 0, result.stderr)
            codes = [7, 30, 37, 37, 40, 63, 255, 22, 40, 43, 37, 29, 65, 65, 65, 65, 0]
            expected = bytes(codes) + b"\xff" * (8192 - len(codes))
            ih = IntelHex(os.path.join(folder, "text.hex"))
            self.assertEqual(ih.tobinstr(start=0, size=8192), expected)
            self.assertEqual(srec_bytes(os.path.join(folder, "text.hex"), folder), expected)
        finally:
            shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    unittest.main(verbosity=2)
