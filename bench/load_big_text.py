#!/usr/bin/python3
"""Times `tavrik-cli text` on a 100 MB text file as a whole process (start, load,
SAVE, exit) and reports its rate and peak memory against the targets for
loading: at least 100 MB/s, at most 6 x the file's size.
Usage: load_big_text.py TAVRIK_CLI [SIZE_MB]"""

import os
import resource
import subprocess
import sys
import tempfile
import time

cli = os.path.abspath(sys.argv[1])
size = int(sys.argv[2] if len(sys.argv) > 2 else 100) * 1000 * 1000

with tempfile.TemporaryDirectory(prefix="tavrik-bench-") as folder:
    path = os.path.join(folder, "big.txt")
    line = "Príliš žluťoučký kôň úpěl ďábelské ódy, 0123456789 !?\n".encode("utf-8")
    with open(path, "wb") as out:
        out.write(line * (size // len(line)))
    actual = os.path.getsize(path)
    start = time.monotonic()
    result = subprocess.run([cli, "text", path], cwd=folder, capture_output=True, text=True)
    elapsed = time.monotonic() - start
    peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss * 1024
    if result.returncode != 0:
        sys.exit("tavrik-cli failed: " + result.stderr)
    ratio = peak / actual
    rate = actual / elapsed / 1e6
    print(f"file {actual / 1e6:.1f} MB: {elapsed:.2f} s = {rate:.0f} MB/s, "
          f"peak memory {peak / 1e6:.1f} MB = {ratio:.2f} x its size")
    ok = rate >= 100 and ratio <= 6.0
    print("within the targets" if ok else "OUTSIDE the targets (100 MB/s, 6 x)")
    sys.exit(0 if ok else 1)
