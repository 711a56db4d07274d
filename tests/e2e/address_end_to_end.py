#!/usr/bin/python3
"""tavrik-cli image and text --address in each output form: at 0, at an odd
address, at the last address that fits and one past it. The HEX and bin forms
are read back by SRecord's srec_cat and python's intelhex, the C header's
arrays compiled by gcc and put at the addresses its comments name; check and
preview name the ranges; one past the last that fits writes nothing."""

import os
import re
import subprocess
import unittest

from intelhex import IntelHex

from bitmaps import pattern_bitmap
from e2e import FolderCase, runner, take_program

CLI = take_program()
TEXT = "Hello at an address"
IMAGE, TEXT_IMAGE, SPACE = 504, 8192, 0x10000

run = runner(CLI)

# (name, how the address is written, the address); the images are two, 1008 bytes.
CASES = {
    "image": [("at 0", "0", 0), ("odd", "0x1235", 0x1235), ("last that fits", str(SPACE - 2 * IMAGE), SPACE - 2 * IMAGE),
              ("one past", "0xFC11", SPACE - 2 * IMAGE + 1)],
    "text": [("at 0", "0x0", 0), ("odd", "4097", 4097), ("last that fits", "0xE000", SPACE - TEXT_IMAGE),
             ("one past", str(SPACE - TEXT_IMAGE + 1), SPACE - TEXT_IMAGE + 1)],
}
INPUTS = {"image": ["a.bmp", "b.bmp"], "text": ["t.txt"]}
DUMP_C = '#include <stdio.h>\n#include "listing.h"\nint main(void) {\n%s    return 0;\n}\n'


def srec_memory(path, kind, end):
    """The memory from 0 to `end` as srec_cat reads the file, 0xFF where it holds nothing."""
    return subprocess.run(["srec_cat", path, "-" + kind, "-fill", "0xFF", "0", str(end), "-o", "-", "-binary"],
                          check=True, capture_output=True).stdout


