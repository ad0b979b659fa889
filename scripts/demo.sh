# The demo: a working folder where Flashdock finds the simulated flashing tool as esptool.exe, two sample
# firmware images, two simulated chips, one on port SIM0, whose link carries every rate, and one on SIM1, whose link
# carries at most 230400 baud, so that a faster Speed falls back, and a simulated board, which prints its start as
# a board does, on port BOARD0. Sourced by run.sh, which then calls prepare_demo with its build folder and, once
# Flashdock can start, start_demo_board; anything else that runs Flashdock against the simulator can do the same.
source "$(dirname "${BASH_SOURCE[0]}")/cleanups.sh"

DEMO_PORT=SIM0
DEMO_SLOW_PORT=SIM1
DEMO_SLOW_LINK=230400
DEMO_BOARD_PORT=BOARD0
# Far longer than a board takes to plug its port in.
DEMO_BOARD_START_TENTHS=50

# Writes SIZE KiB to FILE: the byte 0xE9 that every application image begins with, so Flashdock writes it without
# asking, in place of the first of the 256 bytes 0, STEP, 2*STEP, ... (modulo 256), repeated.
write_patterned_image() { # file, size in KiB, step
    local file=$1 kibibytes=$2 step=$3
    local escapes="" escape i
    for ((i = 0; i < 256; i++)); do
        printf -v escape '\\%03o' $(((i * step) & 255))
        escapes+=$escape
    done
    # The first block with 0xE9 in place of its first byte, whose escape is four characters long.
    {
        printf '\351'"${escapes:4}"
        for ((i = 1; i < kibibytes * 4; i++)); do printf "$escapes"; done
    } >"$file"
}

# Prepares BUILD/demo and exports what Flashdock and the simulated tool read there. Sets DEMO_DIR.
prepare_demo() { # build folder
    DEMO_DIR=$(cd "$1" && pwd)/demo
    mkdir -p "$DEMO_DIR/chips"
    # Replaced only when rebuilt; cp -f also replaces a copy that is running.
    cmp -s "$1/esptool-sim" "$DEMO_DIR/esptool.exe" || cp -f "$1/esptool-sim" "$DEMO_DIR/esptool.exe"
    write_patterned_image "$DEMO_DIR/blink-demo.bin" 64 1
    write_patterned_image "$DEMO_DIR/hello-demo.bin" 256 7
    export ESPTOOL_SIM_DIR="$DEMO_DIR/chips"
    # Flashdock lists the ports the simulated tool plugs in; the demo's chips are plugged in at each start.
    export FLASHDOCK_PORT_FOLDER="$ESPTOOL_SIM_DIR/ports"
    "$DEMO_DIR/esptool.exe" plug "$DEMO_PORT" >/dev/null
    "$DEMO_DIR/esptool.exe" plug "$DEMO_SLOW_PORT" --link "$DEMO_SLOW_LINK" >/dev/null
}

# Starts the demo's simulated board on port BOARD0, a pseudo-terminal that Flashdock lists and opens as a serial
# port, and stops it on the way out. Waits until its port is plugged in; a board that cannot start (another runs
# on BOARD0) is told of, and the demo goes on without it.
start_demo_board() {
    local log="$DEMO_DIR/board.log" tenths
    "$DEMO_DIR/esptool.exe" board "$DEMO_BOARD_PORT" >"$log" 2>&1 &
    stop_on_exit $!
    for ((tenths = 0; tenths < DEMO_BOARD_START_TENTHS; tenths++)); do
        grep -q "plugged in" "$log" && return 0
        kill -0 $! 2>/dev/null || break
        sleep 0.1
    done
    echo "The simulated board on $DEMO_BOARD_PORT did not start: $(cat "$log")" >&2
}
