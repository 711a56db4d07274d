#!/usr/bin/env python3
"""How like a photo the display's dots look: SSIM between the dots and the
photo's grey on the dot grid, for tavrik-cli prepare's default and each of its
methods, beside ImageMagick's Floyd-Steinberg.

The reference is each dot's area of the photo, its mean luminance taken in
linear light and encoded as sRGB again, 0 black to 1 white; the dots are 0
dark and 1 light. SSIM: an 11 x 11 Gaussian window of sigma 1.5 dots, K1 =
0.01, K2 = 0.03, the mean over the window's whole positions. Every picture is
framed with --stretch, as `-resize 84x48!` frames it, so that all are held to
the same grid.

Usage: bench/picture_likeness.py [--tavrik-cli PATH] [--pictures DIR] [PHOTO ...]
Without photos it takes those Debian's avr-libc and libvips-doc install.
With --pictures it writes, for each photo, its dots beside ImageMagick's as a
PNG into DIR.
"""

import argparse
import os
import subprocess
import sys
import tempfile

import numpy as np
from PIL import Image

W, H = 84, 48
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PHOTOS = [
    "/usr/share/doc/avr-libc/avr-libc-user-manual/largedemo-setup.jpg",
    "/usr/share/doc/avr-libc/avr-libc-user-manual/largedemo-wiring.jpg",
    "/usr/share/doc/avr-libc/avr-libc-user-manual/largedemo-wiring2.jpg",
    "/usr/share/doc/avr-libc/avr-libc-user-manual/stdiodemo-setup.jpg",
    "/usr/share/gtk-doc/html/libvips/owl.jpg",
]
# The columns: a name and the options given to prepare (None: ImageMagick).
METHODS = [
    ("default", []),
    ("before", ["--keep-tones", "--threshold", "50"]),
    ("threshold", ["--threshold", "50"]),
    ("floyd-steinberg", ["--dither", "floyd-steinberg"]),
    ("atkinson", ["--dither", "atkinson"]),
    ("ordered", ["--dither", "ordered"]),
    ("ImageMagick", None),
]


def linear(v):
    return np.where(v <= 0.04045, v / 12.92, ((v + 0.055) / 1.055) ** 2.4)


def encoded(y):
    return np.where(y <= 0.0031308, 12.92 * y, 1.055 * np.power(y, 1 / 2.4) - 0.055)


def reference(photo):
    rgb = linear(np.asarray(Image.open(photo).convert("RGB"), dtype=np.float64) / 255)
    luminance = rgb @ np.array([0.2126, 0.7152, 0.0722])
    # Image.BOX is the exact mean of the area each dot covers.
    shrunk = Image.fromarray(luminance.astype(np.float32), "F").resize((W, H), Image.BOX)
    return encoded(np.clip(np.asarray(shrunk, dtype=np.float64), 0, 1))


def dots(path):
    picture = Image.open(path)
    if picture.size != (W, H):
        sys.exit(f"{path} is {picture.size}, not {W} x {H}")
    return np.asarray(picture.convert("L"), dtype=np.float64) / 255


def gaussian_window(size=11, sigma=1.5):
    x = np.arange(size) - (size - 1) / 2
    g = np.exp(-(x**2) / (2 * sigma**2))
    return g / g.sum()


def filtered(image, g):
    rows = np.apply_along_axis(lambda r: np.convolve(r, g, mode="valid"), 1, image)
    return np.apply_along_axis(lambda c: np.convolve(c, g, mode="valid"), 0, rows)


def ssim(a, b):
    g = gaussian_window()
    c1, c2 = 0.01**2, 0.03**2
    ma, mb = filtered(a, g), filtered(b, g)
    va = filtered(a * a, g) - ma * ma
    vb = filtered(b * b, g) - mb * mb
    cov = filtered(a * b, g) - ma * mb
    s = ((2 * ma * mb + c1) * (2 * cov + c2)) / ((ma * ma + mb * mb + c1) * (va + vb + c2))
    return float(s.mean())


def made(cli, photo, options, work, name):
    out = os.path.join(work, name + (".png" if options is None else ".bmp"))
    if options is None:
        command = ["convert", photo, "-resize", f"{W}x{H}!", "-dither", "FloydSteinberg", "-monochrome", out]
    else:
        command = [cli, "prepare", photo, "-o", out, "--stretch", *options]
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return dots(out)


def side_by_side(panels, path, scale=4, gap=8):
    width = len(panels) * W * scale + (len(panels) - 1) * gap
    sheet = Image.new("L", (width, H * scale), 255)
    for i, panel in enumerate(panels):
        image = Image.fromarray((panel * 255).astype(np.uint8), "L").resize((W * scale, H * scale), Image.NEAREST)
        sheet.paste(image, (i * (W * scale + gap), 0))
    sheet.save(path)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--tavrik-cli", default=os.path.join(ROOT, "build/default/tavrik-cli"))
    parser.add_argument("--pictures", help="a folder for each photo's dots beside ImageMagick's")
    parser.add_argument("photos", nargs="*", default=PHOTOS)
    args = parser.parse_args()
    names = [name for name, _ in METHODS]
    print("| photo | " + " | ".join(names) + " |")
    print("|---|" + "---|" * len(names))
    ratios = []
    with tempfile.TemporaryDirectory() as work:
        for photo in args.photos:
            truth = reference(photo)
            made_dots = {name: made(args.tavrik_cli, photo, options, work, str(i))
                         for i, (name, options) in enumerate(METHODS)}
            scores = {name: ssim(d, truth) for name, d in made_dots.items()}
            ratios.append(scores["default"] / scores["ImageMagick"])
            base = os.path.splitext(os.path.basename(photo))[0]
            print(f"| {base} | " + " | ".join(f"{scores[n]:.3f}" for n in names) + " |")
            if args.pictures:
                side_by_side([truth, made_dots["default"], made_dots["ImageMagick"]],
                             os.path.join(args.pictures, f"likeness-{base}.png"))
    print()
    print(f"default / ImageMagick: mean {sum(ratios) / len(ratios):.2f}, least {min(ratios):.2f}")


main()
