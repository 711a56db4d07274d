#!/usr/bin/python3
"""The preparation window of the real tavrik, on its own Xvfb, driven with
xdotool by keys alone. "tavrik photo.png" (a picture made by ImageMagick)
opens the main window and "Prepare photo.png" over it; Alt+H and Page Down
lower the threshold to 40 %, Alt+D and End choose the ordered dither, Enter
uses it; then Space adds it (ADD has the focus) and Ctrl+S saves, and temp.hex must equal
byte for byte what tavrik-cli prepare with the same options and tavrik-cli
image write. Escape instead closes it and leaves the window as it started,
and a damaged picture gives an error box and no preparation window; neither
writes anything.

With --desktop the window runs under openbox with Qt's GTK platform theme,
as on a GNOME-style desktop. Exits with 77 (skipped) only when no X server
can be started.

Usage: prepare_window_end_to_end.py PATH/TO/tavrik PATH/TO/tavrik-cli [--desktop]"""

import os
import subprocess
import sys
import tempfile

from e2e import Failure, NoXServer, expect, read_listing, window_run_ending
from window_end_to_end import ADD, SAVE, Session, button_look, check_start, cli_listing, expect_same, menu_height

TITLE = "Prepare photo.png"


def make_photo(folder):
    """A grey picture of another shape than the display's: a dark disc and bars over a gradient, which
    the threshold and the dither both change."""
    path = os.path.join(folder, "photo.png")
    subprocess.run(["convert", "-size", "300x200", "gradient:white-gray20", "-rotate", "90", "-resize", "300x200!",
                    "-fill", "black", "-draw", "circle 90,100 90,40", "-draw", "rectangle 180,30 200,170",
                    "-draw", "rectangle 230,30 235,170", path], check=True)
    with open(path, "rb") as handle:
        return handle.read()


def preparation(session):
    return session.window(TITLE)


def check_unchanged(session, wid, when):
    """The main window as it started: nothing opened, nothing written but the picture."""
    menu = menu_height(session, wid)
    try:
        session.wait_for_shot(f"the window as it started, {when}", wid, menu, lambda s: not _faults(s))
    except Failure as failure:
        raise Failure(f"{failure}: {_faults(session.last)}") from None
    expect(session.title(wid) == "Tavrik", f"{when}: the title should be Tavrik, is {session.title(wid)!r}")
    written = sorted(set(os.listdir(session.work)) - set(session.files))
    expect(not written, f"{when}: nothing should be written, but the folder holds {written}")


def _faults(shot):
    try:
        check_start(shot)
    except Failure as failure:
        return str(failure)
    return None


def road_use(session, cli, wid):
    prepare = session.wait_for(f'the window "{TITLE}"', lambda: preparation(session))
    session.keys(prepare.wid, "alt+h", "Page_Down", "alt+d", "End", "Return")
    session.wait_for("Enter to use the prepared picture", lambda: preparation(session) is None)
    menu = menu_height(session, wid)
    session.wait_for_shot("ADD to be usable", wid, menu, lambda s: button_look(s, ADD) == "red")
    # ADD has the focus: Space adds, Ctrl+S saves.
    session.keys(wid, "space")
    session.wait_for_shot("Space on ADD to add", wid, menu, lambda s: button_look(s, ADD) == "greyed")
    session.keys(wid, "ctrl+s")
    saved = session.wait_for("Ctrl+S to write temp.hex", lambda: read_listing(os.path.join(session.work, "temp.hex")))
    cli_folder = os.path.join(session.folder, "cli")
    photo = os.path.join(session.work, "photo.png")
    cli_listing(cli, cli_folder, ["prepare", photo, "-o", "b.bmp", "--threshold", "40", "--dither", "ordered"],
                "b.bmp")
    wanted = cli_listing(cli, cli_folder, ["image", "b.bmp"], "temp.hex")
    expect_same(saved, wanted, "temp.hex after tavrik photo.png, Alt+H, Page Down, Alt+D, End, Enter, Space and "
                               "Ctrl+S")
    expect(button_look(session.grab(wid, menu), SAVE) == "greyed", "SAVE should be greyed once it saved")
    written = sorted(os.listdir(session.work))
    expect(written == ["photo.png", "temp.hex"], f"only temp.hex should be written, the folder holds {written}")


def road_escape(session, cli, wid):
    prepare = session.wait_for(f'the window "{TITLE}"', lambda: preparation(session))
    # Not a button's letter: Escape while a button shows itself pressed only lets it go.
    session.keys(prepare.wid, "alt+h", "Page_Down", "alt+d", "Down", "Escape")
    session.wait_for("Escape to close the preparation window", lambda: preparation(session) is None)
    check_unchanged(session, wid, "after Escape")


def road_damaged(session, cli, wid):
    session.dismiss_box(wid, "the box of the damaged picture")
    expect(session.window("Prepare damaged.png") is None, "a damaged picture should get no preparation window")
    check_unchanged(session, wid, "after the box of the damaged picture")


def main(tavrik, cli, desktop):
    top = tempfile.mkdtemp(prefix="tavrik-prepare-window-")
    photo = make_photo(top)
    roads = [("use", road_use, {"photo.png": photo}, ["photo.png"]),
             ("escape", road_escape, {"photo.png": photo}, ["photo.png"]),
             ("damaged", road_damaged, {"damaged.png": photo[:len(photo) // 2]}, ["damaged.png"])]
    failed = skipped = None
    for name, road, files, args in roads:
        folder = os.path.join(top, name)
        os.mkdir(folder)
        session = Session(folder, desktop, args=args, files=files)
        try:
            wid = session.start(tavrik).wid
            session.park()
            road(session, cli, wid)
        except NoXServer as reason:
            skipped = reason
        except (Failure, subprocess.SubprocessError, OSError) as failure:
            print(f"FAIL ({name}): {failure}", file=sys.stderr)
            failed = folder
        finally:
            if failed == folder and session.display:
                session.screenshot(os.path.join(folder, "screen.png"))
            session.close()
        if failed or skipped:
            break
    ending = window_run_ending(top, failed, skipped)
    if ending is not None:
        return ending
    print("PASS" + (" under openbox with Qt's GTK theme" if desktop else "") + ": tavrik photo.png opens the "
          "preparation window; the threshold and the dither chosen by keys, Enter, Space and Ctrl+S give "
          "the temp.hex of tavrik-cli prepare and image; Escape, and a damaged picture's box, change nothing")
    return 0


if __name__ == "__main__":
    args = sys.argv[1:]
    desktop = "--desktop" in args
    if desktop:
        args.remove("--desktop")
    if len(args) != 2:
        sys.exit(__doc__)
    sys.exit(main(os.path.abspath(args[0]), os.path.abspath(args[1]), desktop))
