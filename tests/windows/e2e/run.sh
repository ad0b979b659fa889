#!/usr/bin/env bash
# Runs the Windows end-to-end test: installs the Windows folder from a cross build, as a user gets it, and drives
# flashdock.exe from there under Wine, in a Wine prefix of its own on a virtual display of its own. Everything
# started here is stopped on the way out, also on failure.
#
#   tests/windows/e2e/run.sh BUILD ESPTOOL_SIM_EXE [pytest arguments]
#
# BUILD is the cross build with the whole program; FLASHDOCK_E2E_SCREENSHOTS=docs also refreshes docs/windows.png.
set -euo pipefail

if [ $# -lt 2 ]; then
    echo "usage: $0 BUILD ESPTOOL_SIM_EXE [pytest arguments]" >&2
    exit 2
fi
here=$(dirname "$(realpath "$0")")
build=$(realpath "$1")
export ESPTOOL_SIM_PROGRAM
ESPTOOL_SIM_PROGRAM=$(realpath "$2")
shift 2

source "$here/../../../scripts/wine.sh"
source "$here/../../../scripts/virtual-display.sh"
start_virtual_display

# The folder exactly as installed: it holds nothing of the build folder's, so a library it lacks shows here.
export FLASHDOCK_WINDOWS_FOLDER="$scratch/Flashdock"
cmake --install "$build" --prefix "$FLASHDOCK_WINDOWS_FOLDER" --strip >"$scratch/install.log" ||
    { cat "$scratch/install.log" >&2; exit 1; }

# A fresh prefix, so nothing installed earlier helps the program.
export WINEPREFIX="$build/e2e-wineprefix" WINEDEBUG=-all
rm -rf "$WINEPREFIX"
trap '"$wineserver" -k || true; stop_started' EXIT
start_wine_prefix "$scratch/wineprefix.log"
# Wine draws the windows' frames itself, as Windows does: each X window is then a whole Windows window.
"$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /t REG_SZ /d N /f >/dev/null

# A failed test leaves a picture of the screen and the program's output here.
export FLASHDOCK_E2E_ARTIFACTS="$build/e2e-artifacts"
rm -rf "$FLASHDOCK_E2E_ARTIFACTS"
export PYTHONDONTWRITEBYTECODE=1
# What the Linux end-to-end suite shares with this one.
export PYTHONPATH="$here/../../e2e${PYTHONPATH:+:$PYTHONPATH}"
# Debian's interpreter, which has python3-xlib, whatever python3 comes first on PATH.
/usr/bin/python3 -m pytest --rootdir "$here" -p no:cacheprovider -v "$here" "$@"
