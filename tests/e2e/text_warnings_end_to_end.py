#!/usr/bin/python3
"""What tavrik-cli says of a text that the display will not show as written:
the warnings' lines and columns for texts of every kind, --strict,
--transliterate against the listing of the folded text, and the preview of
text listings, read back by python's intelhex where the codes matter."""

import os
import unittest

from intelhex import IntelHex

from e2e import FolderCase, runner, take_program

CLI = take_program()

SLOVAK = "Ahoj svet! Čaká nás ťažká úloha; teplota 21°C."
TABLE = "display's table"


run = runner(CLI)


def unshown(place, char, point, code):
    return f'{place}: warning: "{char}" (U+{point}) is in no row of the {TABLE}: it shows as {code}, the code before it'


def breaks(place, count):
    what = "the text's line break is" if count == 1 else f"the text's {count} line breaks are"
    return (f"{place}: warning: {what} in no row of the {TABLE}: each shows as two more of the code before it, "
            "for its CR and its LF")


def final_break(place):
    return (f"{place}: warning: the text's final line break is in no row of the {TABLE}: each shows as two more of "
            "the code before it, for its CR and its LF; a text without it, or --no-final-break, leaves it out")


def no_text(name):
    return (f"{name}: warning: it holds NUL or other control characters, which no text has: it looks like UTF-16 "
            "without a byte-order mark, or no text at all")


def cut(place):
    return f"{place}: warning: the text runs past the image's 8192 codes: this character and all after it are left out"


def slovak_lines(name, line_break=True):
    lines = [unshown(f"{name}:1:12", "Č", "010C", "code 0xFF (a blank)"),
             unshown(f"{name}:1:15", "á", "00E1", 'code 0x24 ("k")'),
             unshown(f"{name}:1:18", "á", "00E1", 'code 0x27 ("n")'),
             unshown(f"{name}:1:21", "ť", "0165", "code 0xFF (a blank)"),
             unshown(f"{name}:1:23", "ž", "017E", 'code 0x1A ("a")'),
             unshown(f"{name}:1:25", "á", "00E1", 'code 0x24 ("k")'),
             unshown(f"{name}:1:27", "ú", "00FA", "code 0xFF (a blank)"),
             unshown(f"{name}:1:44", "°", "00B0", 'code 0x35 ("1")')]
    return lines + ([final_break(f"{name}:1:47")] if line_break else [])


def codes_of(hex_path):
    return bytes(IntelHex(hex_path).tobinarray(start=0, size=8192))