class Address(FolderCase):
    prefix = "tavrik-address-"

    def setUp(self):
        super().setUp()
        for seed, name in ((3, "a.bmp"), (4, "b.bmp")):
            with open(self.path(name), "wb") as out:
                out.write(pattern_bitmap(seed))
        with open(self.path("t.txt"), "w") as out:
            out.write(TEXT)

    def convert(self, command, *args):
        result = run(command, *args, *INPUTS[command], cwd=self.dir)
        self.assertEqual((result.returncode, result.stderr), (0, ""), args)

    def data_at_zero(self, command):
        """The listing's bytes as the window writes them, from 0, read by intelhex."""
        self.convert(command, "-o", "zero.hex")
        ih = IntelHex(self.path("zero.hex"))
        self.assertEqual(ih.minaddr(), 0)
        return ih.tobinstr()

    def read_hex(self, name, address, data):
        ih = IntelHex(self.path(name))
        self.assertEqual((ih.minaddr(), ih.maxaddr()), (address, address + len(data) - 1))
        self.assertEqual(ih.tobinstr(start=address, size=len(data)), data)
        memory = b"\xff" * address + data
        self.assertEqual(srec_memory(self.path(name), "intel", address + len(data)), memory)

    def read_bin(self, name, address, data):
        memory = b"\xff" * address + data
        with open(self.path(name), "rb") as handle:
            self.assertEqual(handle.read(), memory)
        ih = IntelHex()
        ih.loadbin(self.path(name))
        self.assertEqual(ih.tobinstr(start=address, size=len(data)), data)
        self.assertEqual(srec_memory(self.path(name), "binary", address + len(data)), memory)

    def read_c(self, name, address, data, command):
        """The arrays' bytes, dumped by a program gcc builds, at the addresses of their comments."""
        with open(self.path(name)) as handle:
            header = handle.read()
        os.replace(self.path(name), self.path("listing.h"))
        arrays = re.findall(r"static const unsigned char (\w+)\[", header)
        ranges = re.findall(r"bytes at addresses ([0-9A-F]{4})-([0-9A-F]{4}) \*/", header)
        self.assertEqual(len(arrays), len(ranges))
        with open(self.path("dump.c"), "w") as out:
            out.write(DUMP_C % "".join(f"    fwrite({a}, 1, sizeof {a}, stdout);\n" for a in arrays))
        subprocess.run(["gcc", "-std=c99", "-Wall", "-Werror", "-o", "dump", "dump.c"], cwd=self.dir, check=True)
        dumped = subprocess.run([self.path("dump")], check=True, capture_output=True).stdout
        ih, at = IntelHex(), 0
        for first, last in ranges:
            size = int(last, 16) - int(first, 16) + 1
            ih.frombytes(dumped[at:at + size], offset=int(first, 16))
            at += size
        self.assertEqual(at, len(dumped))
        ih.write_hex_file(self.path("from_c.hex"))
        self.assertEqual((ih.minaddr(), ih.maxaddr()), (address, address + len(data) - 1))
        self.assertEqual(srec_memory(self.path("from_c.hex"), "intel", address + len(data)), b"\xff" * address + data)
        self.assertEqual(len(arrays), 2 if command == "image" else 1)

    def test_each_form_starts_at_the_address_and_refuses_past_64_kib(self):
        for command, cases in CASES.items():
            data = self.data_at_zero(command)
            self.assertEqual(len(data), len(INPUTS[command]) * IMAGE if command == "image" else TEXT_IMAGE)
            for name, given, address in cases:
                fits = address + len(data) <= SPACE
                for form in ("hex", "bin", "c"):
                    with self.subTest(command=command, case=name, form=form):
                        out = "out." + {"hex": "hex", "bin": "bin", "c": "h"}[form]
                        if not fits:
                            self.refused(command, form, given, address, len(data))
                            continue
                        self.convert(command, "--address", given, "--format", form, "-o", out)
                        if form == "hex":
                            self.read_hex(out, address, data)
                        elif form == "bin":
                            self.read_bin(out, address, data)
                        else:
                            self.read_c(out, address, data, command)

    def refused(self, command, form, given, address, size):
        highest = SPACE - size
        result = run(command, "--address", given, "--format", form, "-o", "refused.out", *INPUTS[command],
                     cwd=self.dir)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr,
                         f"The listing's {size} bytes from {address:04X} would need addresses "
                         f"{address:04X}-{address + size - 1:04X}, past the 64 KiB (0000-FFFF) that a record's "
                         f"address reaches: {highest:04X} is the highest start that fits.\n")
        self.assertFalse(os.path.exists(self.path("refused.out")))

    def test_check_and_preview_name_the_ranges(self):
        self.convert("image", "--address", "0x1235", "-o", "images.hex")
        check = run("check", "images.hex", cwd=self.dir)
        self.assertEqual((check.returncode, check.stderr), (0, ""))
        self.assertEqual(check.stdout, "images.hex: 65 records in 1 batch\n"
                                       "batch 1 (lines 1-65): 64 data records, 1008 bytes at 1235-1624\n"
                                       "  image 1: 1235-142C\n  image 2: 142D-1624\n")
        preview = run("preview", "images.hex", "--from", "a.bmp", "--from", "b.bmp", cwd=self.dir)
        self.assertEqual(preview.returncode, 0, preview.stderr)
        self.assertIn("image 1, batch 1, 1235-142C", preview.stdout)
        self.assertIn("image 2, batch 1, 142D-1624", preview.stdout)
        self.assertIn("image 2: every dot matches b.bmp", preview.stdout)
        self.convert("text", "--address", "0xE000", "-o", "text.hex")
        check = run("check", "text.hex", cwd=self.dir)
        self.assertEqual(check.stdout.splitlines()[1:], [
            "batch 1 (lines 1-513): 512 data records, 8192 bytes at E000-FFFF",
            "  a text image of 8192 bytes, not whole images of 504 bytes"])
        preview = run("preview", "text.hex", "--from", "t.txt", cwd=self.dir)
        self.assertEqual(preview.returncode, 0, preview.stderr)
        lines = preview.stdout.splitlines()
        self.assertTrue(lines[0].startswith("text image, batch 1, E000-FFFF: 8192 codes"), lines[0])
        self.assertTrue(lines[2].startswith("E000 \u2502Hello at an address"), lines[2])
        self.assertIn("E040-FFFF: blanks to the end", lines)

    def test_a_wrong_address_is_a_usage_error(self):
        for given in ("0x", "-1", "12ab", "0x1G", "4294967296", ""):
            with self.subTest(given=given):
                result = run("image", "--address", given, "a.bmp", cwd=self.dir)
                self.assertEqual(result.returncode, 2)
                self.assertTrue(result.stderr.startswith(
                    "tavrik-cli: --address takes an address, decimal or hexadecimal after 0x (4096 or 0x1000)"),
                    result.stderr)
                self.assertFalse(os.path.exists(self.path("temp.hex")))


if __name__ == "__main__":
    unittest.main()
