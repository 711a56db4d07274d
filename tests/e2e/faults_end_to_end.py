#!/usr/bin/python3
"""Real faults around tavrik-cli: a full disk, folders and files that may not be
written, output names taken by a folder or a link, inputs that vanish, are
folders, devices or FIFOs. Every failure must give its message, exit 1, and
leave the earlier listing byte for byte with no temporary file beside it.

Cases that need root (mounts, running as another user) are skipped without it.

Usage: faults_end_to_end.py PATH/TO/tavrik-cli"""

import os
import shutil
import stat
import subprocess
import sys
import tempfile

CLI = os.path.abspath(sys.argv[1])
ROOT = os.geteuid() == 0
NOBODY = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"]
failures = []
skipped = []


def bitmap(seed):
    """An 84 x 48 one-bit bitmap of 638 bytes: 62-byte header, 48 rows of 12 bytes."""
    header = (b"BM" + (638).to_bytes(4, "little") + bytes(4) + (62).to_bytes(4, "little")
              + (40).to_bytes(4, "little") + (84).to_bytes(4, "little") + (48).to_bytes(4, "little")
              + (1).to_bytes(2, "little") + (1).to_bytes(2, "little") + bytes(4) + (576).to_bytes(4, "little")
              + bytes(16) + b"\x00\x00\x00\x00\xff\xff\xff\x00")
    rows = bytes((seed * 37 + i * 11) & 0xFF for i in range(576))
    return header + rows


def run(args, cwd, prefix=(), timeout=30):
    env = dict(os.environ)
    if prefix and prefix[0] == "strace":
        env["ASAN_OPTIONS"] = "detect_leaks=0"  # the leak checker cannot run under ptrace
    done = subprocess.run([*prefix, CLI, *args], cwd=cwd, capture_output=True, timeout=timeout, env=env)
    return done.returncode, done.stderr.decode("utf-8", "replace").strip()


def write(path, data, mode=0o644):
    with open(path, "wb") as f:
        f.write(data)
    os.chmod(path, mode)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def check(name, condition, detail):
    if not condition:
        failures.append(f"{name}: {detail}")


def expect_failure(name, got, message, folder, kept):
    """A failed run: its message, exit 1, the earlier files as they were, nothing else."""
    rc, err = got
    check(name, rc == 1, f"exit {rc}, expected 1 (stderr: {err!r})")
    check(name, err == message, f"said {err!r}, expected {message!r}")
    for path, before in kept.items():
        check(name, os.path.exists(path) and read(path) == before, f"{path} changed or vanished")
    listing = sorted(os.listdir(folder))
    check(name, listing == sorted(os.path.basename(p) for p in kept) or not kept,
          f"folder holds {listing}")


def folder(base, name, mode=0o755):
    path = os.path.join(base, name)
    os.mkdir(path)
    os.chmod(path, mode)
    return path


def disk_full(base):
    """A 64 KiB tmpfs, filled up before the listings are saved again."""
    if not ROOT:
        return skipped.append("disk full (needs root to mount)")
    full = folder(base, "full")
    if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", full]).returncode != 0:
        return skipped.append("disk full (mount refused)")
    try:
        for i in range(3):
            write(os.path.join(base, f"p{i}.bmp"), bitmap(i))
        write(os.path.join(base, "t.txt"), b"Hello, display\r\n")
        check("disk full: setup", run(["image", os.path.join(base, "p0.bmp")], full)[0] == 0, "first image listing")
        check("disk full: setup", run(["text", os.path.join(base, "t.txt")], full)[0] == 0, "first text listing")
        kept = {os.path.join(full, n): read(os.path.join(full, n)) for n in ("temp.hex", "text.hex")}
        with open(os.path.join(full, "filler"), "wb", buffering=0) as filler:
            try:
                while True:
                    filler.write(b"\0" * 1024)
            except OSError:
                pass
        kept[os.path.join(full, "filler")] = read(os.path.join(full, "filler"))
        images = ["image"] + [os.path.join(base, f"p{i}.bmp") for i in range(3)]
        expect_failure("disk full: temp.hex", run(images, full), "Failed to Save Stream.", full, kept)
        expect_failure("disk full: text.hex", run(["text", os.path.join(base, "t.txt")], full),
                       "Failed to Save Stream.", full, kept)
    finally:
        subprocess.run(["umount", full])


