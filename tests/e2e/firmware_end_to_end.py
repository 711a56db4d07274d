#!/usr/bin/python3
"""The reference firmware of examples/device, built by its own Makefile with
avr-gcc from a listing's images (tavrik-cli image --format c --progmem), run
in simavr against a model of the PCD8544 controller (tests/device): after each
image the display memory holds that image of the listing as check reads it,
whether the firmware fills it bank by bank or column by column. The simulated
display of each image is then drawn as preview draws dots and must be
preview's own picture of the listing's image; the inverted-palette bitmap, which
image warns of, shows on the display as the inverse of how a viewer shows it.
The pictures in docs/device must be these. With TAVRIK_DEVICE_PICTURES=FOLDER
the pictures are written there too. Skipped without avr-gcc or simavr, except
under CI=true, where that fails."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

from intelhex import IntelHex

from bitmaps import HEIGHT, WIDTH
from e2e import SKIPPED, FolderCase, runner, take_program

CLI = take_program()
HARNESS = sys.argv.pop(1) if len(sys.argv) > 1 else ""
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
EXAMPLE, DOCS = os.path.join(ROOT, "examples", "device"), os.path.join(ROOT, "docs", "device")
BITMAPS = ["logo.bmp", "arrow.bmp", "arrow-right.bmp"]  # the last as Paint saves it: palette entry 0 black
SCALE = 4

run = runner(CLI)


def missing():
    """What the test needs that this machine lacks."""
    lacks = [tool for tool in ("avr-gcc", "make") if not shutil.which(tool)]
    if not HARNESS or not os.path.exists(HARNESS):
        lacks.append("simavr (libsimavr-dev: the simulation was not built)")
    return lacks


def pixels(path):
    size = subprocess.run(["identify", "-format", "%w %h", path], check=True, capture_output=True,
                          text=True).stdout.split()
    raw = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], check=True, capture_output=True).stdout
    return (int(size[0]), int(size[1])), raw


def viewer_black(path):
    """The bitmap's black pixels as a viewer shows them, by ImageMagick."""
    pbm = subprocess.run(["convert", path, "-compress", "none", "pbm:-"], check=True,
                         capture_output=True, text=True).stdout.split()
    black = [int(v) for v in "".join(pbm[3:])]
    return [[black[r * WIDTH + c] == 1 for c in range(WIDTH)] for r in range(HEIGHT)]


def dots(image):
    """The dots of 504 display bytes: bank b, column c, bit k the dot at column c, row 8b + k."""
    return [[bool(image[(r // 8) * WIDTH + c] >> (r % 8) & 1) for c in range(WIDTH)] for r in range(HEIGHT)]


class Firmware(FolderCase):
    prefix = "tavrik-firmware-"

    def setUp(self):
        super().setUp()
        for name in os.listdir(EXAMPLE):
            shutil.copy(os.path.join(EXAMPLE, name), self.path(name))
        for name in ("logo.bmp", "arrow.bmp"):
            shutil.copy(os.path.join(ROOT, "examples", "cmake", name), self.path(name))
        subprocess.run(["convert", "arrow.bmp", "-flop", "-type", "bilevel", "BMP3:arrow-right.bmp"], cwd=self.dir,
                       check=True)

    def build(self, defines):
        for built in ("images.h", "show_images.elf", "show_images.hex"):
            if os.path.exists(self.path(built)):
                os.remove(self.path(built))
        result = subprocess.run(["make", "TAVRIK_CLI=" + CLI, "BITMAPS=" + " ".join(BITMAPS), "SHOW_MS=100",
                                 "DEFINES=" + defines], cwd=self.dir, capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        # make echoes its commands; tavrik-cli's one word is of the inverted bitmap.
        self.assertIn("arrow-right.bmp: warning: the display shows it inverted", result.stderr)
        self.assertEqual(result.stderr.count("warning"), 1, result.stderr)
        return self.path("show_images.elf")

    def test_the_simulated_display_shows_each_image_of_the_listing(self):
        result = run("image", "-o", "listing.hex", *BITMAPS, cwd=self.dir)
        self.assertEqual(result.returncode, 0, result.stderr)
        preview = run("preview", "listing.hex", "-o", "preview.png", "--scale", str(SCALE), cwd=self.dir)
        self.assertEqual(preview.returncode, 0, preview.stderr)
        for name, defines in (("bank by bank", ""), ("column by column", "-DCOLUMN_BY_COLUMN")):
            with self.subTest(firmware=name):
                elf = self.build(defines)
                shown = subprocess.run([HARNESS, elf, self.path("listing.hex"), self.dir], capture_output=True,
                                       text=True, timeout=240)
                self.assertEqual(shown.returncode, 0, shown.stdout + shown.stderr)
                self.assertEqual(shown.stdout.splitlines(), [
                    "image 1 (0000-01F7): the display memory holds every byte of the listing's image",
                    "image 2 (01F8-03EF): the display memory holds every byte of the listing's image",
                    "image 3 (03F0-05E7): the display memory holds every byte of the listing's image"])
                self.check_pictures()

    def check_pictures(self):
        listing = IntelHex(self.path("listing.hex"))
        for i, bitmap in enumerate(BITMAPS):
            number = i + 1
            with open(self.path(f"display-{number}.bin"), "rb") as handle:
                display = handle.read()
            self.assertEqual(display, listing.tobinstr(start=504 * i, size=504))
            # The simulated display as a listing of its own, drawn by preview.
            ih = IntelHex()
            ih.frombytes(display)
            ih.write_hex_file(self.path(f"display-{number}.hex"))
            png = self.path(f"display-{number}.png")
            drawn = run("preview", f"display-{number}.hex", "-o", png, "--scale", str(SCALE), cwd=self.dir)
            self.assertEqual(drawn.returncode, 0, drawn.stderr)
            single = run("image", "-o", f"one-{number}.hex", bitmap, cwd=self.dir)
            self.assertEqual(single.returncode, 0)
            run("preview", f"one-{number}.hex", "-o", f"preview-{number}.png", "--scale", str(SCALE), cwd=self.dir)
            self.assertEqual(pixels(png), pixels(self.path(f"preview-{number}.png")))
            black = viewer_black(self.path(bitmap))
            expected = [[not b for b in row] for row in black] if bitmap == "arrow-right.bmp" else black
            self.assertEqual(dots(display), expected, bitmap)
            # The bitmap as a viewer shows it, for the guide to set beside the display.
            viewer = self.path(f"bitmap-{number}.png")
            subprocess.run(["convert", self.path(bitmap), "-scale", f"{100 * SCALE}%", "PNG24:" + viewer], check=True)
            for picture in (png, viewer):
                self.publish(picture)
        self.publish(self.path("preview.png"))

    def publish(self, path):
        """Writes the picture to TAVRIK_DEVICE_PICTURES, and holds docs/device's copy to it."""
        folder = os.environ.get("TAVRIK_DEVICE_PICTURES")
        if folder:
            shutil.copy(path, os.path.join(folder, os.path.basename(path)))
        shown = os.path.join(DOCS, os.path.basename(path))
        if os.path.exists(shown):
            self.assertEqual(pixels(shown), pixels(path), f"docs/device/{os.path.basename(path)} is out of date")


if __name__ == "__main__":
    lacking = missing()
    if lacking:
        print("needs " + ", ".join(lacking), file=sys.stderr)
        # CI has them all: there a missing one is a fault, not a reason to skip.
        sys.exit(1 if os.environ.get("CI") == "true" else SKIPPED)
    unittest.main()
