"""Fixtures of the Windows end-to-end test: a Wine prefix whose serial-device map a test writes, a working folder
laid out as a user's, and flashdock.exe started in it.

run.sh provides the display, the Wine prefix with its server, the packages made from the build and the folder
unpacked from the zip, and names them in FLASHDOCK_WINDOWS_FOLDER, FLASHDOCK_WINDOWS_INSTALLER and
ESPTOOL_SIM_PROGRAM.
"""

import os
import subprocess
from pathlib import Path

import pytest

# common is also a plug-in of this suite (below): rewritten as one, although imported first.
pytest.register_assert_rewrite("common")
from common import TIMEOUT, starting
from wine import WINE, Flashdock, Screen, windows_path

# The fixtures and the hook shared with the Linux suite.
pytest_plugins = ["common"]

FOLDER = Path(os.environ["FLASHDOCK_WINDOWS_FOLDER"])
SOURCE_ROOT = Path(__file__).resolve().parents[3]
# Where the pictures of the user guide go, relative to the source root (normally "docs"); unset: none are taken.
SCREENSHOTS = os.environ.get("FLASHDOCK_E2E_SCREENSHOTS")

SERIAL_MAP = r"HKLM\HARDWARE\DEVICEMAP\SERIALCOMM"


def registry(*arguments):
    subprocess.run([WINE, "reg", *arguments], check=True, capture_output=True, timeout=TIMEOUT)


@pytest.fixture
def serial_map():
    """Replaces the serial-device map, which Wine fills from the host's serial ports, by the values given."""

    def write(values):
        # The key is volatile, as on Windows, and cannot be made again: only its values are replaced.
        registry("delete", SERIAL_MAP, "/va", "/f")
        for name, data in values.items():
            registry("add", SERIAL_MAP, "/v", name, "/t", "REG_SZ", "/d", data, "/f")

    return write


@pytest.fixture(scope="session")
def screen():
    return Screen()


@pytest.fixture
def start(request, screen, workdir, chips, tmp_path):
    """Starts flashdock.exe, from the folder unpacked from the zip unless another program is named, in the working
    folder unless another folder is named; closed after the test."""

    def start_flashdock(log_file, program=FOLDER / "flashdock.exe", folder=workdir):
        environment = dict(os.environ, ESPTOOL_SIM_DIR=windows_path(chips), ESPTOOL_SIM_SPEED="instant")
        return Flashdock(screen, program, folder, environment, log_file)

    yield from starting(request, tmp_path, start_flashdock)


@pytest.fixture
def screenshot(screen):
    """Saves a picture of the main window, frame included, for the user guide, when pictures were asked for."""

    def take(app, name):
        if SCREENSHOTS:
            folder = SOURCE_ROOT / SCREENSHOTS
            folder.mkdir(parents=True, exist_ok=True)
            screen.save(folder / f"{name}.png", app.main.box())

    return take
