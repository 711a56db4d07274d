#!/usr/bin/python3
"""Times `tavrik-cli text` on a 1 GB text as a whole process, with its peak
memory (GNU time's %M), against the least a tool that lists a text's head can
do: `head -c` of the positions a listing may read, then objcopy making Intel
HEX of 8192 bytes. Each command runs ROUNDS times; the table gives the median
time and the largest peak.
Usage: big_text_head.py TAVRIK_CLI [TAVRIK_CLI ...] [--size-mb N] [--rounds N]"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

HEAD_BYTES = 8192 * 32  # as many positions as tavrik-cli keeps in its pane
LINE = "Príliš žluťoučký kôň úpěl ďábelské ódy, 0123456789 !?\n".encode("utf-8")


def measure(command, folder):
    done = subprocess.run(["/usr/bin/time", "-f", "%e %M", *command], cwd=folder, capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit(f"{command[0]} failed: {done.stderr.strip()}")
    seconds, kib = done.stderr.strip().splitlines()[-1].split()
    return float(seconds), int(kib) * 1024


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("clis", nargs="+")
    parser.add_argument("--size-mb", type=int, default=1000)
    parser.add_argument("--rounds", type=int, default=3)
    args = parser.parse_args()
    for tool in ("/usr/bin/time", "objcopy", "head"):
        if not shutil.which(tool):
            sys.exit(f"{tool} is missing (apt-get install time binutils)")
    with tempfile.TemporaryDirectory(prefix="tavrik-bench-") as folder:
        path = os.path.join(folder, "big.txt")
        block = LINE * (1024 * 1024 // len(LINE))
        with open(path, "wb") as out:
            while out.tell() < args.size_mb * 1000 * 1000:
                out.write(block)
        size = os.path.getsize(path)
        commands = {os.path.abspath(cli): [os.path.abspath(cli), "text", path] for cli in args.clis}
        commands["head -c + objcopy"] = [
            "sh", "-c", f"head -c {HEAD_BYTES} big.txt > part.txt && head -c 8192 part.txt > codes.bin && "
            "objcopy -I binary -O ihex codes.bin codes.hex"]
        print(f"text of {size / 1e6:.0f} MB, {args.rounds} rounds")
        for name, command in commands.items():
            runs = [measure(command, folder) for _ in range(args.rounds)]
            seconds = statistics.median(r[0] for r in runs)
            peak = max(r[1] for r in runs)
            print(f"{seconds:8.2f} s  {peak / 2**20:9.1f} MiB  {name}")


if __name__ == "__main__":
    main()