def not_writable(base):
    """A folder, and a file in a writable folder, that the user may not write."""
    write(os.path.join(base, "p.bmp"), bitmap(1))
    pic = os.path.join(base, "p.bmp")
    if ROOT:
        as_user = NOBODY
    else:
        as_user = ()
    closed = folder(base, "closed", 0o755 if ROOT else 0o555)
    expect_failure("folder not writable", run(["image", pic], closed, as_user),
                   f'Cannot create file "{closed}/temp.hex". Permission denied.', closed, {})
    check("folder not writable", os.listdir(closed) == [], f"left {os.listdir(closed)}")

    shared = folder(base, "shared", 0o777)
    earlier = os.path.join(shared, "temp.hex")
    write(earlier, b":00000001FF\r\n", 0o644 if ROOT else 0o444)
    expect_failure("file not writable", run(["image", pic], shared, as_user),
                   f'Cannot create file "{earlier}". Permission denied.', shared, {earlier: read(earlier)})

    if not ROOT:
        return skipped.append("read-only mount (needs root)")
    source = folder(base, "rw")
    write(os.path.join(source, "temp.hex"), b":00000001FF\r\n")
    ro = folder(base, "ro")
    if subprocess.run(["mount", "--bind", source, ro]).returncode != 0:
        return skipped.append("read-only mount (bind mount refused)")
    try:
        subprocess.run(["mount", "-o", "remount,bind,ro", ro], check=True)
        target = os.path.join(ro, "temp.hex")
        expect_failure("read-only mount", run(["image", pic], ro),
                       f'Cannot create file "{target}". Read-only file system.', ro, {target: read(target)})
    finally:
        subprocess.run(["umount", ro])


def output_names(base):
    """The output name taken by a folder, or a symbolic link to another file."""
    pic = os.path.join(base, "p.bmp")
    write(pic, bitmap(2))
    plain = folder(base, "plain")
    check("plain run", run(["image", pic], plain)[0] == 0, "could not convert")
    wanted = read(os.path.join(plain, "temp.hex"))

    taken = folder(base, "taken")
    os.mkdir(os.path.join(taken, "temp.hex"))
    expect_failure("output is a folder", run(["image", pic], taken),
                   f'Cannot create file "{taken}/temp.hex". Is a directory.', taken, {})
    check("output is a folder", os.path.isdir(os.path.join(taken, "temp.hex")), "folder gone")

    linked = folder(base, "linked")
    write(os.path.join(linked, "real.hex"), b"old\r\n", 0o640)
    os.symlink("real.hex", os.path.join(linked, "temp.hex"))
    rc, err = run(["image", pic], linked)
    check("output is a link", rc == 0, f"exit {rc}: {err}")
    check("output is a link", os.path.islink(os.path.join(linked, "temp.hex")), "the link was replaced")
    check("output is a link", read(os.path.join(linked, "real.hex")) == wanted, "the linked file has other bytes")
    check("output is a link", stat.S_IMODE(os.stat(os.path.join(linked, "real.hex")).st_mode) == 0o640,
          "the linked file lost its mode")
    check("output is a link", sorted(os.listdir(linked)) == ["real.hex", "temp.hex"], f"left {os.listdir(linked)}")


def odd_inputs(base):
    """Inputs that vanish after the picture is loaded, or are no files at all."""
    work = folder(base, "inputs")
    pic = os.path.join(work, "p.bmp")
    write(pic, bitmap(3))
    # The second open of the bitmap is the bit text step's: fail just that one.
    for errno_name, message in (("ENOENT", "File not found."), ("EACCES", "File access denied.")):
        name = f"input {errno_name} after the picture"
        got = run(["image", pic], work,
                  ["strace", "-qq", "-o", "/dev/null", "-P", pic, "-e", "trace=openat",
                   "-e", f"inject=openat:error={errno_name}:when=2"])
        expect_failure(name, got, message, work, {pic: read(pic)})

    os.mkdir(os.path.join(work, "dir.bmp"))
    os.symlink("/dev/zero", os.path.join(work, "zero.bmp"))
    os.symlink("/dev/zero", os.path.join(work, "zero.txt"))
    os.mkfifo(os.path.join(work, "fifo.txt"))
    os.mkfifo(os.path.join(work, "fifo.bmp"))
    for kind, name, reason in (("image", "dir.bmp", "Is a directory"), ("image", "zero.bmp", "Not a regular file"),
                               ("text", "zero.txt", "Not a regular file"), ("text", "fifo.txt", "Not a regular file"),
                               ("image", "fifo.bmp", "Not a regular file")):
        path = os.path.join(work, name)
        try:
            got = run([kind, path], work, timeout=20)
        except subprocess.TimeoutExpired:
            failures.append(f"input {name}: hangs")
            continue
        rc, err = got
        check(f"input {name}", rc == 1 and err == f'Cannot open file "{path}". {reason}.', f"exit {rc}: {err!r}")
        check(f"input {name}", not os.path.exists(os.path.join(work, "temp.hex"))
              and not os.path.exists(os.path.join(work, "text.hex")), "a listing was written")


