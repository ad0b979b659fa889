"""Drives the Windows Flashdock under Wine the way a user does, from outside the program.

Wine's windows are not in Linux's accessibility tree, so the driver works as a user's eyes and hands do: it finds
the program's windows among the X server's top-level windows, clicks at the layout's positions and presses keys
with xdotool, and reads the screen's pixels, the clipboard and the files that the flashing tool writes.

run.sh has Wine draw each window's frame itself, as Windows does, instead of leaving it to a window manager (the
virtual display has none): an X window is then exactly a Windows window, frame included, and its position is the
one Windows gives the outer frame.
"""

import os
import re
import subprocess
import time
from dataclasses import dataclass
from pathlib import Path

from Xlib import X, display

from common import TIMEOUT

WINE = "/usr/lib/wine/wine64"
POLL_INTERVAL = 0.01

# The main window's client area, as laid out (the window is not rescaled).
CLIENT_WIDTH, CLIENT_HEIGHT = 710, 791
# The status strip (lblStatut reaches past the client area's right and bottom edges).
STATUS_STRIP = (0, 760, CLIENT_WIDTH, CLIENT_HEIGHT - 760)
STATUS_SAMPLE_X = 300
STOPPED_RED = (255, 0, 0)
RUNNING_GREEN = (0, 128, 0)
# Controls as laid out: left, top, width, height in the client area.
CONTROLS = {
    "firmware": (8, 32, 436, 33),
    "port": (102, 96, 72, 33),
    "Flash": (616, 712, 75, 25),
    "Detect": (514, 712, 75, 25),
    "Erase": (16, 712, 75, 25),
    "Backup": (416, 712, 75, 25),
    # In GroupBox1 at 496, 89: its labels at 12, 38 / 12, 58 / 12, 78.
    "mac": (508, 127, 117, 25),
    "flash size": (508, 147, 90, 25),
    "chip id": (508, 167, 70, 25),
}
ACTION_BUTTONS = ("Flash", "Detect", "Erase", "Backup")


def wait_for(what, probe, timeout=TIMEOUT):
    """Polls probe until it returns something true, and returns that."""
    deadline = time.monotonic() + timeout
    while True:
        result = probe()
        if result:
            return result
        if time.monotonic() > deadline:
            raise AssertionError(f"gave up waiting for {what}")
        time.sleep(POLL_INTERVAL)


def xdotool(*arguments):
    return subprocess.run(["xdotool", *arguments], check=True, capture_output=True, text=True, timeout=TIMEOUT).stdout


def press_keys(*keys):
    """Key presses, as xdotool names them ("Return", "Down"). With no window manager, the X server gives them to
    the window under the pointer; Wine then hands them to the Windows window that has the focus."""
    xdotool("key", "--clearmodifiers", *keys)


def clipboard_text():
    """The clipboard's text; empty while nobody holds it yet, as when a copy is still on its way on a busy machine
    (xclip then fails)."""
    copied = subprocess.run(["xclip", "-o", "-selection", "clipboard"], capture_output=True, text=True, timeout=TIMEOUT)
    return copied.stdout if copied.returncode == 0 else ""


def windows_path(path):
    """A host path as Windows programs under Wine see it: on drive Z:, the root of the host's file system."""
    return "Z:" + str(path).replace("/", "\\")


def host_path(path):
    """The host's path of a Windows path under Wine."""
    return Path(subprocess.run([WINE, "winepath", "-u", path], check=True, capture_output=True,
                               text=True, timeout=TIMEOUT).stdout.strip())


def environment_variable(name):
    """A variable of the environment Windows programs get under Wine, such as APPDATA."""
    return subprocess.run([WINE, "cmd", "/c", "echo", f"%{name}%"], check=True, capture_output=True,
                          text=True, timeout=TIMEOUT).stdout.strip()


def registry_values(key):
    """The values of a registry key under Wine, by name, as `reg query` writes them; None when there is no key."""
    listing = subprocess.run([WINE, "reg", "query", key], capture_output=True, text=True, timeout=TIMEOUT)
    if listing.returncode != 0:
        return None
    return {m[1]: m[3] for m in re.finditer(r"^    (.+?)    (REG_\w+)    (.*?)\r?$", listing.stdout, flags=re.M)}


