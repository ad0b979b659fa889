"""The window at the desktop's scale, on a virtual 4K screen of its own: as many times larger as the scale says,
whether the desktop sets it (Xft.dpi) or the user does (QT_SCALE_FACTOR), and centred."""

import os
import subprocess

import pytest

from conftest import SCREENSHOTS, SOURCE_ROOT, virtual_display
from driver import TIMEOUT, save_screen_area, wait_for

SCREEN = (3840, 2160)
LAYOUT = (710, 791)  # the main window's size as laid out, at 100 %


@pytest.fixture
def uhd_display(tmp_path):
    """The name of a virtual 3840 x 2160 display (":N"), stopped after the test."""
    with virtual_display(tmp_path / "xvfb.log", SCREEN) as (display, _):
        yield display


def on_display(display, *command, **options):
    return subprocess.run(command, env={**os.environ, "DISPLAY": display}, check=True, capture_output=True,
                          text=True, **options, timeout=TIMEOUT).stdout


def window_geometry(display, pid):
    """Left, top, width and height of the program's one shown window, once it shows, in the screen's pixels."""

    def shown_window():
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
                               env={**os.environ, "DISPLAY": display}, capture_output=True, text=True,
                               timeout=TIMEOUT).stdout.split()
        return found[0] if len(found) == 1 else None

    window = wait_for("the window on the 4K display", shown_window)
    fields = dict(line.split("=", 1) for line in on_display(display, "xdotool", "getwindowgeometry", "--shell",
                                                            window).split())
    return tuple(int(fields[name]) for name in ("X", "Y", "WIDTH", "HEIGHT"))


def take_picture(display, geometry, name):
    """Saves the window as the screen shows it for the user guide, when pictures were asked for."""
    if SCREENSHOTS:
        save_screen_area(SOURCE_ROOT / SCREENSHOTS / f"{name}.png", geometry, {**os.environ, "DISPLAY": display})


@pytest.mark.parametrize("resources, settings, scale, width", [
    pytest.param("Xft.dpi: 192\n", {}, 2, 1420, id="Xft.dpi_192"),
    pytest.param("Xft.dpi: 144\n", {}, 1.5, 1065, id="Xft.dpi_144"),
    pytest.param("", {"QT_SCALE_FACTOR": "1.5"}, 1.5, 1065, id="QT_SCALE_FACTOR_1.5"),
])
def test_window_grows_with_the_desktop_scale_and_stays_centred(uhd_display, start, resources, settings, scale,
                                                              width):
    # The display first: it goes after the program, which `start` closes.
    if resources:
        # Without the C preprocessor, which xrdb runs by default, it would merge nothing and say nothing.
        on_display(uhd_display, "xrdb", "-nocpp", "-merge", input=resources)
    app = start(settings={"DISPLAY": uhd_display, **settings})

    left, top, shown_width, shown_height = window_geometry(uhd_display, app.process.pid)
    assert shown_width == width
    assert abs(shown_height - LAYOUT[1] * scale) <= 1
    # Centred by the window's own units, halves rounded: off by at most one of them.
    assert abs(left - (SCREEN[0] - shown_width) / 2) <= scale
    assert abs(top - (SCREEN[1] - shown_height) / 2) <= scale
    if scale == 2:
        take_picture(uhd_display, (left, top, shown_width, shown_height), "main-window-200")
