# A virtual display of a script's own, and a scratch folder, both gone again on the way out, also on failure.
# Sourced by the end-to-end suites and the window's figures, which then call start_virtual_display.
source "$(dirname "${BASH_SOURCE[0]}")/cleanups.sh"

scratch=$(mktemp -d)
add_cleanup 'rm -rf "$scratch"'

# Xvfb picks a free display number itself, so scripts running side by side never share one, and writes it
# once it accepts connections; DISPLAY names it from then on. It never resets: a server resets when its last
# client leaves (the accessibility bus launcher leaves early), and a program connecting meanwhile is refused.
start_virtual_display() {
    local display
    mkfifo "$scratch/display"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$scratch/display" 2>"$scratch/xvfb.log" &
    stop_on_exit $!
    read -r -t 60 display <"$scratch/display" || true
    if [ -z "${display:-}" ]; then
        echo "Xvfb did not start:" >&2
        cat "$scratch/xvfb.log" >&2
        exit 1
    fi
    export DISPLAY=":$display"
}
