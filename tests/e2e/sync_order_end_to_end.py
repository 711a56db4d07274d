#!/usr/bin/python3
"""The order of a save's system calls, which no kill can show: the new file's
bytes are synced after its last write and before the call that gives it the
target's name, and the folder is synced after that call. Traced with strace -f
(prepare runs a program of its own, with threads) for image, text and prepare, each writing a
new file and replacing one, with an unnamed temporary file and with the named
one of file systems without it.

Usage: sync_order_end_to_end.py PATH/TO/tavrik-cli"""

import os
import re
import shutil
import subprocess
import unittest

from bitmaps import pattern_bitmap
from e2e import FolderCase, take_program

CLI = take_program()
CALLS = "openat,open,creat,write,pwrite64,writev,fsync,fdatasync,close,link,linkat,rename,renameat,renameat2"
# "name(args) = result", as strace writes each call.
LINE = re.compile(r"^([a-z0-9_]+)\((.*)\)\s+=\s+(-?\d+)")


class Call:
    def __init__(self, name, args, result):
        self.name, self.args, self.result = name, args, result

    def fd_argument(self):
        first = self.args.split(",", 1)[0].strip()
        return int(first) if first.isdigit() else None

    def names(self, name):
        """Whether this link or rename gives a file the name `name` (its fourth argument)."""
        parts = self.args.split(", ")
        return self.name in ("linkat", "renameat", "renameat2") and len(parts) > 3 and parts[3] == f'"{name}"'

    def __str__(self):
        return f"{self.name}({self.args}) = {self.result}"


def parse(log):
    calls = []
    with open(log) as handle:
        for line in handle:
            m = LINE.match(line)
            if m and int(m.group(3)) >= 0:
                calls.append(Call(*m.group(1, 2), int(m.group(3))))
    return calls


def saving_thread(logs, name):
    """The calls of the one thread that gave a file the name `name`; all of them where none did."""
    threads = [parse(log) for log in logs]
    return next((calls for calls in threads if any(c.names(name) for c in calls)), sum(threads, []))


def order_faults(calls, target):
    """What is out of order in the save of `target`, as sentences; none when all is in order."""
    name = os.path.basename(target)
    made = next((i for i, c in enumerate(calls) if c.name == "openat"
                 and ("O_TMPFILE" in c.args or ("O_EXCL" in c.args and '".tavrik-' in c.args))), None)
    if made is None:
        return ["no new file was made beside the target"]
    fd, folder = calls[made].result, calls[made].fd_argument()
    # The call that gives the target its name: a link of the unnamed file, or a rename over it.
    named = next((i for i, c in enumerate(calls) if i > made and c.names(name)), None)
    if named is None:
        return [f"nothing gave the new file (fd {fd}) the name {name}"]
    between = calls[made + 1:named]
    closed = next((i for i, c in enumerate(between) if c.name == "close" and c.fd_argument() == fd), len(between))
    writes = [i for i, c in enumerate(between[:closed]) if c.name.startswith(("write", "pwrite")) and c.fd_argument() == fd]
    syncs = [i for i, c in enumerate(between[:closed]) if c.name in ("fsync", "fdatasync") and c.fd_argument() == fd]
    faults = []
    if not writes:
        faults.append(f"the new file (fd {fd}) was not written before it was named")
    if not syncs or (writes and syncs[-1] < writes[-1]):
        faults.append(f"the new file (fd {fd}) was not synced after its last write and before {calls[named]}")
    after = calls[named + 1:]
    opened = [c.result for c in after if c.name == "openat" and c.fd_argument() == folder and "O_DIRECTORY" in c.args]
    if not any(c.name in ("fsync", "fdatasync") and c.fd_argument() in opened for c in after):
        faults.append(f"the folder (fd {folder}) was not synced after {calls[named]}")
    return faults


class SyncOrder(FolderCase):
    prefix = "tavrik-sync-"

    def setUp(self):
        super().setUp()
        with open(self.path("p.bmp"), "wb") as out:
            out.write(pattern_bitmap(3))
        with open(self.path("t.txt"), "wb") as out:
            out.write(b"Hello, display")
        subprocess.run(["convert", "-size", "120x90", "plasma:", "-seed", "4", self.path("pic.png")], check=True)

    def traced(self, args, target, named):
        # A log for each thread (-ff), as a call another thread interrupts is written in two pieces.
        logs = os.path.join(self.dir, "trace")
        os.mkdir(logs)
        # Without /proc/self/fd an unnamed file cannot be named: the named file's way.
        forced = ["-e", "inject=access:error=ENOENT"] if named else []
        env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0")  # the leak checker cannot run under ptrace
        done = subprocess.run(["strace", "-ff", "-qq", "-o", os.path.join(logs, "call"), "-e",
                               f"trace={CALLS},access", *forced, CLI, *args],
                              cwd=self.dir, env=env, capture_output=True, text=True, timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr)
        calls = saving_thread([os.path.join(logs, n) for n in os.listdir(logs)], os.path.basename(target))
        shutil.rmtree(logs)
        self.assertEqual(any("O_TMPFILE" in c.args for c in calls), not named, "the temporary file not as meant")
        return calls

    def test_each_save_syncs_the_file_before_naming_it_and_the_folder_after(self):
        saves = (("image", ["image", "p.bmp"], "temp.hex"), ("text", ["text", "t.txt"], "text.hex"),
                 ("prepare", ["prepare", "pic.png", "-o", "out.bmp"], "out.bmp"))
        for command, args, target in saves:
            for named in (False, True):
                for replaced in (False, True):
                    with self.subTest(command=command, named=named, replaced=replaced):
                        if os.path.exists(self.path(target)) != replaced:
                            shutil.copy(self.path("p.bmp"), self.path(target)) if replaced \
                                else os.unlink(self.path(target))
                        calls = self.traced(args, target, named)
                        self.assertEqual(order_faults(calls, self.path(target)), [],
                                         "\n".join(str(c) for c in calls if c.name not in ("write", "access")))


if __name__ == "__main__":
    unittest.main(verbosity=2)
