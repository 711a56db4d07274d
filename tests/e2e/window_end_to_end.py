#!/usr/bin/python3
"""The real tavrik window on its own Xvfb: where its controls are painted at
start, then one road driven with xdotool: Open, a name that does not exist
(the warning is dismissed and the dialog is there again), then a bitmap, ADD
and SAVE, ending in a temp.hex that must equal what tavrik-cli writes for the
same bitmap.

With --desktop the window runs as on a GNOME-style desktop: under a window
manager (openbox) with Qt's GTK platform theme, so that the file dialog is the
desktop's own. Without it, Qt shows its own dialog and no window manager runs.
Exits with 77 (skipped) only when no X server can be started.

Usage: window_end_to_end.py PATH/TO/tavrik PATH/TO/tavrik-cli [--desktop]"""

import os
import select
import shutil
import subprocess
import sys
import tempfile
import time

WIDTH, HEIGHT = 84, 48
CLIENT_W, CLIENT_H = 388, 391
BEVEL = (24, 8, 337, 193)
IMAGE = (24, 8, 336, 192)
PANE = (8, 216, 369, 105)
ADD = (24, 328, 75, 25)
SAVE = (272, 328, 89, 25)
LABEL_TOP, LABEL_H, LABEL3_X = 376, 13, 128
TIMEOUT = 20
SKIPPED = 77


class Failure(Exception):
    pass


class NoXServer(Exception):
    pass


def expect(condition, message):
    if not condition:
        raise Failure(message)


def lum(p):
    return sum(p) / 3


def is_ink(p):
    return lum(p) < 110


def near(p, q, tolerance=3):
    return all(abs(a - b) <= tolerance for a, b in zip(p, q))


class Shot:
    """A window's pixels; x, y are client coordinates, the menu bar lies above y = 0."""

    def __init__(self, data, menu=0):
        fields, at = [], 0
        while len(fields) < 4:
            while data[at:at + 1].isspace():
                at += 1
            if data[at:at + 1] == b"#":
                at = data.index(b"\n", at)
                continue
            end = at
            while not data[end:end + 1].isspace():
                end += 1
            fields.append(data[at:end])
            at = end
        expect(fields[0] == b"P6" and fields[3] == b"255", f"screenshot is not an 8-bit P6 PPM: {fields}")
        self.raw = data
        self.width, self.height = int(fields[1]), int(fields[2])
        self.pixels = data[at + 1:]
        self.menu = menu
        self.bg = self.px(4, CLIENT_H - 6)  # a corner no control covers

    def px(self, x, y):
        at = ((y + self.menu) * self.width + x) * 3
        return tuple(self.pixels[at:at + 3])

    def box(self, x0, y0, x1, y1):
        """Pixels of the half-open client box [x0, x1) x [y0, y1), with positions."""
        return [((x, y), self.px(x, y)) for y in range(y0, y1) for x in range(x0, x1)]

    def ink_columns(self, x0, y0, x1, y1):
        return sorted({x for (x, _), p in self.box(x0, y0, x1, y1) if is_ink(p)})


def button_look(shot, rect):
    """How a button's caption is painted: "red", "dark", "greyed" or "blank"."""
    x, y, w, h = rect
    inside = [p for _, p in shot.box(x + 3, y + 3, x + w - 3, y + h - 3)]
    if any(p[0] - max(p[1], p[2]) > 100 for p in inside):
        return "red"
    if any(lum(p) < 110 for p in inside):
        return "dark"
    if any(lum(p) < 215 for p in inside):
        return "greyed"
    return "blank"


def caption_centre(shot, rect):
    x, y, w, h = rect
    marks = [pt for pt, p in shot.box(x + 3, y + 3, x + w - 3, y + h - 3) if lum(p) < 215]
    xs, ys = [pt[0] for pt in marks], [pt[1] for pt in marks]
    return ((min(xs) + max(xs)) / 2, (min(ys) + max(ys)) / 2) if marks else None


def check_buttons(shot, add, save, when):
    for name, rect, want in (("ADD", ADD, add), ("SAVE", SAVE, save)):
        got = button_look(shot, rect)
        expect(got == want, f"{when}: {name} caption at {rect[:2]} should be painted {want}, is {got}")


