"""Bitmaps for the end-to-end tests, drawn as PBM and written by ImageMagick, so
that the files come from a BMP writer other than ours."""

import os
import random
import subprocess

WIDTH, HEIGHT = 84, 48


def read_bytes(path):
    with open(path, "rb") as handle:
        return handle.read()


def make_bitmap(folder, name, black, fmt="BMP3"):
    """Draws the picture as a PBM (1 = black) and lets ImageMagick write it."""
    pbm = os.path.join(folder, name + ".pbm")
    with open(pbm, "w") as out:
        out.write(f"P1\n{len(black[0])} {len(black)}\n")
        for row in black:
            out.write(" ".join("1" if b else "0" for b in row) + "\n")
    path = os.path.join(folder, name)
    subprocess.run(["convert", pbm, "-type", "bilevel", f"{fmt}:{path}"], check=True)
    return path


def pattern(seed):
    """A random 84 x 48 picture, 40 % black, the same for the same seed."""
    rng = random.Random(seed)
    return [[rng.random() < 0.4 for _ in range(WIDTH)] for _ in range(HEIGHT)]