def peak_memory_kib(args, cwd):
    """Runs tavrik-cli and returns its exit status, its stderr and its peak resident memory."""
    child = subprocess.Popen([CLI, *args], cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    err = child.stderr.read().decode("utf-8", "replace").strip()
    _, status, usage = os.wait4(child.pid, 0)
    child.returncode = os.waitstatus_to_exitcode(status)
    return child.returncode, err, usage.ru_maxrss


def rle_claim(width, height, stream):
    """An 8-bit RLE bitmap of one palette colour that claims width x height pixels."""
    info = (40).to_bytes(4, "little") + width.to_bytes(4, "little") + height.to_bytes(4, "little") \
        + (1).to_bytes(2, "little") + (8).to_bytes(2, "little") + (1).to_bytes(4, "little") + bytes(12) \
        + (1).to_bytes(4, "little") + bytes(4)
    offset = 14 + len(info) + 4
    return b"BM" + (offset + len(stream)).to_bytes(4, "little") + bytes(4) + offset.to_bytes(4, "little") \
        + info + bytes(4) + stream


def direct_bitmap(width, height):
    """A 32-bit bitmap, the format that takes the most bytes a pixel, its pixels left as zeros."""
    data = 4 * width * height
    info = (40).to_bytes(4, "little") + width.to_bytes(4, "little") + height.to_bytes(4, "little") \
        + (1).to_bytes(2, "little") + (32).to_bytes(2, "little") + bytes(24)
    return b"BM" + (54 + data).to_bytes(4, "little") + bytes(4) + (54).to_bytes(4, "little") + info, data


def memory(base):
    """What loading a picture may cost: at most 64 MB for a bitmap of at most 1 KB,
    whatever size it claims, and at most 300 MB for any bitmap."""
    work = folder(base, "memory")
    kib_64mb, kib_300mb = 64 * 10**6 // 1024, 300 * 10**6 // 1024
    cases = (
        # name, file bytes, expected message, peak limit in KiB
        ("the largest picture a tiny RLE file may claim", rle_claim(4096, 3072, bytes([0, 1])),
         "", kib_64mb),
        ("a tiny RLE file claiming 8192 x 8192", rle_claim(8192, 8192, bytes([0, 1])),
         "Bitmap image is not valid.", kib_64mb),
        ("a tiny RLE file that breaks off", rle_claim(4096, 3072, bytes([10, 0, 0, 0])),
         "Stream read error.", kib_64mb),
    )
    for name, data, message, limit in cases:
        pic = os.path.join(work, "claim.bmp")
        write(pic, data)
        rc, err, peak = peak_memory_kib(["image", "-o", os.path.join(work, "out.hex"), pic], work)
        check(f"memory: {name}", len(data) <= 1024, f"the file has {len(data)} bytes")
        check(f"memory: {name}", rc == 1 and err.endswith(message), f"exit {rc}: {err!r}")
        check(f"memory: {name}", peak < limit, f"peak memory {peak} KiB, more than {limit} KiB")

    # The largest picture in the costliest format, and a file larger than any picture.
    header, data = direct_bitmap(4096, 3072)
    pic = os.path.join(work, "large.bmp")
    with open(pic, "wb") as f:
        f.write(header)
        f.truncate(len(header) + data)
    huge = os.path.join(work, "huge.bmp")
    with open(huge, "wb") as f:
        f.write(header)
        f.truncate(2 * 1024**3)
    for name, path, message in (("the largest 32-bit picture", pic, ""),
                                ("a file of 2 GiB", huge, "Bitmap image is not valid.")):
        rc, err, peak = peak_memory_kib(["image", "-o", os.path.join(work, "out.hex"), path], work)
        check(f"memory: {name}", err.endswith(message), f"exit {rc}: {err!r}")
        check(f"memory: {name}", peak < kib_300mb, f"peak memory {peak} KiB, more than {kib_300mb} KiB")
    os.unlink(huge)


def main():
    base = tempfile.mkdtemp(prefix="tavrik-faults-")
    os.chmod(base, 0o755)  # the unprivileged runs must reach their folders
    try:
        for case in (disk_full, not_writable, output_names, odd_inputs, memory):
            case(base)
    finally:
        subprocess.run(["chmod", "-R", "u+w", base])
        shutil.rmtree(base, ignore_errors=True)
    for line in skipped:
        print("skipped:", line)
    if failures:
        print("\n".join(failures))
        sys.exit(1)
    print("all fault cases behaved")


if __name__ == "__main__":
    main()