class Session:
    def __init__(self, folder, desktop):
        self.folder = folder
        self.desktop = desktop
        self.xvfb = self.app = self.wm = self.last = self.xvfb_log = self.display = None

    def start_xvfb(self):
        """The display number Xvfb reports once it listens, or None if it stops first."""
        read_end, write_end = os.pipe()
        try:
            try:
                # An Xvfb starting in parallel may unlink this one's socket file while
                # probing displays; after a reset (the last client leaving) the server
                # is then unreachable, so it must not reset between short-lived clients.
                self.xvfb = subprocess.Popen(
                    ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                     "-noreset"], pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=self.xvfb_log)
            except OSError as error:
                raise NoXServer(f"Xvfb cannot be run: {error}") from None
            finally:
                os.close(write_end)
            number = b""
            deadline = time.monotonic() + TIMEOUT
            while not number.endswith(b"\n"):
                ready, _, _ = select.select([read_end], [], [], max(0.0, deadline - time.monotonic()))
                chunk = os.read(read_end, 16) if ready else b""
                if not chunk:
                    return None
                number += chunk
        finally:
            os.close(read_end)
        return ":" + number.decode().strip()

    def start_tavrik(self, tavrik):
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("QT_", "XDG_", "GTK", "GNOME", "KDE", "DBUS_")) and k != "DESKTOP_SESSION"}
        runtime = os.path.join(self.folder, "runtime")
        os.mkdir(runtime, 0o700)
        # Without --desktop no desktop theme: Qt then shows its own file dialog and
        # unscaled pixels. A private config keeps a dialog's history from leaking
        # between runs.
        env.update(DISPLAY=self.display, QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=runtime,
                   XDG_CONFIG_HOME=os.path.join(self.folder, "config"), HOME=self.folder)
        if self.desktop:
            env.update(QT_QPA_PLATFORMTHEME="gtk3", XDG_CURRENT_DESKTOP="GNOME", NO_AT_BRIDGE="1")
        self.env = env
        self.work = os.path.join(self.folder, "work")
        os.mkdir(self.work)
        command = [tavrik]
        if self.desktop and shutil.which("dbus-run-session"):
            command = ["dbus-run-session", "--"] + command  # GTK's settings live on a session bus
        with open(self.app_log, "wb") as log:
            if self.desktop:
                self.wm = subprocess.Popen(["openbox"], env=env, stdout=log, stderr=log)
                self.wait_for("openbox to manage the screen", self.wm_running)
            self.app = subprocess.Popen(command, cwd=self.work, env=env, stdout=log, stderr=log)

    def wm_running(self):
        if self.wm.poll() is not None:
            raise Failure(f"openbox exited with status {self.wm.returncode}; see tavrik.log")
        said = self.tool("xprop", "-root", "_NET_SUPPORTING_WM_CHECK", check=False).stdout
        return b"window id" in said

    def start(self, tavrik):
        """The mapped window "Tavrik" as (id, x, y, width, height)."""
        self.xvfb_log = open(os.path.join(self.folder, "xvfb.log"), "wb")
        self.app_log = os.path.join(self.folder, "tavrik.log")
        self.display = self.start_xvfb()
        if not self.display:
            raise NoXServer("Xvfb stopped before reporting a display; see xvfb.log")
        self.start_tavrik(tavrik)
        return self.wait_for('a mapped window "Tavrik"', lambda: self.window("Tavrik"))

    @staticmethod
    def stop(proc):
        if proc and proc.poll() is None:
            proc.terminate()
            try:
                proc.wait(5)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()

    def close(self):
        self.stop(self.app)
        self.stop(self.wm)
        self.stop(self.xvfb)
        if self.xvfb_log:
            self.xvfb_log.close()

    def tool(self, *args, check=True):
        return subprocess.run(args, env=self.env, capture_output=True, timeout=TIMEOUT, check=check)

    def window(self, name, wider_than=0, narrower_than=10 ** 6):
        """(id, x, y, width, height) of a mapped window named exactly `name` and of a width in range."""
        for wid in self.tool("xdotool", "search", "--onlyvisible", "--name", f"^{name}$", check=False).stdout.split():
            result = self.tool("xwininfo", "-id", wid.decode(), check=False)
            info = result.stdout.decode()
            if result.returncode or "IsViewable" not in info:
                continue
            fields = dict(line.strip().split(": ", 1) for line in info.splitlines() if ": " in line)
            found = (wid.decode(), int(fields["Absolute upper-left X"]), int(fields["Absolute upper-left Y"]),
                     int(fields["Width"]), int(fields["Height"]))
            if wider_than < found[3] < narrower_than:
                return found
        return None

    # The "File not found" box and the file dialog are both titled "Open"; the
    # box is the small one.
    def warning(self):
        return self.window("Open", narrower_than=600)

    def dialog(self):
        return self.window("Open", wider_than=600)

    def focus(self, wid):
        # Without a window manager nobody hands out focus, so it is given directly.
        self.tool("xdotool", "windowactivate" if self.desktop else "windowfocus", "--sync", wid, check=False)
        if self.desktop:
            self.tool("xdotool", "windowfocus", "--sync", wid, check=False)

    def type_name(self, dialog, path):
        """Types a full path into the file dialog's name field and presses Enter."""
        self.focus(dialog[0])
        # GTK's dialog shows its name field for Ctrl+L; in Qt's the field holds
        # the name typed before, which Ctrl+A selects to be typed over.
        self.tool("xdotool", "key", "ctrl+l" if self.desktop else "ctrl+a")
        time.sleep(0.2)
        self.tool("xdotool", "type", "--delay", "5", path)
        # GTK completes a typed name in the background and takes an Enter that
        # comes before the completion for it.
        time.sleep(0.5 if self.desktop else 0)
        self.tool("xdotool", "key", "Return")

    def wait_for(self, what, probe):
        deadline = time.monotonic() + TIMEOUT
        while True:
            if self.app and self.app.poll() is not None:
                raise Failure(f"tavrik exited with status {self.app.returncode} while waiting for {what}")
            found = probe()
            if found:
                return found
            expect(time.monotonic() < deadline, f"timed out after {TIMEOUT} s waiting for {what}")
            time.sleep(0.05)

    def grab(self, wid, menu=0):
        self.last = Shot(self.tool("import", "-window", wid, "-depth", "8", "ppm:-").stdout, menu)
        return self.last

    def wait_for_shot(self, what, wid, menu, shows):
        """The first screenshot that `shows` accepts: a repaint lands some time after the event."""
        return self.wait_for(what, lambda: (lambda shot: shot if shows(shot) else None)(self.grab(wid, menu)))

    def click(self, x, y):
        self.tool("xdotool", "mousemove", "--sync", str(x), str(y), "click", "1")
        # Parked off the window, so no hover highlight is in the next screenshot.
        self.tool("xdotool", "mousemove", "--sync", "1023", "767")


