#!/usr/bin/python3
"""What image and preview say of a bitmap the display shows inverted, and of a
picture given in place of a bitmap, on files made by ImageMagick and by prepare:
the whole message, the bytes written, and the mend the message names, run."""

import os
import re
import shlex
import shutil
import subprocess
import unittest

from bitmaps import HEIGHT, WIDTH, make_bitmap, pattern, read_bytes
from e2e import FolderCase, runner, take_program

CLI = take_program()
run = runner(CLI)


def inverted_words(name):
    return ("the display shows it inverted: its palette makes its dark pixels clear bits, and a set bit is a dark "
            "dot; to have it shown as a viewer shows it, make it with "
            f'"tavrik-cli prepare {name} -o NEW.bmp" (its dark parts become set bits), or draw it with its dark '
            "parts as palette entry 1")


def listed_bytes(hex_path):
    from intelhex import IntelHex
    return IntelHex(hex_path).tobinstr()


def image_of(set_bits):
    """The display image whose set bits are the given pixels, worked out from them."""
    image = bytearray(504)
    for bank in range(6):
        for col in range(WIDTH):
            for bit in range(8):
                if set_bits[bank * 8 + bit][col]:
                    image[bank * 84 + col] |= 1 << bit
    return bytes(image)


class InvertedBitmaps(FolderCase):
    prefix = "tavrik-mends-"

    def setUp(self):
        super().setUp()
        self.black = pattern(31)
        self.bilevel = make_bitmap(self.dir, "logo.bmp", self.black)
        # What Paint, Pillow and ImageMagick write: entry 0 black, entry 1 white.
        self.assertEqual(read_bytes(self.bilevel)[54:62], b"\0\0\0\0\xff\xff\xff\0")

    def test_image_warns_of_a_bilevel_bitmap_and_writes_the_same_bytes(self):
        warned = run("image", "-o", "warned.hex", "logo.bmp", cwd=self.dir)
        self.assertEqual((warned.returncode, warned.stdout, warned.stderr),
                         (0, "", "logo.bmp: warning: " + inverted_words("logo.bmp") + "\n"))
        # --as-is takes the bytes as they are meant, without a word.
        quiet = run("image", "--as-is", "-o", "quiet.hex", "logo.bmp", cwd=self.dir)
        self.assertEqual((quiet.returncode, quiet.stderr), (0, ""))
        self.assertEqual(read_bytes(self.path("warned.hex")), read_bytes(self.path("quiet.hex")))
        white = [[not b for b in row] for row in self.black]
        self.assertEqual(listed_bytes(self.path("warned.hex")), image_of(white))
        # On standard output the listing stays alone, the warning on standard error.
        to_stdout = subprocess.run([CLI, "image", "-o", "-", "logo.bmp"], cwd=self.dir, capture_output=True)
        self.assertEqual(to_stdout.returncode, 0)
        self.assertEqual(to_stdout.stdout, read_bytes(self.path("warned.hex")))
        self.assertEqual(to_stdout.stderr.decode(), warned.stderr)

    def test_each_inverted_bitmap_of_several_is_named_and_the_others_get_no_word(self):
        picture = self.path("scene.png")
        subprocess.run(["convert", "-size", "84x48", "xc:white", "-fill", "black", "-draw", "circle 42,24 42,8",
                        picture], check=True)
        self.assertEqual(run("prepare", picture, "-o", "prepared.bmp", cwd=self.dir).returncode, 0)
        # prepare's palette: entry 0 white, entry 1 black, its dark parts set bits.
        self.assertEqual(read_bytes(self.path("prepared.bmp"))[54:62], b"\xff\xff\xff\0\0\0\0\0")
        threshold = self.path("my logo.bmp")
        subprocess.run(["convert", "-size", "84x48", "gradient:", "-threshold", "50%", "-type", "bilevel",
                        "BMP3:" + threshold], check=True)
        odd = "two\nlines.bmp"
        shutil.copy(self.bilevel, self.path(odd))
        result = run("image", "logo.bmp", "prepared.bmp", "my logo.bmp", odd, cwd=self.dir)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr.splitlines(), [
            "logo.bmp: warning: " + inverted_words("logo.bmp"),
            "my logo.bmp: warning: " + inverted_words("'my logo.bmp'"),
            "two\\nlines.bmp: warning: " + inverted_words("'two\\nlines.bmp'"),
        ])
        self.assertEqual(run("image", "-o", "alone.hex", "prepared.bmp", cwd=self.dir).stderr, "")

    def test_preview_says_it_in_its_verdict_and_the_mend_shows_the_picture_as_a_viewer_does(self):
        self.assertEqual(run("image", "--as-is", "logo.bmp", cwd=self.dir).returncode, 0)
        result = run("preview", "temp.hex", "--from", "logo.bmp", cwd=self.dir)
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        verdict = result.stdout.splitlines()[-1]
        self.assertEqual(verdict, "image 1: every dot matches logo.bmp, but " + inverted_words("logo.bmp"))
        self.assertNotIn("note:", result.stdout)

        # The command it names, run as given.
        command = shlex.split(verdict.split('make it with "', 1)[1].split('"', 1)[0])
        self.assertEqual(command[:2], ["tavrik-cli", "prepare"])
        mended = subprocess.run([CLI, *command[1:]], cwd=self.dir, capture_output=True, text=True)
        self.assertEqual(mended.returncode, 0, mended.stderr)
        result = run("image", "NEW.bmp", cwd=self.dir)
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        self.assertEqual(listed_bytes(self.path("temp.hex")), image_of(self.black))
        result = run("preview", "temp.hex", "--from", "NEW.bmp", cwd=self.dir)
        self.assertEqual((result.returncode, result.stdout.splitlines()[-1]),
                         (0, "image 1: every dot matches NEW.bmp"))

    def test_a_listing_that_differs_says_it_after_the_difference_and_an_inverse_one_not(self):
        inverse = self.path("inverse.bmp")
        data = bytearray(read_bytes(self.bilevel))
        data[62:] = bytes(b ^ 0xFF for b in data[62:])
        data[54:62] = b"\xff\xff\xff\0\0\0\0\0"  # the same picture, the dark pixels set
        with open(inverse, "wb") as out:
            out.write(data)
        self.assertEqual(run("image", "inverse.bmp", cwd=self.dir).stderr, "")
        result = run("preview", "temp.hex", "--from", "logo.bmp", cwd=self.dir)
        self.assertEqual(result.returncode, 1)
        # The listing shows the source as a viewer does, so the display does not invert it.
        self.assertEqual(result.stdout.splitlines()[-1], "image 1: 4032 of 4032 dots differ from logo.bmp, the first "
                         "at column 1, row 1; the listing looks inverted: every dot is set where the source's is clear")

        mirrored = self.path("mirrored.bmp")
        subprocess.run(["convert", self.bilevel, "-flop", "-type", "bilevel", "BMP3:" + mirrored], check=True)
        self.assertEqual(run("image", "--as-is", "mirrored.bmp", cwd=self.dir).returncode, 0)
        result = run("preview", "temp.hex", "--from", "logo.bmp", cwd=self.dir)
        self.assertEqual(result.returncode, 1)
        self.assertRegex(result.stdout.splitlines()[-1],
                         r"^image 1: \d+ of 4032 dots differ from logo\.bmp, the first at column \d+, row \d+; the "
                         r"listing looks mirrored left to right; and " + re.escape(inverted_words("logo.bmp")) + "$")


