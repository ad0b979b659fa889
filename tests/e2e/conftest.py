"""Fixtures of the end-to-end suite: a working folder laid out as a user's, and Flashdock started in it.

run.sh provides the display, the D-Bus session and the accessibility bus, and names the programs under test in
FLASHDOCK_PROGRAM and ESPTOOL_SIM_PROGRAM.
"""

import os
import select
import subprocess
from contextlib import contextmanager
from pathlib import Path

import pytest

# common is also a plug-in of this suite (below): rewritten as one, although imported first.
pytest.register_assert_rewrite("common")
from common import PORT, TIMEOUT, starting
from driver import ENGLISH, Flashdock

# The fixtures and the hook shared with the Windows suite.
pytest_plugins = ["common"]

PROGRAM = Path(os.environ["FLASHDOCK_PROGRAM"])
SOURCE_ROOT = Path(__file__).resolve().parents[2]
# Where the pictures of the user guide go, relative to the source root (normally "docs"); unset: none are taken.
SCREENSHOTS = os.environ.get("FLASHDOCK_E2E_SCREENSHOTS")


@pytest.fixture
def search_folder(tmp_path):
    """The only folder of Flashdock's search path (PATH), empty unless a test installs a tool there: an esptool
    installed on the machine cannot change what a test sees."""
    folder = tmp_path / "installed"
    folder.mkdir()
    return folder


def program_environment(chips, search_folder, language, speed):
    environment = dict(os.environ)
    for variable in ("LC_ALL", "LC_MESSAGES", "LANGUAGE", "ESPTOOL_SIM_SPEED", "ESPTOOL_SIM_LINK", "ESPTOOL_SIM_ABSENT"):
        environment.pop(variable, None)
    environment.update(LANG=language, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                       FLASHDOCK_EXTRA_PORTS=PORT, ESPTOOL_SIM_DIR=str(chips), PATH=str(search_folder))
    if speed != "real":
        environment["ESPTOOL_SIM_SPEED"] = speed
    return environment


@contextmanager
def virtual_display(log, size):
    """A virtual display of its own, of size (width, height): its name (":N") and its server, stopped afterwards
    unless a test ended it first. It keeps its resources (Xft.dpi) when the last program leaves it, as a desktop's
    display does. The server's words go to the file log."""
    read_end, write_end = os.pipe()
    with open(log, "wb") as errors:
        server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{size[0]}x{size[1]}x24",
                                   "-nolisten", "tcp", "-noreset"], pass_fds=(write_end,), stderr=errors)
    os.close(write_end)
    try:
        readable, _, _ = select.select([read_end], [], [], TIMEOUT)
        number = os.read(read_end, 64).decode().strip() if readable else ""
        assert number, f"Xvfb did not start: {log.read_text()}"
        yield f":{number}", server
    finally:
        os.close(read_end)
        server.terminate()
        try:
            server.wait(timeout=10)
        except subprocess.TimeoutExpired:
            server.kill()
            server.wait()


@pytest.fixture
def start(request, workdir, chips, search_folder, tmp_path):
    """Starts Flashdock; every program started is closed after the test."""

    def start_flashdock(log_file, folder=None, names=ENGLISH, language="C.UTF-8", speed="instant", settings=None):
        """speed: the simulated tool's, "real" as at the serial port's baud rate, or "instant", or a factor.
        settings: more environment variables, such as another DISPLAY."""
        environment = program_environment(chips, search_folder, language, speed)
        environment.update(settings or {})
        return Flashdock(PROGRAM, folder or workdir, environment, log_file, names)

    yield from starting(request, tmp_path, start_flashdock)


@pytest.fixture
def screenshot():
    """Saves a picture of the program's windows for the user guide, when pictures were asked for."""

    def take(app, name):
        if SCREENSHOTS:
            folder = SOURCE_ROOT / SCREENSHOTS
            folder.mkdir(parents=True, exist_ok=True)
            app.screenshot(folder / f"{name}.png")

    return take