def check_start(shot):
    """The controls as painted before anything is clicked; all faults at once."""
    faults = []

    def check(condition, message):
        if not condition:
            faults.append(message)

    bg = shot.bg
    check(shot.width == CLIENT_W, f"window width should be {CLIENT_W}, is {shot.width}")
    check(shot.height - shot.menu == CLIENT_H, f"client area height should be {CLIENT_H}, is {shot.height - shot.menu}")

    menu_ink = shot.ink_columns(0, -shot.menu, CLIENT_W, 0)
    check(menu_ink and menu_ink[0] < 20 and menu_ink[-1] < 60,
          f'menu bar should show one short item ("Open") at its left; ink spans columns {menu_ink[:1] + menu_ink[-1:]}')

    x, y, w, h = BEVEL
    right, bottom = x + w - 1, y + h - 1
    lines = (("left", [(x, j) for j in range(y + 1, bottom)], -30),
             ("top", [(i, y) for i in range(x + 1, right)], -30),
             ("right", [(right, j) for j in range(y + 1, bottom)], +8),
             ("bottom", [(i, bottom) for i in range(x + 1, right)], +8))
    for side, points, step in lines:
        off = [pt for pt in points if (lum(shot.px(*pt)) - lum(bg)) * (1 if step > 0 else -1) < abs(step)]
        check(not off, f"Bevel1's {side} line should be {'lighter' if step > 0 else 'darker'} than the background "
                       f"{bg}; not so at {off[:3]}")
    outside = ([(x - 1, j) for j in range(y, bottom + 1)] + [(right + 1, j) for j in range(y, bottom + 1)]
               + [(i, y - 1) for i in range(x, right + 1)] + [(i, bottom + 1) for i in range(x, right + 1)])
    stray = [pt for pt in outside if not near(shot.px(*pt), bg)]
    check(not stray, f"just outside Bevel1 {BEVEL} should be background; not so at {stray[:3]}")
    x, y, w, h = IMAGE
    painted = [pt for pt, p in shot.box(x + 1, y + 1, x + w, y + h) if not near(p, bg)]
    check(not painted, f"Image1 {IMAGE} should be empty at start; painted at {painted[:3]}")

    white = (255, 255, 255)
    x, y, w, h = PANE
    row, col = y + h // 2, x + w // 2
    across = [i for i in range(x - 1, x + w + 1) if shot.px(i, row) == white]
    down = [j for j in range(y - 1, y + h + 1) if shot.px(col, j) == white]
    check(across == list(range(x + 1, x + w - 1)),
          f"RichEdit2's white interior should span x {x + 1}..{x + w - 2} on row {row}, "
          f"spans {across[:1]}..{across[-1:]} ({len(across)} px)")
    check(down == list(range(y + 1, y + h - 1)),
          f"RichEdit2's white interior should span y {y + 1}..{y + h - 2} in column {col}, "
          f"spans {down[:1]}..{down[-1:]} ({len(down)} px)")

    x, y, w, h = ADD
    edges = {"left": (x, y + h // 2), "right": (x + w - 1, y + h // 2),
             "top": (x + w // 2, y), "bottom": (x + w // 2, y + h - 1)}
    for side, pt in edges.items():
        check(lum(shot.px(*pt)) < lum(bg) - 20, f"Button1's {side} border should be drawn at {pt}")
    for pt in ((x - 1, y + h // 2), (x + w, y + h // 2), (x + w // 2, y - 1), (x + w // 2, y + h)):
        check(near(shot.px(*pt), bg), f"just outside Button1 {ADD} should be background, not at {pt}")
    x, y, w, h = SAVE
    rim = [pt for pt, p in shot.box(x, y, x + w, y + h)
           if pt[0] in (x, x + w - 1) or pt[1] in (y, y + h - 1)]
    framed = [pt for pt in rim if not near(shot.px(*pt), bg)]
    check(not framed, f"flat Speed2 {SAVE} should have no border; painted at {framed[:3]}")
    for name, rect in (("ADD", ADD), ("SAVE", SAVE)):
        look = button_look(shot, rect)
        check(look == "greyed", f"at start: {name} caption at {rect[:2]} should be painted greyed, is {look}")
        centre, want = caption_centre(shot, rect), (rect[0] + (rect[2] - 1) / 2, rect[1] + (rect[3] - 1) / 2)
        check(centre and all(abs(a - b) <= 2 for a, b in zip(centre, want)),
              f"{name}'s caption should be centred on {want} in {rect}, is centred on {centre}")

    band = shot.ink_columns(0, LABEL_TOP, CLIENT_W, LABEL_TOP + LABEL_H)
    check(band and 24 <= band[0] <= 26, f"Label2's text should start at x 24, ink starts at {band[:1]}")
    check(band and band[-1] < LABEL3_X - 4,
          f"nothing should be painted from Label2's text end to the empty Label3 at x {LABEL3_X} "
          f"and beyond; ink reaches x {band[-1:]}")
    rows = {pt[1] for pt, p in shot.box(20, LABEL_TOP - 20, 140, CLIENT_H) if is_ink(p)}
    check(rows and min(rows) >= LABEL_TOP and max(rows) < LABEL_TOP + LABEL_H,
          f"Label2's text should lie in rows {LABEL_TOP}..{LABEL_TOP + LABEL_H - 1}, "
          f"lies in {min(rows, default=None)}..{max(rows, default=None)}")
    if faults:
        raise Failure("the window at start is wrong:\n  " + "\n  ".join(faults))


def make_bitmap(folder):
    """An asymmetric block plus the four corner pixels, so a flip, shift or wrong scale shows."""
    black = {(c, r) for c in range(10, 31) for r in range(5, 21)}
    black |= {(0, 0), (WIDTH - 1, 0), (0, HEIGHT - 1), (WIDTH - 1, HEIGHT - 1)}
    pbm = os.path.join(folder, "pic.pbm")
    with open(pbm, "w") as out:
        out.write(f"P1\n{WIDTH} {HEIGHT}\n")
        for r in range(HEIGHT):
            out.write(" ".join("1" if (c, r) in black else "0" for c in range(WIDTH)) + "\n")
    path = os.path.join(folder, "pic.bmp")
    subprocess.run(["convert", pbm, "-type", "bilevel", "BMP3:" + path], check=True)
    expect(os.path.getsize(path) == 638, f"ImageMagick wrote a {os.path.getsize(path)}-byte bitmap, not 638")
    return path, black


def picture_faults(shot, black):
    """Screen pixels of Image1 that are not the bitmap stretched 4 x; the bevel covers row 0 and column 0."""
    x0, y0, w, h = IMAGE
    wrong = []
    for (x, y), p in shot.box(x0 + 1, y0 + 1, x0 + w, y0 + h):
        dark = ((x - x0) // 4, (y - y0) // 4) in black
        if (lum(p) > 64) if dark else (lum(p) < 192):
            wrong.append(((x, y), p))
    return wrong


def read_listing(path):
    if not os.path.exists(path):
        return None
    with open(path, "rb") as handle:
        data = handle.read()
    return data if data.endswith(b":00000001FF\r\n") else None


def listed_image(path):
    """The bytes of a listing's data records, in address order from 0."""
    data = {}
    with open(path) as handle:
        for line in handle:
            record = bytes.fromhex(line.strip()[1:])
            if record[3] == 0:
                address = int.from_bytes(record[1:3], "big")
                for i, byte in enumerate(record[4:4 + record[0]]):
                    data[address + i] = byte
    return bytes(data[i] for i in range(len(data)))


def drive(session, cli, wid, left, top, shot):
    folder = session.folder
    menu = shot.menu
    bitmap, black = make_bitmap(folder)

    open_ink = shot.ink_columns(0, -menu, 60, 0)
    session.click(left + (open_ink[0] + open_ink[-1]) // 2, top + menu // 2)
    dialog = session.wait_for('the file dialog "Open"', session.dialog)
    session.type_name(dialog, os.path.join(folder, "missing.bmp"))
    box = session.wait_for('the "File not found" warning', session.warning)
    session.focus(box[0])
    session.tool("xdotool", "key", "Return")
    session.wait_for("the warning to close", lambda: session.warning() is None)
    # Qt's own dialog stays; the desktop's had closed and is offered again.
    dialog = session.wait_for('the file dialog "Open" again', session.dialog)
    expect(not os.path.exists(os.path.join(session.work, "temp.hex")), "a missing name should write nothing")
    session.type_name(dialog, bitmap)
    session.wait_for("the file dialog to close", lambda: session.window("Open") is None)
    try:
        shot = session.wait_for_shot("Image1 to show the bitmap", wid, menu, lambda s: not picture_faults(s, black))
    except Failure as failure:
        wrong = picture_faults(session.last, black)
        raise Failure(f"{failure}: Image1 {IMAGE} should show {bitmap} as 4 x 4 blocks; {len(wrong)} screen "
                      f"pixels differ, first {wrong[:3]}") from None
    check_buttons(shot, "red", "dark", "after Open")

    x, y, w, h = ADD
    session.click(left + x + w // 2, top + menu + y + h // 2)
    label3 = lambda s: s.ink_columns(LABEL3_X - 4, LABEL_TOP, CLIENT_W, LABEL_TOP + LABEL_H)
    shot = session.wait_for_shot("Label3 to show the size", wid, menu, label3)
    band = label3(shot)
    expect(LABEL3_X <= band[0] <= LABEL3_X + 2,
           f"after ADD: Label3's text should start at x {LABEL3_X} with a gap before it; ink starts at x {band[0]}")
    x, y, w, h = PANE
    expect(shot.ink_columns(x + 1, y + 1, x + w - 1, y + h - 1),
           f"after ADD: the listing should be shown in RichEdit2 {PANE}, the pane has no text")
    check_buttons(shot, "greyed", "dark", "after ADD")
    listing = os.path.join(session.work, "temp.hex")
    expect(not os.path.exists(listing), "ADD alone should not write temp.hex")

    x, y, w, h = SAVE
    session.click(left + x + w // 2, top + menu + y + h // 2)
    saved = session.wait_for("SAVE to write temp.hex", lambda: read_listing(listing))
    cli_folder = os.path.join(folder, "cli")
    os.mkdir(cli_folder)
    result = subprocess.run([cli, "image", bitmap], cwd=cli_folder, capture_output=True, text=True, timeout=TIMEOUT)
    expect(result.returncode == 0, f"tavrik-cli failed: {result.stderr}")
    with open(os.path.join(cli_folder, "temp.hex"), "rb") as handle:
        wanted = handle.read()
    differ = next((i for i, (a, b) in enumerate(zip(saved, wanted)) if a != b), min(len(saved), len(wanted)))
    expect(saved == wanted, f"the window's temp.hex ({len(saved)} bytes) should equal tavrik-cli's "
                            f"({len(wanted)} bytes); they first differ at byte {differ}")
    shot = session.wait_for_shot("SAVE to grey out", wid, menu, lambda s: button_look(s, SAVE) == "greyed")
    check_buttons(shot, "greyed", "greyed", "after SAVE")

    # A bitmap that prepare made from a picture shows in Image1 as the display will show its listing.
    picture, prepared = os.path.join(folder, "logo.png"), os.path.join(folder, "logo.bmp")
    subprocess.run(["convert", "-size", "200x120", "xc:white", "-fill", "black", "-draw", "circle 60,60 60,20",
                    "-draw", "rectangle 120,10 190,40", picture], check=True)
    for args in (["prepare", picture, "-o", prepared], ["image", prepared, "-o", "logo.hex"]):
        result = subprocess.run([cli, *args], cwd=cli_folder, capture_output=True, text=True, timeout=TIMEOUT)
        expect(result.returncode == 0, f"tavrik-cli {args[0]} failed: {result.stderr}")
    image = listed_image(os.path.join(cli_folder, "logo.hex"))
    set_dots = {(c, r) for c in range(WIDTH) for r in range(HEIGHT) if image[(r // 8) * WIDTH + c] >> (r % 8) & 1}
    expect(len(set_dots) > 500, f"the prepared listing should hold the picture; it has {len(set_dots)} set dots")
    session.click(left + (open_ink[0] + open_ink[-1]) // 2, top + menu // 2)
    dialog = session.wait_for('the file dialog "Open" for the prepared bitmap', session.dialog)
    session.type_name(dialog, prepared)
    session.wait_for("the file dialog to close", lambda: session.window("Open") is None)
    try:
        session.wait_for_shot("Image1 to show the prepared bitmap", wid, menu,
                              lambda s: not picture_faults(s, set_dots))
    except Failure as failure:
        wrong = picture_faults(session.last, set_dots)
        raise Failure(f"{failure}: Image1 should show the listing's set dots dark; {len(wrong)} screen pixels "
                      f"differ, first {wrong[:3]}") from None


def main(tavrik, cli, desktop):
    folder = tempfile.mkdtemp(prefix="tavrik-window-")
    session = Session(folder, desktop)
    ok = False
    skipped = None
    try:
        wid, left, top, _, _ = session.start(tavrik)
        session.tool("xdotool", "mousemove", "--sync", "1023", "767")

        def painted():
            # The listing pane's interior is the first pure white in a column clear of the bevel.
            shot = session.grab(wid)
            column = [shot.px(16, y) for y in range(shot.height)]
            if (255, 255, 255) not in column or not shot.ink_columns(0, 0, CLIENT_W, shot.height):
                return None
            return (column.index((255, 255, 255)) - (PANE[1] + 1),)

        menu, = session.wait_for("the window to be painted", painted)
        expect(10 <= menu <= 40, f"menu bar height should be 10..40 px, the listing pane puts it at {menu}")
        shot = session.grab(wid, menu)
        check_start(shot)
        drive(session, cli, wid, left, top, shot)
        ok = True
    except NoXServer as reason:
        skipped = reason
    except (Failure, subprocess.SubprocessError, OSError) as failure:
        said = getattr(failure, "stderr", None)
        print(f"FAIL: {failure}" + (f"\n{said.decode(errors='replace')}" if isinstance(said, bytes) else ""),
              file=sys.stderr)
    finally:
        if not ok and session.display:
            # The whole screen, dialogs included, for whoever reads the failure.
            session.tool("import", "-window", "root", os.path.join(folder, "screen.png"), check=False)
        session.close()
        if ok or skipped:
            shutil.rmtree(folder, ignore_errors=True)
        else:
            if session.last:
                with open(os.path.join(folder, "last.ppm"), "wb") as out:
                    out.write(session.last.raw)
            print(f"kept {folder} (last.ppm is the last screenshot of the window, screen.png the whole screen "
                  "at the failure, tavrik.log the output)", file=sys.stderr)
    if skipped:
        print(f"SKIP: no X server could be started: {skipped}")
        return SKIPPED
    if ok:
        dialog = "the desktop's (GTK) file dialog under openbox" if desktop else "Qt's own file dialog"
        print(f"PASS with {dialog}: window layout at start; Open with a missing name warns and lets the user "
              "try again; Open -> ADD -> SAVE gives the same temp.hex as tavrik-cli; a bitmap from "
              "prepare shows as its listing")
    return 0 if ok else 1


if __name__ == "__main__":
    args = sys.argv[1:]
    desktop = "--desktop" in args
    if desktop:
        args.remove("--desktop")
    if len(args) != 2:
        sys.exit(__doc__)
    sys.exit(main(os.path.abspath(args[0]), os.path.abspath(args[1]), desktop))
