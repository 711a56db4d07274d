#!/usr/bin/python3
"""Real faults around tavrik-cli: a full disk, folders and files that may not be
written, output names taken by a folder or a link, a file size limit
(ulimit -f), inputs that vanish, are folders, devices or FIFOs; a failure
injected at, and a kill at, every system call of a save; owners, dangling
links, the longest names; reports that cannot be written; hostile names; an
output that is one of the inputs; the memory a picture may cost. What each case
checks is what the disk holds against what the program said: a failure gives
its message, exits 1 and leaves the earlier file byte for byte with no
temporary file beside it; a success leaves the new bytes.

Cases that need root (mounts, running as another user) are skipped without it.

Usage: faults_end_to_end.py PATH/TO/tavrik-cli"""

import os
import re
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import time

from bitmaps import pattern_bitmap
from e2e import take_program

CLI = take_program()
ROOT = os.geteuid() == 0
with open(CLI, "rb") as _binary:
    SANITIZED = b"__asan_init" in _binary.read()
NOBODY = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"]
failures = []
skipped = []


def run_full(args, cwd, prefix=(), timeout=30, stdout=subprocess.PIPE):
    """Exit status, stdout and stderr (as bytes) of one run."""
    env = dict(os.environ)
    if prefix and prefix[0] == "strace":
        env["ASAN_OPTIONS"] = "detect_leaks=0"  # the leak checker cannot run under ptrace
    done = subprocess.run([*prefix, CLI, *args], cwd=cwd, stdout=stdout, stderr=subprocess.PIPE,
                          timeout=timeout, env=env)
    return done.returncode, done.stdout or b"", done.stderr


def run(args, cwd, prefix=(), timeout=30):
    rc, _, err = run_full(args, cwd, prefix, timeout)
    return rc, err.decode("utf-8", "replace").strip()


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
            write(os.path.join(base, f"p{i}.bmp"), pattern_bitmap(i))
        write(os.path.join(base, "t.txt"), b"Hello, display")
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
        expect_failure("disk full: temp.hex", run(images, full), "temp.hex: Failed to Save Stream.", full, kept)
        expect_failure("disk full: text.hex", run(["text", os.path.join(base, "t.txt")], full),
                       "text.hex: Failed to Save Stream.", full, kept)
    finally:
        subprocess.run(["umount", full])


def not_writable(base):
    """A folder, and a file in a writable folder, that the user may not write."""
    write(os.path.join(base, "p.bmp"), pattern_bitmap(1))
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
    write(pic, pattern_bitmap(2))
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
    """A bitmap opened once, so that it cannot change or vanish between its check and its listing; inputs
    that cannot be opened, or are no files at all."""
    work = folder(base, "inputs")
    pic = os.path.join(work, "p.bmp")
    write(pic, pattern_bitmap(3))
    opens = os.path.join(base, "opens.log")
    got = run(["image", pic], work, ["strace", "-qq", "-o", opens, "-P", pic, "-e", "trace=%file,%desc"])
    calls = [line.split("(")[0] for line in open(opens) if "open" in line.split("(")[0]]
    check("input opened once", got[0] == 0 and calls == ["openat"], f"exit {got[0]}, opened by {calls}")
    os.remove(os.path.join(work, "temp.hex"))
    for errno_name, reason in (("ENOENT", "No such file or directory."), ("EACCES", "Permission denied.")):
        name = f"input {errno_name} when opened"
        got = run(["image", pic], work,
                  ["strace", "-qq", "-o", "/dev/null", "-P", pic, "-e", "trace=openat",
                   "-e", f"inject=openat:error={errno_name}:when=1"])
        expect_failure(name, got, f'Cannot open file "{pic}". {reason}', work, {pic: read(pic)})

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


SYSCALL = re.compile(r"^([a-z0-9_]+)\(")
# Memory is no part of a save; a sanitizer's allocator dies when they fail.
MEMORY_CALLS = {"mmap", "munmap", "mremap", "madvise", "brk", "mprotect"}


