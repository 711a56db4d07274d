"""What the end-to-end scripts share: the program under test and its runs, a
fresh folder for each case, and for the window an X display of its own, with
openbox on it when asked and the X tools run against it."""

import ctypes
import ctypes.util
import functools
import os
import select
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

# The exit status ctest takes as a skip; under CI=true, where every tool is
# installed, a test that cannot run fails instead.
SKIPPED = 1 if os.environ.get("CI") == "true" else 77


def take_program(default="tavrik-cli"):
    """The program named first on the command line, taken off it so that unittest reads the rest."""
    return os.path.abspath(sys.argv.pop(1)) if len(sys.argv) > 1 else default


def runner(program, text=True):
    """A function that runs `program` with the arguments given and returns the finished run, output captured."""
    def run(*args, cwd=None, stdin=None, env=None, timeout=None):
        if env is None:  # as a script runs it, whatever width the terminal running the tests has
            env = {k: v for k, v in os.environ.items() if k != "COLUMNS"}
        return subprocess.run([program, *args], cwd=cwd, input=stdin, env=env, timeout=timeout,
                              capture_output=True, text=text)
    return run


class FolderCase(unittest.TestCase):
    """A test case with a fresh folder of its own, removed with all in it afterwards."""

    prefix = "tavrik-e2e-"

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix=self.prefix)

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def path(self, name):
        return os.path.join(self.dir, name)


class Failure(Exception):
    pass


class NoXServer(Exception):
    pass


def expect(condition, message):
    if not condition:
        raise Failure(message)


def read_listing(path):
    """A listing the window has written whole, end-of-file record included; None until then."""
    if not os.path.exists(path):
        return None
    with open(path, "rb") as handle:
        data = handle.read()
    return data if data.endswith(b":00000001FF\r\n") else None


class Rect:
    def __init__(self, x, y, w, h):
        self.x, self.y, self.w, self.h = x, y, w, h

    def centre(self):
        return self.x + self.w / 2, self.y + self.h / 2

    def contains(self, other):
        return (self.x <= other.x and self.y <= other.y and other.x + other.w <= self.x + self.w
                and other.y + other.h <= self.y + self.h)

    def __str__(self):
        return f"{self.w}x{self.h}+{self.x}+{self.y}"


class Window:
    """A mapped window: its id, its client area and its frame (the client area where no window manager draws one)."""

    def __init__(self, wid, client, frame):
        self.wid, self.client, self.frame = wid, client, frame


def stop(proc):
    if proc and proc.poll() is None:
        proc.terminate()
        try:
            proc.wait(5)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


@functools.cache
def xlib():
    """libX11, for what no X tool tells: whether the pointer can be grabbed."""
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XGrabPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_uint, ctypes.c_int,
                                 ctypes.c_int, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong]
    x11.XUngrabPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    return x11


