#!/usr/bin/python3
"""Draws data/tavrik.png, the 64 x 64 icon: a small dot-matrix display showing a
"T" in dots. Writes a PPM with an alpha twin and lets ImageMagick make a
256-colour PNG of it."""
import subprocess
import sys

SIZE = 64
BODY, SCREEN, DOT, EDGE = (43, 58, 66), (167, 196, 138), (34, 46, 30), (20, 28, 32)
T = ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."]

pixels = [[None] * SIZE for _ in range(SIZE)]


def fill(x0, y0, x1, y1, colour):
    for y in range(y0, y1):
        for x in range(x0, x1):
            pixels[y][x] = colour


fill(2, 8, 62, 56, EDGE)
fill(3, 9, 61, 55, BODY)
fill(8, 14, 56, 50, SCREEN)
# 5 x 7 glyph, each dot 4 x 4 with a one-pixel gap: 24 x 34 pixels, centred.
for row, line in enumerate(T):
    for col, mark in enumerate(line):
        if mark == "#":
            x, y = 20 + col * 5, 15 + row * 5
            fill(x, y, x + 4, y + 4, DOT)

rgb = bytearray()
alpha = bytearray()
for line in pixels:
    for p in line:
        rgb += bytes(p or (0, 0, 0))
        alpha.append(255 if p else 0)
header = b"P6 %d %d 255\n" % (SIZE, SIZE)
mask = b"P5 %d %d 255\n" % (SIZE, SIZE)
out = sys.argv[1] if len(sys.argv) > 1 else "data/tavrik.png"
with open("/tmp/tavrik_icon.ppm", "wb") as f:
    f.write(header + rgb)
with open("/tmp/tavrik_icon_alpha.pgm", "wb") as f:
    f.write(mask + alpha)
subprocess.run(["convert", "/tmp/tavrik_icon.ppm", "/tmp/tavrik_icon_alpha.pgm", "-alpha", "off",
                "-compose", "CopyOpacity", "-composite", "-strip", "PNG8:" + out], check=True)
