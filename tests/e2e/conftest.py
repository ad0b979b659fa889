"""Fixtures of the end-to-end suite: a working folder laid out as a user's, and Flashdock started in it.

run.sh provides the display, the D-Bus session and the accessibility bus, and names the programs under test in
FLASHDOCK_PROGRAM and ESPTOOL_SIM_PROGRAM.
"""

import os
import random
import shutil
import subprocess
import tempfile
from pathlib import Path

import pytest

from driver import ENGLISH, Flashdock

PROGRAM = Path(os.environ["FLASHDOCK_PROGRAM"])
SIMULATOR = Path(os.environ["ESPTOOL_SIM_PROGRAM"])
SOURCE_ROOT = Path(__file__).resolve().parents[2]
# Where the pictures of the user guide go, relative to the source root (normally "docs"); unset: none are taken.
SCREENSHOTS = os.environ.get("FLASHDOCK_E2E_SCREENSHOTS")
# Where a failed test leaves a picture of the screen and the program's output.
ARTIFACTS = os.environ.get("FLASHDOCK_E2E_ARTIFACTS")

# As in the demo of run.sh, so that the pictures show what a user of the demo sees.
PORT = "SIM0"
SAMPLE_IMAGE = "blink.bin"
# Two write blocks of the simulated tool: at its real serial speed the flash lasts a few seconds, long
# enough for the progress bar to be seen between 0 and 100.
SAMPLE_IMAGE_SIZE = 0x8000


def sample_image_bytes():
    return random.Random(8266).randbytes(SAMPLE_IMAGE_SIZE)


@pytest.fixture
def workdir():
    """The folder Flashdock starts in: the flashing tool and one firmware image. A short path, as a user's
    would be, since the firmware box shows it."""
    with tempfile.TemporaryDirectory(prefix="flashdock-") as scratch:
        folder = Path(scratch) / "firmware"
        folder.mkdir()
        shutil.copy(SIMULATOR, folder / "esptool.exe")
        (folder / SAMPLE_IMAGE).write_bytes(sample_image_bytes())
        yield folder


@pytest.fixture
def search_folder(tmp_path):
    """The only folder of Flashdock's search path (PATH), empty unless a test installs a tool there: an esptool
    installed on the machine cannot change what a test sees."""
    folder = tmp_path / "installed"
    folder.mkdir()
    return folder


@pytest.fixture
def chips(tmp_path):
    """The simulated tool keeps the chips' flash contents here, so they last from one run to the next."""
    folder = tmp_path / "chips"
    folder.mkdir()
    return folder


def program_environment(chips, search_folder, language, speed):
    environment = dict(os.environ)
    for variable in ("LC_ALL", "LC_MESSAGES", "LANGUAGE", "ESPTOOL_SIM_SPEED"):
        environment.pop(variable, None)
    environment.update(LANG=language, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                       FLASHDOCK_EXTRA_PORTS=PORT, ESPTOOL_SIM_DIR=str(chips), PATH=str(search_folder))
    if speed != "real":
        environment["ESPTOOL_SIM_SPEED"] = speed
    return environment


@pytest.fixture
def start(request, workdir, chips, search_folder, tmp_path):
    """Starts Flashdock; every program started is closed after the test."""
    started = []
    log_file = tmp_path / "flashdock-output.txt"

    def start_flashdock(folder=None, names=ENGLISH, language="C.UTF-8", speed="instant"):
        """speed: the simulated tool's, "real" as at the serial port's baud rate, or "instant", or a factor."""
        environment = program_environment(chips, search_folder, language, speed)
        app = Flashdock(PROGRAM, folder or workdir, environment, log_file, names)
        started.append(app)
        return app

    yield start_flashdock
    if request.node.stash.get(FAILED, False):
        keep_evidence(request.node.name, log_file)
    for app in started:
        app.close()


@pytest.fixture
def screenshot():
    """Saves a picture of the program's windows for the user guide, when pictures were asked for."""

    def take(app, name):
        if SCREENSHOTS:
            folder = SOURCE_ROOT / SCREENSHOTS
            folder.mkdir(parents=True, exist_ok=True)
            app.screenshot(folder / f"{name}.png")

    return take


FAILED = pytest.StashKey[bool]()


@pytest.hookimpl(hookwrapper=True)
def pytest_runtest_makereport(item, call):
    outcome = yield
    if outcome.get_result().failed:
        item.stash[FAILED] = True


def keep_evidence(test_name, log_file):
    if not ARTIFACTS:
        return
    folder = Path(ARTIFACTS)
    folder.mkdir(parents=True, exist_ok=True)
    subprocess.run(["/usr/bin/import", "-window", "root", str(folder / f"{test_name}.png")], check=False)
    if log_file.exists():
        shutil.copy(log_file, folder / f"{test_name}-output.txt")
