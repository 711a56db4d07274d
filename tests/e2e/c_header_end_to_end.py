#!/usr/bin/python3
"""tavrik-cli's C headers as a program uses them: included from two C99 and two
C++17 files, built with every warning an error by GCC and clang and linked into
one program that writes the arrays' bytes, which must be those of --format bin
(two headers of images included together, one under --c-name), and headers
whose names differ only in case, or from the default, included together in
one C11 and one C++20 program; with --avr, in an AVR's flash, built by avr-gcc
(skipped without it), under names that differ only in case. Also the
command lines that --progmem and --c-name make wrong."""

import os
import shutil
import subprocess
import sys
import unittest

from bitmaps import pattern_bitmap, read_bytes
from e2e import SKIPPED, FolderCase, runner, take_program

CLI = take_program()
AVR = "--avr" in sys.argv
if AVR:
    sys.argv.remove("--avr")
HOST_FLAGS = ["-Wall", "-Wextra", "-Werror", "-pedantic"]
AVR_FLAGS = ["-mmcu=atmega328p", "-Os", "-std=c99", "-Wall", "-Wextra", "-Werror"]
TEXT = "Hello, display"

run = runner(CLI)
run_bytes = runner(CLI, text=False)

# Every file includes all three headers, two of them of images under names of
# their own, and uses only some of the arrays: none left unused may be warned of.
HEADERS = '#include "images.h"\n#include "icons.h"\n#include "text.h"\n'
DUMPS_H = """#ifdef __cplusplus
extern "C" {
#endif
void dump_first(void);
void dump_second(void);
void dump_icons(void);
#ifdef __cplusplus
}
#endif
"""
SOURCES = {
    "first.c": '#include <stdio.h>\n#include "dumps.h"\n' + HEADERS
               + "void dump_first(void) { fwrite(tavrik_image_1, 1, sizeof tavrik_image_1, stdout); }\n",
    "second.c": '#include <stdio.h>\n#include "dumps.h"\n' + HEADERS
                + "void dump_second(void) {\n"
                  "    fwrite(tavrik_image_2, 1, sizeof tavrik_image_2, stdout);\n"
                  "    fwrite(tavrik_text, 1, sizeof tavrik_text, stdout);\n}\n",
    "icons.cpp": '#include <cstdio>\n#include "dumps.h"\n' + HEADERS
                 + "void dump_icons() {\n"
                   "    std::fwrite(icons_1, 1, sizeof icons_1, stdout);\n"
                   "    std::fwrite(icons_2, 1, sizeof icons_2, stdout);\n}\n",
    "main.cpp": '#include <cstdio>\n#include "dumps.h"\n' + HEADERS
                + "static_assert(sizeof tavrik_image_1 == 504 && sizeof tavrik_text == 8192, \"sizes\");\n"
                  "int main() {\n    dump_first();\n    dump_second();\n    dump_icons();\n"
                  "    std::fwrite(tavrik_text, 1, sizeof tavrik_text, stdout);\n}\n",
}

# Each array read from flash into a volatile, so that none is dropped; the text
# image used in both files, each of which then holds a copy of it.
AVR_SOURCES = {
    "first.c": '#include <stddef.h>\n#include "icons.h"\n#include "capital.h"\n#include "text.h"\n'
               "volatile unsigned char sink;\nvoid read_first(void);\n"
               "void read_first(void) {\n"
               "    for (size_t i = 0; i < sizeof icons_1; ++i) sink = pgm_read_byte(&icons_1[i]);\n"
               "    for (size_t i = 0; i < sizeof Icons_1; ++i) sink = pgm_read_byte(&Icons_1[i]);\n"
               "    for (size_t i = 0; i < sizeof tavrik_text; ++i) sink = pgm_read_byte(&tavrik_text[i]);\n}\n",
    "second.c": '#include <stddef.h>\n#include "icons.h"\n#include "text.h"\n'
                "extern volatile unsigned char sink;\nvoid read_first(void);\n"
                "int main(void) {\n    read_first();\n"
                "    for (size_t i = 0; i < sizeof icons_2; ++i) sink = pgm_read_byte(&icons_2[i]);\n"
                "    for (size_t i = 0; i < sizeof tavrik_text; ++i) sink = pgm_read_byte(&tavrik_text[i]);\n"
                "    return 0;\n}\n",
}


