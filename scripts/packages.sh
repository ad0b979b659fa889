# The Debian packages each part of the work needs, in lists, and ensure_packages, which installs those of the
# packages named that are not installed yet (through sudo when not root), so a second run costs nothing.
# Sourced, never run: by run.sh, test.sh, scripts/windows.sh, bench/window-figures.sh and every script that
# installs what it needs; it builds nothing (scripts/build.sh does).

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

package_installed() {
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "ok installed"
}

apt_updated=no
ensure_packages() {
    local missing=()
    local package
    for package in "$@"; do
        package_installed "$package" || missing+=("$package")
    done
    [ "${#missing[@]}" -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    if [ "$apt_updated" = no ]; then
        as_root apt-get update -qq
        apt_updated=yes
    fi
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# What building and running the program needs; its captions are laid out for Debian's default font.
BUILD_PACKAGES=(cmake make g++ ccache pkg-config qt6-base-dev qt6-base-dev-tools qt6-serialport-dev qt6-tools-dev
    qt6-tools-dev-tools qt6-l10n-tools libgl-dev qt6-qpa-plugins fonts-dejavu-core libudev-dev)
# What the tests and benchmarks need on top; the window figures' probe speaks to the X server through xcb; the
# captions are measured with Noto Sans too, the default font of many desktops; the embedded version record is
# checked against the Windows resource compiler's, which the first build must find.
TEST_PACKAGES=(libgtest-dev libgmock-dev libbenchmark-dev libxcb1-dev hyperfine clang-format-19 fonts-noto-core
    binutils-mingw-w64-i686)
# What building the Debian package and checking it need: dpkg-shlibdeps and file for its computed dependencies,
# and the validators of menu entries and AppStream records.
PACKAGING_PACKAGES=(dpkg-dev file desktop-file-utils appstream)
# What the end-to-end suite needs, and bench/window-figures.sh too: a virtual display, a session bus with the
# accessibility bus, the tools that click, type, read the clipboard and take screenshots, and xrdb, which sets a
# display's Xft.dpi as a desktop's scale does.
E2E_PACKAGES=(xvfb xauth dbus-x11 at-spi2-core python3-pyatspi python3-pytest imagemagick xclip xdotool
    x11-xserver-utils)
# What the Windows step needs (scripts/windows.sh): the cross compilers and Wine; and where Qt for Windows is
# there, for the whole program: the host's lrelease for its catalogues, NSIS's makensis for its installer, and what
# its end-to-end test needs, a virtual display and the tools that click, type, read the clipboard and the screen.
WINDOWS_PACKAGES=(g++-mingw-w64-i686 g++-mingw-w64-x86-64 wine64)
WINDOWS_PROGRAM_PACKAGES=(qt6-l10n-tools nsis xvfb xdotool imagemagick xclip python3-pytest python3-xlib)
