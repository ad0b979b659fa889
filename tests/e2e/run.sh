#!/usr/bin/env bash
# Runs the end-to-end suite against a built Flashdock on a virtual display of its own, with its own D-Bus
# session and accessibility bus. Everything started here is stopped on the way out, also on failure.
#
#   tests/e2e/run.sh FLASHDOCK ESPTOOL_SIM [pytest arguments]
#
# FLASHDOCK_E2E_SCREENSHOTS=docs also refreshes the pictures of the user guide.
set -euo pipefail

if [ $# -lt 2 ]; then
    echo "usage: $0 FLASHDOCK ESPTOOL_SIM [pytest arguments]" >&2
    exit 2
fi
here=$(dirname "$(realpath "$0")")

# First pass: a session bus, which dbus-run-session stops when we end; then this script again inside it.
if [ -z "${FLASHDOCK_E2E_INSIDE:-}" ]; then
    export FLASHDOCK_E2E_INSIDE=1
    exec dbus-run-session -- "$0" "$@"
fi

source "$here/../../scripts/virtual-display.sh"
start_virtual_display

/usr/libexec/at-spi-bus-launcher --launch-immediately &
stop_on_exit $!

export FLASHDOCK_PROGRAM ESPTOOL_SIM_PROGRAM
FLASHDOCK_PROGRAM=$(realpath "$1")
ESPTOOL_SIM_PROGRAM=$(realpath "$2")
shift 2
# A failed test leaves a picture of the screen and the program's output here.
export FLASHDOCK_E2E_ARTIFACTS
FLASHDOCK_E2E_ARTIFACTS=$(dirname "$FLASHDOCK_PROGRAM")/e2e-artifacts
rm -rf "$FLASHDOCK_E2E_ARTIFACTS"
# No byte-code caches written into the source tree.
export PYTHONDONTWRITEBYTECODE=1

# Debian's interpreter, which has pyatspi, whatever python3 comes first on PATH.
/usr/bin/python3 -m pytest --rootdir "$here" -v "$here" "$@"
