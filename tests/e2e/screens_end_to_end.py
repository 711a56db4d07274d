#!/usr/bin/python3
"""Both windows of the real tavrik on common screens, under openbox: for each
of 1024 x 768, 1366 x 768 and 1920 x 1080 at QT_SCALE_FACTOR 1, 1.5 and 2,
"tavrik photo.png" opens the main window and "Prepare photo.png" over it. The
preparation window, frame and all, must lie within the screen; the main window keeps its designed size and
lies within the screen where it fits, and where it cannot (its 450 pixels at
scale 2 are 900 on a 768-pixel screen) it starts at the screen's top. With --shots FOLDER each screen is kept as SCREEN-SCALE.png.

Exits with 77 (skipped) only when no X server can be started.

Usage: screens_end_to_end.py PATH/TO/tavrik [--shots FOLDER]"""

import os
import subprocess
import sys
import tempfile

from e2e import Failure, NoXServer, Rect, expect, window_run_ending
from window_end_to_end import Session

SCREENS = ("1024x768", "1366x768", "1920x1080")
SCALES = (1, 1.5, 2)
DESIGNED = (404, 450)  # the main window's outer size, frame and menu included, at scale 1


def make_photo(folder):
    path = os.path.join(folder, "photo.png")
    subprocess.run(["convert", "-size", "300x200", "gradient:white-gray20", "-fill", "black",
                    "-draw", "circle 90,100 90,40", path], check=True)
    with open(path, "rb") as handle:
        return handle.read()


def check(session, screen, scale):
    width, height = (int(n) for n in screen.split("x"))
    whole = Rect(0, 0, width, height)
    prepare = session.wait_for('the window "Prepare photo.png"', lambda: session.window("Prepare photo.png"))
    main = session.window("Tavrik")
    expect(main is not None, "the main window should be mapped under the preparation window")
    where = f"on {screen} at scale {scale}"
    expect(whole.contains(prepare.frame),
           f"{where}: the preparation window's frame {prepare.frame} should lie within the screen")
    outer = (round(DESIGNED[0] * scale), round(DESIGNED[1] * scale))
    frame = main.frame
    for axis, size, start, length, room in (("across", outer[0], frame.x, frame.w, width),
                                            ("down", outer[1], frame.y, frame.h, height)):
        if size <= room:
            expect(0 <= start and start + length <= room,
                   f"{where}: the main window's frame {frame} should lie within the screen {axis}, where it fits")
        else:
            expect(start == 0, f"{where}: the main window, {size} pixels {axis}, cannot fit; it should start at "
                               f"the screen's edge, starts at {start}")


def main(tavrik, shots):
    top = tempfile.mkdtemp(prefix="tavrik-screens-")
    photo = make_photo(top)
    failed = skipped = None
    for screen in SCREENS:
        for scale in SCALES:
            name = f"{screen}-{scale}"
            folder = os.path.join(top, name)
            os.mkdir(folder)
            session = Session(folder, True, screen=screen, scale=scale, args=["photo.png"],
                              files={"photo.png": photo}, shots=shots)
            try:
                session.start(tavrik)
                check(session, screen, scale)
                session.shoot(name)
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
        if failed or skipped:
            break
    ending = window_run_ending(top, failed, skipped)
    if ending is not None:
        return ending
    print("PASS: on 1024 x 768, 1366 x 768 and 1920 x 1080 at scales 1, 1.5 and 2 the preparation window lies "
          "within the screen, and the main window where it fits, from the screen's top where it cannot")
    return 0


if __name__ == "__main__":
    args = sys.argv[1:]
    shots = None
    if "--shots" in args:
        at = args.index("--shots")
        shots = os.path.abspath(args[at + 1])
        del args[at:at + 2]
    if len(args) != 1:
        sys.exit(__doc__)
    sys.exit(main(os.path.abspath(args[0]), shots))
