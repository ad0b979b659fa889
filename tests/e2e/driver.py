"""Drives the real Flashdock program the way a user does.

Controls are found in the accessibility tree by role and accessible name, clicked with the mouse and typed
into with the keyboard through the X server; the clipboard and the screen are read from outside the
program. Nothing here reaches into the program itself.
"""

import os
import subprocess
import time
from dataclasses import dataclass
from pathlib import Path

import pyatspi
from gi.repository import GLib

from common import TIMEOUT

POLL_INTERVAL = 0.05


class ProgramEnded(AssertionError):
    """The program under test is gone: no wait for it can end well."""


def wait_for(what, probe, timeout=TIMEOUT):
    """Polls probe until it returns something true, and returns that."""
    deadline = time.monotonic() + timeout
    last_error = None
    while True:
        try:
            result = probe()
        except ProgramEnded:
            raise
        except Exception as error:  # the tree changes under us: a dialog closes, a list is rebuilt
            result, last_error = None, error
        if result:
            return result
        if time.monotonic() > deadline:
            raise AssertionError(f"gave up waiting for {what}" + (f" (last error: {last_error})" if last_error else ""))
        time.sleep(POLL_INTERVAL)


def is_showing(accessible):
    return accessible.getState().contains(pyatspi.STATE_SHOWING)


def wait_until_closed(window):
    def closed():
        try:
            return not is_showing(window.accessible)
        except GLib.Error:  # already destroyed
            return True

    wait_for(f'"{window.title}" to close', closed)


def descendants(root, role, name=None):
    """The showing descendants of root with this role, and this accessible name when one is given."""
    return pyatspi.findAllDescendants(
        root, lambda a: a.getRole() == role and (name is None or a.name == name) and is_showing(a))


def labels_of(accessible):
    """The texts of the labels that name a control (its "labelled by" relation)."""
    return [relation.getTarget(i).name
            for relation in accessible.getRelationSet()
            if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY
            for i in range(relation.getNTargets())]


def extents(accessible):
    box = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return box.x, box.y, box.width, box.height


def xdotool(*arguments):
    subprocess.run(["xdotool", *arguments], check=True, timeout=TIMEOUT)


