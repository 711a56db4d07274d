#!/usr/bin/python3
"""tavrik-cli prepare on pictures an unlucky or hostile user hands it: cut-off
files of every format, headers that claim sizes no file holds, real large
pictures, and files that other readers would pass to outside programs. Each
is refused every time with a reason, or read, within 10 s and 300 MB (GNU
time), with no program started and nothing left behind.

Under AddressSanitizer (TAVRIK_SANITIZED=1) the time and memory are not
held to the bounds: the sanitizer costs both many times over."""

import os
import shutil
import struct
import subprocess
import tempfile
import unittest
import zlib

from e2e import FolderCase, runner, take_program

CLI = take_program()
SANITIZED = os.environ.get("TAVRIK_SANITIZED") == "1"
MAX_SECONDS = 10
MAX_KIB = 300 * 1024
RUNS = 5  # a race shows in some runs, not in every one

SCENE = ["-seed", "5", "-size", "400x300", "plasma:", "-blur", "0x2"]
# name, then what ImageMagick is given before the output name
FORMATS = [
    ("plain.png", []), ("interlaced.png", ["-interlace", "PNG"]), ("baseline.jpg", []),
    ("progressive.jpg", ["-interlace", "Plane"]), ("still.gif", []), ("lossy.webp", ["-quality", "80"]),
    ("lossless.webp", ["-define", "webp:lossless=true"]), ("lzw.tiff", ["-compress", "lzw"]),
    ("photo.heic", []), ("photo.avif", []), ("true.bmp", ["-type", "truecolor"]),
]


def png(width, height, depth, colour, data=b""):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    header = struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", data) + chunk(b"IEND", b"")