def trace(args, cwd, prefix):
    """The system calls of one run, in order, each as (name, how many of that name so far)."""
    log = os.path.join(cwd, "..", "strace.log")
    rc, _, err = run_full(args, cwd, ["strace", "-qq", "-o", log, *prefix])
    calls, seen = [], {}
    with open(log) as f:
        for line in f:
            m = SYSCALL.match(line)
            if m:
                seen[m.group(1)] = seen.get(m.group(1), 0) + 1
                calls.append((m.group(1), seen[m.group(1)], line))
    os.unlink(log)
    return rc, err, calls


def save_points(calls, target):
    """The calls from the first look at the target on, the save's own: the exit is no point."""
    first = next(i for i, (_, _, line) in enumerate(calls) if f'"{target}"' in line)
    return [(name, k) for name, k, _ in calls[first:] if name not in ("exit_group", "exit")]


class Save:
    """One save to try at every point: the command, its target, what the target held before."""

    def __init__(self, name, work, args, target, earlier, owner=None):
        self.name, self.work, self.args, self.target, self.earlier, self.owner = \
            name, work, args, target, earlier, owner
        self.inputs = sorted(set(os.listdir(work)) - {os.path.basename(target)})

    def restore(self):
        for entry in os.listdir(self.work):
            if entry not in self.inputs:
                os.unlink(os.path.join(self.work, entry))
        if self.earlier is not None:
            write(self.target, self.earlier, 0o640)
            if self.owner is not None:
                os.chown(self.target, *self.owner)

    def strays(self):
        expected = set(self.inputs) | {os.path.basename(self.target)}
        return sorted(set(os.listdir(self.work)) - expected)

    def holds(self):
        return read(self.target) if os.path.exists(self.target) else None


def check_save(save, mode, new):
    """Every system call of the save made to fail, then the process killed at each."""
    unnamed = mode == "unnamed file"
    # Without /proc/self/fd an unnamed file cannot be named: the named fallback.
    forced = () if unnamed else ("-e", "inject=access:error=ENOENT")
    label = f"{save.name} ({mode})"
    save.restore()
    rc, err, calls = trace(save.args, save.work, forced)
    check(label, rc == 0 and save.holds() == new, f"the traced save failed: exit {rc}: {err!r}")
    used = {name for name, _, line in calls if "O_TMPFILE" in line}
    check(label, bool(used) == unnamed, "the unnamed file was not used as intended")
    points = save_points(calls, save.target)
    # A sanitizer makes system calls of its own, and dies when they fail.
    for name, k in [] if SANITIZED else points:
        if (not unnamed and name == "access") or name in MEMORY_CALLS:
            continue
        save.restore()
        rc, _, err = run_full(save.args, save.work, ["strace", "-qq", "-o", "/dev/null", *forced,
                                                    "-e", f"inject={name}:error=EIO:when={k}"])
        said = err.decode("utf-8", "replace").strip()
        at = f"{label}: EIO at {name} #{k}"
        if rc == 0:
            check(at, save.holds() == new, "exit 0, but the target does not hold the new bytes")
            check(at, said == "" or (said.startswith("Warning: ") and "\n" not in said), f"said {said!r}")
        elif rc == 1 and said.startswith("Cannot write the report"):
            check(at, save.holds() == new, "the report failed, but the picture before it was not saved")
        elif rc == 1:
            check(at, save.holds() == save.earlier, "exit 1, but the target does not hold its earlier bytes")
            check(at, said != "" and "\n" not in said and not said.startswith("Warning"), f"said {said!r}")
        else:
            failures.append(f"{at}: exit {rc}: {said!r}")
        check(at, save.strays() == [], f"left {save.strays()}")
        if rc == 0 and save.owner is not None and name != "fchown":
            info = os.stat(save.target)
            check(at, (info.st_uid, info.st_gid) == save.owner and stat.S_IMODE(info.st_mode) == 0o640,
                  "the owner, group or mode was not kept")

    strays = 0
    for name, k in points:
        save.restore()
        rc, _, _ = run_full(save.args, save.work, ["strace", "-qq", "-o", "/dev/null", *forced,
                                                  "-e", f"inject={name}:signal=SIGKILL:when={k}"])
        at = f"{label}: killed at {name} #{k}"
        check(at, rc in (-9, 128 + 9), f"exit {rc}")
        check(at, save.holds() in (save.earlier, new), "the target holds neither its earlier nor its new bytes")
        strays += len(save.strays())
    if unnamed:
        check(label, strays <= 1, f"{strays} stray files over {len(points)} kill points")
    failed = "" if SANITIZED else "failed and "
    print(f"{label}: {len(points)} points, each {failed}killed; {strays} stray files after the kills")


