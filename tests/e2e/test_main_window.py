"""Start-up, the About window and the French catalogue, as a user sees them."""

import pyatspi

from common import PORT, SAMPLE_IMAGE
from driver import FRENCH, edit_text, items_of, wait_until_closed

VERSION_TITLE = "Flashdock V1.7 Build 44"
CONTACT_ADDRESS = "flashdock@example.org"
# Buttons that the window keeps hidden for good.
SINGLE_STEP_BUTTONS = ("Read Mac", "Chip", "Automatic")


def test_starts_idle_with_the_default_options(start, workdir, screenshot):
    app = start()
    window = app.main_window()

    assert window.title == VERSION_TITLE
    assert window.status() == "STOPPED"
    assert window.progress() == 0
    assert window.log() == ""
    assert window.shows_action_buttons() and window.shows_button("About")
    assert not any(window.shows_button(name) for name in SINGLE_STEP_BUTTONS)
    assert [label.name for label in window.chip_labels()] == ["Mac Address :", "Flash Size : ", "Chip ID :"]

    assert window.combo_box("Flash Mode (default:dio)").name == "dio"
    assert window.combo_box("Flash Frequency").name == "keep"
    # The rate of Flash and Backup: the slowest at every start, and only one of the list.
    speed = window.combo_box("Speed")
    assert speed.name == "115200"
    assert items_of(speed) == ["115200", "230400", "460800", "921600"]
    assert not speed.getState().contains(pyatspi.STATE_EDITABLE), "a rate can only be picked, not typed"
    # A box that shows nothing reads its own name.
    flash_size = window.combo_box("Flash Size")
    assert (flash_size.name, flash_size.description) == ("Flash Size", "Flash size in MB")
    assert items_of(flash_size) == ["1", "2", "4", "8"]
    port = window.combo_box("Serial Port")
    assert port.name == "Serial Port" and PORT in items_of(port)
    assert not port.getState().contains(pyatspi.STATE_EDITABLE), "a port can only be picked, not typed"
    firmware = window.firmware_box()
    assert (edit_text(firmware), items_of(firmware)) == ("Choose a firmware", [str(workdir / SAMPLE_IMAGE)])
    screenshot(app, "main-window")


def test_controls_are_named_by_their_captions_and_described_in_full(start):
    window = start().main_window()

    # Speech input users say what they see: the two Refresh buttons share their name, not their description.
    assert sorted(button.description for button in window.buttons("Refresh")) == [
        "Refresh firmware list", "Refresh serial ports"]
    assert window.button("Folder Firmware").description == "Choose firmware folder"
    assert window.control(pyatspi.ROLE_PANEL, "ChipInfo").description == "Chip information"


def test_folder_without_firmware_is_reported_before_the_window_opens(start, workdir):
    (workdir / SAMPLE_IMAGE).unlink()
    app = start()

    message = app.message()
    assert message.text == f"No firmware detected in the Folder : {workdir}"
    assert not app.has_main_window()
    message.answer("OK")
    firmware = app.main_window().firmware_box()
    assert (edit_text(firmware), items_of(firmware)) == ("", [])


def test_about_window_shows_the_name_and_the_contact_address(start, screenshot):
    app = start()
    window = app.main_window()
    window.press("About")

    about = app.window_with(pyatspi.ROLE_PUSH_BUTTON, "Close")
    assert about.title == window.title == VERSION_TITLE
    assert about.labels() == ["Flashdock", CONTACT_ADDRESS]
    screenshot(app, "about")
    about.press("Close")
    wait_until_closed(about)


def test_french_catalogue_translates_the_window_and_its_messages(start, screenshot):
    app = start(language="fr_FR.UTF-8", names=FRENCH)
    window = app.main_window()

    assert window.status() == "ARRÊTÉ"
    assert window.shows_action_buttons() and window.shows_button(FRENCH.about)
    assert edit_text(window.firmware_box()) == "Choisissez un firmware"
    # The chip captions are not translatable texts.
    assert [label.name for label in window.chip_labels()] == ["Mac Address :", "Flash Size : ", "Chip ID :"]
    screenshot(app, "french")

    window.press(FRENCH.flash)
    message = app.message()
    assert message.text == "Veuillez choisir un firmware ou une option"
    message.answer("OK")
