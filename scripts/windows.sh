#!/usr/bin/env bash
# The Windows step of test.sh: installs the mingw-w64 compilers and Wine, and cross-builds the toolkit-free
# layer with mingw-w64 into build-win32/ and build-win64/. The 32-bit target is built only, since this
# machine's kernel runs no 32-bit programs and Wine cannot either; the 64-bit build of the same code is built
# and its tests run under Wine. Run by test.sh, or alone: scripts/windows.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
source scripts/build.sh

ensure_packages g++-mingw-w64-i686 g++-mingw-w64-x86-64 wine64

wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64
export WINEPREFIX="$PWD/build-win64/wineprefix"
export WINEDEBUG=-all

echo "== Windows 32-bit: build"
configure_and_build build-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw.cmake -DFLASHDOCK_MINGW_ARCH=i686
echo "== Windows 64-bit: build"
configure_and_build build-win64 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw.cmake -DFLASHDOCK_MINGW_ARCH=x86_64 \
    -DFLASHDOCK_WINEPREFIX="$WINEPREFIX"

echo "== Windows 64-bit: tests under Wine"
# One server for every Wine process of the step: each start then costs a tenth of a second instead of seconds.
mkdir -p "$WINEPREFIX"
"$wineserver" -p
trap '"$wineserver" -k || true' EXIT
# Creates the prefix on the first run. Console programs need neither Mono nor Gecko, whose installers
# would be offered otherwise.
WINEDLLOVERRIDES="mscoree,mshtml=" "$wine" cmd /c exit 0 >build-win64/wineprefix.log 2>&1 ||
    { cat build-win64/wineprefix.log; exit 1; }
(cd build-win64 && ctest --output-on-failure)
