"""What the Linux and the Windows end-to-end suites share: a working folder laid out as a user's, the simulated
chips' folder, what the simulated tool made of a chip, and the evidence that a failed test leaves.

Each suite's run.sh names the simulated tool in ESPTOOL_SIM_PROGRAM, and the folder for the evidence in
FLASHDOCK_E2E_ARTIFACTS. The Windows suite finds this module on its PYTHONPATH.
"""

import os
import random
import shutil
import subprocess
import tempfile
from pathlib import Path

import pytest

SIMULATOR = Path(os.environ["ESPTOOL_SIM_PROGRAM"])
# Seconds; only a safety net: every wait ends as soon as the state it waits for shows, and every program the
# suites start is given this long.
TIMEOUT = float(os.environ.get("FLASHDOCK_E2E_TIMEOUT", "60"))
# Where a failed test leaves a picture of the screen and the program's output.
ARTIFACTS = os.environ.get("FLASHDOCK_E2E_ARTIFACTS")

# As in the demo of run.sh, so that the pictures show what a user of the demo sees.
PORT = "SIM0"
SAMPLE_IMAGE = "blink.bin"
# Two write blocks of the simulated tool: at its real serial speed the flash lasts a few seconds, long
# enough for the progress bar to be seen between 0 and 100.
SAMPLE_IMAGE_SIZE = 0x8000


def sample_image_bytes():
    """An application image's first byte, 0xE9, as Flashdock expects of an image it writes, then random bytes."""
    return b"\xe9" + random.Random(8266).randbytes(SAMPLE_IMAGE_SIZE - 1)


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
def chips(tmp_path):
    """The simulated tool keeps the chips' flash contents here, so they last from one run to the next."""
    folder = tmp_path / "chips"
    folder.mkdir()
    return folder


def simulated_chip(chips):
    """The identity that the simulated tool gave the chip behind the port, as it stores it."""
    (chip_file,) = chips.glob("*/chip.txt")
    settings = dict(line.split("=", 1) for line in chip_file.read_text().splitlines() if "=" in line)
    mac = settings["mac"]
    return {"mac": mac, "size": settings["flash_size_mb"], "chip id": "0x00" + mac.replace(":", "")[6:]}


FAILED = pytest.StashKey[bool]()


@pytest.hookimpl(hookwrapper=True)
def pytest_runtest_makereport(item, call):
    outcome = yield
    if outcome.get_result().failed:
        item.stash[FAILED] = True


def starting(request, tmp_path, start_one):
    """The body of a suite's `start` fixture: yields a function that starts the program with
    start_one(log_file, ...); after the test, keeps the evidence of a failure and closes every program started."""
    started = []
    log_file = tmp_path / "flashdock-output.txt"

    def start(*arguments, **settings):
        app = start_one(log_file, *arguments, **settings)
        started.append(app)
        return app

    yield start
    keep_evidence_of_failure(request, log_file)
    for app in started:
        app.close()


def keep_evidence_of_failure(request, log_file):
    """After a failed test: a picture of the screen and the program's output."""
    if not ARTIFACTS or not request.node.stash.get(FAILED, False):
        return
    folder = Path(ARTIFACTS)
    folder.mkdir(parents=True, exist_ok=True)
    subprocess.run(["/usr/bin/import", "-window", "root", str(folder / f"{request.node.name}.png")], check=False,
                   timeout=TIMEOUT)
    if log_file.exists():
        shutil.copy(log_file, folder / f"{request.node.name}-output.txt")