class Warnings(FolderCase):
    prefix = "tavrik-text-"

    def write(self, name, data):
        path = os.path.join(self.dir, name)
        with open(path, "wb") as out:
            out.write(data)
        return name

    def test_each_text_names_what_the_display_cannot_show(self):
        many = "".join("A" + c for c in "@\\`{|}~" * 4)[:50]  # 25 characters in no row
        rows = [
            ("clean.txt", b"Hello, World! It's 84 x 48 (dots).", []),
            ("slovak.txt", (SLOVAK + "\n").encode(), slovak_lines("slovak.txt")),
            ("cp1250.txt", (SLOVAK + "\r\n").encode("cp1250"), slovak_lines("cp1250.txt")),
            ("bom.txt", ("\ufeff" + SLOVAK).encode(), slovak_lines("bom.txt", line_break=False)),
            ("tab.txt", b"A\tB", [unshown("tab.txt:1:2", "\\t", "0009", 'code 0x00 ("A")')]),
            ("first.txt", b"@A", [unshown("first.txt:1:1", "@", "0040", 'code 0x00 ("A")')]),
            ("emoji.txt", "Hi 😀!".encode(), [unshown("emoji.txt:1:4", "😀", "1F600", "code 0xFF (a blank)")]),
            ("combining.txt", "Ce\u0301B".encode(), [unshown("combining.txt:1:3", "\u0301", "0301", 'code 0x1E ("e")')]),
        ]
        for ending, label in (("\r", "cr"), ("\n", "lf"), ("\r\n", "crlf")):
            name = f"{label}.txt"
            rows.append((name, f"AB{ending}C{ending}D@".encode(),
                         [breaks(f"{name}:1:3", 2), unshown(f"{name}:3:2", "@", "0040", 'code 0x03 ("D")')]))
        rows += [
            ("many.txt", many.encode(),
             [unshown(f"many.txt:1:{2 * i + 2}", many[2 * i + 1].replace("\\", "\\\\"), f"{ord(many[2 * i + 1]):04X}",
                      'code 0x00 ("A")') for i in range(20)]
             + [f"many.txt: warning: 5 more characters are in no row of the {TABLE}"]),
            ("exact.txt", b"AB" * 4096, []),
            ("over.txt", b"AB" * 4096 + b"C", [cut("over.txt:1:8193")]),
            ("over_spaces.txt", b"AB" * 4096 + b"   \r\n  C", [cut("over_spaces.txt:2:3")]),
            ("in_run.txt", b"A" * 8191 + b" " * 40 + b"B", [cut("in_run.txt:1:8232")]),
            ("trailing_run.txt", b"A" * 8191 + b" " * 40, []),
            ("break_at_end.txt", b"A" * 8190 + b"\r\nB", [breaks("break_at_end.txt:1:8191", 1),
                                                          cut("break_at_end.txt:2:1")]),
            # In file order: the break before the character after it, the final one apart.
            ("order.txt", b"A\n@\n{\n", [breaks("order.txt:1:2", 2), unshown("order.txt:2:1", "@", "0040", 'code 0x00 ("A")'),
                                         unshown("order.txt:3:1", "{", "007B", 'code 0x00 ("A")'),
                                         final_break("order.txt:3:2")]),
            ("final_past_cut.txt", b"A" * 8192 + b"\n", []),
            ("no_bom.txt", "Hi".encode("utf-16-le"),
             [no_text("no_bom.txt"), unshown("no_bom.txt:1:2", "\\x00", "0000", 'code 0x07 ("H")'),
              unshown("no_bom.txt:1:4", "\\x00", "0000", 'code 0x22 ("i")')]),
            ("binary.txt", bytes([0x7F, 0x45, 0x4C, 0x46, 2, 1, 1, 0]) + b"\x9a" * 8,
             [no_text("binary.txt")] + [unshown(f"binary.txt:1:{column}", shown, point, code)
                                        for column, shown, point, code in (
                                            (1, "\\x7F", "007F", 'code 0x00 ("A")'),
                                            (5, "\\x02", "0002", 'code 0x05 ("F")'),
                                            (6, "\\x01", "0001", 'code 0x05 ("F")'),
                                            (7, "\\x01", "0001", 'code 0x05 ("F")'),
                                            (8, "\\x00", "0000", 'code 0x05 ("F")'))]
             + [unshown(f"binary.txt:1:{column}", "š", "0161", 'code 0x05 ("F")') for column in range(9, 17)]),
            ("unshown_past_cut.txt", b"A" * 8192 + b"@", [cut("unshown_past_cut.txt:1:8193")]),
        ]
        for name, data, lines in rows:
            with self.subTest(name):
                self.write(name, data)
                listing = name[:-4] + ".hex"
                result = run("text", name, "-o", listing, cwd=self.dir)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stderr.splitlines(), lines)
                self.assertTrue(os.path.exists(os.path.join(self.dir, listing)))

    def test_the_listing_is_the_same_with_warnings_or_without(self):
        # The codes the display rules give, warned of or not: each character in no
        # row repeats the code before it.
        self.write("slovak.txt", SLOVAK.encode())
        result = run("text", "slovak.txt", "-o", "slovak.hex", cwd=self.dir)
        self.assertEqual(result.returncode, 0)
        slovak = codes_of(os.path.join(self.dir, "slovak.hex"))
        self.assertEqual(slovak[:20], bytes([0, 33, 40, 35, 255, 44, 47, 30, 45, 65, 255, 255, 26, 36, 36, 255, 39,
                                             39, 44, 255]))
        self.assertEqual(slovak[47:], b"\xff" * (8192 - 47))

    def listing_bytes(self, name):
        with open(self.path(name), "rb") as handle:
            return handle.read()

    def test_a_utf16_text_gives_the_listing_and_warnings_of_its_utf8(self):
        text = SLOVAK + "\r\nAB \U0001F600\r\n"
        forms = [("utf8.txt", text.encode()), ("le.txt", b"\xff\xfe" + text.encode("utf-16-le")),
                 ("be.txt", b"\xfe\xff" + text.encode("utf-16-be"))]
        said = {}
        for name, data in forms:
            self.write(name, data)
            result = run("text", name, "-o", name[:-4] + ".hex", cwd=self.dir)
            self.assertEqual(result.returncode, 0, result.stderr)
            said[name] = result.stderr.replace(name, "TEXT")
        for name in ("le.txt", "be.txt"):
            with self.subTest(name):
                self.assertEqual(self.listing_bytes(name[:-4] + ".hex"), self.listing_bytes("utf8.hex"))
                self.assertEqual(said[name], said["utf8.txt"])
        self.assertIn("TEXT:2:4: warning: \"\U0001F600\" (U+1F600)", said["utf8.txt"])
        # What is no character is U+FFFD, warned of at its place.
        self.write("broken.txt", b"\xff\xfeA\x00\x3d\xd8B\x00C")
        result = run("text", "broken.txt", "-o", "broken.hex", cwd=self.dir)
        self.assertEqual(result.stderr.splitlines(),
                         [unshown("broken.txt:1:2", "\ufffd", "FFFD", 'code 0x00 ("A")'),
                          unshown("broken.txt:1:4", "\ufffd", "FFFD", 'code 0x01 ("B")')])

    def test_no_final_break_leaves_out_the_break_that_ends_the_text(self):
        self.write("saved.txt", b"Hello\n")
        self.write("typed.txt", b"Hello")
        self.write("two.txt", b"Hello\r\n\r\n")
        self.write("one.txt", b"Hello\r\n")
        result = run("text", "--strict", "saved.txt", "-o", "refused.hex", cwd=self.dir)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr.splitlines()[0], final_break("saved.txt:1:6").replace("warning", "error", 1))
        for name, like, lines in (("saved.txt", "typed.txt", []), ("typed.txt", "typed.txt", []),
                                  ("two.txt", "one.txt", [final_break("two.txt:1:6")])):
            with self.subTest(name):
                result = run("text", "--no-final-break", name, "-o", "cut.hex", cwd=self.dir)
                self.assertEqual(result.stderr.splitlines(), lines)
                run("text", like, "-o", "like.hex", cwd=self.dir)
                self.assertEqual(self.listing_bytes("cut.hex"), self.listing_bytes("like.hex"))
        result = run("text", "--strict", "--no-final-break", "saved.txt", "-o", "passed.hex", cwd=self.dir)
        self.assertEqual((result.returncode, result.stderr), (0, ""))

    def test_strict_makes_them_errors_and_writes_nothing(self):
        self.write("slovak.txt", (SLOVAK + "\n").encode())
        self.write("clean.txt", b"Hello")
        earlier = b"the earlier listing"
        self.write("text.hex", earlier)
        for form in ([], ["--format", "bin"], ["--format", "c"]):
            with self.subTest(form=form):
                result = run("text", "--strict", *form, "slovak.txt", cwd=self.dir)
                self.assertEqual(result.returncode, 1)
                wanted = [line.replace(": warning: ", ": error: ", 1) for line in slovak_lines("slovak.txt")]
                self.assertEqual(result.stderr.splitlines(),
                                 wanted + ["slovak.txt: nothing was written: --strict makes these errors"])
        with open(os.path.join(self.dir, "text.hex"), "rb") as handle:
            self.assertEqual(handle.read(), earlier)
        self.assertEqual(sorted(os.listdir(self.dir)), ["clean.txt", "slovak.txt", "text.hex"])
        result = run("text", "--strict", "clean.txt", cwd=self.dir)
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        self.assertNotEqual(codes_of(os.path.join(self.dir, "text.hex")), earlier)
        result = run("image", "--strict", "x.bmp", cwd=self.dir)
        self.assertEqual(result.returncode, 2)

    def test_transliterate_gives_the_listing_of_the_folded_text(self):
        cases = [
            (SLOVAK + "\n", "Ahoj svet! Caka nas tazka uloha; teplota 21°C.\n",
             [unshown("in.txt:1:44", "°", "00B0", 'code 0x35 ("1")'), final_break("in.txt:1:47")]),
            # Marks of their own go; the places named stay those of the file.
            ("Ce\u0301\u0301@ Ž", "Ce@ Z", [unshown("in.txt:1:5", "@", "0040", 'code 0x1E ("e")')]),
            # What has no plain letter to fold to is still reported.
            ("ßł", "ßł", [unshown("in.txt:1:1", "ß", "00DF", 'code 0x00 ("A")'),
                          unshown("in.txt:1:2", "ł", "0142", 'code 0x00 ("A")')]),
        ]
        for text, folded, lines in cases:
            with self.subTest(text):
                self.write("in.txt", text.encode())
                self.write("folded.txt", folded.encode())
                result = run("text", "--transliterate", "in.txt", "-o", "in.hex", cwd=self.dir)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stderr.splitlines(), lines)
                run("text", "folded.txt", "-o", "folded.hex", cwd=self.dir)
                with open(os.path.join(self.dir, "in.hex"), "rb") as a, \
                        open(os.path.join(self.dir, "folded.hex"), "rb") as b:
                    self.assertEqual(a.read(), b.read())
        # Windows-1250 text folds the same.
        self.write("in.txt", SLOVAK.encode("cp1250"))
        result = run("text", "--transliterate", "--strict", "in.txt", cwd=self.dir)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr.splitlines()[0],
                         unshown("in.txt:1:44", "°", "00B0", 'code 0x35 ("1")').replace("warning", "error"))


