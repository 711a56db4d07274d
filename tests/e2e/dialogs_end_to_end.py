#!/usr/bin/python3
"""The Open dialog of the real tavrik window, on its own Xvfb under openbox,
driven with xdotool in a fresh home folder: where the dialog opens and how
large it is, a name that does not exist (the warning, then the dialog again),
a bitmap chosen, ADD and SAVE giving the temp.hex that tavrik-cli writes, the
dialog once more and cancelled. At the end the desktop's recently used files
must not hold the name that did not exist, and the program must have said
nothing on standard error.

Without --desktop Qt shows its own dialog; with it, the desktop's (GTK, through
Qt's GTK platform theme, on a session bus of its own). Exits with 77 (skipped)
only when no X server can be started.

Usage: dialogs_end_to_end.py PATH/TO/tavrik PATH/TO/tavrik-cli [--desktop]"""

import os
import shutil
import subprocess
import sys
import tempfile

from e2e import SKIPPED, Failure, NoXServer, Rect, XSession, expect, read_listing

WIDTH, HEIGHT = 84, 48
TIMEOUT = 60
# Where the window's controls are, in its client area below the menu bar.
PANE_TOP, PANE_X = 216, 16
IMAGE = (24, 8)
ADD = (24, 328, 75, 25)
SAVE = (272, 328, 89, 25)
# How far the centre of a dialog may lie from its window's, where the screen
# leaves room to centre it; Qt places its own by the frame it expects.
CENTRED = 40
# The most of the free area a dialog may take in either direction.
AT_MOST = 0.8


class Session(XSession):
    def __init__(self, folder, desktop):
        super().__init__(folder, desktop, TIMEOUT)
        self.home = os.path.join(folder, "home")
        self.work = os.path.join(folder, "work")
        self.err = os.path.join(folder, "tavrik.err")

    def start(self, tavrik):
        self.start_xvfb()
        for path in (self.home, self.work):
            os.mkdir(path)
        # A fresh home: no dialog history, no remembered sizes, no recent files.
        env = self.clean_env(self.home, os.path.join(self.home, ".config"))
        if self.desktop:
            # GTK keeps its settings (the dialog's size among them) through a
            # session bus; one of its own, so that its messages stay off the
            # program's standard error.
            bus = os.path.join(self.folder, "bus")
            self.helpers.append(subprocess.Popen(["dbus-daemon", "--session", "--nofork",
                                                  f"--address=unix:path={bus}"],
                                                 env=env, stdout=subprocess.DEVNULL, stderr=self.log("dbus.log")))
            self.wait_for("the session bus", lambda: os.path.exists(bus))
            env.update(DBUS_SESSION_BUS_ADDRESS=f"unix:path={bus}", QT_QPA_PLATFORMTHEME="gtk3",
                       XDG_CURRENT_DESKTOP="GNOME", NO_AT_BRIDGE="1")
        self.start_openbox(self.log("openbox.log"))
        with open(self.err, "wb") as err:
            self.app = subprocess.Popen([tavrik], cwd=self.work, env=env, stdout=self.log("tavrik.out"), stderr=err)

    def work_area(self):
        said = self.tool("xprop", "-root", "_NET_WORKAREA").stdout.decode()
        x, y, w, h = (int(v) for v in said.split("=", 1)[1].replace(",", " ").split()[:4])
        return Rect(x, y, w, h)

    def shot(self, name):
        self.screenshot(os.path.join(self.folder, name))


def grey_shot(session, wid):
    """The window's pixels in grey, as a function of x and y, and its height."""
    data = session.tool("import", "-window", wid, "-depth", "8", "pgm:-").stdout
    magic, width, height, _, pixels = data.split(maxsplit=4)
    expect(magic == b"P5", f"screenshot is not a PGM: {data[:16]}")
    width = int(width)
    return (lambda x, y: pixels[y * width + x]), int(height)


def shows_bitmap(session, wid, menu):
    """Whether Image1 shows the bitmap, four times enlarged: its black block dark, its white part white."""
    grey, _ = grey_shot(session, wid)

    def dot(column, row):  # the middle of the bitmap's pixel as Image1 draws it
        return grey(IMAGE[0] + 4 * column + 2, menu + IMAGE[1] + 4 * row + 2)

    return dot(20, 12) < 64 and dot(60, 30) > 250