def click(accessible, left_inset=None, right_inset=None):
    """A left click with the real mouse pointer: in the middle of the control, or this far from one of its edges."""
    x, y, width, height = extents(accessible)
    across = x + (left_inset if left_inset is not None else
                  width - right_inset if right_inset is not None else width // 2)
    move_pointer(across, y + height // 2)
    xdotool("click", "1")


def pointer_position():
    fields = dict(line.split("=", 1) for line in subprocess.run(
        ["xdotool", "getmouselocation", "--shell"], check=True, capture_output=True, text=True,
        timeout=TIMEOUT).stdout.split())
    return int(fields["X"]), int(fields["Y"])


def move_pointer(x, y):
    """Moves the pointer and waits until it is there. Not `mousemove --sync`: that waits for a motion event, which
    never comes when the pointer already stands on the spot (a second press of the same button)."""
    xdotool("mousemove", str(x), str(y))
    wait_for(f"the pointer at {x},{y}", lambda: pointer_position() == (x, y))


def press_keys(*keys):
    """Key presses, as xdotool names them ("Return", "ctrl+a"), sent to the window that has the focus."""
    xdotool("key", "--clearmodifiers", *keys)


def clipboard_text():
    return subprocess.run(["xclip", "-o", "-selection", "clipboard"], check=True, capture_output=True,
                          text=True, timeout=TIMEOUT).stdout


class Window:
    """A top-level window of the program; controls are looked up afresh at each use."""

    def __init__(self, accessible):
        self.accessible = accessible

    @property
    def title(self):
        return self.accessible.name

    def control(self, role, name):
        return wait_for(f'control "{name}"', lambda: descendants(self.accessible, role, name))[0]

    def button(self, name):
        return self.control(pyatspi.ROLE_PUSH_BUTTON, name)

    def buttons(self, name):
        """Every showing button of this name."""
        return wait_for(f'buttons "{name}"', lambda: descendants(self.accessible, pyatspi.ROLE_PUSH_BUTTON, name))

    def shows_button(self, name):
        return bool(descendants(self.accessible, pyatspi.ROLE_PUSH_BUTTON, name))

    def press(self, name):
        click(self.button(name))

    def toggle(self, name):
        """Presses a button that stays down until pressed again, which Qt presents as a check box."""
        click(self.control(pyatspi.ROLE_CHECK_BOX, name))

    def labels(self):
        return [label.name for label in descendants(self.accessible, pyatspi.ROLE_LABEL)]

    def combo_box(self, label):
        """The combo box that the label names, or with label None the one that no label names."""
        return wait_for(f'combo box "{label}"', lambda: next(
            box for box in descendants(self.accessible, pyatspi.ROLE_COMBO_BOX)
            if (label in labels_of(box) if label else not labels_of(box))))

    def label_described_as(self, description):
        return wait_for(f'label described as "{description}"', lambda: next(
            label for label in descendants(self.accessible, pyatspi.ROLE_LABEL) if label.description == description))


class Message(Window):
    """A message box or question of the program (role "alert")."""

    @property
    def text(self):
        return " ".join(label.name for label in descendants(self.accessible, pyatspi.ROLE_LABEL) if label.name)

    def answer(self, button):
        self.press(button)
        wait_until_closed(self)


def choose(combo_box, item):
    """Opens the combo box with a click on its arrow and clicks the item in the list that drops down."""
    click(combo_box, right_inset=8)
    wait_for("the list to drop down", lambda: descendants(combo_box, pyatspi.ROLE_LIST))
    # Items report a width of their own, wider than the list: click near their left end.
    click(wait_for(f'item "{item}"', lambda: descendants(combo_box, pyatspi.ROLE_LIST_ITEM, item))[0], left_inset=8)
    wait_for(f'"{item}" to be chosen', lambda: combo_box.name == item)


def items_of(combo_box):
    return [item.name for item in pyatspi.findAllDescendants(combo_box,
                                                             lambda a: a.getRole() == pyatspi.ROLE_LIST_ITEM)]


def edit_text(combo_box):
    """The text in the edit field of a combo box the user can type into."""
    return text_of(descendants(combo_box, pyatspi.ROLE_TEXT)[0])


def progress_of(progress_bar):
    return progress_bar.queryValue().currentValue


def text_of(text_box):
    return text_box.queryText().getText(0, -1)


def save_screen_area(path, box, environment=None):
    """The area (left, top, width, height) of the screen of the display (DISPLAY in environment), as a PNG."""
    left, top, width, height = box
    screen = Path(path).with_suffix(".screen.png")
    subprocess.run(["/usr/bin/import", "-window", "root", str(screen)], check=True, env=environment, timeout=TIMEOUT)
    subprocess.run(["/usr/bin/convert", str(screen), "-crop", f"{width}x{height}+{left}+{top}", "+repage", "-strip",
                    str(path)], check=True, timeout=TIMEOUT)
    screen.unlink()


class Flashdock:
    """One running Flashdock program, started in a folder with its own environment."""

    def __init__(self, program, folder, environment, log_file, names):
        self.names = names
        self.log_file = log_file
        with open(log_file, "ab") as log:
            self.process = subprocess.Popen([str(program)], cwd=folder, env=environment, stdout=log,
                                            stderr=subprocess.STDOUT)
        self.application = wait_for("the program in the accessibility tree", self._find_application)

    def _find_application(self):
        status = self.process.poll()
        if status is not None:
            raise ProgramEnded(f"the program ended (status {status}) before its window showed; it printed:\n"
                               + Path(self.log_file).read_text(errors="replace"))
        desktop = pyatspi.Registry.getDesktop(0)
        return next((app for app in desktop if app is not None and app.get_process_id() == self.process.pid), None)

    def top_levels(self):
        return [window for window in self.application if window is not None and is_showing(window)]

    def message(self):
        """Waits for a message box or question and returns it."""
        return Message(wait_for("a message", lambda: next(
            window for window in self.top_levels() if window.getRole() == pyatspi.ROLE_ALERT)))

    def window_with(self, role, name=None):
        """Waits for the top-level window that holds a control of this role (and name)."""
        return Window(wait_for(f"a window holding {name or role}", lambda: next(
            window for window in self.top_levels()
            if window.getRole() != pyatspi.ROLE_ALERT and descendants(window, role, name))))

    def window_titled(self, title):
        return Window(wait_for(f'window "{title}"', lambda: next(
            window for window in self.top_levels() if window.name == title)))

    def main_window(self):
        return MainWindow(self.window_with(pyatspi.ROLE_PROGRESS_BAR).accessible, self.names)

    def has_main_window(self):
        return any(descendants(window, pyatspi.ROLE_PROGRESS_BAR) for window in self.top_levels())

    def screenshot(self, path):
        """The area of the screen that the program's windows cover, as a PNG."""
        boxes = [extents(window) for window in self.top_levels()]
        left, top = min(b[0] for b in boxes), min(b[1] for b in boxes)
        right, bottom = max(b[0] + b[2] for b in boxes), max(b[1] + b[3] for b in boxes)
        save_screen_area(path, (left, top, right - left, bottom - top))

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


class MainWindow(Window):
    """The main window, its controls found by what a screen reader says for them."""

    def __init__(self, accessible, names):
        super().__init__(accessible)
        self.names = names

    def choose_port(self, port):
        choose(self.combo_box(self.names.serial_port), port)

    def choose_flash_size(self, size):
        choose(self.combo_box(self.names.flash_size), size)

    def choose_speed(self, rate):
        choose(self.combo_box(self.names.speed), rate)

    def speed(self):
        return self.combo_box(self.names.speed).name

    def firmware_box(self):
        return self.combo_box(None)

    def choose_firmware(self, path):
        choose(self.firmware_box(), str(path))

    def shows_action_buttons(self):
        return all(self.shows_button(name) for name in self.names.action_buttons())

    def hides_action_buttons(self):
        return not any(self.shows_button(name) for name in self.names.action_buttons())

    def status(self):
        return self.label_described_as(self.names.status).name

    def progress(self):
        return progress_of(self.control(pyatspi.ROLE_PROGRESS_BAR, self.names.progress))

    def log(self):
        return text_of(self.control(pyatspi.ROLE_TEXT, self.names.log))

    def chip_labels(self):
        return descendants(self.control(pyatspi.ROLE_PANEL, self.names.chip_panel), pyatspi.ROLE_LABEL)


@dataclass(frozen=True)
class Names:
    """What a screen reader says for the controls, in the language of one catalogue."""
    flash: str
    detect: str
    erase: str
    backup: str
    about: str
    serial_port: str  # the labels that name the option boxes
    flash_size: str
    speed: str
    status: str  # the description of the status label, whose name is the status itself
    progress: str
    log: str
    chip_panel: str

    def action_buttons(self):
        return self.flash, self.detect, self.erase, self.backup


ENGLISH = Names(flash="Flash", detect="Detect", erase="Erase", backup="Backup", about="About",
                serial_port="Serial Port", flash_size="Flash Size", speed="Speed", status="Tool status",
                progress="Progress", log="Tool log", chip_panel="ChipInfo")
FRENCH = Names(flash="Flasher", detect="Détecter", erase="Effacer", backup="Sauver", about="À propos",
               serial_port="Port série", flash_size="Taille flash", speed="Vitesse", status="État de l'outil",
               progress="Progression", log="Journal de l'outil", chip_panel="Infos puce")
