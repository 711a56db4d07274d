#!/usr/bin/python3
"""The real tavrik window on its own Xvfb: where its controls are painted at
start, then one road driven with xdotool: Open, a name that does not exist
(the warning is dismissed and the dialog is there again), then a bitmap (whose
palette shows it inverted, so a warning box comes and is dismissed), ADD and
SAVE, ending in a temp.hex that must equal what tavrik-cli writes for the same
bitmap, and a title that says where it went.

Then the keyboard alone, in a window of its own: holding Alt underlines the O
of "Open", Alt+O opens, Tab reaches ADD, Space adds, Tab once more (nowhere to
go) and Ctrl+S saves, byte for byte as tavrik-cli; F10 selects "Open", Enter
runs it, and F10 then Escape leaves. Then "tavrik note.txt", a name taken
against the current folder, typed into on a German keyboard (AltGr+Q types
"@", Alt+Q nothing) and saved by Ctrl+S.

With --desktop the window runs as on a GNOME-style desktop: under a window
manager (openbox) with Qt's GTK platform theme, so that the file dialog is the
desktop's own, and the frame is read: at its designed place (239, 99) on a
1024 x 768 screen, and within a 1280 x 1024 screen at QT_SCALE_FACTOR=2.
Without it, Qt shows its own dialog and no window manager runs. --shots DIR
keeps a screenshot of the whole screen at each step. Exits with 77 (skipped)
only when no X server can be started.

Usage: window_end_to_end.py PATH/TO/tavrik PATH/TO/tavrik-cli [--desktop] [--shots DIR]"""

import os
import shutil
import subprocess
import sys
import tempfile

from e2e import SKIPPED, Failure, NoXServer, XSession, expect, read_listing

WIDTH, HEIGHT = 84, 48
CLIENT_W, CLIENT_H = 388, 391
BEVEL = (24, 8, 337, 193)
IMAGE = (24, 8, 336, 192)
PANE = (8, 216, 369, 105)
ADD = (24, 328, 75, 25)
SAVE = (272, 328, 89, 25)
LABEL_TOP, LABEL_H, LABEL3_X = 376, 13, 128
TIMEOUT = 20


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


