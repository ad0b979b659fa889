#!/usr/bin/env bash
# Builds Qt 6.4.2 for 64-bit Windows from Debian's own qt6-base source with mingw-w64, only what Flashdock needs
# (Core, Gui, Widgets, the Windows platform plug-in and style), and installs it into a cache folder outside the
# work tree. A second run finds it there and does nothing. Prints the cache folder on its last line.
#   FLASHDOCK_QT_WINDOWS: the cache folder (default ~/.cache/flashdock/qt6.4.2-mingw-x86_64)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
source scripts/packages.sh
source scripts/windows-qt-folder.sh

prefix=$QT_WINDOWS_DIR
stamp=$QT_WINDOWS_STAMP
if [ -f "$stamp" ]; then
    echo "$prefix"
    exit 0
fi

# Debian's host tools (moc, rcc, uic) must be the version being cross-built, and the configure options below were
# checked for Qt 6.4.2, Debian 12's, only: another version would start a long build that may fail at its end.
ensure_packages dpkg-dev g++-mingw-w64-x86-64 ninja-build cmake qt6-base-dev qt6-base-dev-tools
host_version=$(dpkg-query -W -f='${Version}' qt6-base-dev)
case "$host_version" in
6.4.2*) ;;
*)
    echo "This system's Qt is $host_version; Qt for Windows is built from Debian 12's Qt 6.4.2 only, whose" \
        "configure options were checked (see the README, Windows). The Windows step tests the rest without it." >&2
    exit 1
    ;;
esac

# apt-get source needs a deb-src entry: the system's own deb entries, with Types: deb-src.
src_list=/etc/apt/sources.list.d/flashdock-deb-src.sources
if [ ! -f "$src_list" ]; then
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources | as_root tee "$src_list" >/dev/null
fi
as_root apt-get update -qq

work="$prefix.work"
rm -rf "$work"
mkdir -p "$work"
cd "$work"
apt-get source --download-only "qt6-base=$host_version"
# dpkg-source applies Debian's patches, as Debian's own build does.
dpkg-source -x qt6-base_*.dsc source >/dev/null

started=$(date +%s)
# Off: every module and feature Flashdock does not use. The Debian tarball strips the tablet library
# (tabletevent); direct2d would build a second copy of the platform plug-in; with OpenGL off, 6.4.2 needs
# INPUT_opengl=no and no DirectWrite 3 to compile and link the platform plug-in (GDI fonts are its default).
cmake -S source -B build -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw.cmake" -DFLASHDOCK_MINGW_ARCH=x86_64 \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DQT_BUILD_TESTS=OFF -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_BENCHMARKS=OFF \
    -DFEATURE_dbus=OFF -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_printsupport=OFF \
    -DFEATURE_testlib=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF -DFEATURE_vulkan=OFF \
    -DFEATURE_icu=OFF -DFEATURE_zstd=OFF -DFEATURE_jpeg=OFF -DFEATURE_gif=OFF \
    -DFEATURE_fontconfig=OFF -DFEATURE_freetype=OFF \
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_doubleconversion=OFF \
    -DFEATURE_system_png=OFF -DFEATURE_system_harfbuzz=OFF \
    -DFEATURE_tabletevent=OFF -DFEATURE_direct2d=OFF \
    -DINPUT_opengl=no -DFEATURE_opengl=OFF -DFEATURE_directwrite3=OFF
cmake --build build -j "$(nproc)"
cmake --install build
finished=$(date +%s)

cd "$prefix"
rm -rf "$work"
printf 'Qt %s for Windows x86_64, built in %d s on %d cores (%s)\n' "$host_version" \
    $((finished - started)) "$(nproc)" "$(date -u +%F)" >"$stamp"
cat "$stamp"
echo "$prefix"