def menu_height(session, wid):
    """The menu bar's height: the listing pane's white interior begins one row below its top."""
    grey, height = grey_shot(session, wid)
    column = [grey(PANE_X, y) for y in range(height)]
    return column.index(255) - (PANE_TOP + 1) if 255 in column else None


def placement_faults(dialog, window, area):
    """What is wrong with where a dialog's frame lies; nothing when it is over its window within the screen."""
    faults = []
    if not area.contains(dialog):
        faults.append(f"the dialog {dialog} is not within the screen's free area {area}")
    if dialog.w > AT_MOST * area.w or dialog.h > AT_MOST * area.h:
        faults.append(f"the dialog {dialog} takes more than {AT_MOST:.0%} of the free area {area}")
    (dx, dy), (wx, wy) = dialog.centre(), window.centre()
    clamped_x = dialog.x <= area.x or dialog.x + dialog.w >= area.x + area.w
    clamped_y = dialog.y <= area.y or dialog.y + dialog.h >= area.y + area.h
    if not dialog.contains(Rect(int(wx), int(wy), 1, 1)):
        faults.append(f"the dialog {dialog} does not cover the centre of its window {window}")
    elif (abs(dx - wx) > CENTRED and not clamped_x) or (abs(dy - wy) > CENTRED and not clamped_y):
        faults.append(f"the dialog {dialog} is not centred over its window {window}")
    return faults


def make_bitmap(cli, folder, scratch):
    """An 84 x 48 bitmap as prepare makes it from a picture, so that the window opens it without a word."""
    picture = os.path.join(scratch, "pic.png")
    subprocess.run(["convert", "-size", f"{WIDTH}x{HEIGHT}", "xc:white", "-fill", "black",
                    "-draw", "rectangle 10,5 30,20", "-draw", "point 0,0", picture], check=True)
    path = os.path.join(folder, "pic.bmp")
    result = subprocess.run([cli, "prepare", picture, "-o", path], capture_output=True, text=True, timeout=TIMEOUT)
    expect(result.returncode == 0, f"tavrik-cli prepare failed: {result.stderr}")
    expect(os.path.getsize(path) == 638, f"prepare wrote a {os.path.getsize(path)}-byte bitmap, not 638")
    return path


