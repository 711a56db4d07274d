#!/usr/bin/python3
"""The dependency file as GNU make and Ninja read it, for names as real
projects have them: each tool must record exactly the files given, run
nothing a name holds, and a name either cannot hold is refused with nothing
written. With the depfile, a failed command changes no file.

Prints, for each name, what make and ninja recorded (ctest -V shows it)."""

import os
import re
import shutil
import subprocess
import unittest

from bitmaps import pattern_bitmap, read_bytes
from e2e import SKIPPED, FolderCase, runner, take_program

CLI = take_program()
run = runner(CLI, text=False)

# Inputs both tools hold, each with a plain companion so that every line has two.
HELD_INPUTS = [b"a b.bmp", b" lead.bmp", b"h#1.bmp", b"$HOME.bmp", b"$(shell touch PWNED).bmp", b"o%.bmp",
               b"c:d.bmp", b"bs\\ sp.bmp", b"bs\\x.bmp", b"-lead.bmp", b"x!,+@(){}]~.bmp",
               "Veľkosť.bmp".encode(), b"\xff\xfe.bmp"]
HELD_OUTPUTS = [b"out #1.hex", b"o%.hex", b"a:b.hex", b"$o.hex", b"-o.hex", b"sp ace\\ d.hex"]
# Names one tool cannot hold, and the words of the refusal.
REFUSED = [
    (b"logo.bmp;touch${IFS}PWNED||.bmp", b"holds \";\", which ends a name for Ninja"),
    (b"p|q.bmp", b"holds \"|\", which ends a name for Ninja"),
    (b"star*.bmp", b"holds \"*\", which ends a name for Ninja"),
    (b"q'uote.bmp", b"holds \"'\", which ends a name for Ninja"),
    (b"d\"q.bmp", b"holds a double quote, which ends a name for Ninja"),
    (b"t\tab.bmp", b"holds \"\\t\", which ends a name for Ninja"),
    (b"a=b.bmp", b"holds \"=\", which GNU make reads as an assignment"),
    (b"br[1].bmp", b"holds \"[\", which GNU make reads as a wildcard"),
    (b"~x.bmp", b"begins with \"~\", which GNU make reads as a home folder"),
    (b"line\nbreak.bmp", b"holds a line break, which ends a rule"),
    (b"h\\#.bmp", b"holds a backslash before \"#\", which GNU make and Ninja read differently"),
]
REFUSED_OUTPUTS = [
    (b"out(1)", b"ends as GNU make writes a member of an archive"),
    (b".PHONY", b"is a special target of GNU make"),
    (b"o=1.hex", b"holds \"=\", which GNU make reads as an assignment"),
    (b"out:", b"ends with \":\", which Ninja reads as the end of a rule's target"),
]

# Every file but the Makefile is a goal of a do-nothing rule; make -q only asks.
MAKEFILE = b"-include out.d\n%:: ; @:\n"
NINJA = b"""rule listing
  command = cp prepared.d out.d && touch out.hex
  depfile = out.d
  deps = gcc
build out.hex: listing
"""


