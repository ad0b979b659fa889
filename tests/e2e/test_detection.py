"""Detect: the chain of three tool runs fills the ChipInfo group, whose values a click copies."""

import shutil

import pytest

from common import PORT, SIMULATOR, simulated_chip
from driver import clipboard_text, click, wait_for


def detect(window):
    """Presses Detect and follows the chain; the action buttons must stay hidden until its last run ends."""
    window.press("Detect")
    wait_for("the detection to start", window.hides_action_buttons)
    wait_for("the chip ID or the buttons",
             lambda: window.chip_labels()[2].name != "Chip ID :" or window.shows_action_buttons())
    assert window.chip_labels()[2].name != "Chip ID :", "the buttons came back before the chain's last run"
    wait_for("the end of the chain", lambda: window.status() == "STOPPED" and window.shows_action_buttons())


@pytest.fixture
def detected(start, chips, screenshot):
    app = start(speed="real")
    window = app.main_window()
    window.choose_port(PORT)
    detect(window)
    screenshot(app, "detected")
    return app, window, simulated_chip(chips)


def test_detect_shows_the_chip_facts_and_selects_the_flash_size(detected):
    _, window, chip = detected
    assert [label.name for label in window.chip_labels()] == [
        f"Mac Address : {chip['mac']}", f"Flash Size : {chip['size']}MB", f"Chip ID : {chip['chip id']}"]
    assert window.combo_box("Flash Size").name == chip["size"]
    assert (window.status(), window.progress(), window.log()) == ("STOPPED", 100, "")


def test_click_on_a_chip_fact_copies_its_value(detected):
    app, window, chip = detected
    for label, value in zip(window.chip_labels(), (chip["mac"], chip["size"] + "MB", chip["chip id"])):
        click(label)
        message = app.message()
        assert message.text == "Copied...:" + value
        assert clipboard_text() == value
        message.answer("OK")


def test_detect_runs_the_tool_installed_on_the_search_path(start, workdir, search_folder, chips):
    """No esptool.exe in the working folder: the esptool command that pip or the distribution installed."""
    (workdir / "esptool.exe").unlink()
    shutil.copy(SIMULATOR, search_folder / "esptool")
    app = start(speed="real")
    window = app.main_window()
    window.choose_port(PORT)
    detect(window)
    chip = simulated_chip(chips)
    assert [label.name for label in window.chip_labels()] == [
        f"Mac Address : {chip['mac']}", f"Flash Size : {chip['size']}MB", f"Chip ID : {chip['chip id']}"]
