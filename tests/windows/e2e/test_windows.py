"""flashdock.exe under Wine: the title from its own version resource, the centred frame, the ports from the
registry, and Detect, Flash, Backup and Erase on the simulated chip, with no console window for the tool."""

from common import PORT, sample_image_bytes, simulated_chip
from wine import clipboard_text, press_keys, wait_for

MIB = 1024 * 1024


def round_half_even(value):
    return round(value)  # Python's round() takes a half to the even neighbour


def flash_contents(chips):
    (flash_file,) = chips.glob("*/flash.bin")
    return flash_file.read_bytes()


def choose_port(window, name):
    """Opens the port box's list with a click and picks the entry of that name by typing it, as a user may: Wine
    lists ports of its own (a COM1 for the host's first serial port), so the entries' order says nothing. With no
    such entry, nothing is picked."""
    window.click("port")
    press_keys(*name, "Return")


def ports_the_tool_was_given(chips):
    """The simulated tool keeps a folder for each port it was given, named after the port."""
    return sorted(folder.name.removeprefix("port-") for folder in chips.iterdir() if folder.is_dir())


def test_title_comes_from_the_programs_own_version_resource(serial_map, start):
    serial_map({})
    app = start()

    assert app.main.frame.title == "Flashdock V1.7 Build 44"


def test_outer_frame_is_centred_on_the_screen(serial_map, start, screen):
    serial_map({})
    app = start()

    width, height = screen.size
    frame = app.main.frame
    assert (frame.left, frame.top) == (round_half_even((width - 710) / 2), round_half_even((height - 791) / 2))
    # The client area inside Wine's frame is the layout's size: nothing was rescaled.
    assert frame.width - 2 * app.main.border == 710


def test_without_a_probed_device_name_the_port_box_stays_empty(serial_map, start, chips):
    # A port under a name that is none of "\Device\Serial0" to "\Device\Serial20".
    serial_map({r"\Device\Serial21": PORT, r"\Device\VCP0": PORT})
    app = start()

    choose_port(app.main, PORT)
    app.main.click("Detect")

    message = app.dialog("Flashdock")
    assert app.message_text(message) == ("Flashdock", "Choose a com port", ["OK"])  # nothing listed, nothing chosen
    app.answer(message, "Return")
    assert list(chips.iterdir()) == []  # the tool never ran
    assert app.main.idle()


def test_detect_flash_backup_and_erase_on_the_simulated_chip(serial_map, start, chips, workdir, screenshot):
    # Another port listed before the chip's, as Wine's own COM1 may be.
    serial_map({r"\Device\Serial0": "COM3", r"\Device\Serial1": PORT})
    app = start()
    window = app.main
    choose_port(window, PORT)

    window.click("Detect")
    app.wait_for_run("the detection chain")
    assert ports_the_tool_was_given(chips) == [PORT]
    screenshot(app, "windows")
    chip = simulated_chip(chips)
    for label, value in (("mac", chip["mac"]), ("flash size", chip["size"] + "MB"), ("chip id", chip["chip id"])):
        window.click_label(label)
        message = app.dialog("Flashdock")
        assert wait_for(f"{value} on the clipboard", lambda: clipboard_text() == value)
        assert app.message_text(message) == ("Flashdock", "Copied...:" + value, ["OK"])
        app.answer(message, "Return")

    window.click("firmware")
    press_keys("Down")  # the first image of the working folder, the only one
    window.click("Flash")
    image = sample_image_bytes()
    app.wait_for_run("the flash", lambda: flash_contents(chips)[:len(image)] == image)

    # The detected size (4 MB) is chosen: the backup reads the whole flash.
    window.click("Backup")
    app.answer(app.dialog("Save firmware ..."), "Return")  # "backup.bin" in the working folder
    backup = workdir / "backup.bin"
    app.wait_for_run("the backup", backup.exists)
    assert len(backup.read_bytes()) == int(chip["size"]) * MIB
    assert backup.read_bytes() == flash_contents(chips)

    window.click("Erase")
    question = app.dialog("Erase ESP")
    caption, text, buttons = app.message_text(question)
    # The copy names the hidden button as well, which closes the box on Escape without an answer.
    assert (caption, text, buttons) == ("Erase ESP", "Are you sure ?", ["Yes", "No", "Cancel"])
    app.answer(question, "Return")  # "Yes", the default button
    app.wait_for_run("the erase", lambda: flash_contents(chips) == b"\xff" * len(flash_contents(chips)))

    # No window at all while the tool ran, such as a console of its own; besides the main window, only the
    # program's dialogs had a title (the lists that dropped down have none).
    assert app.seen_during_runs == {}
    assert {(w.title, w.program) for w in app.seen.values() if w.title} == {
        ("Flashdock", "flashdock.exe"), ("Save firmware ...", "flashdock.exe"), ("Erase ESP", "flashdock.exe")}