@dataclass(frozen=True)
class TopLevel:
    """A mapped top-level X window: a Windows window under Wine."""

    id: int
    title: str
    program: str  # the instance part of WM_CLASS, which Wine sets to the program's file name
    left: int
    top: int
    width: int
    height: int


class Screen:
    """The X server's screen: its windows and its pixels."""

    def __init__(self):
        self.display = display.Display()
        self.root = self.display.screen().root
        self.net_wm_name = self.display.intern_atom("_NET_WM_NAME")
        self.utf8 = self.display.intern_atom("UTF8_STRING")

    @property
    def size(self):
        geometry = self.root.get_geometry()
        return geometry.width, geometry.height

    def top_levels(self):
        """Every top-level window on the screen, in stacking order (bottom first). Those mapped wholly outside
        it, such as Wine's own 1 x 1 helper window at -1, -1, nobody sees."""
        width, height = self.size
        found = []
        for window in self.root.query_tree().children:
            try:
                if window.get_attributes().map_state != X.IsViewable:
                    continue
                geometry = window.get_geometry()
                position = window.translate_coords(self.root, 0, 0)
                wm_class = window.get_wm_class()
                top_level = TopLevel(window.id, self._title(window), wm_class[0] if wm_class else "",
                                     -position.x, -position.y, geometry.width, geometry.height)
            except Exception:  # gone while we looked
                continue
            if (top_level.left < width and top_level.top < height and top_level.left + top_level.width > 0
                    and top_level.top + top_level.height > 0):
                found.append(top_level)
        return found

    def _title(self, window):
        name = window.get_full_property(self.net_wm_name, self.utf8)
        if name is not None:
            return name.value.decode("utf-8")
        return window.get_wm_name() or ""

    def pixels(self, left, top, width, height):
        """The colours of a rectangle of the screen, row by row, as (red, green, blue)."""
        image = self.root.get_image(left, top, width, height, X.ZPixmap, 0xFFFFFFFF)
        data = image.data
        # 24-bit depth comes as 32 bits a pixel, blue first.
        return [(data[i + 2], data[i + 1], data[i]) for i in range(0, len(data), 4)]

    def pixel(self, x, y):
        return self.pixels(x, y, 1, 1)[0]

    def point_at(self, x, y):
        """Moves the pointer and waits until it is there. Not `mousemove --sync`: that waits for a motion event,
        which never comes when the pointer already stands on the spot."""
        xdotool("mousemove", str(x), str(y))
        wait_for(f"the pointer at {x},{y}", lambda: self._pointer() == (x, y))

    def _pointer(self):
        pointer = self.root.query_pointer()
        return pointer.root_x, pointer.root_y

    @staticmethod
    def save(path, box):
        """A picture of the box (left, top, width, height) on the screen."""
        left, top, width, height = box
        subprocess.run(["/usr/bin/import", "-window", "root", "-crop", f"{width}x{height}+{left}+{top}", str(path)],
                       check=True, timeout=TIMEOUT)


