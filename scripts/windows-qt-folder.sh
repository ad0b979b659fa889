# Where scripts/windows-qt.sh installs Qt for Windows, and where scripts/windows.sh looks for it:
# FLASHDOCK_QT_WINDOWS, or a folder of the user's cache. Sourced by both.
QT_WINDOWS_DIR=${FLASHDOCK_QT_WINDOWS:-${XDG_CACHE_HOME:-$HOME/.cache}/flashdock/qt6.4.2-mingw-x86_64}
QT_WINDOWS_STAMP="$QT_WINDOWS_DIR/flashdock-build.txt" # written last, once the folder is whole