class DepfileTools(FolderCase):
    prefix = "tavrik-depfile-"

    def setUp(self):
        super().setUp()
        self.root = os.fsencode(self.dir)

    def at(self, name):
        return os.path.join(self.root, name)

    def listing(self):
        return sorted(os.listdir(self.root))

    def make_bitmaps(self, names):
        for seed, name in enumerate(names, 1):
            with open(self.at(name), "wb") as out:
                out.write(pattern_bitmap(seed))

    def convert(self, output, inputs):
        return run("image", "--as-is", "-o", output, "--depfile", "out.d", "--", *inputs, cwd=self.root)

    def make(self, goal, *args):
        return subprocess.run(["make", "-q", *args, "--", goal], cwd=self.root, capture_output=True)

    def make_records(self, output, inputs):
        """The files make considers for the output, and whether it finds the goal out of date once each
        input is newer than the output."""
        with open(self.at(b"Makefile"), "wb") as out:
            out.write(MAKEFILE)
        up_to_date = self.make(output)
        self.assertEqual(up_to_date.returncode, 0, up_to_date.stderr)
        debug = self.make(output, "-d").stdout
        considered = re.findall(rb"^ *Considering target file '(.*)'\.$", debug, re.M)
        seen = [name for name in considered if name not in (b"Makefile", b"out.d")]
        stale = []
        for name in inputs:
            later = os.stat(self.at(output)).st_mtime + 10
            os.utime(self.at(name), (later, later))
            stale.append(self.make(output).returncode == 1)
            os.utime(self.at(output), (later + 10, later + 10))
        return seen, all(stale)

    def ninja_records(self):
        shutil.copy(self.at(b"out.d"), self.at(b"prepared.d"))
        with open(self.at(b"build.ninja"), "wb") as out:
            out.write(NINJA)
        built = subprocess.run(["ninja"], cwd=self.root, capture_output=True)
        self.assertEqual(built.returncode, 0, built.stdout + built.stderr)
        self.assertNotIn(b"warning", built.stdout + built.stderr)
        deps = subprocess.run(["ninja", "-t", "deps"], cwd=self.root, capture_output=True).stdout
        return [line[4:] for line in deps.split(b"\n") if line.startswith(b"    ")]

    def test_make_and_ninja_record_every_name_given(self):
        cases = [(b"out.hex", [name, b"plain.bmp"]) for name in HELD_INPUTS]
        cases += [(name, [b"a.bmp", b"my pic.bmp"]) for name in HELD_OUTPUTS]
        for output, inputs in cases:
            with self.subTest(output=output, inputs=inputs):
                self.tearDown()
                os.makedirs(self.root)
                self.make_bitmaps(inputs)
                result = self.convert(output, inputs)
                self.assertEqual(result.returncode, 0, result.stderr)
                rule = read_bytes(self.at(b"out.d"))  # ninja deletes it once it has read it
                seen, stale = self.make_records(output, inputs)
                self.assertEqual(sorted(seen), sorted([output, *inputs]))
                self.assertTrue(stale, "make takes a newer input as no reason to rebuild")
                recorded = self.ninja_records()
                self.assertEqual(recorded, inputs)
                self.assertNotIn(b"PWNED", self.listing())
                print(f"{output!r}: {inputs!r}: depfile {rule!r}; "
                      f"make considered {seen!r}; ninja recorded {recorded!r}")

    def test_a_name_either_tool_cannot_hold_is_refused_with_nothing_written(self):
        cases = [(b"out.hex", name, name, why) for name, why in REFUSED]
        cases += [(name, b"a.bmp", name, why) for name, why in REFUSED_OUTPUTS]
        for output, bitmap, named, why in cases:
            with self.subTest(name=named):
                self.tearDown()
                os.makedirs(self.root)
                self.make_bitmaps([bitmap])
                before = self.listing()
                result = self.convert(output, [bitmap])
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertIn(why, result.stderr)
                self.assertIn(b"rename the file or leave out --depfile", result.stderr)
                self.assertEqual(self.listing(), before)
                print(f"{named!r}: refused: {result.stderr.decode(errors='replace').strip()}")

    def test_a_failed_command_changes_no_file(self):
        self.make_bitmaps([b"a.bmp"])
        with open(self.at(b"out.hex"), "wb") as out:
            out.write(b"earlier listing")
        with open(self.at(b"out.d"), "wb") as out:
            out.write(b"earlier rule\n")
        os.mkdir(self.at(b"folder"))
        os.symlink(b"out.hex", self.at(b"link.d"))
        os.symlink(b"new.hex", self.at(b"dangling.d"))
        rows = [  # output, depfile, input, what the error says
            (b"out.hex", b"/nonexistent/dir/out.d", b"a.bmp", b"/nonexistent/dir/out.d"),
            (b"out.hex", b"folder", b"a.bmp", b"Is a directory"),
            (b"out.hex", b"out.hex", b"a.bmp", b"is the output"),
            (b"out.hex", b"./out.hex", b"a.bmp", b"is the output"),
            (b"out.hex", b"link.d", b"a.bmp", b"is the output"),
            (b"new.hex", b"dangling.d", b"a.bmp", b"is the output"),
            (b"out.hex", b"a.bmp", b"a.bmp", b"is the input"),
            (b"folder", b"out.d", b"a.bmp", b"Is a directory"),
            (b"no/such/out.hex", b"out.d", b"a.bmp", b"No such file or directory"),
            (b"out.hex", b"out.d", b"missing.bmp", b"missing.bmp"),
        ]
        before = {name: read_bytes(self.at(name)) for name in (b"out.hex", b"out.d", b"a.bmp")}
        listing = self.listing()
        for output, depfile, bitmap, why in rows:
            with self.subTest(output=output, depfile=depfile, bitmap=bitmap):
                result = run("image", "--as-is", "-o", output, "--depfile", depfile, bitmap, cwd=self.root)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertIn(why, result.stderr)
                self.assertEqual({name: read_bytes(self.at(name)) for name in before}, before)
                self.assertEqual(self.listing(), listing)


if __name__ == "__main__":
    for tool in ("make", "ninja"):
        if shutil.which(tool) is None:
            print(f"{tool} is missing")
            raise SystemExit(SKIPPED)
    unittest.main(verbosity=2)