class MainWindow:
    """Flashdock's main window: a client area laid out at fixed pixels inside the frame that Wine draws."""

    def __init__(self, screen, frame):
        self.screen = screen
        self.frame = frame
        # The frame is as wide on the left as on the right and at the bottom; the caption adds to the top.
        self.border = (frame.width - CLIENT_WIDTH) // 2
        self.client_left = frame.left + self.border
        self.client_top = frame.top + frame.height - CLIENT_HEIGHT - self.border

    def at(self, x, y):
        """A point of the client area on the screen."""
        return self.client_left + x, self.client_top + y

    def click_at(self, x, y):
        self.screen.point_at(*self.at(x, y))
        xdotool("click", "1")

    def click(self, control):
        left, top, width, height = CONTROLS[control]
        self.click_at(left + width // 2, top + height // 2)

    def click_label(self, control):
        """Labels shrink to their text, which starts at their top left: clicked there."""
        left, top, _, _ = CONTROLS[control]
        self.click_at(left + 10, top + 6)

    def status_colour(self):
        """The colour of the status strip, to the right of its caption and left of the Monitor's controls, which
        stand on the strip's right end."""
        left, top, _, height = STATUS_STRIP
        return self.screen.pixel(*self.at(left + STATUS_SAMPLE_X, top + height // 2))

    def shows(self, control):
        """Whether the control is drawn: a hidden button leaves the window's plain background."""
        left, top, width, height = CONTROLS[control]
        return len(set(self.screen.pixels(*self.at(left, top), width, height))) > 1

    def running(self):
        # During a run the Stop button stands where Flash stands otherwise.
        hidden = (button for button in ACTION_BUTTONS if button != "Flash")
        return self.status_colour() == RUNNING_GREEN and not any(self.shows(b) for b in hidden)

    def idle(self):
        return self.status_colour() == STOPPED_RED and all(self.shows(b) for b in ACTION_BUTTONS)

    def box(self):
        return self.frame.left, self.frame.top, self.frame.width, self.frame.height


class Flashdock:
    """flashdock.exe under Wine, started in a working folder with its own environment."""

    def __init__(self, screen, program, folder, environment, log_file):
        self.screen = screen
        before = {window.id for window in screen.top_levels()}
        with open(log_file, "ab") as log:
            self.process = subprocess.Popen([WINE, str(program)], cwd=folder, env=environment, stdout=log,
                                            stderr=subprocess.STDOUT)
        try:
            frame = wait_for("the main window", lambda: next(
                (w for w in screen.top_levels() if w.id not in before and w.width >= CLIENT_WIDTH), None))
            self.main = MainWindow(screen, frame)
            wait_for("the main window drawn, idle", self.main.idle)
        except AssertionError:
            # A program that never got ready would otherwise stay, with its windows, into the next test.
            self.close()
            raise
        self.seen = {}  # every other window seen so far, by id: dialogs, lists, tool tips
        self.seen_during_runs = {}  # every other window seen while the tool ran, such as a console of its own

    def look(self):
        """Notes the windows on screen now; returns those besides the main window."""
        others = [w for w in self.screen.top_levels() if w.id != self.main.frame.id]
        for window in others:
            self.seen.setdefault(window.id, window)
        return others

    def dialog(self, title):
        """Waits for a window of this title besides the main window."""
        return wait_for(f'the window "{title}"', lambda: next((w for w in self.look() if w.title == title), None))

    def answer(self, dialog, *keys):
        """Presses keys in a dialog, the pointer on its caption, and waits until it has closed."""
        self.screen.point_at(dialog.left + dialog.width // 2, dialog.top + 8)
        press_keys(*keys)
        wait_for(f'"{dialog.title}" to close', lambda: all(w.id != dialog.id for w in self.look()))

    def message_text(self, dialog):
        """A message box's caption, text and buttons, which it copies to the clipboard on Ctrl+C as Windows' own
        do: between dashed lines, the buttons on one line, each followed by three blanks."""
        self.screen.point_at(dialog.left + dialog.width // 2, dialog.top + 8)
        press_keys("ctrl+c")

        def copied_box():
            parts = [part.strip("\r\n") for part in re.split(r"^-+\r?$", clipboard_text(), flags=re.M)]
            # A box of another caption copied earlier may still be there.
            return (parts[1], parts[2], parts[3].split()) if len(parts) > 4 and parts[1] == dialog.title else None

        return wait_for(f'the text of "{dialog.title}"', copied_box)

    def wait_for_run(self, what, outcome=lambda: True):
        """After a button that starts a run, or the detection chain: waits until it has started (running status,
        action buttons hidden) and then until the window is idle again with the outcome there. Notes every other
        window that shows meanwhile."""

        def watching(probe):
            def watched():
                for window in self.look():
                    self.seen_during_runs.setdefault(window.id, window)
                return probe()

            return watched

        wait_for(f"{what} to start", watching(self.main.running))
        wait_for(f"{what} to end", watching(lambda: self.main.idle() and outcome()))

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(timeout=30)