def drive(session, cli):
    """The road through the dialog; returns the dialog's frames as measured, for the report."""
    bitmap = make_bitmap(cli, session.work, session.folder)
    with open(os.path.join(session.work, "notes.txt"), "w") as out:
        out.write("Ahoj\n")
    os.mkdir(os.path.join(session.work, "sub"))
    missing = os.path.join(session.work, "missing.bmp")

    main = session.wait_for('a mapped window "Tavrik"', lambda: session.window("Tavrik"))
    wid, client, window = main.wid, main.client, main.frame
    menu = session.wait_for("the window to be painted", lambda: menu_height(session, wid))
    area = session.work_area()
    measured = []

    def placed_dialog(when):
        session.wait_for(f'the file dialog "Open" {when}', session.dialog)

        def placed():
            found = session.dialog()
            return found if found and not placement_faults(found.frame, window, area) else None

        def faults():
            found = session.dialog()
            return "; ".join(placement_faults(found.frame, window, area)) if found else "it closed"

        # GTK's dialog is brought over the window just after it is mapped, the first time.
        found = session.wait_for(f"the dialog {when} to lie over its window within the screen", placed, faults)
        measured.append(str(found.frame))
        return found.wid

    def open_dialog(when):
        session.click(client.x + 20, client.y + menu // 2)
        return placed_dialog(when)

    dialog = open_dialog("at the first Open")
    session.shot("first-open.png")
    session.type_name(dialog, missing)
    box = session.wait_for('the "File not found" warning', session.warning)
    session.key(box.wid, "Return")
    session.wait_for("the warning to close", lambda: session.warning() is None)
    # Qt's own dialog stays; the desktop's had closed and is offered again.
    dialog = placed_dialog("after the warning")
    session.type_name(dialog, bitmap)
    session.wait_for("the file dialog to close", lambda: session.window("Open") is None)
    # Drawn once Open is done with the file and the window takes clicks again.
    session.wait_for("Image1 to show the bitmap chosen", lambda: shows_bitmap(session, wid, menu))

    for x, y, w, h in (ADD, SAVE):
        session.click(client.x + x + w // 2, client.y + menu + y + h // 2)
    listing = os.path.join(session.work, "temp.hex")
    saved = session.wait_for("SAVE to write temp.hex", lambda: read_listing(listing))
    cli_folder = os.path.join(session.folder, "cli")
    os.mkdir(cli_folder)
    result = subprocess.run([cli, "image", bitmap], cwd=cli_folder, capture_output=True, text=True, timeout=TIMEOUT)
    expect(result.returncode == 0, f"tavrik-cli failed: {result.stderr}")
    with open(os.path.join(cli_folder, "temp.hex"), "rb") as handle:
        wanted = handle.read()
    expect(saved == wanted, f"the temp.hex saved after choosing {bitmap} in the dialog ({len(saved)} bytes) "
                            f"should equal tavrik-cli's ({len(wanted)} bytes)")

    # Offered again, remembered by the desktop's dialog; cancelled, it changes nothing.
    before = sorted(os.listdir(session.work))
    dialog = open_dialog("at the second Open")
    session.shot("second-open.png")
    session.key(dialog, "Escape")
    session.wait_for("the cancelled dialog to close", lambda: session.window("Open") is None)
    expect(sorted(os.listdir(session.work)) == before, f"cancelling changed the folder: {before} -> "
                                                       f"{sorted(os.listdir(session.work))}")
    expect(read_listing(listing) == saved, "cancelling changed temp.hex")

    recent = os.path.join(session.home, ".local", "share", "recently-used.xbel")

    def recent_names():
        if not os.path.exists(recent):
            return ""
        with open(recent, encoding="utf-8") as handle:
            return handle.read()

    if session.desktop:
        # GTK writes the list a moment after each choice; what it holds in the end counts.
        session.wait_for("the recently used files to hold the bitmap and not the missing name",
                         lambda: "/pic.bmp" in recent_names() and "missing.bmp" not in recent_names(),
                         lambda: f"{recent} holds:\n{recent_names()}")
    expect("missing.bmp" not in recent_names(), f"{recent} holds the name that does not exist:\n{recent_names()}")
    return measured


def main(tavrik, cli, desktop):
    folder = tempfile.mkdtemp(prefix="tavrik-dialogs-")
    session = Session(folder, desktop)
    ok, skipped, measured = False, None, []
    try:
        session.start(tavrik)
        measured = drive(session, cli)
        session.close()
        with open(session.err, encoding="utf-8", errors="replace") as handle:
            said = handle.read()
        expect(said == "", f"tavrik wrote to standard error:\n{said}")
        ok = True
    except NoXServer as reason:
        skipped = reason
    except (Failure, subprocess.SubprocessError, OSError) as failure:
        print(f"FAIL: {failure}", file=sys.stderr)
        if session.display and session.xvfb and session.xvfb.poll() is None:
            session.shot("screen.png")
    finally:
        session.close()
        if ok or skipped:
            shutil.rmtree(folder, ignore_errors=True)
        else:
            print(f"kept {folder} (screen.png is the screen at the failure, first-open.png and second-open.png "
                  "the dialogs, tavrik.err the program's standard error)", file=sys.stderr)
    if skipped:
        print(f"SKIP: no X server could be started: {skipped}")
        return SKIPPED
    if ok:
        dialog = "the desktop's (GTK) file dialog" if desktop else "Qt's own file dialog"
        print(f"PASS with {dialog} under openbox: over the window within the screen at each Open "
              f"(frames {', '.join(measured)}); a missing name warns and is offered again, and stays off the "
              "recently used files; the bitmap chosen is saved as tavrik-cli saves it; cancel changes nothing; "
              "nothing on standard error")
    return 0 if ok else 1


if __name__ == "__main__":
    args = sys.argv[1:]
    desktop = "--desktop" in args
    if desktop:
        args.remove("--desktop")
    if len(args) != 2:
        sys.exit(__doc__)
    sys.exit(main(os.path.abspath(args[0]), os.path.abspath(args[1]), desktop))
