#!/usr/bin/python3
"""The reader that decodes each picture can do nothing else. A hostile decoder
(a library preloaded into tavrik-prepare that, in the middle of decoding a
real PNG, tries to open a file, create one, run a program, open a socket,
start a process or trace another) is ended by the reader's filter: the
command says so on one line, exits 1 and writes nothing. While it decodes,
the reader's /proc status shows NoNewPrivs 1 and Seccomp 2, and strace -f
sees no path opened after its lockdown, for a picture of every format.

Arguments: tavrik-cli, then the hostile library."""

import os
import re
import shutil
import signal
import subprocess
import sys
import time
import unittest

from e2e import FolderCase, take_program

CLI = take_program()
HOSTILE = os.path.abspath(sys.argv.pop(1))
PREPARE = os.path.join(os.path.dirname(CLI), "tavrik-prepare")

FORMATS = ["scene.png", "scene.jpg", "scene.gif", "scene.webp", "scene.tiff", "scene.heic", "scene.avif", "scene.bmp"]
# Calls that name a path, start a program or reach the network.
PATH_CALLS = re.compile(r"^\d+\s+(open|openat|openat2|creat|execve|execveat|socket|connect|mkdir|unlink|unlinkat|"
                        r"rename|renameat2?|link|linkat|symlink|access|faccessat2?|readlink|stat|lstat|statx|truncate)\(")


def hostile_env(what, made):
    env = dict(os.environ, LD_PRELOAD=HOSTILE, TAVRIK_HOSTILE=what, TAVRIK_HOSTILE_FILE=made)
    # The sanitizer's runtime would refuse a library loaded before it.
    env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0"
    return env


def traced_env(env=None):
    """As strace needs it: LeakSanitizer cannot run in a traced process."""
    env = dict(env or os.environ)
    env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":detect_leaks=0"
    return env


def after_lockdown(trace):
    """The lines strace -f wrote of the reader and its threads once its filter was loaded."""
    lines = trace.splitlines()
    parent = lines[0].split()[0]
    for i, line in enumerate(lines):
        if "seccomp(SECCOMP_SET_MODE_FILTER" in line and line.rstrip().endswith("= 0"):
            return [ln for ln in lines[i + 1:] if ln.split()[0] != parent]
    raise AssertionError("the reader never loaded its filter:\n" + trace[-3000:])


class Sandbox(FolderCase):
    prefix = "tavrik-sandbox-"

    def setUp(self):
        super().setUp()
        self.scene = self.path("scene.png")
        subprocess.run(["convert", "-seed", "3", "-size", "120x90", "plasma:", self.scene], check=True)

    def test_every_hostile_attempt_ends_the_reader_and_nothing_is_written(self):
        stopped = (f'Cannot read the picture "{self.scene}": the picture reader was stopped: it made a system '
                   "call that reading a picture does not need, and its filter ended it (SIGSYS)\n")
        # The library in place but asked for nothing: the picture is read.
        plain = subprocess.run([CLI, "prepare", self.scene, "-o", self.path("plain.bmp")], capture_output=True,
                               text=True, env=hostile_env("", self.path("made")))
        self.assertEqual(plain.returncode, 0, plain.stderr)
        self.assertTrue(os.path.exists(self.path("plain.bmp")))
        for what in ["open", "create", "execute", "socket", "fork", "ptrace"]:
            with self.subTest(what):
                made = self.path("made-" + what)
                if what == "open":
                    with open(made, "w") as f:
                        f.write("secret")
                out = self.path(what + ".bmp")
                run = subprocess.run([CLI, "prepare", self.scene, "-o", out], capture_output=True, text=True,
                                     env=hostile_env(what, made))
                self.assertEqual((run.returncode, run.stdout, run.stderr), (1, "", stopped))
                self.assertFalse(os.path.exists(out))
                self.assertEqual(os.path.exists(made), what == "open")

    @unittest.skipUnless(shutil.which("strace"), "needs strace")
    def test_the_hostile_attempt_never_returns(self):
        call = {"open": "openat", "create": "openat", "execute": "execve", "socket": "socket", "fork": "clone",
                "ptrace": "ptrace"}
        for what, name in call.items():
            with self.subTest(what):
                trace = self.path("trace-" + what)
                run = subprocess.run(["strace", "-f", "-o", trace, PREPARE, "read", self.scene],
                                     capture_output=True, env=traced_env(hostile_env(what, self.path("made"))))
                self.assertEqual(run.returncode, 1)
                with open(trace) as f:
                    lines = after_lockdown(f.read())
                tried = [ln for ln in lines if re.match(r"^\d+\s+" + name + r"\(", ln)]
                self.assertTrue(tried, what)
                # Ended in the call: the thread's next and last event is its
                # kill (strace shows the call's number, or "?", as it never returned).
                thread = tried[-1].split()[0]
                index = lines.index(tried[-1])
                rest = [ln for ln in lines[index + 1:] if ln.split()[0] == thread]
                self.assertEqual([ln.split(None, 1)[1] for ln in rest], ["+++ killed by SIGSYS +++"], tried[-1])

    def test_the_decoding_reader_has_no_new_privileges_and_its_filter(self):
        reader = subprocess.Popen([PREPARE, "read", self.scene], stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL, env=hostile_env("spin", self.path("made")))
        child = None
        try:
            # The reader spins inside png_read_row, after its lockdown; its
            # state then is R, whatever the load.
            deadline = time.monotonic() + 120
            status = ""
            while time.monotonic() < deadline:
                child = self.child_of(reader.pid)
                status = self.status(child) if child else ""
                if "Seccomp:\t2" in status and re.search(r"State:\s+R", status):
                    break
                time.sleep(0.05)
            self.assertRegex(status, r"NoNewPrivs:\s+1\n")
            self.assertRegex(status, r"Seccomp:\s+2\n")
            self.assertRegex(status, r"Seccomp_filters:\s+1\n")
        finally:
            if child:
                os.kill(child, signal.SIGKILL)
            reader.wait(timeout=60)
        self.assertEqual(reader.returncode, 1)

    @staticmethod
    def child_of(pid):
        try:
            with open(f"/proc/{pid}/task/{pid}/children") as f:
                children = f.read().split()
        except OSError:
            return None
        return int(children[0]) if children else None

    @staticmethod
    def status(pid):
        try:
            with open(f"/proc/{pid}/status") as f:
                return f.read()
        except OSError:
            return ""

    @unittest.skipUnless(shutil.which("strace"), "needs strace")
    def test_no_path_is_opened_after_the_lockdown_in_any_format(self):
        for name in FORMATS:
            with self.subTest(name):
                picture = self.path(name)
                if name != "scene.png":
                    subprocess.run(["convert", self.scene, picture], check=True)
                trace = self.path(name + ".trace")
                run = subprocess.run(["strace", "-f", "-o", trace, PREPARE, "read", picture], capture_output=True,
                                     env=traced_env())
                self.assertEqual(run.returncode, 0, run.stderr)
                with open(trace) as f:
                    lines = after_lockdown(f.read())
                self.assertEqual([ln for ln in lines if PATH_CALLS.match(ln)], [])
                self.assertNotIn("killed by SIGSYS", "\n".join(lines))


if __name__ == "__main__":
    unittest.main()
