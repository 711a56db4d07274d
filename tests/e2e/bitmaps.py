"""Bitmaps for the end-to-end tests, drawn as PBM and written by ImageMagick, so
that the files come from a BMP writer other than ours; and one fixed 638-byte
layout built here, for cases that need many exact files cheaply."""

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


BITMAP_SIZE, HEADER_SIZE, ROWS_SIZE = 638, 62, 576


def one_bit_bitmap(rows):
    """The 638-byte 84 x 48 one-bit bitmap around `rows`: 48 rows of 12 bytes,
    bottom row first; palette entry 0 white, entry 1 black, as prepare writes
    it, so that the display shows it as it looks and image says nothing of it."""
    assert len(rows) == ROWS_SIZE, len(rows)
    le = lambda value, size: value.to_bytes(size, "little")
    header = (b"BM" + le(BITMAP_SIZE, 4) + bytes(4) + le(HEADER_SIZE, 4)
              + le(40, 4) + le(WIDTH, 4) + le(HEIGHT, 4) + le(1, 2) + le(1, 2) + bytes(4) + le(ROWS_SIZE, 4)
              + bytes(16) + b"\xff\xff\xff\x00\x00\x00\x00\x00")
    assert len(header) == HEADER_SIZE
    return header + bytes(rows)


def pattern_bitmap(seed):
    """A one_bit_bitmap whose pixel bytes differ from seed to seed."""
    return one_bit_bitmap(bytes((seed * 37 + i * 11) & 0xFF for i in range(ROWS_SIZE)))
