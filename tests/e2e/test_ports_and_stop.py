"""What a first flash meets: a port box that follows the chip plugged in and out, and a run the user stops."""

import os
import subprocess

import pytest

from common import PORT, SIMULATOR, TIMEOUT, sample_image_bytes
from driver import items_of, press_keys, wait_for


def simulator(chips, *arguments):
    subprocess.run([str(SIMULATOR), *arguments], env=dict(os.environ, ESPTOOL_SIM_DIR=str(chips)), check=True,
                   timeout=TIMEOUT)


def test_port_box_follows_a_chip_plugged_in_and_out(start, chips):
    app = start(settings={"FLASHDOCK_PORT_FOLDER": str(chips / "ports")})
    window = app.main_window()

    def listed():
        return items_of(window.combo_box(window.names.serial_port))

    simulator(chips, "plug", "SIM1")
    wait_for("SIM1 in the port box, without Refresh", lambda: "SIM1" in listed())
    simulator(chips, "unplug", "SIM1")
    wait_for("SIM1 gone from the port box", lambda: "SIM1" not in listed())


@pytest.mark.parametrize("way", ["Stop", "Escape"])
def test_user_stops_a_flash_after_the_question(start, workdir, way):
    # A megabyte takes the simulated tool a minute and a half at the real serial speed, longer than the suite lets
    # any wait last: the tool still writes when Yes is pressed, however slow the machine.
    (workdir / "large.bin").write_bytes(sample_image_bytes() * 32)
    app = start(speed="real")
    window = app.main_window()
    window.choose_port(PORT)
    window.choose_firmware(workdir / "large.bin")
    window.choose_flash_size("1")
    window.press("Flash")
    wait_for("the flash to write", lambda: window.progress() > 0)

    if way == "Stop":
        window.press("Stop")
    else:
        press_keys("Escape")
    question = app.message()
    assert "Stop it?" in question.text
    question.answer("Yes")

    wait_for("the run to end", lambda: window.status() == "STOPPED")
    assert window.progress() == 0
    assert window.log().endswith("esptool.exe was stopped at your request.")
    assert window.shows_action_buttons()
