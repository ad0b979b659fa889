"""A board behind a real serial device: its start read after a flash, and its output in the Monitor."""

import os
import subprocess

import pytest

from common import SAMPLE_IMAGE, SIMULATOR, TIMEOUT
from driver import press_keys, wait_for

BOARD = "BOARD0"


@pytest.fixture
def board(chips):
    """The simulated board on BOARD0, plugged in beside the simulated chips until the test ends."""
    environment = dict(os.environ, ESPTOOL_SIM_DIR=str(chips))
    process = subprocess.Popen([str(SIMULATOR), "board", BOARD], env=environment, stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT, text=True)
    try:
        first_line = process.stdout.readline()
        assert "plugged in" in first_line, first_line
        yield chips / "ports"
    finally:
        process.terminate()
        process.wait(timeout=TIMEOUT)


def test_flash_tells_the_boards_start_and_the_monitor_shows_its_lines(start, workdir, board, screenshot):
    app = start(settings={"FLASHDOCK_PORT_FOLDER": str(board)})
    window = app.main_window()
    window.choose_port(BOARD)
    window.choose_firmware(workdir / SAMPLE_IMAGE)
    window.choose_flash_size("1")

    window.press("Flash")
    wait_for("the start check to end", lambda: window.status() == "STOPPED" and window.shows_action_buttons())
    screenshot(app, "start-check")

    log = window.log().strip().splitlines()
    assert "The board's start (74880 baud):" in log
    assert log[-1] == "The board started the new firmware."
    assert window.progress() == 100

    window.toggle("Monitor")
    wait_for("the firmware's lines", lambda: "esptool-sim firmware: running for" in window.log())
    assert window.status() == "PORT IN USE"
    assert window.shows_action_buttons()
    assert window.log().startswith(f"The board's output on {BOARD} (115200 baud):")
    screenshot(app, "monitor")

    # No question: a stop that asked one would wait for its answer.
    press_keys("Escape")
    wait_for("the monitor to end", lambda: window.status() == "STOPPED")
