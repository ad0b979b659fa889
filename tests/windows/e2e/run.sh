#!/usr/bin/env bash
# Runs the Windows end-to-end test: makes the packages of a cross build, the zip of the Windows folder and its
# installer, and drives flashdock.exe under Wine as a user gets it, from the unpacked zip and as installed, in a
# Wine prefix of its own on a virtual display of its own. Everything started here is stopped on the way out, also
# on failure.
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

# The packages a user gets, made anew in BUILD/packages: the zip of the folder and the installer. The folder is
# tested as unpacked from the zip: it holds nothing of the build folder's, so a library it lacks shows here.
packages="$build/packages"
rm -rf "$packages"
cpack --config "$build/CPackConfig.cmake" -B "$packages" >"$scratch/cpack.log" 2>&1 ||
    { cat "$scratch/cpack.log" >&2; exit 1; }
zips=("$packages"/flashdock-*-win64.zip)
installers=("$packages"/flashdock-*-win64-setup.exe)
/usr/bin/python3 -m zipfile -e "${zips[0]}" "$scratch"
export FLASHDOCK_WINDOWS_FOLDER="$scratch/Flashdock" FLASHDOCK_WINDOWS_INSTALLER="${installers[0]}"

# Wine links the user's Documents folder, where the installed program starts, to the home folder: a home of the
# test's own keeps what the test puts there out of the user's.
export HOME="$scratch/home"
mkdir "$HOME"
# A fresh prefix, so nothing installed earlier helps the program.
export WINEPREFIX="$build/e2e-wineprefix" WINEDEBUG=-all
rm -rf "$WINEPREFIX"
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
