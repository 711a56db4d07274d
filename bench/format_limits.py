#!/usr/bin/python3
"""The largest picture of each kind that prepare's header limits let through,
and the processor time tavrik-cli prepare takes to read it.

For each kind a small picture made by libvips has its header made to claim a
square of side S, and S is bisected to the largest that prepare does not refuse
from its header; then a real picture of that size (smooth noise, as a photo's
detail) is made and read, and the CPU time (user + system of the whole process
tree) and peak resident memory printed (a loader that allocates a whole frame
first is held to the memory backstop rather than the header's limits), beside the third of the 10 s backstop
that a header's claim may come to.

Usage: bench/format_limits.py [BUILD_DIR] [KIND ...]
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ARGS = sys.argv[1:]
BUILD = ARGS.pop(0) if ARGS and os.path.isdir(ARGS[0]) else os.path.join(ROOT, "build", "default")
CLI = os.path.join(BUILD, "tavrik-cli")
# Refusals of a size: the header's limits, the memory backstop (a loader may
# allocate a whole frame before reading a pixel) and libheif's own limit.
REFUSED_BY_SIZE = ("a picture may take at most", "a picture may have at most", "a picture may hold at most",
                   "it needs more than", "exceeds the maximum image size")


def patch_png(data, side):
    at = data.index(b"IHDR")
    body = struct.pack(">II", side, side) + data[at + 12:at + 17]
    chunk = b"IHDR" + body
    return data[:at] + chunk + struct.pack(">I", zlib.crc32(chunk)) + data[at + 21:]


def patch_jpeg(data, side):
    at = 2
    while at < len(data):
        marker, length = data[at + 1], struct.unpack(">H", data[at + 2:at + 4])[0]
        if 0xC0 <= marker <= 0xCF and marker not in (0xC4, 0xC8, 0xCC):
            return data[:at + 5] + struct.pack(">HH", side, side) + data[at + 9:]
        at += 2 + length
    raise ValueError("no frame header")


def patch_webp(data, side):
    at = data.index(b"\x9d\x01\x2a")  # a lossy key frame's start code, its size after it
    data = data[:at + 3] + struct.pack("<HH", side, side) + data[at + 7:]
    if b"VP8X" in data[:16]:  # the extended form's canvas, each side less one in 24 bits
        canvas = (side - 1).to_bytes(3, "little") * 2
        data = data[:24] + canvas + data[30:]
    return data


def patch_tiff(data, side):
    order = "<" if data[:2] == b"II" else ">"
    ifd = struct.unpack(order + "I", data[4:8])[0]
    count = struct.unpack(order + "H", data[ifd:ifd + 2])[0]
    out = bytearray(data)
    for i in range(count):
        entry = ifd + 2 + 12 * i
        tag, kind = struct.unpack(order + "HH", data[entry:entry + 4])
        if tag in (256, 257):
            value = struct.pack(order + ("HH" if kind == 3 else "I"), *((side, 0) if kind == 3 else (side,)))
            out[entry + 8:entry + 12] = value
    return bytes(out)


def patch_heif(data, side):
    at = data.index(b"ispe")
    return data[:at + 8] + struct.pack(">II", side, side) + data[at + 16:]


# name, vips save suffix, how the bands and depth are made, the header patcher
KINDS = [
    ("PNG, 8-bit grey", ".png", ["grey", "uchar"], patch_png),
    ("PNG, 16-bit grey", ".png", ["grey", "ushort"], patch_png),
    ("PNG, 8-bit RGB", ".png", ["rgb", "uchar"], patch_png),
    ("PNG, 16-bit RGBA", ".png", ["rgba", "ushort"], patch_png),
    ("TIFF, 16-bit RGB, LZW", ".tif[compression=lzw]", ["rgb", "ushort"], patch_tiff),
    ("JPEG", ".jpg[Q=90]", ["rgb", "uchar"], patch_jpeg),
    ("WebP", ".webp[Q=90]", ["rgb", "uchar"], patch_webp),
    ("HEIF", ".heic[Q=50]", ["rgb", "uchar"], patch_heif),
]


def vips(*args):
    subprocess.run(["vips", *args], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def make_picture(work, side, suffix, shape):
    """A picture of side x side: noise a sixteenth the size, smoothly enlarged."""
    bands, depth = shape
    small = max(2, side // 16)
    noise, big = os.path.join(work, "noise.v"), os.path.join(work, "big.v")
    vips("gaussnoise", noise, str(small), str(small), "--mean", "128", "--sigma", "50")
    if bands != "grey":
        layers = [noise]
        for band in range(1, {"rgb": 3, "rgba": 4}[bands]):
            layer = os.path.join(work, f"noise{band}.v")
            vips("gaussnoise", layer, str(small), str(small), "--mean", "128", "--sigma", "50")
            layers.append(layer)
        joined = os.path.join(work, "joined.v")
        vips("bandjoin", " ".join(layers), joined)
        noise = joined
    vips("resize", noise, big, str(side / small), "--kernel", "linear")
    cast = os.path.join(work, "cast.v")
    if depth == "ushort":
        vips("linear", big, cast, "256", "0")
        vips("cast", cast, big, "ushort")
    else:
        vips("cast", big, cast, "uchar")
        shutil.move(cast, big)
    # The interpretation decides the depth savers write: 16-bit only as grey16 or rgb16.
    interpretation = {("grey", "uchar"): "b-w", ("grey", "ushort"): "grey16"}.get(
        (bands, depth), "rgb16" if depth == "ushort" else "srgb")
    vips("copy", big, cast, "--interpretation", interpretation)
    shutil.move(cast, big)
    name, _, options = suffix.partition("[")
    out = os.path.join(work, "picture" + name)
    vips("copy", big, out + ("[" + options if options else ""))
    for leftover in os.listdir(work):
        if leftover.endswith(".v"):
            os.unlink(os.path.join(work, leftover))
    return out


def prepare(picture, work):
    """tavrik-cli prepare on the picture: its status, standard error, CPU s and peak MiB of its process tree."""
    err = os.path.join(work, "stderr")
    with open(err, "w") as sink:
        child = subprocess.Popen([CLI, "prepare", picture, "-o", os.path.join(work, "out.bmp")],
                                 stdout=subprocess.DEVNULL, stderr=sink)
        _, status, usage = os.wait4(child.pid, 0)
        child.returncode = os.waitstatus_to_exitcode(status)
    return child.returncode, open(err).read(), usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024


def refused_by_size(path, work):
    return any(words in prepare(path, work)[1] for words in REFUSED_BY_SIZE)


def largest_side(small, patch, work):
    """The largest square side not refused for its size, by bisection on the claim alone."""
    data = open(small, "rb").read()
    probe = os.path.join(work, "probe" + os.path.splitext(small)[1])
    low, high = 1000, 60000 if patch is not patch_webp else 16383
    while low < high:
        side = (low + high + 1) // 2
        open(probe, "wb").write(patch(data, side))
        if refused_by_size(probe, work):
            high = side - 1
        else:
            low = side
    return low


def main():
    wanted = set(ARGS)
    base = "/dev/shm" if os.path.isdir("/dev/shm") else None
    print(f"load average {os.getloadavg()[0]:.1f} on {os.cpu_count()} cores")
    print("| picture at its limit | CPU s | peak MiB | exit |")
    print("|---|---|---|---|")
    for name, suffix, shape, patch in KINDS:
        if wanted and not any(w.lower() in name.lower() for w in wanted):
            continue
        with tempfile.TemporaryDirectory(dir=base) as work:
            try:
                side = largest_side(make_picture(work, 256, suffix, shape), patch, work)
                picture = make_picture(work, side, suffix, shape)
            except (subprocess.CalledProcessError, ValueError) as error:
                print(f"| {name} | not made here: {error} | | |")
                continue
            status, err, cpu, peak = prepare(picture, work)
            note = "" if status == 0 else f" ({err.strip()[:80]})"
            print(f"| {name}, {side} × {side} | {cpu:.2f} | {peak:.0f} | {status}{note} |", flush=True)


if __name__ == "__main__":
    started = time.monotonic()
    main()
    print(f"({time.monotonic() - started:.0f} s in all)")