def every_point_of_a_save(base):
    """A failure injected at, and a kill at, each system call of four saves, with
    an unnamed temporary file and with the named one of file systems without it."""
    if SANITIZED:
        skipped.append("a failure at every point of a save (a sanitizer makes system calls of its own)")
    for i in range(2):
        write(os.path.join(base, f"s{i}.bmp"), pattern_bitmap(10 + i))
    write(os.path.join(base, "s.txt"), b"Hello, display")
    owner = (65534, 65534) if ROOT else None
    saves = []
    for name, args, target_name, earlier in (
            ("a new image listing", ["image"], "temp.hex", None),
            ("an image listing replaced", ["image"], "temp.hex", b":00000001FF\r\n"),
            ("a text listing replaced", ["text"], "text.hex", b"old text listing\r\n"),
            ("a preview picture replaced", ["preview"], "p.png", b"old picture")):
        work = folder(base, "save-" + target_name + ("-new" if earlier is None else ""))
        if args == ["image"]:
            for i in range(2):
                shutil.copy(os.path.join(base, f"s{i}.bmp"), work)
            args = ["image", "s0.bmp", "s1.bmp"]
        elif args == ["text"]:
            shutil.copy(os.path.join(base, "s.txt"), work)
            args = ["text", "s.txt"]
        else:
            shutil.copy(os.path.join(base, "s0.bmp"), work)
            check(name, run(["image", "-o", "l.hex", "s0.bmp"], work)[0] == 0, "no listing to preview")
            args = ["preview", "l.hex", "-o", target_name, "--from", "s0.bmp"]
        target = os.path.join(work, target_name)
        saves.append(Save(name, work, args, target, earlier, owner if earlier is not None else None))
    for save in saves:
        save.restore()
        if os.path.exists(save.target):
            os.unlink(save.target)
        rc, err = run(save.args, save.work)
        check(save.name, rc == 0, f"exit {rc}: {err!r}")
        new = read(save.target)
        for mode in ("unnamed file", "named temporary file"):
            check_save(save, mode, new)

    # The folder's sync after the rename is the one failure that is no failed save.
    save = saves[1]
    save.restore()
    rc, _, calls = trace(save.args, save.work, ())
    fsyncs = [k for name, k, _ in calls if name == "fsync"]
    save.restore()
    rc, err = run(save.args, save.work, ["strace", "-qq", "-o", "/dev/null",
                                         "-e", f"inject=fsync:error=EIO:when={fsyncs[-1]}"])
    check("folder not synced", rc == 0 and read(save.target) != save.earlier, f"exit {rc}: {err!r}")
    check("folder not synced", err == f'Warning: "{save.target}" is saved, but its folder "{save.work}" could not '
          "be synced (Input/output error): a power loss now may undo the save.", f"said {err!r}")


