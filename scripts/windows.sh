#!/usr/bin/env bash
# The Windows step of test.sh: installs the mingw-w64 compilers and Wine, and cross-builds with mingw-w64 into
# build-win32/ and build-win64/. The 32-bit target is built only, since this machine's kernel runs no 32-bit
# programs and Wine cannot either; the 64-bit build of the same code is built and its tests run under Wine.
# Where scripts/windows-qt.sh has built Qt for Windows, the 64-bit build is the whole program, whose window
# tests run under Wine as well, and whose end-to-end test makes its packages (build-win64/packages: the zip and
# the installer) and tests them there; otherwise the toolkit-free layer alone, said in one line.
# Run by test.sh, or alone: scripts/windows.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
source scripts/build.sh
source scripts/windows-qt-folder.sh
source scripts/wine.sh

ensure_packages "${WINDOWS_PACKAGES[@]}"

export WINEPREFIX="$PWD/build-win64/wineprefix"
export WINEDEBUG=-all

qt_windows=
if [ -f "$QT_WINDOWS_STAMP" ]; then
    qt_windows=$QT_WINDOWS_DIR
    ensure_packages "${WINDOWS_PROGRAM_PACKAGES[@]}"
else
    echo "== Windows 64-bit: no Qt for Windows in $QT_WINDOWS_DIR, so the whole program and its window tests" \
        "are left out; scripts/windows-qt.sh builds it once (half an hour or more)"
fi

echo "== Windows 32-bit: build"
configure_and_build build-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw.cmake -DFLASHDOCK_MINGW_ARCH=i686
echo "== Windows 64-bit: build${qt_windows:+ with Qt for Windows from $qt_windows}"
configure_and_build build-win64 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw.cmake -DFLASHDOCK_MINGW_ARCH=x86_64 \
    -DFLASHDOCK_WINEPREFIX="$WINEPREFIX" -DFLASHDOCK_QT_WINDOWS="$qt_windows"

echo "== Windows 64-bit: tests under Wine"
if [ -n "$qt_windows" ]; then
    # The window tests draw on a display of their own; Wine's desktop process takes it when the prefix starts.
    source scripts/virtual-display.sh
    start_virtual_display
fi
start_wine_prefix build-win64/wineprefix.log
if [ -n "$qt_windows" ]; then
    # The display has no window manager, for which Wine would wait two seconds at each window hidden; windows
    # that Wine places itself spare the window tests that wait.
    "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null
fi
# Wine 8 now and then fails to start a child process ("Internal error." from CreateProcessW, three times in
# 8,000 starts here, whatever the program); a test program that fails is run once more, and its first
# failure stays in the log above.
(cd build-win64 && ctest --output-on-failure --repeat until-pass:2)
