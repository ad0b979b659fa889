"""Flash, Erase and Backup, from the checks of the user's choices to the finished run."""

import re

import pytest

from common import PORT, SAMPLE_IMAGE, SAMPLE_IMAGE_SIZE, sample_image_bytes
from driver import press_keys, wait_for

ERASED = b"\xff"
# One update of a read as release 2 prints it: the bytes read and the percentage.
PROGRESS_LINE = re.compile(r"\d+ \(\d+ %\)")


def assert_idle_and_untouched(window):
    assert (window.status(), window.progress(), window.log()) == ("STOPPED", 0, "")
    assert window.shows_action_buttons()


def choose(window, workdir, choices):
    if "port" in choices:
        window.choose_port(PORT)
    if "image" in choices:
        window.choose_firmware(workdir / SAMPLE_IMAGE)
    if "size" in choices:
        window.choose_flash_size("1")


@pytest.mark.parametrize("button, choices, refusal", [
    ("Flash", (), "Please choose a firmware or an option"),
    ("Flash", ("port",), "Please choose a firmware or an option"),
    ("Flash", ("image",), "Please choose a firmware or an option"),
    ("Erase", ("image",), "Choose a com port"),
    ("Backup", ("image", "size"), "Choose a com port"),
    ("Backup", ("port",), "Choose ram size"),
    ("Detect", ("image",), "Choose a com port"),
])
def test_command_refuses_to_start_without_its_choices(start, workdir, button, choices, refusal):
    app = start()
    window = app.main_window()
    choose(window, workdir, choices)
    window.press(button)

    message = app.message()
    assert message.text == refusal
    message.answer("OK")
    assert_idle_and_untouched(window)


@pytest.mark.parametrize("button, answers", [("Flash", ()), ("Erase", ("Yes",)), ("Detect", ())])
def test_missing_tool_is_reported_and_nothing_runs(start, workdir, button, answers):
    (workdir / "esptool.exe").unlink()
    app = start()
    window = app.main_window()
    choose(window, workdir, ("port", "image"))
    window.press(button)
    for answer in answers:
        app.message().answer(answer)

    message = app.message()
    assert message.text == "Esptool not available"
    message.answer("OK")
    assert_idle_and_untouched(window)


def test_erase_runs_only_after_yes(start):
    app = start(speed="real")
    window = app.main_window()
    window.choose_port(PORT)

    window.press("Erase")
    question = app.message()
    assert (question.title, question.text) == ("Erase ESP", "Are you sure ?")
    question.answer("No")
    cancelled = app.message()
    assert cancelled.text == "Erase Canceled"
    cancelled.answer("OK")
    assert_idle_and_untouched(window)

    window.press("Erase")
    app.message().answer("Yes")
    wait_for("the erase to run", lambda: window.status() == "RUNNING" and window.hides_action_buttons())
    wait_for("the erase to end", lambda: window.status() == "STOPPED" and window.shows_action_buttons())
    assert "Chip erase completed successfully" in window.log()
    assert window.progress() == 100


def midway(value):
    return 0 < value < 100


def flash_watching_progress(window, on_first_midway):
    """Presses Flash and follows the run to its end; returns the progress values seen while it ran.
    on_first_midway is called the first time the bar stands between empty and full."""
    window.press("Flash")
    wait_for("the flash to start", lambda: window.status() == "RUNNING")
    seen = []
    while window.status() == "RUNNING":
        value = window.progress()
        if midway(value) and not any(map(midway, seen)):
            on_first_midway()
        seen.append(value)
        wait_for("progress or the end of the flash",
                 lambda: window.status() != "RUNNING" or window.progress() != seen[-1])
    return seen


def start_backup_to_default_file(app, window):
    window.press("Backup")
    app.window_titled("Save firmware ...")
    press_keys("Return")  # the dialog offers backup.bin in the working folder


def wait_for_backup(window):
    wait_for("the backup to end", lambda: window.status() == "STOPPED" and "Read " in window.log())


def test_flash_shows_progress_and_a_backup_reads_the_flashed_bytes_back(start, workdir, screenshot):
    app = start(speed="real")
    window = app.main_window()
    choose(window, workdir, ("port", "image", "size"))

    seen = flash_watching_progress(window, lambda: screenshot(app, "flashing"))
    assert any(map(midway, seen)), f"the progress bar never moved: {seen}"
    assert (window.status(), window.progress()) == ("STOPPED", 100)
    assert f"Wrote {SAMPLE_IMAGE_SIZE} bytes at 0x00000000" in window.log()
    assert window.shows_action_buttons()
    app.close()

    # A backup at full serial speed would take minutes: the chip keeps its flash from one program to the next.
    app = start()
    window = app.main_window()
    choose(window, workdir, ("port", "size"))
    start_backup_to_default_file(app, window)
    wait_for_backup(window)
    backup = (workdir / "backup.bin").read_bytes()
    assert len(backup) == 0x100000
    assert backup[:SAMPLE_IMAGE_SIZE] == sample_image_bytes()
    assert backup[SAMPLE_IMAGE_SIZE:] == ERASED * (len(backup) - SAMPLE_IMAGE_SIZE)