def every_point_of_frames(base):
    """prepare --frames puts its bitmaps in place as one: a failure injected at each system call of their
    save leaves every bitmap new or every one as it was, and a kill leaves each one new or as it was."""
    if SANITIZED:
        return skipped.append("a failure at every point of --frames (a sanitizer makes system calls of its own)")
    work = folder(base, "frames")
    subprocess.run(["convert", "-size", "20x10", "xc:black", "xc:gray30", "xc:gray60", "xc:white",
                    os.path.join(work, "anim.gif")], check=True)
    # A method chosen, so that standard error holds nothing but a failure.
    args = ["prepare", "anim.gif", "-o", "anim.bmp", "--frames", "--dither", "atkinson"]
    targets = [os.path.join(work, f"anim-0{n}.bmp") for n in (1, 2, 3, 4)]
    earlier = (b"earlier 1", b"earlier 2", b"earlier 3", None)  # the fourth is new

    def restore():
        for entry in os.listdir(work):
            if entry != "anim.gif":
                os.unlink(os.path.join(work, entry))
        for target, before in zip(targets, earlier):
            if before is not None:
                write(target, before)

    def holds():
        return tuple(read(t) if os.path.exists(t) else None for t in targets)

    def strays():
        return sorted(set(os.listdir(work)) - {"anim.gif"} - {os.path.basename(t) for t in targets})

    restore()
    check("--frames: setup", run(args, work)[0] == 0, "no bitmaps")
    new = holds()
    for mode in ("unnamed file", "named temporary file"):
        label = f"--frames ({mode})"
        forced = () if mode == "unnamed file" else ("-e", "inject=access:error=ENOENT")
        restore()
        rc, err, calls = trace(args, work, forced)
        check(label, rc == 0 and holds() == new, f"the traced run failed: exit {rc}: {err!r}")
        # The save's own calls: from the first bitmap made ready, after the look for those of an earlier run.
        looked = max(i for i, (_, _, line) in enumerate(calls) if 'anim-99.bmp"' in line)
        first = next(i for i in range(looked, len(calls)) if 'anim-01.bmp"' in calls[i][2])
        points = [(name, k) for name, k, _ in calls[first:]
                  if name not in ("exit_group", "exit") and name not in MEMORY_CALLS
                  and not (forced and name == "access")]
        renames = [(name, k) for name, k in points if name.startswith("rename")]
        check(label, len(renames) >= 3, f"renames {renames}")
        faults = [(name, k, "EIO") for name, k in points]
        faults += [(name, k, "ENOSPC") for name, k in renames[2:3]]  # the third rename
        for name, k, error in faults:
            restore()
            rc, _, err = run_full(args, work, ["strace", "-qq", "-o", "/dev/null", *forced,
                                               "-e", f"inject={name}:error={error}:when={k}"])
            said = err.decode("utf-8", "replace").strip()
            at = f"{label}: {error} at {name} #{k}"
            if rc == 0 or said.startswith("Cannot write the report"):
                check(at, holds() == new, f"exit {rc}, but the bitmaps are not all new")
                left = strays()
                check(at, not left or (said.startswith("Warning: ") and all(e in said for e in left)),
                      f"left {left}, said {said!r}")
            elif rc == 1:
                check(at, holds() == earlier, "exit 1, but the bitmaps are not all as they were")
                check(at, said != "" and "\n" not in said, f"said {said!r}")
                check(at, strays() == [], f"left {strays()}")
            else:
                failures.append(f"{at}: exit {rc}: {said!r}")
        mixed = 0
        for name, k in points:
            restore()
            rc, _, _ = run_full(args, work, ["strace", "-qq", "-o", "/dev/null", *forced,
                                             "-e", f"inject={name}:signal=SIGKILL:when={k}"])
            at = f"{label}: killed at {name} #{k}"
            now = holds()
            check(at, rc in (-9, 128 + 9), f"exit {rc}")
            check(at, all(h in (e, n) for h, e, n in zip(now, earlier, new)), "a bitmap holds neither")
            check(at, all(entry.startswith(".tavrik-") for entry in strays()), f"left {strays()}")
            mixed += now not in (earlier, new)
        print(f"{label}: {len(faults)} failures and {len(points)} kills; {mixed} kills left new and earlier mixed")