class Session(XSession):
    def __init__(self, folder, desktop, screen="1024x768", scale=None, args=(), shots=None, files=None):
        super().__init__(folder, desktop, TIMEOUT, screen)
        self.scale = scale
        self.args = list(args)
        self.shots = shots
        self.files = files or {}
        self.last = None

    def start_tavrik(self, tavrik):
        # Without --desktop no desktop theme: Qt then shows its own file dialog and
        # unscaled pixels. A private config keeps a dialog's history from leaking
        # between runs.
        env = self.clean_env(self.folder, os.path.join(self.folder, "config"))
        if self.desktop:
            env.update(QT_QPA_PLATFORMTHEME="gtk3", XDG_CURRENT_DESKTOP="GNOME", NO_AT_BRIDGE="1")
        if self.scale:
            env.update(QT_SCALE_FACTOR=str(self.scale))
        self.work = os.path.join(self.folder, "work")
        os.mkdir(self.work)
        for name, data in self.files.items():
            with open(os.path.join(self.work, name), "wb") as out:
                out.write(data)
        command = [tavrik] + self.args
        log = self.log("tavrik.log")
        if self.desktop and shutil.which("dbus-daemon"):
            # GTK's settings live on a session bus: one of the session's own,
            # stopped with it (dbus-run-session, stopped, would leave its bus).
            bus = os.path.join(self.folder, "bus")
            self.helpers.append(subprocess.Popen(["dbus-daemon", "--session", "--nofork", f"--address=unix:path={bus}"],
                                                 env=env, stdout=subprocess.DEVNULL, stderr=log))
            self.wait_for("the session bus", lambda: os.path.exists(bus))
            env.update(DBUS_SESSION_BUS_ADDRESS=f"unix:path={bus}")
        if self.desktop:
            self.start_openbox(log)
        self.app = subprocess.Popen(command, cwd=self.work, env=env, stdout=log, stderr=log)

    def start(self, tavrik):
        """The mapped window "Tavrik"."""
        self.start_xvfb()
        self.start_tavrik(tavrik)
        return self.wait_for('a mapped window "Tavrik"', lambda: self.window("Tavrik"))

    def grab(self, wid, menu=0):
        self.last = Shot(self.tool("import", "-window", wid, "-depth", "8", "ppm:-").stdout, menu)
        return self.last

    def wait_for_shot(self, what, wid, menu, shows):
        """The first screenshot that `shows` accepts: a repaint lands some time after the event."""
        return self.wait_for(what, lambda: (lambda shot: shot if shows(shot) else None)(self.grab(wid, menu)))

    def keys(self, wid, *keys):
        """Keys as a user presses them, to the window `wid`, which is given the focus first."""
        self.focus(wid)
        for key in keys:
            self.tool("xdotool", "key", "--clearmodifiers", key)

    def shoot(self, name):
        """The whole screen as the user sees it, kept under --shots."""
        if self.shots:
            self.screenshot(os.path.join(self.shots, name + ".png"), check=True)

    def title(self, wid):
        return self.tool("xdotool", "getwindowname", wid).stdout.decode().rstrip("\n")

    def box(self, main):
        """A mapped window with the application's title ("tavrik", found in any case) other than the main
        one: the warning box."""
        return next((wid for wid, _ in self.viewable("Tavrik") if wid != main), None)

    def dismiss_box(self, main, what):
        box = self.wait_for(what, lambda: self.box(main))
        self.shoot(what.replace(" ", "-"))
        self.keys(box, "Return")
        self.wait_for(f"{what} to close", lambda: self.box(main) is None)

    def frame(self, wid):
        """The window's outer rectangle (x, y, width, height), the frame the window manager drew included."""
        info = self.fields(wid)
        extents = self.frame_extents(wid)
        expect(info and extents, "the window manager set no _NET_FRAME_EXTENTS")
        left, right, top, bottom = extents
        x, y = int(info["Absolute upper-left X"]), int(info["Absolute upper-left Y"])
        return (x - left, y - top, int(info["Width"]) + left + right, int(info["Height"]) + top + bottom)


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
    session.type_name(dialog.wid, os.path.join(folder, "missing.bmp"))
    box = session.wait_for('the "File not found" warning', session.warning)
    session.focus(box.wid)
    session.tool("xdotool", "key", "Return")
    session.wait_for("the warning to close", lambda: session.warning() is None)
    # Qt's own dialog stays; the desktop's had closed and is offered again.
    dialog = session.wait_for('the file dialog "Open" again', session.dialog)
    expect(not os.path.exists(os.path.join(session.work, "temp.hex")), "a missing name should write nothing")
    session.type_name(dialog.wid, bitmap)
    session.wait_for("the file dialog to close", lambda: session.window("Open") is None)
    # ImageMagick's palette, entry 0 black, makes the display show it inverted.
    session.dismiss_box(wid, "the warning of the inverted bitmap")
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
    saved_title = f"Tavrik - temp.hex saved in {os.path.realpath(session.work)}"
    session.wait_for("the title to say where temp.hex went", lambda: session.title(wid) == saved_title)
    session.shoot("saved")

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
    session.type_name(dialog.wid, prepared)
    session.wait_for("the file dialog to close", lambda: session.window("Open") is None)
    try:
        session.wait_for_shot("Image1 to show the prepared bitmap", wid, menu,
                              lambda s: not picture_faults(s, set_dots))
    except Failure as failure:
        wrong = picture_faults(session.last, set_dots)
        raise Failure(f"{failure}: Image1 should show the listing's set dots dark; {len(wrong)} screen pixels "
                      f"differ, first {wrong[:3]}") from None
    session.wait_for("the title to be Tavrik again after Open", lambda: session.title(wid) == "Tavrik")
    # ADD works only once Open is over, a box of its own included: a bitmap from prepare gets none.
    x, y, w, h = ADD
    session.click(left + x + w // 2, top + menu + y + h // 2)
    try:
        session.wait_for_shot("ADD to add the prepared bitmap", wid, menu, lambda s: button_look(s, ADD) == "greyed")
    except Failure as failure:
        raise Failure(f"{failure}; a box is {'up' if session.box(wid) else 'not up'}") from None
    expect(session.box(wid) is None, "a bitmap from prepare should get no warning")


def menu_height(session, wid):
    """The menu bar's height once the window is painted: the listing pane's white starts below it."""
    def painted():
        # The listing pane's interior is the first pure white in a column clear of the bevel.
        shot = session.grab(wid)
        column = [shot.px(16, y) for y in range(shot.height)]
        if (255, 255, 255) not in column or not shot.ink_columns(0, 0, CLIENT_W, shot.height):
            return None
        return (column.index((255, 255, 255)) - (PANE[1] + 1),)

    menu, = session.wait_for("the window to be painted", painted)
    expect(10 <= menu <= 40, f"menu bar height should be 10..40 px, the listing pane puts it at {menu}")
    return menu


def changed(before, after, x0, y0, x1, y1):
    """Positions in the client box whose pixels differ clearly between two screenshots."""
    return [pt for (pt, p), (_, q) in zip(before.box(x0, y0, x1, y1), after.box(x0, y0, x1, y1))
            if not near(p, q, 40)]


def cli_listing(cli, folder, args, name):
    """What tavrik-cli writes, run in a folder of its own."""
    os.makedirs(folder, exist_ok=True)
    result = subprocess.run([cli, *args], cwd=folder, capture_output=True, text=True, timeout=TIMEOUT)
    expect(result.returncode == 0, f"tavrik-cli {' '.join(args)} failed: {result.stderr}")
    with open(os.path.join(folder, name), "rb") as handle:
        return handle.read()


def expect_same(saved, wanted, what):
    differ = next((i for i, (a, b) in enumerate(zip(saved, wanted)) if a != b), min(len(saved), len(wanted)))
    expect(saved == wanted, f"{what} ({len(saved)} bytes) should equal tavrik-cli's ({len(wanted)} bytes); "
                            f"they first differ at byte {differ}: {saved[max(0, differ - 8):differ + 8]!r}")


def road_start(session, cli, wid):
    client = session.window("Tavrik").client
    left, top = client.x, client.y
    menu = menu_height(session, wid)
    shot = session.grab(wid, menu)
    session.shoot("start")
    check_start(shot)
    if session.desktop:
        frame = session.frame(wid)
        expect(frame[:2] == (239, 99), f"on a {session.screen} screen the frame should be at its designed place "
                                       f"(239, 99), is at {frame[:2]} ({frame[2]} x {frame[3]})")
    drive(session, cli, wid, left, top, shot)


def road_keys(session, cli, wid):
    """The keyboard alone: Alt's cue, Alt+O, Tab to ADD, Space, Tab with nowhere to go, Ctrl+S; F10."""
    menu = menu_height(session, wid)
    bitmap, _ = make_bitmap(session.folder)
    session.focus(wid)
    plain = session.grab(wid, menu)
    open_ink = plain.ink_columns(0, -menu, 60, 0)
    bar = (0, -menu, 120, 0)
    session.tool("xdotool", "keydown", "Alt_L")
    cued = session.wait_for_shot("Alt to underline the O of Open", wid, menu, lambda s: changed(plain, s, *bar))
    session.shoot("alt-held")
    session.tool("xdotool", "keyup", "Alt_L")
    line = changed(plain, cued, *bar)
    rows, columns = {y for _, y in line}, sorted({x for x, _ in line})
    expect(len(rows) <= 2 and columns[-1] - columns[0] >= 4
           and open_ink[0] - 1 <= columns[0] and columns[-1] <= (open_ink[0] + open_ink[-1]) // 2,
           f"holding Alt should underline the O of Open (ink in columns {open_ink[0]}..{open_ink[-1]}); "
           f"it changed rows {sorted(rows)}, columns {columns[:1]}..{columns[-1:]}")
    session.wait_for_shot("the underline to go with Alt", wid, menu, lambda s: not changed(plain, s, *bar))

    # While "Open" is selected no key reaches the window: a typed x or tab
    # would be in the listing that Ctrl+S writes below.
    session.keys(wid, "F10")
    session.wait_for_shot('F10 to select "Open"', wid, menu, lambda s: len(changed(plain, s, *bar)) > 50)
    session.shoot("f10")
    session.keys(wid, "x", "Tab", "ctrl+s", "Escape")
    session.wait_for_shot("Escape to leave the menu bar", wid, menu, lambda s: not changed(plain, s, *bar))

    session.keys(wid, "alt+o")
    dialog = session.wait_for('the file dialog "Open" after Alt+O', session.dialog)
    session.type_name(dialog.wid, bitmap)
    session.wait_for("the file dialog to close", lambda: session.window("Open") is None)
    session.dismiss_box(wid, "the warning after Alt+O")
    session.wait_for_shot("ADD to be usable", wid, menu, lambda s: button_look(s, ADD) == "red")
    listing = os.path.join(session.work, "temp.hex")
    # The listing pane had the focus; Tab reaches ADD, and Space adds.
    session.keys(wid, "Tab", "space")
    label3 = lambda s: s.ink_columns(LABEL3_X - 4, LABEL_TOP, CLIENT_W, LABEL_TOP + LABEL_H)
    session.wait_for_shot("Space on ADD to add", wid, menu, lambda s: label3(s) and button_look(s, ADD) == "greyed")
    # Now only the listing takes the focus: Tab has nowhere to go and writes nothing.
    session.keys(wid, "Tab", "Tab", "ctrl+s")
    saved = session.wait_for("Ctrl+S to write temp.hex", lambda: read_listing(listing))
    session.shoot("ctrl-s")
    expect_same(saved, cli_listing(cli, os.path.join(session.folder, "cli"), ["image", bitmap], "temp.hex"),
                "temp.hex after F10, x, Tab, Ctrl+S, Escape, then Alt+O, Tab, Space, Tab, Tab, Ctrl+S")
    saved_title = f"Tavrik - temp.hex saved in {os.path.realpath(session.work)}"
    session.wait_for("the title to say where temp.hex went", lambda: session.title(wid) == saved_title)

    note = os.path.join(session.folder, "note.txt")
    with open(note, "wb") as out:
        out.write(b"Hello\r\nworld")
    session.keys(wid, "F10", "Return")
    dialog = session.wait_for('the file dialog "Open" after F10 and Enter', session.dialog)
    session.type_name(dialog.wid, note)
    session.wait_for("the file dialog to close", lambda: session.window("Open") is None)
    session.wait_for("the title to be Tavrik again after Open", lambda: session.title(wid) == "Tavrik")
    text = os.path.join(session.work, "text.hex")
    session.keys(wid, "ctrl+s")
    saved = session.wait_for("Ctrl+S to write text.hex", lambda: read_listing(text))
    expect_same(saved, cli_listing(cli, os.path.join(session.folder, "cli"), ["text", note], "text.hex"),
                "text.hex after F10, Enter and Ctrl+S")


def road_given_file(session, cli, wid):
    """tavrik note.txt: the name taken against the folder it starts in, opened as Open would. Then on a
    German keyboard AltGr+Q types "@" into it, and Alt+Q nothing."""
    menu = menu_height(session, wid)
    x, y, w, h = BEVEL
    session.wait_for_shot("the given text to show in the source pane", wid, menu,
                          lambda s: s.ink_columns(x + 2, y + 2, x + w - 2, y + h - 2))
    session.shoot("given-file")
    session.tool("setxkbmap", "-layout", "de")
    client = session.window("Tavrik").client
    left, top = client.x, client.y
    session.click(left + x + 3, top + menu + y + 3)  # the caret before the first character
    session.focus(wid)
    for keys in (["keydown", "ISO_Level3_Shift", "key", "q", "keyup", "ISO_Level3_Shift"], ["key", "alt+q"],
                 ["keydown", "Alt_L", "key", "e", "keyup", "Alt_L"], ["key", "z"]):
        session.tool("xdotool", *keys)
    session.keys(wid, "ctrl+s")
    saved = session.wait_for("Ctrl+S to write text.hex", lambda: read_listing(os.path.join(session.work, "text.hex")))
    typed = os.path.join(session.folder, "typed.txt")
    with open(typed, "wb") as out:
        out.write(b"@z" + session.files["note.txt"])
    expect_same(saved, cli_listing(cli, os.path.join(session.folder, "cli"), ["text", typed], "text.hex"),
                "text.hex of the given text, typed into with AltGr+Q, Alt+Q, Alt+E and Z")
    saved_title = f"Tavrik - text.hex saved in {os.path.realpath(session.work)}"
    session.wait_for("the title to say where text.hex went", lambda: session.title(wid) == saved_title)


def road_scaled(session, cli, wid):
    """At twice the scale on 1280 x 1024 the designed place would put the bottom off the screen: across it
    fits at twice 239, and down it is moved up just enough, to end at the bottom edge."""
    def placed():
        x, y, w, h = session.frame(wid)
        return (x >= 0 and y >= 0 and x + w <= session.width and session.height - 3 <= y + h <= session.height
                and abs(x - 2 * 239) <= 1)

    try:
        session.wait_for("the frame to lie within the screen, moved up just enough", placed)
    except Failure as failure:
        raise Failure(f"{failure}: the frame (x, y, width, height) is {session.frame(wid)} on a "
                      f"{session.screen} screen") from None
    session.shoot("scaled")


def main(tavrik, cli, desktop, shots):
    roads = [("start", road_start, {}), ("keys", road_keys, {}),
             ("given file", road_given_file, {"args": ["note.txt"], "files": {"note.txt": b"Given\r\ntext"}})]
    if desktop:
        roads.append(("scaled", road_scaled, {"screen": "1280x1024", "scale": 2}))
    top = tempfile.mkdtemp(prefix="tavrik-window-")
    failed = skipped = None
    for name, road, options in roads:
        folder = os.path.join(top, name.replace(" ", "-"))
        os.mkdir(folder)
        road_shots = None
        if shots:
            road_shots = os.path.join(shots, name.replace(" ", "-"))
            os.makedirs(road_shots, exist_ok=True)
        session = Session(folder, desktop, shots=road_shots, **options)
        try:
            wid = session.start(tavrik).wid
            session.park()
            road(session, cli, wid)
        except NoXServer as reason:
            skipped = reason
        except (Failure, subprocess.SubprocessError, OSError) as failure:
            said = getattr(failure, "stderr", None)
            print(f"FAIL ({name}): {failure}" + (f"\n{said.decode(errors='replace')}" if isinstance(said, bytes) else ""),
                  file=sys.stderr)
            failed = folder
        finally:
            if failed == folder and session.display:
                # The whole screen, dialogs included, for whoever reads the failure.
                session.screenshot(os.path.join(folder, "screen.png"))
                if session.last:
                    with open(os.path.join(folder, "last.ppm"), "wb") as out:
                        out.write(session.last.raw)
            session.close()
        if failed or skipped:
            break
    if failed:
        print(f"kept {failed} (last.ppm is the last screenshot of the window, screen.png the whole screen "
              "at the failure, tavrik.log the output)", file=sys.stderr)
        return 1
    shutil.rmtree(top, ignore_errors=True)
    if skipped:
        print(f"SKIP: no X server could be started: {skipped}")
        return SKIPPED
    dialog = "the desktop's (GTK) file dialog under openbox" if desktop else "Qt's own file dialog"
    print(f"PASS with {dialog}: window layout at start; Open with a missing name warns and lets the user "
          "try again; Open -> ADD -> SAVE gives the same temp.hex as tavrik-cli, with the inverted bitmap's "
          "warning and the title saying where it went; a bitmap from prepare shows as its listing; Alt's cue, "
          "Alt+O, Tab, Space, Ctrl+S and F10 Enter, byte for byte as tavrik-cli; tavrik FILE"
          + ("; the frame at (239, 99) on 1024 x 768 and within 1280 x 1024 at twice the scale" if desktop else ""))
    return 0


if __name__ == "__main__":
    args = sys.argv[1:]
    desktop = "--desktop" in args
    if desktop:
        args.remove("--desktop")
    shots = None
    if "--shots" in args:
        at = args.index("--shots")
        if at + 1 >= len(args):
            sys.exit(__doc__)
        shots = os.path.abspath(args[at + 1])
        del args[at:at + 2]
    if len(args) != 2:
        sys.exit(__doc__)
    sys.exit(main(os.path.abspath(args[0]), os.path.abspath(args[1]), desktop, shots))
