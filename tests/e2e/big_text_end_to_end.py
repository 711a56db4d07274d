#!/usr/bin/python3
"""A text of over 1 GB: tavrik-cli must load it without running out of memory
(at most 6 times the file's size) and write the same text.hex as for a file
that holds only the text's first positions, the only ones a listing reads.

Usage: big_text_end_to_end.py PATH/TO/tavrik-cli"""

import os
import shutil
import subprocess
import sys
import tempfile

from e2e import take_program

CLI = take_program()
SIZE = 1100 * 1024 * 1024
LINE = "Žltý kôň úpel ďábelské ódy, 0123456789 !?.,;:()+-*/=\n".encode()


def main():
    work = tempfile.mkdtemp(prefix="tavrik-big-")
    try:
        big, head = os.path.join(work, "big.txt"), os.path.join(work, "head.txt")
        block = LINE * (1024 * 1024 // len(LINE))
        with open(big, "wb") as f:
            while f.tell() < SIZE:
                f.write(block)
        size = os.path.getsize(big)
        with open(head, "wb") as f:
            f.write(block[:len(LINE) * 400])  # far more than 8192 positions

        os.mkdir(os.path.join(work, "big"))
        os.mkdir(os.path.join(work, "head"))
        done = subprocess.run(["/usr/bin/time", "-f", "%M %e", CLI, "text", big], cwd=os.path.join(work, "big"),
                              capture_output=True, text=True, timeout=600)
        if done.returncode != 0:
            sys.exit(f"FAIL: tavrik-cli text on {size} bytes exited {done.returncode}: {done.stderr.strip()}")
        peak_kib, seconds = done.stderr.strip().splitlines()[-1].split()
        peak = int(peak_kib) * 1024
        subprocess.run([CLI, "text", head], cwd=os.path.join(work, "head"), check=True)
        with open(os.path.join(work, "big", "text.hex"), "rb") as a, \
                open(os.path.join(work, "head", "text.hex"), "rb") as b:
            if a.read() != b.read():
                sys.exit("FAIL: text.hex of the big text differs from that of its first lines")
        ratio = peak / size
        print(f"{size} bytes loaded in {seconds} s, peak memory {peak >> 20} MiB = {ratio:.2f} x the file")
        if ratio > 6:
            sys.exit(f"FAIL: peak memory {ratio:.2f} x the file's size, more than 6 x")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