def owners_links_and_names(base):
    """Owner and group kept for another user's next run; dangling links; the longest names."""
    pic = os.path.join(base, "o.bmp")
    write(pic, pattern_bitmap(4))
    if ROOT:
        theirs = folder(base, "theirs")
        os.chown(theirs, 65534, 65534)
        write(os.path.join(theirs, "temp.hex"), b":00000001FF\r\n")
        os.chown(os.path.join(theirs, "temp.hex"), 65534, 65534)
        rc, err = run(["image", pic], theirs)
        info = os.stat(os.path.join(theirs, "temp.hex"))
        check("root replaces another user's listing", rc == 0 and (info.st_uid, info.st_gid) == (65534, 65534),
              f"exit {rc}: {err!r}, owner {info.st_uid}:{info.st_gid}")
        rc, err = run(["image", pic], theirs, NOBODY)
        check("root replaces another user's listing", rc == 0, f"that user's next run: exit {rc}: {err!r}")
    else:
        skipped.append("owner and group kept (needs root)")

    links = folder(base, "dangling")
    os.mkdir(os.path.join(links, "out"))
    os.symlink("out/listing.hex", os.path.join(links, "temp.hex"))
    rc, err = run(["image", pic], links)
    check("dangling link", rc == 0, f"exit {rc}: {err!r}")
    check("dangling link", os.path.islink(os.path.join(links, "temp.hex")), "the link was replaced")
    check("dangling link", os.path.isfile(os.path.join(links, "out", "listing.hex")), "the named file is missing")

    names = folder(base, "names")
    for length in (248, 255):
        out = os.path.join(names, "n" * (length - 4) + ".hex")
        for attempt in ("new", "replaced"):
            rc, err = run(["image", "-o", out, pic], names)
            check(f"a name of {length} bytes, {attempt}", rc == 0 and os.path.isfile(out), f"exit {rc}: {err!r}")
    too_long = os.path.join(names, "n" * 252 + ".hex")
    expect_failure("a name of 256 bytes", run(["image", "-o", too_long, pic], names),
                   f'Cannot create file "{too_long}". File name too long.', names,
                   {os.path.join(names, n): read(os.path.join(names, n)) for n in os.listdir(names)})

    hard = folder(base, "hard")
    write(os.path.join(hard, "temp.hex"), b"old\r\n")
    os.link(os.path.join(hard, "temp.hex"), os.path.join(hard, "other.hex"))
    rc, err = run(["image", pic], hard)
    check("hard link", rc == 0 and read(os.path.join(hard, "other.hex")) == b"old\r\n",
          "the other name no longer holds the earlier bytes, as docs/converter.md says it does")


def unwritable_reports(base):
    """check and preview with a standard output that takes nothing."""
    work = folder(base, "reports")
    write(os.path.join(work, "r.bmp"), pattern_bitmap(5))
    check("reports: setup", run(["image", "r.bmp"], work)[0] == 0, "no listing")
    commands = (["check", "temp.hex"], ["preview", "temp.hex"], ["preview", "temp.hex", "--from", "r.bmp"],
                ["--help"])
    for args in commands:
        with open("/dev/full", "wb") as full:
            rc, _, err = run_full(args, work, stdout=full)
        said = err.decode().strip()
        check(f"{' '.join(args)} > /dev/full", (rc, said) == (
            1, "Cannot write the report to standard output. No space left on device."), f"exit {rc}: {said!r}")
        reader, writer = os.pipe()
        os.close(reader)
        try:
            rc, _, err = run_full(args, work, stdout=writer)
        finally:
            os.close(writer)
        said = err.decode().strip()
        check(f"{' '.join(args)} | closed pipe", (rc, said) == (
            1, "Cannot write the report to standard output. Broken pipe."), f"exit {rc}: {said!r}")


def hostile_names(base):
    """Names with escape sequences and line breaks are printed escaped, on one line."""
    work = folder(base, "hostile")
    evil = "a\x1b]0;owned\x07\x1b[2J\nimage 1: every dot matches a.bmp"
    write(os.path.join(work, evil + ".bmp"), pattern_bitmap(6))
    os.rename(os.path.join(work, evil + ".bmp"), os.path.join(work.encode(), evil.encode() + b"\x9b.bmp"))
    pic = evil + "\udc9b.bmp"  # the undecodable byte as Python passes it on
    shown = r"a\x1B]0;owned\x07\x1B[2J\nimage 1: every dot matches a.bmp\x9B"  # and what follows
    rc, err = run(["image", "-o", "h.hex", pic], work)
    check("hostile name: image", rc == 0, f"exit {rc}: {err!r}")
    bad = pic[:-4] + ".bad.bmp"
    write(os.path.join(work, bad), b"BX")
    for args in (["preview", "h.hex", "--from", pic], ["preview", "h.hex", "--from", pic, "-o", "h.png"],
                 ["check", pic], ["image", pic[:-4] + ".missing.bmp"], ["image", bad]):
        rc, out, err = run_full(args, work)
        printed = out + err
        what = "hostile name: " + " ".join(a if a != pic else "NAME" for a in args[:-1])
        check(what, b"\x1b" not in printed and b"\x07" not in printed and b"\x9b" not in printed,
              f"raw control characters in {printed!r}")
        check(what, not any(line.startswith(b"image 1: every dot matches a.bmp") for line in printed.splitlines()),
              "a forged line")
        check(what, shown.encode() in printed, f"the name is not shown escaped: {printed!r}")


