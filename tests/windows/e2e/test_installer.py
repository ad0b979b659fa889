"""The installer under Wine, run silently as a deployment runs it: the folder in Program Files, the Start-menu
shortcut that starts the program in the user's documents folder, the uninstall entry with the program's version,
and an uninstaller that leaves the prefix's drive C: as it found it."""

import os
import subprocess
from pathlib import Path

import pytest

from common import SAMPLE_IMAGE, sample_image_bytes
from wine import WINE, environment_variable, host_path, registry_values, wait_for

INSTALLER = Path(os.environ["FLASHDOCK_WINDOWS_INSTALLER"])
ZIPPED_FOLDER = Path(os.environ["FLASHDOCK_WINDOWS_FOLDER"])
INSTALL_FOLDER = r"C:\Program Files\Flashdock"
UNINSTALL_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Flashdock"


def run_silently(program):
    subprocess.run([WINE, str(program), "/S"], check=True, capture_output=True, timeout=300)


def files_under(folder, leaving_out=()):
    """Every file and folder below `folder`, relative to it, links not followed; the folders named in
    `leaving_out`, relative to it, left out with what they hold."""
    found = set()
    for parent, folders, files in os.walk(folder):
        relative = os.path.relpath(parent, folder)
        folders[:] = [name for name in folders if os.path.normpath(os.path.join(relative, name)) not in leaving_out]
        found.update(os.path.normpath(os.path.join(relative, name)) for name in folders + files)
    return found


def shortcut_target_and_folder(path):
    """The program and the working folder of a shell link (.lnk), as the format lays them out: a fixed header, the
    target's item list, the target's location, then counted strings of which the third is the working folder."""
    data = path.read_bytes()

    def number(offset, size):
        return int.from_bytes(data[offset:offset + size], "little")

    def text_at(offset, wide):
        step = 2 if wide else 1
        end = offset
        while data[end:end + step] != b"\0" * step:
            end += step
        return data[offset:end].decode("utf-16-le" if wide else "latin-1")

    flags = number(0x14, 4)
    offset = 0x4C
    if flags & 0x01:  # the target's item list
        offset += 2 + number(offset, 2)
    target = None
    if flags & 0x02:  # the target's location: its local path, wide when the header is long enough to name it
        header_size, location_flags = number(offset + 4, 4), number(offset + 8, 4)
        if location_flags & 0x01:
            if header_size >= 0x24:
                target = text_at(offset + number(offset + 0x1C, 4), wide=True)
            else:
                target = text_at(offset + number(offset + 0x10, 4), wide=False)
        offset += number(offset, 4)
    strings = {}
    wide = bool(flags & 0x80)
    for flag in (0x04, 0x08, 0x10, 0x20, 0x40):  # name, relative path, working folder, arguments, icon
        if flags & flag:
            count = number(offset, 2)
            size = count * 2 if wide else count
            text = data[offset + 2:offset + 2 + size].decode("utf-16-le" if wide else "latin-1")
            strings[flag] = text.rstrip("\0")  # Wine counts the terminating NUL as well
            offset += 2 + size
    return target, strings.get(0x10)


@pytest.fixture
def drive_c():
    return host_path("C:\\")


@pytest.fixture
def churning_folders(drive_c):
    """Windows' own folder, which Wine keeps up to date, and the temporary folder, from which the uninstaller runs
    a copy of itself that Windows removes at its next start: relative to drive C:."""
    return {str(host_path(environment_variable(name)).relative_to(drive_c)) for name in ("SystemRoot", "TEMP")}


def test_installs_starts_from_its_shortcut_and_uninstalls_without_a_trace(start, drive_c, churning_folders):
    documents = environment_variable("USERPROFILE") + r"\Documents"
    start_menu = environment_variable("APPDATA") + r"\Microsoft\Windows\Start Menu\Programs"
    shortcut = host_path(start_menu + r"\Flashdock.lnk")
    install_folder = host_path(INSTALL_FOLDER)
    before = files_under(drive_c, churning_folders)
    assert not install_folder.exists() and registry_values(UNINSTALL_KEY) is None  # a fresh prefix

    run_silently(INSTALLER)

    # The folder of the zip, and the uninstaller.
    assert files_under(install_folder) == files_under(ZIPPED_FOLDER) | {"Uninstall.exe"}
    entry = registry_values(UNINSTALL_KEY)
    assert {name: entry.get(name) for name in ("DisplayName", "DisplayVersion", "UninstallString")} == {
        "DisplayName": "Flashdock",
        "DisplayVersion": "1.7.0.44",
        "UninstallString": f'"{INSTALL_FOLDER}\\Uninstall.exe"',
    }
    target, working_folder = shortcut_target_and_folder(shortcut)
    assert (target, working_folder) == (f"{INSTALL_FOLDER}\\flashdock.exe", documents)

    # An image of the user's, which the program lists there, and which the uninstaller leaves.
    image = host_path(working_folder) / SAMPLE_IMAGE
    image.write_bytes(sample_image_bytes())
    app = start(program=target, folder=host_path(working_folder))
    # The title carries the version of the program's own version record, which the uninstall entry shows too.
    assert app.main.frame.title == "Flashdock V1.7 Build 44"
    app.close()

    run_silently(install_folder / "Uninstall.exe")
    # The uninstaller runs on from a copy of itself, so that it can remove its own file.
    wait_for("the uninstall", lambda: not install_folder.exists() and registry_values(UNINSTALL_KEY) is None)
    assert not shortcut.exists()
    assert files_under(drive_c, churning_folders) == before
    assert image.read_bytes() == sample_image_bytes()