class PicturesInPlaceOfBitmaps(FolderCase):
    """Refused, nothing written, with the prepare command that makes the bitmap."""

    FORMATS = [("owl.jpg", "JPEG:", "a JPEG picture"), ("owl.png", "PNG:", "a PNG picture"),
               ("owl.gif", "GIF:", "a GIF picture"), ("owl.webp", "WEBP:", "a WebP picture"),
               ("owl.tiff", "TIFF:", "a TIFF picture"), ("owl.heic", "HEIC:", "a HEIF picture"),
               ("owl.avif", "AVIF:", "an AVIF picture")]

    def setUp(self):
        super().setUp()
        with open(os.path.join(self.dir, "temp.hex"), "wb") as out:
            out.write(b"earlier")

    def picture(self, name, fmt):
        path = os.path.join(self.dir, name)
        made = subprocess.run(["convert", "-size", "120x90", "plasma:", "-seed", "4", fmt + path],
                              capture_output=True)
        if made.returncode != 0:
            self.skipTest(f"ImageMagick writes no {fmt}")
        return path

    def refused(self, args, message):
        before = sorted(os.listdir(self.dir))
        result = run(*args, cwd=self.dir)
        self.assertEqual((result.returncode, result.stdout, result.stderr), (1, "", message + "\n"))
        self.assertEqual(sorted(os.listdir(self.dir)), before)
        self.assertEqual(read_bytes(os.path.join(self.dir, "temp.hex")), b"earlier")

    def test_by_its_extension(self):
        for name, fmt, kind in self.FORMATS:
            with self.subTest(name):
                self.picture(name, fmt)
                self.refused(["image", name], f'Cannot convert "{name}": it is {kind}, not a bitmap; make the '
                                              f'bitmap with "tavrik-cli prepare {name} -o NEW.bmp".')
        # In any case, while ".bmp" itself stays lower case.
        os.rename(os.path.join(self.dir, "owl.jpg"), os.path.join(self.dir, "OWL.JPG"))
        self.refused(["image", "OWL.JPG"], 'Cannot convert "OWL.JPG": it is a JPEG picture, not a bitmap; make the '
                                           'bitmap with "tavrik-cli prepare OWL.JPG -o NEW.bmp".')
        make_bitmap(self.dir, "LOGO.BMP", pattern(5))
        self.refused(["image", "LOGO.BMP"], 'Cannot convert "LOGO.BMP": a bitmap must have the extension ".bmp", '
                                            "written in lower case.")

    def test_by_its_bytes_when_named_bmp(self):
        for name, fmt, kind in self.FORMATS:
            with self.subTest(name):
                fake = "fake " + name.split(".")[1] + ".bmp"
                os.rename(self.picture(name, fmt), os.path.join(self.dir, fake))
                message = (f"{fake}: Bitmap image is not valid: it is {kind}, not a bitmap; make the bitmap with "
                           f"\"tavrik-cli prepare '{fake}' -o NEW.bmp\".")
                self.refused(["image", fake], message)
                self.refused(["image", "--as-is", fake], message)  # the window's Open refuses it too

    def test_preview_from_a_picture(self):
        make_bitmap(self.dir, "logo.bmp", pattern(6))
        self.assertEqual(run("image", "-o", "logo.hex", "logo.bmp", cwd=self.dir).returncode, 0)
        self.picture("owl.jpg", "JPEG:")
        shutil.copy(os.path.join(self.dir, "owl.jpg"), os.path.join(self.dir, "fake.bmp"))
        with open(os.path.join(self.dir, "damaged.png"), "wb") as out:
            out.write(b"\0" * 700)
        for source, kind in (("owl.jpg", "a JPEG picture"), ("fake.bmp", "a JPEG picture"),
                             ("damaged.png", "a PNG picture")):
            with self.subTest(source):
                self.refused(["preview", "logo.hex", "--from", source],
                             f"{source}: Bitmap image is not valid: it is {kind}, not a bitmap; make the bitmap with "
                             f'"tavrik-cli prepare {source} -o NEW.bmp".')
        # What is no picture keeps the reader's words alone.
        with open(os.path.join(self.dir, "junk.bmp"), "wb") as out:
            out.write(b"BX" + b"\0" * 700)
        self.refused(["preview", "logo.hex", "--from", "junk.bmp"], "junk.bmp: Bitmap image is not valid.")

    def test_the_command_named_makes_a_bitmap_that_image_takes(self):
        self.picture("owl.jpg", "JPEG:")
        result = run("image", "owl.jpg", cwd=self.dir)
        command = shlex.split(result.stderr.split('"tavrik-cli ', 1)[1].rsplit('"', 1)[0])
        self.assertEqual(subprocess.run([CLI, *command], cwd=self.dir, capture_output=True).returncode, 0)
        result = run("image", "NEW.bmp", cwd=self.dir)
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        self.assertEqual(len(listed_bytes(os.path.join(self.dir, "temp.hex"))), 504)


if __name__ == "__main__":
    unittest.main(verbosity=2)
