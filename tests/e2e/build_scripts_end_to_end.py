#!/usr/bin/python3
"""tavrik-cli as build scripts call it: "-" for standard input and output, the
dependency file, the exit codes, and outputs that depend on their inputs alone."""

import os
import shutil
import tempfile
import unittest

from bitmaps import pattern_bitmap, read_bytes
from e2e import FolderCase, runner, take_program

CLI = take_program()
run = runner(CLI, text=False)


class BuildScripts(FolderCase):
    prefix = "tavrik-build-"

    def setUp(self):
        super().setUp()
        for name, seed in (("a.bmp", 1), ("my pic.bmp", 2)):
            with open(self.path(name), "wb") as out:
                out.write(pattern_bitmap(seed))
        with open(self.path("t.txt"), "wb") as out:
            out.write(b"Hello, display")

    def test_standard_output_holds_what_the_file_would(self):
        for command, inputs in (("image", ["--as-is", "a.bmp", "my pic.bmp"]), ("text", ["t.txt"])):
            for form in ("hex", "bin", "c"):
                with self.subTest(command=command, form=form):
                    to_file = run(command, "--format", form, "-o", "out", *inputs, cwd=self.dir)
                    self.assertEqual(to_file.returncode, 0, to_file.stderr)
                    to_stdout = run(command, "--format", form, "-o", "-", *inputs, cwd=self.dir)
                    self.assertEqual((to_stdout.returncode, to_stdout.stderr), (0, b""))
                    self.assertEqual(to_stdout.stdout, read_bytes(self.path("out")))
        # A preview picture too; its report then goes to standard error.
        run("image", "--as-is", "a.bmp", cwd=self.dir)
        to_file = run("preview", "temp.hex", "-o", "p.png", cwd=self.dir)
        to_stdout = run("preview", "temp.hex", "-o", "-", cwd=self.dir)
        self.assertEqual(to_stdout.returncode, 0, to_stdout.stderr)
        self.assertEqual(to_stdout.stdout, read_bytes(self.path("p.png")))
        self.assertEqual(to_stdout.stderr, to_file.stdout.replace(b"wrote p.png", b"wrote standard output"))
        self.assertFalse(os.path.exists(self.path("-")))

    def test_check_and_preview_read_standard_input(self):
        run("image", "--as-is", "a.bmp", cwd=self.dir)
        listing = read_bytes(self.path("temp.hex"))
        for command in ("check", "preview"):
            with self.subTest(command):
                from_file = run(command, "temp.hex", cwd=self.dir)
                from_input = run(command, "-", cwd=self.dir, stdin=listing)
                self.assertEqual(from_input.returncode, 0, from_input.stderr)
                self.assertEqual(from_input.stdout, from_file.stdout.replace(b"temp.hex:", b"standard input:"))
        damaged = run("check", "-", cwd=self.dir, stdin=listing.replace(b":10", b":11", 1))
        self.assertEqual(damaged.returncode, 1)
        self.assertTrue(damaged.stderr.startswith(b"standard input, line 1: "), damaged.stderr)

    def test_the_dependency_file_names_the_output_and_its_inputs(self):
        result = run("image", "--as-is", "-o", "out #1.hex", "--depfile", "out.d", "a.bmp", "my pic.bmp",
                     cwd=self.dir)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(read_bytes(self.path("out.d")), b"out\\ \\#1.hex: a.bmp my\\ pic.bmp\n")
        result = run("text", "--depfile", "text.d", "t.txt", cwd=self.dir)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(read_bytes(self.path("text.d")), b"text.hex: t.txt\n")
        # No dependency line for an output that was not written, and none over an input.
        for args in (["image", "--depfile", "bad.d", "missing.bmp"], ["image", "--depfile", "a.bmp", "a.bmp"],
                     ["text", "--depfile", "bad.d", "-o", "no/such/folder/text.hex", "t.txt"]):
            with self.subTest(args=args):
                result = run(*args, cwd=self.dir)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertFalse(os.path.exists(self.path("bad.d")))
        self.assertEqual(read_bytes(self.path("a.bmp")), pattern_bitmap(1))

    def test_exit_codes(self):
        rows = [
            (["image", "--as-is", "a.bmp"], 0),
            (["image", "missing.bmp"], 1),
            (["image", "-o", "-", "--depfile", "x.d", "a.bmp"], 2),
            (["image", "--depfile"], 2),
            (["image", "--depfile", "x.d", "--depfile", "y.d", "a.bmp"], 2),
            (["check", "-"], 1),  # an empty listing holds no end-of-file record
            (["frobnicate"], 2),
        ]
        for args, status in rows:
            with self.subTest(args=args):
                self.assertEqual(run(*args, cwd=self.dir, stdin=b"").returncode, status)

    def test_outputs_depend_on_their_inputs_alone(self):
        other = tempfile.mkdtemp(prefix="tavrik-build-other-")
        self.addCleanup(shutil.rmtree, other, True)
        for name in ("a.bmp", "my pic.bmp", "t.txt"):
            shutil.copy(self.path(name), other)
        for command, inputs in (("image", ["--as-is", "a.bmp", "my pic.bmp"]), ("text", ["t.txt"])):
            for form in ("hex", "bin", "c"):
                with self.subTest(command=command, form=form):
                    here = run(command, "--format", form, "-o", "-", *inputs, cwd=self.dir).stdout
                    there = run(command, "--format", form, "-o", "-", *inputs, cwd=other).stdout
                    self.assertEqual(here, there)
                    self.assertNotIn(self.dir.encode(), here)


if __name__ == "__main__":
    unittest.main(verbosity=2)
