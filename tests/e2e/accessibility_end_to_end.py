#!/usr/bin/python3
"""What a screen reader is told of both windows of the real tavrik: on its
own Xvfb with openbox, a session bus of its own and the AT-SPI registry,
"tavrik photo.png" opens the main window and "Prepare photo.png" over it,
and the accessibility tree, read through AT-SPI as Orca reads it, must name
every control with its role: the panes "Source" and "Listing", the picture
area "Picture", ADD and SAVE, the byte count labelled by "Velkost v
bytoch:"; in the preparation window the picture, the dots ("Display"), each
button, box, slider and list by its label (a list through its labelled-by
relation, as Qt names a list by its value on Linux), and "Cancel".

Needs at-spi2-core and gir1.2-atspi-2.0 with python3-gi. Exits with 77
(skipped) only when no X server can be started or, outside CI, when AT-SPI
is missing.

Usage: accessibility_end_to_end.py PATH/TO/tavrik"""

import os
import signal
import subprocess
import sys
import tempfile

from e2e import SKIPPED, Failure, NoXServer, XSession, expect, window_run_ending

TIMEOUT = 20

# (role, name) each window must hold; a list is named by its label through the relation.
MAIN = [("text", "Source"), ("text", "Listing"), ("filler", "Picture"), ("push button", "ADD"),
        ("push button", "SAVE"), ("label", "Velkost v bytoch:")]
PREPARE = [("filler", "Picture"), ("filler", "Display"), ("radio button", "Fit"), ("radio button", "Fill"),
           ("radio button", "Stretch"), ("spin button", "Zoom"), ("push button", "Rotate left"),
           ("push button", "Rotate right"), ("check box", "Mirror"), ("check box", "Thin lines"),
           ("slider", "Brightness"), ("slider", "Contrast"), ("slider", "Threshold"), ("check box", "Invert"),
           ("check box", "Keep tones"), ("text", "Command line"), ("push button", "Use"),
           ("push button", "Cancel"), ("push button", "Save bitmap\u2026")]
LABELLED_LISTS = ["Background", "Dither"]


def make_photo(folder):
    path = os.path.join(folder, "photo.png")
    subprocess.run(["convert", "-size", "300x200", "gradient:white-gray20", path], check=True)
    with open(path, "rb") as handle:
        return handle.read()


def start_bus(folder):
    """A session bus of the test's own, in a process group of its own, so that what it starts (the
    AT-SPI bus launcher and registry) ends with it."""
    config = os.path.join(folder, "bus.conf")
    with open(config, "w") as out:
        out.write("<busconfig><type>session</type><listen>unix:tmpdir=" + folder + "</listen>"
                  "<standard_session_servicedirs/><policy context=\"default\"><allow send_destination=\"*\"/>"
                  "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>")
    with open(os.path.join(folder, "bus.log"), "wb") as log:
        bus = subprocess.Popen(["dbus-daemon", "--nofork", "--print-address=1", "--config-file=" + config],
                               stdout=subprocess.PIPE, stderr=log, start_new_session=True)
    address = bus.stdout.readline().decode().strip()
    expect(address, "dbus-daemon gave no address")
    return bus, address


def stop_bus(bus):
    try:
        os.killpg(bus.pid, signal.SIGTERM)
    except ProcessLookupError:
        pass
    bus.wait(timeout=10)


def tree(Atspi, name):
    """(role, name, labelled-by names) of every node under the application's window named `name`."""
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is None:
            continue
        for j in range(app.get_child_count()):
            window = app.get_child_at_index(j)
            if window is not None and window.get_name() == name:
                return list(walk(Atspi, window))
    return None


def walk(Atspi, node):
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is None:
            continue
        labels = []
        for relation in child.get_relation_set() or []:
            if relation.get_relation_type() == Atspi.RelationType.LABELLED_BY:
                labels += [relation.get_target(k).get_name() for k in range(relation.get_n_targets())]
        yield child.get_role_name(), child.get_name(), labels
        yield from walk(Atspi, child)


def check(Atspi, session, title, wanted, lists=()):
    nodes = session.wait_for(f"the accessibility tree of \"{title}\"", lambda: tree(Atspi, title))
    missing = [pair for pair in wanted if pair not in [(role, name) for role, name, _ in nodes]]
    expect(not missing, f"\"{title}\": no node {missing} in the tree; it holds {[n[:2] for n in nodes]}")
    for label in lists:
        expect(any(role == "combo box" and label.replace("&", "") in [l.replace("&", "") for l in labels]
                   for role, _, labels in nodes),
               f"\"{title}\": no list labelled by \"{label}\"; it holds {nodes}")
    unnamed = [role for role, name, labels in nodes
               if not name and not labels and role in ("push button", "check box", "radio button", "slider",
                                                       "spin button", "text", "combo box")]
    expect(not unnamed, f"\"{title}\": controls with no name: {unnamed}")


def main(tavrik):
    try:
        import gi
        gi.require_version("Atspi", "2.0")
    except (ImportError, ValueError) as missing:
        if os.environ.get("CI") == "true":
            print(f"FAIL: AT-SPI cannot be read: {missing}", file=sys.stderr)
            return 1
        print(f"SKIP: AT-SPI cannot be read: {missing}")
        return SKIPPED
    top = tempfile.mkdtemp(prefix="tavrik-accessibility-")
    bus, address = start_bus(top)
    os.environ["DBUS_SESSION_BUS_ADDRESS"] = address
    from gi.repository import Atspi  # reads the bus's address as it loads
    session = XSession(top, True, TIMEOUT)
    failed = skipped = None
    try:
        session.start_xvfb()
        env = session.clean_env(top, os.path.join(top, "config"))
        # Qt's bridge, on the test's bus, whether or not a screen reader asked for it.
        env.update(DBUS_SESSION_BUS_ADDRESS=address, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        log = session.log("tavrik.log")
        session.start_openbox(log)
        work = os.path.join(top, "work")
        os.mkdir(work)
        with open(os.path.join(work, "photo.png"), "wb") as out:
            out.write(make_photo(top))
        session.app = subprocess.Popen([tavrik, "photo.png"], cwd=work, env=env, stdout=log, stderr=log)
        session.wait_for('the window "Prepare photo.png"', lambda: session.window("Prepare photo.png"))
        check(Atspi, session, "Tavrik", MAIN)
        check(Atspi, session, "Prepare photo.png", PREPARE, LABELLED_LISTS)
    except NoXServer as reason:
        skipped = reason
    except (Failure, subprocess.SubprocessError, OSError) as failure:
        print(f"FAIL: {failure}", file=sys.stderr)
        failed = top
    finally:
        if failed and session.display:
            session.screenshot(os.path.join(top, "screen.png"))
        session.close()
        stop_bus(bus)
    ending = window_run_ending(top, failed, skipped)
    if ending is not None:
        return ending
    print("PASS: AT-SPI names every control of both windows with its role, the lists by their labels")
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    sys.exit(main(os.path.abspath(sys.argv[1])))