def compiled(cwd, *command):
    """Runs a compiler; its command and any output shown when it fails."""
    result = subprocess.run(command, cwd=cwd, capture_output=True, text=True)
    assert result.returncode == 0 and not result.stderr, f"{' '.join(command)}:\n{result.stderr}"
    return result.stdout


class Inputs(FolderCase):
    prefix = "tavrik-c-header-"

    def setUp(self):
        super().setUp()
        for seed, name in ((1, "a.bmp"), (2, "b.bmp")):
            with open(self.path(name), "wb") as out:
                out.write(pattern_bitmap(seed))
        with open(self.path("t.txt"), "w") as out:
            out.write(TEXT)

    def cli(self, *args):
        result = run(*args, cwd=self.dir)
        self.assertEqual((result.returncode, result.stderr), (0, ""), args)
        return result.stdout

    def binary(self, command, *inputs):
        """The bytes of --format bin, which the arrays must hold."""
        result = run_bytes(command, "--format", "bin", "-o", "-", *inputs, cwd=self.dir)
        self.assertEqual((result.returncode, result.stderr), (0, b""), inputs)
        return result.stdout


@unittest.skipIf(AVR, "run without --avr")
class HostPrograms(Inputs):
    def test_headers_included_from_c_and_cpp_files_link_into_one_program(self):
        self.cli("image", "--format", "c", "-o", "images.h", "a.bmp", "b.bmp")
        self.cli("image", "--format", "c", "--c-name", "icons", "-o", "icons.h", "b.bmp", "a.bmp")
        self.cli("text", "--format", "c", "-o", "text.h", "t.txt")
        for name, text in {"dumps.h": DUMPS_H, **SOURCES}.items():
            with open(self.path(name), "w") as out:
                out.write(text)
        images, text = self.binary("image", "a.bmp", "b.bmp"), self.binary("text", "t.txt")
        icons = self.binary("image", "b.bmp", "a.bmp")
        wanted = images + text + icons + text
        toolchains = [("gcc", "g++"), ("clang", "clang++")]
        for cc, cxx in toolchains:
            with self.subTest(cc=cc):
                if not shutil.which(cc) or not shutil.which(cxx):
                    self.assertNotEqual(cc, "gcc", "gcc and g++ are needed")
                    self.skipTest(f"{cc} is not installed")
                objects = []
                for source in SOURCES:
                    c = source.endswith(".c")
                    objects.append(f"{cc}-{source}.o")
                    compiled(self.dir, cc if c else cxx, "-std=c99" if c else "-std=c++17", *HOST_FLAGS,
                             "-c", source, "-o", objects[-1])
                compiled(self.dir, cxx, "-o", f"dump-{cc}", *objects)
                dumped = subprocess.run([self.path(f"dump-{cc}")], check=True, capture_output=True).stdout
                self.assertEqual(dumped, wanted)

    def test_headers_whose_names_differ_only_in_case_or_from_the_default_are_included_together(self):
        # file, command, --c-name (None: the default), inputs, the arrays it holds
        headers = [
            ("default.h", "image", None, ["a.bmp"], ["tavrik_image_1"]),
            ("images.h", "image", "images", ["b.bmp"], ["images_1"]),
            ("small.h", "image", "icons", ["a.bmp", "b.bmp"], ["icons_1", "icons_2"]),
            ("capital.h", "image", "Icons", ["b.bmp"], ["Icons_1"]),
            ("text.h", "text", None, ["t.txt"], ["tavrik_text"]),
            ("icons-text.h", "text", "icons", ["t.txt"], ["icons"]),
        ]
        wanted = b""
        for header, command, name, inputs, arrays in headers:
            self.cli(command, "--format", "c", *(["--c-name", name] if name else []), "-o", header, *inputs)
            wanted += self.binary(command, *inputs)
        includes = "".join(f'#include "{header}"\n' for header, *_ in headers)
        dumps = "".join(f"    fwrite({array}, 1, sizeof {array}, stdout);\n"
                        for *_, arrays in headers for array in arrays)
        programs = {"dump.c": "#include <stdio.h>\n" + includes + "int main(void) {\n" + dumps + "    return 0;\n}\n",
                    "dump.cpp": "#include <cstdio>\n" + includes + "int main() {\n" + dumps.replace(
                        "fwrite", "std::fwrite") + "}\n"}
        for name, text in programs.items():
            with open(self.path(name), "w") as out:
                out.write(text)
        for cc, cxx in [("gcc", "g++"), ("clang", "clang++")]:
            for source, compiler, standard in (("dump.c", cc, "-std=c11"), ("dump.cpp", cxx, "-std=c++20")):
                with self.subTest(compiler=compiler):
                    if not shutil.which(compiler):
                        self.assertNotIn(compiler, ("gcc", "g++"), "gcc and g++ are needed")
                        self.skipTest(f"{compiler} is not installed")
                    program = f"{source}-{compiler}"
                    compiled(self.dir, compiler, standard, *HOST_FLAGS, source, "-o", program)
                    dumped = subprocess.run([self.path(program)], check=True, capture_output=True).stdout
                    self.assertEqual(dumped, wanted)

    def test_progmem_and_c_name_make_these_command_lines_wrong(self):
        cases = [
            (["image", "--progmem", "a.bmp"], "--progmem is for a C header: give --format c"),
            (["text", "--format", "bin", "--progmem", "t.txt"], "--progmem is for a C header: give --format c"),
            (["image", "--format", "hex", "--c-name", "logo", "a.bmp"], "--c-name is for a C header: give --format c"),
            (["text", "--c-name", "logo", "t.txt"], "--c-name is for a C header: give --format c"),
            (["image", "--format", "c", "--c-name", "9lives", "a.bmp"],
             '--c-name takes a C identifier (letters, digits and "_", not led by a digit), not "9lives"'),
            (["text", "--format", "c", "--c-name=my-logo", "t.txt"],
             '--c-name takes a C identifier (letters, digits and "_", not led by a digit), not "my-logo"'),
            (["image", "--format", "c", "--c-name", "int", "a.bmp"],
             '--c-name takes a name that is no keyword of C or C++, not "int"'),
            (["text", "--format", "c", "--c-name", "class", "t.txt"],
             '--c-name takes a name that is no keyword of C or C++, not "class"'),
            (["image", "--format", "c", "--c-name", "concept", "a.bmp"],
             '--c-name takes a name that is no keyword of C or C++, not "concept"'),
            (["image", "--format", "c", "--c-name", "__FILE__", "a.bmp"],
             '--c-name takes a name that C and C++ leave to the compiler and its library (led by "_" or holding '
             '"__"), not "__FILE__"'),
            (["text", "--format", "c", "--c-name", "_Pragma", "t.txt"],
             '--c-name takes a name that C and C++ leave to the compiler and its library (led by "_" or holding '
             '"__"), not "_Pragma"'),
            (["image", "--format", "c", "--c-name", "logo_", "a.bmp"],
             '--c-name takes a name that does not end in "_" (the arrays NAME_1, NAME_2 ... would hold "__"), '
             'not "logo_"'),
            (["image", "--format", "c", "--progmem", "--c-name", "PROGMEM", "a.bmp"],
             '--c-name takes a name that <avr/pgmspace.h> and the headers it includes do not declare, '
             'not "PROGMEM"'),
            (["text", "--format", "c", "--c-name", "uint8_t", "t.txt"],
             '--c-name takes a name that <avr/pgmspace.h> and the headers it includes do not declare, '
             'not "uint8_t"'),
            (["image", "--format", "c", "--c-name", "linux", "a.bmp"],
             '--c-name takes a name that no compiler defines as a macro (AVR, i386, linux, unix), not "linux"'),
            (["text", "--format", "c", "--c-name", "main", "t.txt"],
             '--c-name takes a name other than main, which C and C++ keep for the program\'s start, not "main"'),
            (["image", "--format", "c", "--c-name", "TAVRIK_TEXT_H", "a.bmp"],
             '--c-name takes a name that is no include guard of tavrik-cli\'s headers (TAVRIK_IMAGES_..._H, '
             'TAVRIK_TEXT_..._H), not "TAVRIK_TEXT_H"'),
            (["image", "--format", "c", "--c-name=", "a.bmp"], "--c-name needs a C identifier"),
            (["image", "--format", "c", "--c-name", "a", "--c-name", "b", "a.bmp"], "the C name is given twice"),
        ]
        before = sorted(os.listdir(self.dir))
        for args, message in cases:
            with self.subTest(args=args):
                result = run(*args, cwd=self.dir)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertEqual(result.stderr.splitlines()[0], "tavrik-cli: " + message)
                self.assertIn("Usage: ", result.stderr)
        self.assertEqual(sorted(os.listdir(self.dir)), before, "a wrong command line wrote a file")