def which_input(base):
    """With several bitmaps, a message that names no file gets the failing one's name."""
    work = folder(base, "which")
    write(os.path.join(work, "p0.bmp"), pattern_bitmap(7))
    write(os.path.join(work, "p1.bmp"), b"BX" + pattern_bitmap(8)[2:])
    write(os.path.join(work, "p2.bmp"), pattern_bitmap(9))
    write(os.path.join(work, "short.bmp"), b"\0" * 10)
    expect_failure("which input: not a bitmap", run(["image", "p0.bmp", "p1.bmp", "p2.bmp"], work),
                   "p1.bmp: Bitmap image is not valid.", work, {})
    expect_failure("which input: empty bit text", run(["image", "p0.bmp", "short.bmp"], work),
                   "short.bmp: Bitmap image is not valid.", work, {})
    missing = os.path.join(work, "gone.bmp")
    expect_failure("which input: named already", run(["image", "p0.bmp", "gone.bmp"], work),
                   f'Cannot open file "{missing}". No such file or directory.', work, {})


def output_is_input(base):
    """An output that is one of the inputs, by name, link or hard link, is refused before anything is written."""
    work = folder(base, "same")
    write(os.path.join(work, "a.bmp"), pattern_bitmap(11))
    write(os.path.join(work, "t.txt"), b"text\r\n")
    check("same: setup", run(["image", "-o", "l.hex", "a.bmp"], work)[0] == 0, "no listing")
    os.symlink("l.hex", os.path.join(work, "link.png"))
    os.link(os.path.join(work, "a.bmp"), os.path.join(work, "hard.hex"))
    kept = {os.path.join(work, n): read(os.path.join(work, n)) for n in ("a.bmp", "t.txt", "l.hex")}
    for args, output, source in ((["image", "-o", "a.bmp", "a.bmp"], "a.bmp", "a.bmp"),
                                 (["image", "--format", "bin", "-o", "hard.hex", "a.bmp"], "hard.hex", "a.bmp"),
                                 (["text", "-o", "t.txt", "t.txt"], "t.txt", "t.txt"),
                                 (["preview", "l.hex", "-o", "l.hex"], "l.hex", "l.hex"),
                                 (["preview", "l.hex", "-o", "link.png"], "link.png", "l.hex"),
                                 (["preview", "l.hex", "--from", "a.bmp", "-o", "a.bmp"], "a.bmp", "a.bmp")):
        rc, err = run(args, work)
        name = "output is input: " + " ".join(args)
        check(name, (rc, err) == (1, f'The output "{output}" is the input "{source}" and would be lost: '
                                  "nothing was written; choose another output name."), f"exit {rc}: {err!r}")
        for path, before in kept.items():
            check(name, read(path) == before, f"{path} changed")
        check(name, sorted(os.listdir(work)) == ["a.bmp", "hard.hex", "l.hex", "link.png", "t.txt"],
              f"folder holds {os.listdir(work)}")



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
    if SANITIZED:
        return skipped.append("memory (a sanitizer build measures the sanitizer)")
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


def under_file_size_limit(blocks):
    """A prefix that runs the program with `ulimit -f blocks` (of 1024 bytes) set in a shell of its own."""
    return ["bash", "-c", f'ulimit -f {blocks} && exec "$0" "$@"']


