#!/usr/bin/python3
"""The manual pages against the program: tavrik-cli(1) gives every command form
of `tavrik-cli --help`, documents each command's options and values, by every
name `tavrik-cli COMMAND --help` lists, and no others, each of them one the program takes and declares, the same exit codes
and the files the program really writes; and man renders every page without a
warning."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

from bitmaps import pattern_bitmap
from e2e import runner, take_program

CLI = take_program()
MAN = os.path.abspath(sys.argv.pop(1)) if len(sys.argv) > 1 else "man"
# The options as tavrik-cli declares them, a line each, made by the build:
# "tavrik-cli --help", "tavrik-cli check", "tavrik-cli image --format hex|bin|c".
DECLARED = os.path.abspath(sys.argv.pop(1)) if len(sys.argv) > 1 else "tavrik-cli.options"

OPTION = re.compile(r"(?<![\w-])(--?[a-z][a-z-]*)")
# An option and its value as a usage form writes them: "-o FILE", "--format hex|bin|c".
OPTION_AND_VALUE = re.compile(r"(?<![\w-])(--?[a-z][a-z-]*)(?: ([^\s\[\]|,]+(?:\|[^\s\[\]|,]+)*))?")
# What the probes give for a placeholder; a new placeholder needs a value here.
SAMPLES = {"FILE": "out.hex", "N": "2", "PERCENT": "40", "SOURCE": "source.bmp",
           "PICTURE.png": "picture.png", "BITMAP.bmp": "bitmap.bmp", "NAME": "logo", "DOTS": "-5",
           "ADDRESS": "0x1000"}


def tries(value):
    """The values to try an option with: each of its choices, a sample for a
    placeholder, none for an option that takes no value."""
    if not value:
        return [None]
    return value.split("|") if "|" in value else [SAMPLES[value]]


run = runner(CLI)


def render(page, width):
    env = {k: v for k, v in os.environ.items() if k not in ("MANPAGER", "PAGER", "MAN_KEEP_FORMATTING")}
    # man-db's seccomp sandbox fails in some containers; nothing here needs it.
    env.update(MANWIDTH=str(width), LC_ALL="C.UTF-8", MAN_DISABLE_SECCOMP="1")
    # -ww: every warning groff has, not only those about macros.
    return subprocess.run(["man", "--warnings=w", "-l", "-P", "cat", page],
                          env=env, capture_output=True, text=True)


def sections(text):
    """{section: {subsection, or None for the section's own text: [lines]}}."""
    found, section, sub = {}, None, None
    for line in text.splitlines()[1:-1]:  # within the header and the footer lines
        if line and not line[0].isspace():
            section, sub = line, None
            found[section] = {None: []}
        elif re.match(r" {3}\S", line):
            sub = line.strip()
            found[section][sub] = []
        elif section:
            found[section][sub].append(line)
    return found


def forms(lines):
    """The usage forms among `lines`, each on one line, its spaces evened out;
    a form goes on until a line that begins another, or an empty line."""
    found, open_form = [], False
    for line in lines:
        text = line.strip().removeprefix("Usage: ")
        if text.startswith("tavrik-cli "):
            found.append(text)
            open_form = True
        elif not text:
            open_form = False
        elif open_form:
            found[-1] += " " + text
    return [" ".join(form.split()) for form in found]


def options(text):
    return {name: value for name, value in OPTION_AND_VALUE.findall(text)}


def listed_options(usage):
    """The options of a command's usage, "-o, --output FILE" a line: {name: value},
    without the help option, which the manual gives once for all commands."""
    block = usage.split("\nOptions:\n")[1].split("\n\n")[0]
    found = {}
    for line in block.splitlines():
        words = line.replace(",", " ").split()
        value = "" if words[-1].startswith("-") else words.pop()
        found.update({name: value for name in words})
    return {name: value for name, value in found.items() if name not in ("--help", "-h")}


def entries(lines):
    """The tagged paragraphs of a section: {tag: its text}."""
    found, tag = {}, None
    for i, line in enumerate(lines):
        following = next((rest for rest in lines[i + 1:] if rest.strip()), "")
        indent = len(line) - len(line.lstrip())
        if line.strip() and indent == 7 and len(following) - len(following.lstrip()) > 7:
            tag = line.strip()
            found[tag] = ""
        elif line.strip() and indent == 7:
            tag = None
        elif tag is not None:
            found[tag] += " " + line.strip()
    return found


class ManPages(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.help = run("--help").stdout
        page = os.path.join(MAN, "tavrik-cli.1")
        # Wide enough that no line breaks at the hyphen of an option.
        shown = render(page, 1000)
        assert shown.returncode == 0, shown.stderr
        cls.page = shown.stdout
        cls.sections = sections(cls.page)
        cls.help_forms = forms(cls.help.split("\n\n")[0].splitlines())

    def documented(self, form):
        """The options the page documents for a form: a command's in its
        subsection of COMMANDS, --help and --version in OPTIONS."""
        command = form.split()[1]
        if command.startswith("-"):
            return self.documented_of(None)
        self.assertEqual(forms(self.sections["COMMANDS"][command]), [form], f"the usage of {command} in COMMANDS")
        return self.documented_of(command)

    def documented_of(self, command):
        """The options the page documents for a command, or for none in OPTIONS."""
        lines = self.sections["OPTIONS"][None] if command is None else self.sections["COMMANDS"][command]
        tagged = {tag: text for tag, text in entries(lines).items() if not tag.startswith("tavrik-cli ")}
        return {name: (value, text) for tag, text in tagged.items() for name, value in options(tag).items()}

    def test_synopsis_gives_every_form_of_the_help(self):
        self.assertGreaterEqual(len(self.help_forms), 6, self.help)
        self.assertEqual(forms(self.sections["SYNOPSIS"][None]), self.help_forms)

    def test_each_command_documents_the_options_and_values_of_its_form(self):
        for form in self.help_forms:
            with self.subTest(form=form):
                documented = self.documented(form)
                names = {name: value for name, (value, _) in documented.items()}
                self.assertLessEqual(options(form).items(), names.items())
                command = form.split()[1]
                if not command.startswith("-"):
                    usage = run(command, "--help")
                    self.assertEqual((usage.returncode, usage.stderr), (0, ""), command)
                    self.assertEqual(names, listed_options(usage.stdout), f"{command} --help")
                for name, (value, text) in documented.items():
                    for choice in value.split("|") if "|" in value else []:
                        self.assertRegex(text, rf"(?<![\w-]){re.escape(choice)}(?![\w-])", f"{name} {choice}")

    def test_the_page_documents_every_declared_option_and_no_other(self):
        declared = {}
        with open(DECLARED) as listing:
            for line in listing.read().splitlines():
                words = line.split()[1:]
                command = None if words[0].startswith("-") else words.pop(0)
                options = declared.setdefault(command, {})
                if words:
                    options[words[0]] = words[1] if len(words) > 1 else ""
        self.assertIn("prepare", declared)
        for command, options in declared.items():
            with self.subTest(command=command):
                documented = self.documented_of(command)
                self.assertEqual({name: value for name, (value, _) in documented.items()}, options)

    def test_the_page_names_no_option_the_help_does_not(self):
        self.assertEqual(set(OPTION.findall(self.page)), set(OPTION.findall(self.help)))

    def test_the_program_takes_every_option_the_page_documents(self):
        with tempfile.TemporaryDirectory(prefix="tavrik-man-") as work:
            for form in self.help_forms:
                command = form.split()[1]
                for name, (value, _) in self.documented(form).items():
                    if command.startswith("-"):
                        result = run(name, cwd=work)
                        self.assertEqual((result.returncode, result.stderr), (0, ""), name)
                        self.assertTrue(result.stdout.startswith(("Usage: ", "tavrik-cli ")), result.stdout)
                        continue
                    for choice in tries(value):
                        args = [command, name] + ([choice] if choice else [])
                        # Without the file the command needs, it stops at that:
                        # a complaint about the option itself means it is not taken.
                        result = run(*args, cwd=work)
                        problem = result.stderr.splitlines()[0] if result.stderr else ""
                        self.assertEqual(result.returncode, 2, f"{args}: {result.stderr}")
                        self.assertNotIn(name, problem, args)
                        self.assertTrue(problem.startswith("tavrik-cli: "), f"{args}: {problem}")
                if not command.startswith("-"):
                    result = run(command, "--no-such-option", cwd=work)
                    self.assertEqual(result.returncode, 2, command)
                    self.assertIn('unknown option "--no-such-option"', result.stderr, command)
            self.assertEqual(os.listdir(work), [], "a probe wrote a file")

    def test_exit_codes_are_the_same_and_mean_what_they_say(self):
        in_help = {int(code) for code in re.findall(r"exit(?:s with| status is) (\d)", self.help)}
        in_page = {int(tag) for tag in entries(self.sections["EXIT STATUS"][None]) if tag.isdigit()}
        self.assertEqual(in_help, {0, 1, 2})
        self.assertEqual(in_page, {0, 1, 2})
        with tempfile.TemporaryDirectory(prefix="tavrik-man-") as work:
            with open(os.path.join(work, "bad.hex"), "w") as out:
                out.write("not a listing\n")
            self.assertEqual(run("check", "bad.hex", cwd=work).returncode, 1)  # refused
            self.assertEqual(run("check", cwd=work).returncode, 2)  # a wrong command line

    def test_files_names_what_image_and_text_write(self):
        files = " ".join(" ".join([tag, text]) for tag, text in entries(self.sections["FILES"][None]).items())
        with tempfile.TemporaryDirectory(prefix="tavrik-man-") as work:
            with open(os.path.join(work, "in.bmp"), "wb") as out:
                out.write(pattern_bitmap(1))
            with open(os.path.join(work, "in.txt"), "w") as out:
                out.write("Hello")
            for command, source in (("image", "in.bmp"), ("text", "in.txt")):
                for form in ("hex", "bin", "c"):
                    before = set(os.listdir(work))
                    result = run(command, "--format", form, source, cwd=work)
                    self.assertEqual(result.returncode, 0, result.stderr)
                    written = set(os.listdir(work)) - before
                    self.assertEqual(len(written), 1, written)
                    name = written.pop()
                    os.remove(os.path.join(work, name))
                    for where, text in (("FILES", files), ("--help", self.help)):
                        self.assertRegex(text, rf"(?<![\w.]){re.escape(name)}(?![\w.])", f"{name} in {where}")
        for said in ("standard input", "standard output", "--depfile"):
            self.assertIn(said, files)

    def test_pages_render_without_warnings(self):
        pages = sorted(name for name in os.listdir(MAN) if name.endswith(".1"))
        self.assertIn("tavrik-cli.1", pages)
        for name in pages:
            with self.subTest(page=name):
                result = render(os.path.join(MAN, name), 80)
                self.assertEqual((result.returncode, result.stderr), (0, ""))
                self.assertIn("SEE ALSO", result.stdout)


if __name__ == "__main__":
    if not shutil.which("man"):
        sys.exit("man-db's man is needed to render the pages")
    unittest.main(verbosity=2)
