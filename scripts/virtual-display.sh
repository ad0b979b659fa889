# A virtual display of a script's own, and the processes it starts stopped again on the way out, also on
# failure. Sourced by the end-to-end suite and the window's figures, which then call start_virtual_display.

started=() # processes to stop on the way out, in the order started
stop_started() { # last started, first stopped
    local i
    for ((i = ${#started[@]} - 1; i >= 0; i--)); do
        kill "${started[i]}" 2>/dev/null || true
        wait "${started[i]}" 2>/dev/null || true
    done
    rm -rf "$scratch"
}
scratch=$(mktemp -d)
trap stop_started EXIT

# Xvfb picks a free display number itself, so scripts running side by side never share one, and writes it
# once it accepts connections; DISPLAY names it from then on.
start_virtual_display() {
    local display
    mkfifo "$scratch/display"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$scratch/display" 2>"$scratch/xvfb.log" &
    started+=($!)
    read -r -t 60 display <"$scratch/display" || true
    if [ -z "${display:-}" ]; then
        echo "Xvfb did not start:" >&2
        cat "$scratch/xvfb.log" >&2
        exit 1
    fi
    export DISPLAY=":$display"
}
