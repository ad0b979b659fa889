# Wine for the Windows step and its end-to-end test: Debian's 64-bit loader and server. Sourced by
# scripts/windows.sh and tests/windows/e2e/run.sh, which set WINEPREFIX.
source "$(dirname "${BASH_SOURCE[0]}")/cleanups.sh"
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64

# Starts one server for $WINEPREFIX, which then serves every Wine process of the script (each start costs a
# tenth of a second instead of seconds) until the script ends, and creates the prefix on its first run. Console
# programs need neither Mono nor Gecko, whose installers would be offered otherwise. Wine's words go to the file
# $1, shown on failure.
start_wine_prefix() {
    local log=$1
    mkdir -p "$WINEPREFIX"
    "$wineserver" -p
    add_cleanup '"$wineserver" -k'
    WINEDLLOVERRIDES="mscoree,mshtml=" "$wine" cmd /c exit 0 >"$log" 2>&1 || { cat "$log" >&2; return 1; }
    # A program that crashes ends at once, with the fault's address in its output: Wine starts no debugger, whose
    # crash window would wait for ever on a display where nobody answers it.
    local debugger='HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug'
    "$wine" reg add "$debugger" /v Debugger /t REG_SZ /d '' /f >/dev/null
    "$wine" reg add "$debugger" /v Auto /t REG_SZ /d 1 /f >/dev/null
}