@unittest.skipUnless(AVR, "run with --avr")
class AvrFlash(Inputs):
    def test_the_arrays_are_in_flash_and_hold_the_bytes(self):
        self.cli("image", "--format", "c", "--progmem", "--c-name", "icons", "-o", "icons.h", "a.bmp", "b.bmp")
        self.cli("image", "--format", "c", "--progmem", "--c-name", "Icons", "-o", "capital.h", "b.bmp")
        self.cli("text", "--format", "c", "--progmem", "-o", "text.h", "t.txt")
        for name, text in AVR_SOURCES.items():
            with open(self.path(name), "w") as out:
                out.write(text)
        for source in AVR_SOURCES:
            compiled(self.dir, "avr-gcc", *AVR_FLAGS, "-c", source, "-o", source + ".o")
            # The object's symbol table: each array it uses in .progmem.data.
            table = compiled(self.dir, "avr-objdump", "-t", source + ".o")
            for array in (["icons_1", "Icons_1"] if source == "first.c" else ["icons_2"]) + ["tavrik_text"]:
                line = next((line for line in table.splitlines() if line.endswith(" " + array)), "")
                print(f"{source}.o: {line}")
                self.assertRegex(line, r" O \.progmem\.data\s", table)
        compiled(self.dir, "avr-gcc", "-mmcu=atmega328p", "-o", "program.elf", "first.c.o", "second.c.o")

        # In the program, flash addresses (data is at 0x800000 and on), each
        # array holding its bytes there; the text image once in each file.
        symbols = compiled(self.dir, "avr-nm", "-S", "program.elf")
        subprocess.run(["avr-objcopy", "-O", "binary", "-j", ".text", "program.elf", "flash.bin"], cwd=self.dir,
                       check=True)
        flash = read_bytes(self.path("flash.bin"))
        icons = self.binary("image", "a.bmp", "b.bmp")
        wanted = {"icons_1": icons[:504], "icons_2": icons[504:], "Icons_1": self.binary("image", "b.bmp"),
                  "tavrik_text": self.binary("text", "t.txt")}
        found = {}
        for line in symbols.splitlines():
            fields = line.split()
            if len(fields) == 4 and fields[3] in wanted:
                print(f"program.elf: {line}")
                address, size = int(fields[0], 16), int(fields[1], 16)
                self.assertLess(address, 0x800000, line)
                self.assertEqual(flash[address:address + size], wanted[fields[3]], line)
                found[fields[3]] = found.get(fields[3], 0) + 1
        self.assertEqual(found, {"icons_1": 1, "icons_2": 1, "Icons_1": 1, "tavrik_text": 2}, symbols)


if __name__ == "__main__":
    if AVR and not shutil.which("avr-gcc"):
        print("skipped: avr-gcc is not installed (Debian's gcc-avr and avr-libc)")
        sys.exit(SKIPPED)
    unittest.main(verbosity=2)