class XSession:
    """An Xvfb of its own in `folder`, which reports the free display it takes, so
    that sessions run side by side; openbox on it when asked; the program under
    test in `app`, and the X tools run against the display."""

    def __init__(self, folder, desktop, timeout, screen="1024x768"):
        self.folder, self.desktop, self.timeout, self.screen = folder, desktop, timeout, screen
        self.width, self.height = (int(n) for n in screen.split("x"))
        self.xvfb = self.wm = self.app = self.display = self.env = None
        self.helpers = []  # further processes to stop at the end
        self.logs = []

    def log(self, name):
        handle = open(os.path.join(self.folder, name), "wb")
        self.logs.append(handle)
        return handle

    def start_xvfb(self):
        read_end, write_end = os.pipe()
        try:
            try:
                # An Xvfb starting in parallel may unlink this one's socket file while
                # probing displays; after a reset (the last client leaving) the server
                # is then unreachable, so it must not reset between short-lived clients.
                self.xvfb = subprocess.Popen(
                    ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{self.screen}x24", "-nolisten", "tcp",
                     "-noreset"], pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=self.log("xvfb.log"))
            except OSError as error:
                raise NoXServer(f"Xvfb cannot be run: {error}") from None
            finally:
                os.close(write_end)
            number = b""
            deadline = time.monotonic() + self.timeout
            while not number.endswith(b"\n"):
                ready, _, _ = select.select([read_end], [], [], max(0.0, deadline - time.monotonic()))
                chunk = os.read(read_end, 16) if ready else b""
                if not chunk:
                    raise NoXServer("Xvfb stopped before reporting a display; see xvfb.log")
                number += chunk
        finally:
            os.close(read_end)
        self.display = ":" + number.decode().strip()

    def clean_env(self, home, config):
        """The environment with no desktop of the caller's: this display, a private home, config and runtime folder."""
        runtime = os.path.join(self.folder, "runtime")
        os.mkdir(runtime, 0o700)
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("QT_", "XDG_", "GTK", "GNOME", "KDE", "DBUS_")) and k != "DESKTOP_SESSION"}
        env.update(DISPLAY=self.display, QT_QPA_PLATFORM="xcb", HOME=home, XDG_RUNTIME_DIR=runtime,
                   XDG_CONFIG_HOME=config)
        self.env = env
        return env

    def start_openbox(self, log):
        """openbox on the display, its output to the open file `log`."""
        self.wm = subprocess.Popen(["openbox"], env=self.env, stdout=log, stderr=subprocess.STDOUT)
        named = os.path.basename(log.name)

        def running():
            if self.wm.poll() is not None:
                raise Failure(f"openbox exited with status {self.wm.returncode}; see {named}")
            return b"window id" in self.tool("xprop", "-root", "_NET_SUPPORTING_WM_CHECK", check=False).stdout

        self.wait_for("openbox to manage the screen", running)

    def close(self):
        for proc in (self.app, self.wm, *self.helpers, self.xvfb):
            stop(proc)
        for handle in self.logs:
            handle.close()
        self.logs = []

    def tool(self, *args, check=True):
        return subprocess.run(args, env=self.env, capture_output=True, timeout=self.timeout, check=check)

    def wait_for(self, what, probe, failing=None):
        deadline = time.monotonic() + self.timeout
        while True:
            if self.app and self.app.poll() is not None:
                raise Failure(f"tavrik exited with status {self.app.returncode} while waiting for {what}")
            found = probe()
            if found:
                return found
            if time.monotonic() >= deadline:
                raise Failure(f"timed out after {self.timeout} s waiting for {what}"
                              + (f": {failing()}" if failing else ""))
            time.sleep(0.05)

    def viewable(self, name):
        """The ids of the mapped windows named exactly `name`, with what xwininfo says of each."""
        found = self.tool("xdotool", "search", "--onlyvisible", "--name", f"^{name}$", check=False).stdout
        for wid in found.decode().split():
            fields = self.fields(wid)
            if fields:
                yield wid, fields

    def fields(self, wid):
        """What xwininfo says of a mapped window, or None."""
        result = self.tool("xwininfo", "-id", wid, check=False)
        info = result.stdout.decode()
        if result.returncode or "IsViewable" not in info:
            return None
        return dict(line.strip().split(": ", 1) for line in info.splitlines() if ": " in line)

    def frame_extents(self, wid):
        """(left, right, top, bottom) of the frame the window manager drew, or None."""
        said = self.tool("xprop", "-id", wid, "_NET_FRAME_EXTENTS", check=False).stdout.decode()
        return tuple(int(v) for v in said.split("=", 1)[1].split(",")) if "=" in said else None

    def window(self, name, wider_than=0, narrower_than=10 ** 6):
        """A mapped Window named exactly `name` whose client area's width is in range, or None."""
        for wid, fields in self.viewable(name):
            client = Rect(int(fields["Absolute upper-left X"]), int(fields["Absolute upper-left Y"]),
                          int(fields["Width"]), int(fields["Height"]))
            if not wider_than < client.w < narrower_than:
                continue
            left, right, top, bottom = self.frame_extents(wid) or (0, 0, 0, 0)
            return Window(wid, client, Rect(client.x - left, client.y - top, client.w + left + right,
                                            client.h + top + bottom))
        return None

    # The "File not found" box and the file dialog are both titled "Open"; the box is the small one.
    def dialog(self):
        return self.window("Open", wider_than=600)

    def warning(self):
        return self.window("Open", narrower_than=600)

    def focus(self, wid):
        # Without a window manager nobody hands out focus, so it is given directly.
        if self.wm:
            self.tool("xdotool", "windowactivate", "--sync", wid, check=False)
        self.tool("xdotool", "windowfocus", "--sync", wid, check=False)

    def key(self, wid, *keys):
        self.focus(wid)
        self.tool("xdotool", "key", *keys)

    def type_name(self, wid, path):
        """Types a full path into the file dialog's name field and presses Enter."""
        # GTK's dialog shows its name field for Ctrl+L; in Qt's the field holds
        # the name typed before, which Ctrl+A selects to be typed over.
        self.key(wid, "ctrl+l" if self.desktop else "ctrl+a")
        time.sleep(0.2)
        self.tool("xdotool", "type", "--delay", "5", path)
        # GTK completes a typed name in the background and takes an Enter that
        # comes before the completion for it, which on a busy machine may be
        # long after the typing: an Enter that leaves the dialog open for
        # seconds is given again, while the dialog still has the keyboard.
        time.sleep(0.5 if self.desktop else 0)
        for _ in range(3):
            self.tool("xdotool", "key", "Return")
            deadline = time.monotonic() + 5
            while time.monotonic() < deadline:
                # Nothing has the focus for a moment while the dialog goes.
                focus = self.tool("xdotool", "getwindowfocus", check=False)
                if focus.returncode != 0 or focus.stdout.decode().strip() != str(wid):
                    return
                time.sleep(0.05)

    def click(self, x, y):
        self.tool("xdotool", "mousemove", "--sync", str(x), str(y), "click", "1")
        # A window manager holds the pointer still from the press until it has
        # passed the press on, which takes it a while when busy (after a keymap
        # change it rebinds its keys first). Meanwhile the keyboard is not held:
        # moved away or typed at before then, the window would take the click
        # for a drag or get the keys before it.
        self.wait_for("the click to reach the window", self.pointer_free)
        self.park()

    def pointer_free(self):
        """Whether a client could grab the pointer now: nobody holds it, neither the window
        manager with a press it has yet to pass on nor a window with its button down."""
        x11 = xlib()
        display = x11.XOpenDisplay(self.display.encode())
        expect(display, f"cannot open the display {self.display}")
        try:
            async_mode, none, current_time = 1, 0, 0
            grabbed = x11.XGrabPointer(display, x11.XDefaultRootWindow(display), False, 0, async_mode, async_mode,
                                       none, none, current_time) == 0  # GrabSuccess
            if grabbed:
                x11.XUngrabPointer(display, current_time)
            return grabbed
        finally:
            x11.XCloseDisplay(display)  # sends the ungrab

    def park(self):
        # Off the window, so no hover highlight is in the next screenshot.
        self.tool("xdotool", "mousemove", "--sync", str(self.width - 1), str(self.height - 1))

    def screenshot(self, path, check=False):
        """The whole screen as the user sees it, dialogs included."""
        self.tool("import", "-window", "root", path, check=check)


def window_run_ending(top, failed, skipped):
    """The exit status of a windows' run, or None to go on: a failed case keeps
    its folder and says so, else the work folder goes; no X server is a skip."""
    if failed:
        print(f"kept {failed} (screen.png is the whole screen at the failure, tavrik.log the output)",
              file=sys.stderr)
        return 1
    shutil.rmtree(top, ignore_errors=True)
    if skipped:
        print(f"SKIP: no X server could be started: {skipped}")
        return SKIPPED
    return None
