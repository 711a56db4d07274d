#!/usr/bin/python3
"""Texts of over 1 GB: tavrik-cli must convert them in at most 256 MB of memory
and write the same text.hex, and the same warnings, as for a file that holds
only the text's first positions, the only ones a listing reads; a letter far
past them is still named as the first one left out, at its line and column,
and a text of more positions than a pane holds is still refused.

Usage: big_text_end_to_end.py PATH/TO/tavrik-cli"""

import os
import shutil
import subprocess
import sys
import tempfile

from e2e import take_program

CLI = take_program()
SIZE = 1100 * 1024 * 1024
PEAK = 256 * 1024 * 1024
LINE = "Žltý kôň úpel ďábelské ódy, 0123456789 !?.,;:()+-*/=\n".encode()
BLANKS = b" " * 1023 + b"\n"


def write(path, block, size, tail=b""):
    with open(path, "wb") as f:
        while f.tell() < size:
            f.write(block)
        f.write(tail)


def convert(work, name, measure=False):
    """The text.hex and the warnings of `name`, with its peak memory when measured."""
    folder = os.path.join(work, name + ".out")
    os.mkdir(folder)
    command = (["/usr/bin/time", "-f", "%M %e"] if measure else []) + [CLI, "text", name + ".txt"]
    done = subprocess.run(command, cwd=work, capture_output=True, text=True, timeout=600,
                          env=dict(os.environ, PWD=work))
    if done.returncode != 0:
        sys.exit(f"FAIL: tavrik-cli text {name}.txt exited {done.returncode}: {done.stderr.strip()}")
    lines = done.stderr.splitlines(keepends=True)
    peak = seconds = None
    if measure:
        peak_kib, seconds = lines.pop().split()
        peak = int(peak_kib) * 1024
    with open(os.path.join(work, "text.hex"), "rb") as f:
        listing = f.read()
    os.remove(os.path.join(work, "text.hex"))
    return listing, "".join(lines).replace(name + ".txt", "FILE"), peak, seconds


def check(work, big, head, tail_warning=""):
    size = os.path.getsize(os.path.join(work, big + ".txt"))
    listing, warnings, peak, seconds = convert(work, big, measure=True)
    head_listing, head_warnings, _, _ = convert(work, head)
    if listing != head_listing:
        sys.exit(f"FAIL: text.hex of {big}.txt differs from that of its first lines")
    if warnings != head_warnings + tail_warning:
        sys.exit(f"FAIL: the warnings of {big}.txt:\n{warnings}are not those of its first lines:\n"
                 f"{head_warnings + tail_warning}")
    print(f"{big}.txt, {size} bytes, converted in {seconds} s, peak memory {peak >> 20} MiB")
    if peak > PEAK:
        sys.exit(f"FAIL: peak memory {peak >> 20} MiB, more than {PEAK >> 20} MiB")


def main():
    work = tempfile.mkdtemp(prefix="tavrik-big-")
    try:
        block = LINE * (1024 * 1024 // len(LINE))
        write(os.path.join(work, "big.txt"), block, SIZE)
        with open(os.path.join(work, "head.txt"), "wb") as f:
            f.write(block[:len(LINE) * 400])  # far more than 8192 positions
        check(work, "big", "head")
        os.remove(os.path.join(work, "big.txt"))

        # Blanks to the end but for one letter: the cut warning names it.
        blanks = BLANKS * 1024
        lines = SIZE // len(blanks) * 1024 + 1
        write(os.path.join(work, "blank.txt"), blanks, SIZE, b"   Z\n")
        with open(os.path.join(work, "blank-head.txt"), "wb") as f:
            f.write(blanks)
        check(work, "blank", "blank-head",
              f"FILE:{lines}:4: warning: the text runs past the image's 8192 codes: "
              "this character and all after it are left out\n")
        os.remove(os.path.join(work, "blank.txt"))

        # Every line break is two positions: 1.1 G of them are more than a pane holds.
        path = os.path.join(work, "breaks.txt")
        write(path, b"\n" * (1024 * 1024), SIZE)
        done = subprocess.run(["/usr/bin/time", "-f", "%M", CLI, "text", path], cwd=work, capture_output=True,
                              text=True, timeout=600)
        *lines, peak_kib = [line for line in done.stderr.splitlines(keepends=True)
                            if not line.startswith("Command exited")]  # GNU time's own
        refusal = f'Text "{path}" is too large: a pane holds at most 2147483632 characters.\n'
        if done.returncode != 1 or "".join(lines) != refusal:
            sys.exit(f"FAIL: a text too large for a pane exited {done.returncode} with {''.join(lines)!r}")
        if int(peak_kib) * 1024 > PEAK:
            sys.exit(f"FAIL: refusing a text too large took {int(peak_kib) >> 10} MiB")
        print(f"breaks.txt refused in {int(peak_kib) >> 10} MiB")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