def test_backup_shows_one_progress_line_counting_up(start, workdir, screenshot):
    # 1 MB at 115200 baud takes about 90 s; forty times as fast, long enough to watch the line count up.
    app = start(speed="40")
    window = app.main_window()
    choose(window, workdir, ("port", "size"))
    start_backup_to_default_file(app, window)

    wait_for("the backup to be midway", lambda: midway(window.progress()))
    log = window.log().splitlines()
    progress_lines = [line for line in log if PROGRESS_LINE.fullmatch(line)]
    assert len(progress_lines) == 1 and log[-1] == progress_lines[0], log
    screenshot(app, "backing-up")

    wait_for_backup(window)
    assert window.progress() == 100
    log = window.log()
    assert "1048576 (100 %)" in log.splitlines()
    assert not any(character in log for character in "\b\r\x1b"), log


def test_backup_over_an_existing_file_asks_first(start, workdir):
    app = start()
    window = app.main_window()
    choose(window, workdir, ("port", "size"))
    backup = workdir / "backup.bin"
    backup.write_bytes(b"an older backup")

    start_backup_to_default_file(app, window)
    question = app.message()
    assert (question.title, question.text) == ("Overwrite file", "Are you sure ?")
    question.answer("No")
    assert_idle_and_untouched(window)
    assert backup.read_bytes() == b"an older backup"

    start_backup_to_default_file(app, window)
    app.message().answer("Yes")
    wait_for_backup(window)
    assert backup.read_bytes() == ERASED * 0x100000


def flashed_bytes(chips, size):
    """The first bytes of the flash of the simulated chip behind the port."""
    (flash,) = chips.glob("*/flash.bin")
    return flash.read_bytes()[:size]


def flash_lines(window):
    """The log's lines down to the board's start, which a flash that succeeded is followed by."""
    lines = window.log().strip().splitlines()
    checks = [index for index, line in enumerate(lines) if line.startswith("The board's start")]
    return lines[:checks[0]] if checks else lines


def flash_at(app, workdir, rate):
    window = app.main_window()
    choose(window, workdir, ("port", "image", "size"))
    window.choose_speed(rate)
    window.press("Flash")
    wait_for("the flash to end", lambda: window.status() == "STOPPED" and window.shows_action_buttons())
    return window


def test_flash_falls_back_to_the_rate_the_link_carries(start, workdir, chips, screenshot):
    app = start(settings={"ESPTOOL_SIM_LINK": f"{PORT}=230400"})
    window = flash_at(app, workdir, "921600")
    screenshot(app, "fell-back")

    log = flash_lines(window)
    assert [line for line in log if line.startswith("Changing baud rate to ")] == [
        "Changing baud rate to 921600", "Changing baud rate to 460800", "Changing baud rate to 230400"]
    assert [line for line in log if "Flashdock tries again" in line] == [
        "The link to the board did not carry 921600 baud: Flashdock tries again at 460800 baud, from the beginning.",
        "The link to the board did not carry 460800 baud: Flashdock tries again at 230400 baud, from the beginning."]
    assert log[-1] == "Written at 230400 baud after 921600, 460800 baud failed."
    assert window.progress() == 100
    assert window.speed() == "921600"
    assert flashed_bytes(chips, SAMPLE_IMAGE_SIZE) == sample_image_bytes()


@pytest.mark.parametrize("link, rate, absent, last_line", [
    ("115200", "115200", "", "Hard resetting via RTS pin..."),
    ("230400", "921600", PORT, "The board does not answer: check the cable and the port, and hold the board's FLASH "
                               "or BOOT button while it resets."),
])
def test_flash_that_cannot_fall_back_runs_the_tool_once(start, workdir, link, rate, absent, last_line):
    app = start(settings={"ESPTOOL_SIM_LINK": f"{PORT}={link}", "ESPTOOL_SIM_ABSENT": absent})
    window = flash_at(app, workdir, rate)

    log = flash_lines(window)
    assert len([line for line in log if line.startswith(f"Connecting to {PORT} at {rate} baud")]) == 1, log
    assert not [line for line in log if "Flashdock tries again" in line]
    assert log[-1] == last_line
