"""Flashdock ended mid-run without its own clean-up, killed or left by its display: the tool ends with it, rather
than run on holding the port."""

import os
import signal
import stat
from pathlib import Path

import pytest

from common import PORT, SAMPLE_IMAGE
from conftest import virtual_display
from driver import wait_for

# A tool that says one line and then stays silent for ten minutes, as esptool does while it waits for a board that
# stopped answering: no write of its own would end it once nobody reads its output. Flashdock's search path is empty.
SLOW_TOOL = """#!/bin/sh
echo $$ > "{pid_file}"
echo "Connecting..."
exec /bin/sleep 600
"""


def process_runs(pid):
    """Whether the process exists and has not ended: one that ended and waits for its parent to collect it does not
    run, and after Flashdock's end nobody may collect the tool."""
    try:
        stat_line = Path(f"/proc/{pid}/stat").read_text()
    except FileNotFoundError:
        return False
    return stat_line[stat_line.rindex(")") + 2] not in "ZX"


@pytest.fixture
def slow_tool(workdir, tmp_path):
    """Installs the slow tool as the flashing tool; yields a function that waits for its run and returns its process
    id. Kills it afterwards if it still runs."""
    pid_file = tmp_path / "tool.pid"
    tool = workdir / "esptool.exe"
    tool.write_text(SLOW_TOOL.format(pid_file=pid_file))
    tool.chmod(tool.stat().st_mode | stat.S_IXUSR)
    started = []

    def running_tool():
        pid = int(wait_for("the tool to start", lambda: pid_file.exists() and pid_file.read_text().strip()))
        started.append(pid)
        wait_for("the tool to wait", lambda: Path(f"/proc/{pid}/comm").read_text().strip() == "sleep")
        return pid

    yield running_tool
    for pid in started:
        if process_runs(pid):
            os.kill(pid, signal.SIGKILL)


def start_flash(app, workdir):
    window = app.main_window()
    window.choose_port(PORT)
    window.choose_firmware(workdir / SAMPLE_IMAGE)
    window.choose_flash_size("1")
    window.press("Flash")


def test_tool_ends_when_flashdock_is_killed(start, workdir, slow_tool):
    app = start()
    start_flash(app, workdir)
    tool = slow_tool()

    app.process.kill()

    wait_for("the tool to end", lambda: not process_runs(tool))


def test_flashdock_and_the_tool_end_when_the_display_goes_away(start, workdir, slow_tool, tmp_path, monkeypatch):
    with virtual_display(tmp_path / "xvfb.log", (1280, 1024)) as (display, server):
        # Flashdock's display, and the one the mouse and the keyboard act on.
        monkeypatch.setenv("DISPLAY", display)
        app = start()
        start_flash(app, workdir)
        tool = slow_tool()

        server.kill()

        wait_for("Flashdock to end", lambda: app.process.poll() is not None)
        wait_for("the tool to end", lambda: not process_runs(tool))