class TextPreview(FolderCase):
    prefix = "tavrik-text-preview-"

    def listing(self, name, text, *options):
        with open(self.path(name + ".txt"), "wb") as out:
            out.write(text.encode())
        run("text", name + ".txt", "-o", name + ".hex", *options, cwd=self.dir)
        return name + ".hex"

    def test_a_text_listing_shows_the_characters_of_its_codes(self):
        head = ["text image, batch 1, 0000-1FFF: 8192 codes, 64 to a line",
                "a blank shows as a space, \u25af a code that no character yields"]
        hex_name = self.listing("slovak", SLOVAK + "\r\n")
        result = run("preview", hex_name, cwd=self.dir)
        self.assertEqual(result.returncode, 0, result.stderr)
        shown = "Ahoj svet!  akk nns  aakk  loha; teplota 211C..."
        self.assertEqual(result.stdout.splitlines(),
                         [*head, "0000 \u2502" + shown.ljust(64) + "\u2502", "0040-1FFF: blanks to the end"])
        # A code that no character yields, and a listing full to the end.
        data = IntelHex()
        codes = [0, 75, 255, 26] * 2048
        for address, code in enumerate(codes):
            data[address] = code
        data.write_hex_file(self.path("odd.hex"), byte_count=16)
        result = run("preview", "odd.hex", cwd=self.dir)
        self.assertEqual(result.returncode, 0, result.stderr)
        lines = result.stdout.splitlines()
        self.assertEqual(len(lines), len(head) + 128)
        self.assertEqual(lines[len(head)], "0000 \u2502" + "A\u25af a" * 16 + "\u2502")
        self.assertEqual(lines[-1][:5], "1FC0 ")
        # An empty text: blanks only.
        result = run("preview", self.listing("empty", ""), cwd=self.dir)
        self.assertEqual(result.stdout.splitlines(), [*head, "0000-1FFF: blanks only"])

    def test_from_a_text_names_the_first_difference_by_line_and_column(self):
        text = "Hello\r\nWorld, again\r\n"
        hex_name = self.listing("hello", text)
        result = run("preview", hex_name, "--from", "hello.txt", cwd=self.dir)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout.splitlines()[-1], "text image: every code matches hello.txt")
        cases = [
            ("edited.txt", "Hello\r\nWorld, agaIn\r\n",
             'edited.txt:2:11: the listing\'s code at 0011 is code 0x22 ("i"), the text gives code 0x08 ("I"); '
             "1 of 8192 codes differ"),
            ("longer.txt", text + "More",
             'longer.txt:3:1: the listing\'s code at 0015 is code 0xFF (a blank), the text gives code 0x0C ("M"); '
             "4 of 8192 codes differ"),
            ("shorter.txt", "Hello\r\nWorld",
             "shorter.txt:2:6: the listing's code at 000C is code 0x3F (\",\"), the text gives code 0xFF (a blank) "
             "past its end; 8 of 8192 codes differ"),
        ]
        for name, other, verdict in cases:
            with self.subTest(name):
                with open(self.path(name), "w", newline="") as out:
                    out.write(other)
                result = run("preview", hex_name, "--from", name, cwd=self.dir)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertEqual(result.stdout.splitlines()[-1], verdict)
        # A transliterated listing differs from its text where the letters were folded.
        folded = self.listing("folded", SLOVAK, "--transliterate")
        result = run("preview", folded, "--from", "folded.txt", cwd=self.dir)
        self.assertEqual(result.returncode, 1)
        self.assertTrue(result.stdout.splitlines()[-1].startswith(
            'folded.txt:1:12: the listing\'s code at 000B is code 0x02 ("C"), the text gives code 0xFF (a blank)'))

    def test_from_a_text_with_transliterate_compares_with_the_folded_text(self):
        folded = self.listing("folded", SLOVAK + "\n", "--transliterate")
        result = run("preview", folded, "--from", "folded.txt", "--transliterate", cwd=self.dir)
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertEqual(result.stdout.splitlines()[-1], "text image: every code matches folded.txt")
        # A difference is named at its place in the file, not in the folded text.
        self.listing("other", "Čaká Xy\n", "--transliterate")
        with open(self.path("other.txt"), "wb") as out:
            out.write("Čaká Xz\n".encode())
        result = run("preview", "other.hex", "--from", "other.txt", "--transliterate", cwd=self.dir)
        self.assertEqual(result.returncode, 1)
        self.assertTrue(result.stdout.splitlines()[-1].startswith("other.txt:1:7: "), result.stdout)
        for options in ([], ["--from", "logo.bmp"], ["--from", "a.txt", "--from", "b.txt"]):
            with self.subTest(options=options):
                result = run("preview", folded, *options, "--transliterate", cwd=self.dir)
                self.assertEqual(result.returncode, 2)
                self.assertIn("--transliterate is for a text listing compared with its text", result.stderr)

    def test_what_a_text_listing_cannot_be_asked_for(self):
        hex_name = self.listing("hello", "Hello")
        result = run("preview", hex_name, "-o", "x.png", cwd=self.dir)
        self.assertEqual((result.returncode, result.stderr),
                         (1, "hello.hex is a text listing, which is shown in the terminal only: leave out -o.\n"))
        result = run("preview", hex_name, "--from", "hello.txt", "--from", "hello.txt", cwd=self.dir)
        self.assertEqual((result.returncode, result.stderr),
                         (1, "A text listing is compared with one text: give --from once.\n"))
        result = run("preview", hex_name, "--from", "missing.txt", cwd=self.dir)
        self.assertEqual((result.returncode, result.stderr),
                         (1, f'Cannot open file "{self.path("missing.txt")}". No such file or directory.\n'))
        self.assertFalse(os.path.exists(self.path("x.png")))


if __name__ == "__main__":
    unittest.main(verbosity=2)