def file_size_limit(base):
    """Writes past the file size limit (ulimit -f) fail as writes: exit 1, "Failed to Save Stream", the earlier
    file kept and nothing beside it, rather than the process killed by SIGXFSZ without a word."""
    work = folder(base, "fsize")
    inputs = {"p.bmp": pattern_bitmap(1), "q.bmp": pattern_bitmap(2), "t.txt": b"Hello, display"}
    for name, data in inputs.items():
        write(os.path.join(work, name), data)
    subprocess.run(["convert", "-size", "20x10", "xc:black", "xc:gray30", "xc:white",
                    os.path.join(work, "anim.gif")], check=True)
    inputs["anim.gif"] = read(os.path.join(work, "anim.gif"))
    kept = {os.path.join(work, name): data for name, data in inputs.items()}
    # blocks allowed, the command, the files it would replace
    cases = [
        (0, ["image", "-o", "out.hex", "p.bmp"], ["out.hex"]),
        (0, ["image", "--format", "bin", "-o", "out.bin", "p.bmp"], ["out.bin"]),
        (0, ["image", "--format", "c", "--progmem", "-o", "out.h", "p.bmp"], ["out.h"]),
        (0, ["image", "p.bmp"], ["temp.hex"]),
        (0, ["text", "t.txt"], ["text.hex"]),
        (2, ["image", "-o", "out.hex", "p.bmp", "q.bmp"], ["out.hex"]),  # the first 2 KiB fit, the rest not
        (0, ["prepare", "p.bmp", "-o", "out.bmp", "--threshold", "50"], ["out.bmp"]),
        (0, ["prepare", "anim.gif", "-o", "anim.bmp", "--frames", "--threshold", "50"],
         ["anim-01.bmp", "anim-02.bmp", "anim-03.bmp"]),
    ]
    for blocks, args, targets in cases:
        name = f"ulimit -f {blocks}: {' '.join(args)}"
        earlier = {os.path.join(work, t): f"earlier {t}".encode() for t in targets}
        for path, data in earlier.items():
            write(path, data)
        message = f"{targets[0]}: Failed to Save Stream."
        expect_failure(name, run(args, work, under_file_size_limit(blocks)), message, work, {**kept, **earlier})
        rc, err = run(args, work)
        check(name, (rc, err) == (0, ""), f"without the limit: exit {rc}: {err!r}")
        for path in earlier:
            os.unlink(path)

    # Standard output in a file: its own message, the reason the system's.
    with open(os.path.join(work, "listing.hex"), "wb") as out:
        rc, _, err = run_full(["image", "-o", "-", "p.bmp"], work, under_file_size_limit(0), stdout=out)
    said = err.decode().strip()
    check("ulimit -f 0: image -o - > listing.hex", (rc, said) == (
        1, "Cannot write to standard output. File too large."), f"exit {rc}: {said!r}")
    os.unlink(os.path.join(work, "listing.hex"))

    # The window saves through the same code: its process takes the limit's signal for a failed write too.
    window = os.path.join(os.path.dirname(CLI), "tavrik")
    if not os.path.exists(window):
        return skipped.append("the window under ulimit -f (not built)")
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    started = subprocess.Popen([*under_file_size_limit(0), window], cwd=work, env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    try:
        ignored, deadline = 0, time.monotonic() + 20
        while time.monotonic() < deadline and started.poll() is None:
            with open(f"/proc/{started.pid}/status") as status:
                fields = dict(line.split(":", 1) for line in status if ":" in line)
            # Once bash has become the window, which sets its signals before Qt starts.
            if fields["Name"].strip() == "tavrik":
                ignored = int(fields["SigIgn"], 16)
                if ignored & (1 << (signal.SIGXFSZ - 1)):
                    break
            time.sleep(0.05)
        check("the window under ulimit -f 0", ignored & (1 << (signal.SIGXFSZ - 1)),
              f"SIGXFSZ is not ignored (SigIgn {ignored:#x}, exit {started.poll()})")
    finally:
        started.kill()
        started.wait()
# Each case stands alone, so that the build can run them side by side: named
# after the program, only those run.
CASES = (disk_full, not_writable, output_names, odd_inputs, every_point_of_a_save, every_point_of_frames,
         owners_links_and_names, unwritable_reports, hostile_names, which_input, output_is_input,
         file_size_limit, memory)


def main():
    named = {case.__name__: case for case in CASES}
    unknown = [name for name in sys.argv[1:] if name not in named]
    if unknown:
        sys.exit(f"no such case: {' '.join(unknown)}; the cases are {' '.join(named)}")
    base = tempfile.mkdtemp(prefix="tavrik-faults-")
    os.chmod(base, 0o755)  # the unprivileged runs must reach their folders
    try:
        for case in [named[name] for name in sys.argv[1:]] or CASES:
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