def striped_png(width, height, depth=8):
    """A real grey PNG of any size, made quickly: one row of stripes, and every
    row below it filtered as the same as the row above."""
    compressor = zlib.compressobj(1)
    samples = depth // 8
    first = bytes([0]) + bytes((x // (500 * samples)) % 2 * 255 for x in range(width * samples))
    same = b"\x02" + bytes(width * samples)
    parts = [compressor.compress(first)]
    parts += [compressor.compress(same) for _ in range(height - 1)]
    parts.append(compressor.flush())
    return png(width, height, depth, 0, b"".join(parts))


def claims():
    """Small files whose headers claim pictures far larger than they hold."""
    gif = (b"GIF89a" + struct.pack("<HH", 65535, 65535) + b"\x80\x00\x00" + b"\x00\x00\x00\xff\xff\xff"
           + b"," + struct.pack("<HHHH", 0, 0, 65535, 65535) + b"\x00\x02\x02\x44\x01\x00;")
    tiff_entries = [(256, 4, 0xFFFFFFF0), (257, 4, 0xFFFFFFF0), (258, 3, 8), (259, 3, 1), (262, 3, 1),
                    (273, 4, 0), (278, 4, 1), (279, 4, 1)]
    tiff = b"II*\0" + struct.pack("<IH", 8, len(tiff_entries))
    for tag, kind, value in tiff_entries:
        tiff += struct.pack("<HHI", tag, kind, 1) + (struct.pack("<HH", value, 0) if kind == 3
                                                     else struct.pack("<I", value))
    tiff += b"\0\0\0\0"
    webp_body = b"VP8X" + struct.pack("<I", 10) + b"\0\0\0\0" + (16383).to_bytes(3, "little") * 2
    webp = b"RIFF" + struct.pack("<I", 4 + len(webp_body)) + b"WEBP" + webp_body
    bmp = (b"BM" + struct.pack("<IHHI", 0, 0, 0, 54)
           + struct.pack("<IiiHHIIiiII", 40, 30000, -30000, 1, 24, 0, 0, 0, 0, 0, 0) + bytes(64))
    return {
        "claim.bmp": (bmp, "it is 30000 x 30000 pixels, and a BMP may have at most 4096 x 3072 pixels, or as "
                           "many in another shape"),
        "claim.gif": (gif, "it is 65535 x 65535 pixels: GIF pictures are decoded whole, this one into 16 GiB, "
                           "and a picture may hold at most 160 MiB at once"),
        "claim.png": (png(2**31 - 1, 2**31 - 1, 8, 2), "Image width exceeds user limit in IHDR"),
        "deep.png": (png(30000, 30000, 16, 6, zlib.compress(bytes(240001 * 4))),
                     "it is 30000 x 30000 pixels of 4 16-bit samples, 6.7 GiB to decode, and a picture may "
                     "have at most 1 GiB decoded"),
        # A real picture of 1 MB within every limit of size, which took 9 to 10 s
        # of processor time: read alone, refused when six ran at once.
        "slow.png": (striped_png(23170, 23170, 16),
                     "it is 23170 x 23170 pixels of 1 16-bit sample, about 12 s of processor time to read, and a "
                     "picture may take at most 3.2 s"),
        "claim.tiff": (tiff, None),
        "claim.webp": (webp, None),
    }


def gif_frames(frame, count):
    """A GIF of `count` copies of the one frame of the GIF `frame`, without re-encoding it."""
    packed = frame[10]
    at = 13 + (3 << ((packed & 7) + 1) if packed & 0x80 else 0)
    block = at
    while frame[block] == 0x21:  # extensions before the image
        block += 2
        while frame[block]:
            block += 1 + frame[block]
        block += 1
    end = block + 10 + (3 << ((frame[block + 9] & 7) + 1) if frame[block + 9] & 0x80 else 0) + 1
    while frame[end]:
        end += 1 + frame[end]
    return frame[:at] + frame[block:end + 1] * count + b";"


def dot_gif(count):
    """A GIF of `count` frames of one pixel each."""
    frame = b"," + struct.pack("<HHHH", 0, 0, 1, 1) + b"\x00\x02\x02\x44\x01\x00"
    return b"GIF89a" + struct.pack("<HH", 1, 1) + b"\x80\x00\x00" + b"\x00\x00\x00\xff\xff\xff" + frame * count + b";"


def timed(args, cwd, env=None, cores=None):
    """Runs tavrik-cli under GNU time, on the cores given: the run, its processor seconds and peak KiB."""
    report = os.path.join(cwd, ".time")
    pinned = ["taskset", "-c", cores] if cores else []
    result = subprocess.run([*pinned, "/usr/bin/time", "-o", report, "-f", "%U %S %M", CLI, *args], cwd=cwd,
                            capture_output=True, text=True, env=env)
    with open(report) as handle:
        user, system, kib = handle.read().split()[-3:]
    os.remove(report)
    return result, float(user) + float(system), int(kib)


def measured(args, cwd, env=None):
    """Runs tavrik-cli under GNU time; prepare runs in the same process."""
    report = os.path.join(cwd, ".time")
    result = subprocess.run(["/usr/bin/time", "-o", report, "-f", "%e %M", CLI, *args], cwd=cwd,
                            capture_output=True, text=True, env=env)
    with open(report) as handle:
        seconds, kib = handle.read().split()[-2:]
    os.remove(report)
    return result, float(seconds), int(kib)


class HostilePictures(FolderCase):
    prefix = "tavrik-hostile-"

    def setUp(self):
        super().setUp()
        self.tmp = tempfile.mkdtemp(prefix="tavrik-hostile-tmp-")
        self.env = dict(os.environ, TMPDIR=self.tmp)

    def tearDown(self):
        super().tearDown()
        shutil.rmtree(self.tmp, ignore_errors=True)

    def write(self, name, data):
        with open(self.path(name), "wb") as out:
            out.write(data)
        return self.path(name)

    def pictures(self):
        """The bytes of one scene in every format, made apart from the folder prepare works in."""
        folder = tempfile.mkdtemp(prefix="tavrik-hostile-made-")
        self.addCleanup(shutil.rmtree, folder, True)
        scene = os.path.join(folder, "scene.png")
        subprocess.run(["convert", *SCENE, scene], check=True)
        made = {}
        for name, args in FORMATS:
            subprocess.run(["convert", scene, *args, os.path.join(folder, name)], check=True)
            with open(os.path.join(folder, name), "rb") as handle:
                made[name] = handle.read()
        return made

    def prepare(self, picture, *options, env=None):
        result, seconds, kib = measured(["prepare", picture, "-o", "out.bmp", *options], self.dir, env or self.env)
        if not SANITIZED:
            self.assertLess(seconds, MAX_SECONDS, picture)
            self.assertLess(kib, MAX_KIB, picture)
        return result

    def assertRefused(self, picture, result, why=None):
        shown = f'Cannot read the picture "{picture}": '
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertTrue(result.stderr.startswith(shown), result.stderr)
        self.assertEqual(result.stderr.count("\n"), 1, result.stderr)
        reason = result.stderr[len(shown):].strip()
        self.assertGreater(len(reason), 3, result.stderr)
        if why is not None:
            self.assertEqual(result.stderr, shown + why + ".\n")
        self.assertFalse(os.path.exists(self.path("out.bmp")))

    def assertNothingLeft(self, inputs):
        self.assertEqual(sorted(os.listdir(self.dir)), sorted(inputs))
        self.assertEqual(os.listdir(self.tmp), [])

    def test_a_cut_picture_is_refused_every_time(self):
        for name, data in self.pictures().items():
            with self.subTest(name):
                self.write(name, data)
                result = self.prepare(name, "--threshold", "50")  # a method chosen: nothing said
                self.assertEqual((result.returncode, result.stderr), (0, ""))
                os.remove(self.path("out.bmp"))
                # Each cut loses pixel data; a file cut only after its last
                # pixel (a trailer, metadata) still gives the whole picture.
                cuts = sorted({300, 2000, len(data) // 2, len(data) * 9 // 10} - {len(data)})
                for size in cuts:
                    cut = f"cut{size}-{name}"
                    self.write(cut, data[:size])
                    outcomes = set()
                    for _ in range(RUNS):
                        result = self.prepare(cut)
                        self.assertRefused(cut, result)
                        outcomes.add(result.stderr)
                    self.assertEqual(len(outcomes), 1, outcomes)
                    os.remove(self.path(cut))
                os.remove(self.path(name))
                self.assertNothingLeft([])

    def test_a_jpeg_cut_in_its_end_marker_is_read_and_one_cut_in_its_data_is_not(self):
        """All of a JPEG's picture is in its scans: cut in its end marker (EOI), it is read as if whole, by
        prepare and by the window's reading alike; cut inside a scan, or before one, it is refused."""
        reader = os.path.join(os.path.dirname(CLI), "tavrik-prepare")
        folder = tempfile.mkdtemp(prefix="tavrik-hostile-made-")
        self.addCleanup(shutil.rmtree, folder, True)
        for name, args in (("baseline.jpg", []), ("progressive.jpg", ["-interlace", "Plane"])):
            with self.subTest(name):
                subprocess.run(["convert", *SCENE, *args, os.path.join(folder, name)], check=True)
                with open(os.path.join(folder, name), "rb") as handle:
                    data = handle.read()
                self.assertEqual(data[-2:], b"\xff\xd9")
                self.write(name, data)
                self.assertEqual(self.prepare(name, "--threshold", "50").returncode, 0)
                with open(self.path("out.bmp"), "rb") as handle:
                    whole = handle.read()
                os.remove(self.path("out.bmp"))
                read_whole = subprocess.run([reader, "read", name], cwd=self.dir, env=self.env,
                                            capture_output=True).stdout
                last_scan = data.rindex(b"\xff\xda")
                # what is cut, the bytes left, and whether they hold the whole picture
                cuts = [("the last byte of its end marker", data[:-1], True), ("its end marker", data[:-2], True),
                        ("its end marker and its scan's last byte", data[:-3], False),
                        ("inside its last scan", data[:(last_scan + len(data)) // 2], False),
                        ("halfway", data[:len(data) // 2], False)]
                if name == "progressive.jpg":
                    cuts += [("its last scan", data[:last_scan], False),
                             ("its last scan but its marker's first byte", data[:last_scan + 1], False)]
                for what, cut, readable in cuts:
                    self.write("cut.jpg", cut)
                    result = self.prepare("cut.jpg", "--threshold", "50")
                    read = subprocess.run([reader, "read", "cut.jpg"], cwd=self.dir, env=self.env,
                                          capture_output=True)
                    if readable:
                        self.assertEqual((result.returncode, result.stderr), (0, ""), what)
                        with open(self.path("out.bmp"), "rb") as handle:
                            self.assertEqual(handle.read(), whole, what)
                        os.remove(self.path("out.bmp"))
                        self.assertEqual((read.returncode, read.stdout), (0, read_whole), what)
                    else:
                        why = "it is cut short inside its compressed data"
                        with self.subTest(what):
                            self.assertRefused("cut.jpg", result, why)
                            self.assertEqual((read.returncode, read.stdout), (1, b""), what)
                            self.assertEqual(read.stderr.decode(), f'Cannot read the picture "cut.jpg": {why}.\n')
                os.remove(self.path(name))
                os.remove(self.path("cut.jpg"))
                self.assertNothingLeft([])

    def test_a_claimed_size_is_refused_before_it_is_decoded(self):
        for name, (data, why) in claims().items():
            with self.subTest(name):
                self.write(name, data)
                self.assertRefused(name, self.prepare(name), why)
                self.assertNothingLeft([name])
                os.remove(self.path(name))

    def test_a_thin_picture_fills_the_display_without_growing(self):
        # 1 KB of PNG: filling the display covers it with 84 x 48 dots of a
        # sliver of it, worked from its working picture, never grown whole.
        thin = self.write("thin.png", png(1, 35845, 8, 0, zlib.compress(bytes(2 * 35845))))
        for framing in ("--fill", "--fit", "--stretch"):
            with self.subTest(framing):
                self.assertEqual(self.prepare(thin, framing).returncode, 0)
        self.assertNothingLeft(["thin.png", "out.bmp"])

    def test_a_real_large_picture_is_read_within_the_bounds(self):
        big = self.write("big.png", striped_png(26000, 26000))
        self.assertEqual(self.prepare(big).returncode, 0)
        with open(self.path("out.bmp"), "rb") as handle:
            bitmap = handle.read()
        self.assertEqual(len(bitmap), 638)
        rows = bitmap[62:]
        self.assertTrue(0 < sum(bin(b).count("1") for b in rows) < 48 * 96, "stripes of both kinds")
        photo = self.path("photo.jpg")
        subprocess.run(["convert", "-seed", "7", "-size", "4000x3000", "plasma:", "-quality", "90", photo],
                       check=True)
        self.assertEqual(self.prepare(photo).returncode, 0)

    def test_no_outside_program_runs_and_nothing_is_left(self):
        # Stand-ins for what other readers hand such files to; each leaves a mark.
        bin_dir = tempfile.mkdtemp(prefix="tavrik-hostile-bin-")
        self.addCleanup(shutil.rmtree, bin_dir, True)
        marks = os.path.join(bin_dir, "marks")
        os.mkdir(marks)
        for program in ("inkscape", "rsvg-convert", "gs", "magick", "convert", "ffmpeg", "potrace", "dcraw"):
            stand_in = os.path.join(bin_dir, program)
            with open(stand_in, "w") as out:
                out.write(f"#!/bin/sh\ntouch {marks}/{program}\n")
            os.chmod(stand_in, 0o755)
        secret = self.write("secret.png", png(1, 1, 8, 0, zlib.compress(b"\0\0")))
        files = {
            "drawing.svg": b'<?xml version="1.0"?>\n<drawing><line/></drawing>\n',
            "notes.xml": b'<?xml version="1.0"?>\n<!DOCTYPE x SYSTEM "file:///etc/passwd">\n<x>&x;</x>\n',
            "huge.svg": b'<svg xmlns="http://www.w3.org/2000/svg" width="1000000" height="1000000">'
                        b'<rect width="1000000" height="500000"/></svg>\n',
            "refers.svg": ('<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
                           f'width="84" height="48"><image xlink:href="{secret}" width="84" height="48"/>'
                           '<image href="file:///etc/hostname" width="8" height="8"/>'
                           '<image href="http://127.0.0.1:9/x.png" width="8" height="8"/></svg>\n').encode(),
            "page.pdf": b"%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
                        b"2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
                        b"3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 2000000 2000000] >> endobj\n"
                        b"trailer << /Root 1 0 R >>\n%%EOF\n",
            "magick.mvg": b"viewbox 0 0 84 48\nfill black\ncircle 40,20 50,30\n",
            "script.ps": b"%!PS\n/Helvetica findfont 20 scalefont setfont 10 10 moveto (x) show showpage\n",
        }
        # LeakSanitizer cannot work under a tracer.
        env = dict(self.env, PATH=bin_dir + os.pathsep + self.env["PATH"], ASAN_OPTIONS="detect_leaks=0")
        trace = self.path("..trace")
        for name, data in files.items():
            with self.subTest(name):
                self.write(name, data)
                result = subprocess.run(["strace", "-f", "-qq", "-o", trace, "-e", "trace=execve,open,openat",
                                         CLI, "prepare", name, "-o", "out.bmp"],
                                        cwd=self.dir, env=env, capture_output=True, text=True)
                self.assertRefused(name, result)
                with open(trace) as handle:
                    calls = handle.read()
                os.remove(trace)
                started = [line for line in calls.splitlines() if "execve(" in line]
                self.assertEqual(len(started), 2, started)  # tavrik-cli, then tavrik-prepare
                for referred in (secret, "/etc/hostname", "/etc/passwd"):
                    self.assertNotIn(f'"{referred}"', calls)
                self.assertEqual(os.listdir(marks), [])
                os.remove(self.path(name))
                self.assertNothingLeft(["secret.png"])

    def test_hostile_animations_are_refused_from_what_they_hold_within_one_budget(self):
        made = tempfile.mkdtemp(prefix="tavrik-hostile-made-")
        self.addCleanup(shutil.rmtree, made, True)
        # Frames of 3000 x 3000 pixels: 46 of them come to more than a picture may decode.
        subprocess.run(["convert", "-size", "3000x3000", "xc:white", "-fill", "black", "-draw",
                        "rectangle 100,100 1500,1500", os.path.join(made, "big.gif")], check=True)
        subprocess.run(["convert", "-size", "120x80", "xc:white", "-fill", "black", "-draw", "circle 60,40 60,5",
                        "(", "xc:white", "-fill", "black", "-draw", "rectangle 10,10 110,70", ")",
                        "(", "xc:black", "-fill", "white", "-draw", "circle 60,40 60,20", ")",
                        os.path.join(made, "three.gif")], check=True)
        subprocess.run(["convert", "-size", "200x150", "plasma:", "(", "-size", "200x150", "plasma:", ")",
                        "-compress", "none", os.path.join(made, "pages.tiff")], check=True)
        with open(os.path.join(made, "big.gif"), "rb") as handle:
            big = handle.read()
        with open(os.path.join(made, "three.gif"), "rb") as handle:
            three = handle.read()
        with open(os.path.join(made, "pages.tiff"), "rb") as handle:
            pages = handle.read()
        descriptor = b",\0\0\0\0"  # of a frame at 0, 0, as each of these is
        second = three.index(descriptor, three.index(descriptor) + 1)
        # name, bytes, options, the refusal (None: read)
        rows = [
            ("47 frames of 3000 x 3000", gif_frames(big, 47), ["--frames"],
             'The picture "{}" holds 47 frames, and a listing holds at most 46 images: take some of them with '
             "--frame N, one at a time.\n"),
            ("46 frames of 3000 x 3000", gif_frames(big, 46), ["--frames"],
             'Cannot read the picture "{}": it is 46 frames of 3000 x 3000 pixels of 3 8-bit samples, 1.2 GiB to '
             "decode, and a picture may have at most 1 GiB decoded.\n"),
            ("frame 40 of 3000 x 3000, drawn over 39", gif_frames(big, 46), ["--frame", "40"],
             'Cannot read the picture "{}": it is 40 frames of 3000 x 3000 pixels of 3 8-bit samples, 1.0 GiB to '
             "decode, and a picture may have at most 1 GiB decoded.\n"),
            ("frame 20 of 3000 x 3000, drawn over 19", gif_frames(big, 46), ["--frame", "20"],
             'Cannot read the picture "{}": it is 20 frames of 3000 x 3000 pixels of 3 8-bit samples, about 4.1 s '
             "of processor time to read, and a picture may take at most 3.2 s.\n"),
            ("frame 2 of 3000 x 3000", gif_frames(big, 46), ["--frame", "2"], None),
            ("5000 frames", dot_gif(5000), ["--frames"],
             'The picture "{}" holds 5000 frames, and a listing holds at most 46 images: take some of them with '
             "--frame N, one at a time.\n"),
            ("frame 4098 of 5000", dot_gif(5000), ["--frame", "4098"],
             'Cannot read the picture "{}": it holds 5000 frames, and libvips reads only the first 4097 of them.\n'),
            ("frame 4097 of 5000", dot_gif(5000), ["--frame", "4097"], None),
            ("3 frames cut inside the second", three[:second + 200], ["--frame", "2"],
             'Cannot read the picture "{}": it is cut short inside frame 2.\n'),
            ("3 frames cut inside the second, its first", three[:second + 200], ["--frame", "1"],
             'Cannot read the picture "{}": it is cut short inside frame 2.\n'),
            ("3 frames cut inside the second, all", three[:second + 200], ["--frames"],
             'Cannot read the picture "{}": it is cut short inside frame 2.\n'),
            ("3 frames cut after the last", three[:-1], ["--frames"], None),
            ("2 pages cut inside the second", pages[:len(pages) * 5 // 6], ["--frames"],
             'Cannot read the picture "{}": it is cut short inside page 2.\n'),
            ("2 pages cut inside the second, its first", pages[:len(pages) * 5 // 6], ["--frame", "1"],
             'Cannot read the picture "{}": it is cut short inside page 2.\n'),
        ]
        for cores in ("0,1", None):
            for name, data, options, refusal in rows:
                with self.subTest(name, cores=cores or "all"):
                    picture = self.write("anim.gif" if data.startswith(b"GIF") else "pages.tiff", data)
                    outcomes = set()
                    for _ in range(2):
                        # A method chosen, so that nothing but a refusal is said.
                        result, seconds, kib = timed(["prepare", picture, "-o", "out.bmp", "--threshold", "50", *options],
                                                     self.dir, self.env, cores)
                        outcomes.add((result.returncode, result.stderr))
                        if not SANITIZED:
                            self.assertLess(seconds, MAX_SECONDS)
                            self.assertLess(kib, MAX_KIB)
                    self.assertEqual(len(outcomes), 1, outcomes)
                    if refusal is None:
                        self.assertEqual(outcomes, {(0, "")})
                    else:
                        self.assertEqual(outcomes, {(1, refusal.format(picture))})
                        # Refused from what the file holds, before a frame of 3000 x 3000 is decoded (27 MB).
                        if not SANITIZED:
                            self.assertLess(kib, 64 * 1024)
                    left = sorted(set(os.listdir(self.dir)) - {os.path.basename(picture)})
                    self.assertEqual(left, [] if refusal else sorted(
                        ["out.bmp"] if "--frames" not in options else [f"out-{n:02}.bmp" for n in (1, 2, 3)]))
                    for entry in left:
                        os.remove(self.path(entry))
                    os.remove(picture)
                    self.assertNothingLeft([])

    def test_drawings_are_refused_with_what_they_are(self):
        rows = [("logo.svg", b'<svg xmlns="http://www.w3.org/2000/svg" width="84" height="48"/>', "an SVG drawing"),
                ("page.pdf", b"%PDF-1.4\n%%EOF\n", "a PDF document")]
        for name, data, what in rows:
            with self.subTest(name):
                self.write(name, data)
                self.assertRefused(name, self.prepare(name),
                                   f"it is {what}, which is not read here: libvips reads such files only with a "
                                   "loader it does not trust with files from outside; save it first as a picture "
                                   "in a format read here: PNG, JPEG, GIF, WebP, TIFF, HEIF, AVIF or BMP")


if __name__ == "__main__":
    unittest.main(verbosity=2)
