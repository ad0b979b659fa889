#!/usr/bin/env bash
# Figures of the real program on a virtual display of its own, each the median of several runs:
#
#   start   cold start, from the exec to the main window mapped, beside a minimal Qt window (a main window
#           with one label, bench/minimal_window.cpp) built the same way; the two alternate, run by run.
#   flood   100 MB of tool output through the window: a Flash run of a stand-in tool (bench/bench_tool.cpp)
#           that prints write_flash progress lines as fast as the pipe takes them. Total time, peak memory,
#           how late the window answers a ping during the run, and the stall from the tool's end to STOPPED
#           shown; beside it, the same tool into a bare pipe reader.
#   silent  the program's CPU use while a tool that prints nothing runs, in % of one core.
#   speed   Flash of a 1 MB image and Backup of 4 MB through the window at 115200 and 921600 baud, against the
#           simulated tool (esptool-sim) run directly by hyperfine at the same rate and pace; and a Flash at
#           921600 over a link that carries only 230400, which falls back twice, against the direct runs of its
#           three attempts. Not part of "all": at a real board's pace one run of each takes about 20 minutes.
#
#   bench/window-figures.sh [start|flood|silent|speed|all] [BUILD_FOLDER]      (default: all, build-bench)
#
# Runs: FIGURES_START_RUNS (20), FIGURES_FLOOD_RUNS (3), FIGURES_SILENT_RUNS (3), FIGURES_SPEED_RUNS (1);
# FIGURES_FLOOD_MB (100), FIGURES_SILENT_SECONDS (10), FIGURES_SPEED_PACE (1: the simulated tool as slow as a
# real board; N: N times as fast). Run it from anywhere; it installs the packages it needs first
# and builds what it measures into a build folder of its own, optimised as the program's package is
# (RelWithDebInfo: -O2, NDEBUG).
set -euo pipefail

what=${1:-all}
case $what in start | flood | silent | speed | all) ;; *)
    echo "usage: $0 [start|flood|silent|speed|all] [BUILD_FOLDER]" >&2
    exit 2
    ;;
esac
source_root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${2:-$source_root/build-bench}")
program=$build/flashdock
probe=$build/bench/window_probe

# A session bus of our own, as on a desktop: without one each program would start a bus of its own. Before
# that, once: what the figures need installed, and the programs they measure built.
if [ -z "${FIGURES_INSIDE:-}" ]; then
    (
        cd "$source_root"
        source scripts/packages.sh
        source scripts/build.sh
        ensure_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${E2E_PACKAGES[@]}"
        BUILD_ONLY="flashdock minimal_window window_probe bench_tool esptool-sim" \
            configure_and_build "$build" -DFLASHDOCK_TESTS=ON -DFLASHDOCK_BENCHMARKS=ON
    ) >/dev/null
    export FIGURES_INSIDE=1
    exec dbus-run-session -- "$0" "$@" 2> >(grep -v "Failed to set fd limit" >&2)
fi

source "$source_root/scripts/virtual-display.sh"
start_virtual_display
program_pid=
probe_pid=
# The program under measurement and its probe, whichever run, stopped before what virtual-display.sh started.
add_cleanup '[ -z "$probe_pid" ] || kill "$probe_pid" 2>/dev/null'
add_cleanup '[ -z "$program_pid" ] || kill "$program_pid" 2>/dev/null'
export QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$scratch/runtime LANG=C.UTF-8 LC_ALL=
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset QT_LINUX_ACCESSIBILITY_ALWAYS_ON
# One port beyond the machine's own, so there is always one to choose.
export FLASHDOCK_EXTRA_PORTS=BENCH0

# The program's working folder: the stand-in tool as esptool.exe, and an image, so that no message about an
# empty firmware folder comes before the window.
work=$scratch/work
mkdir "$work"
cp "$build/bench/bench_tool" "$work/esptool.exe"
# An application image's first byte, so Flashdock writes it without asking.
{ printf '\351'; head -c 65535 /dev/zero; } >"$work/image.bin"

median() { # of the numbers on standard input
    sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'
}

# The start of an awk program over lines of key=value pairs: median(KEY) of all the values of KEY, and the
# verdict on a goal.
# shellcheck disable=SC2016 # awk's own variables
median_of_fields='
    { for (i = 1; i <= NF; i++) if (split($i, pair, "=") == 2) values[pair[1], ++count[pair[1]]] = pair[2] + 0 }
    function median(key,    n, i, j, v, sorted) {
        n = count[key]
        for (i = 1; i <= n; i++) {
            v = values[key, i]
            for (j = i - 1; j >= 1 && sorted[j] > v; j--) sorted[j + 1] = sorted[j]
            sorted[j + 1] = v
        }
        return n % 2 ? sorted[(n + 1) / 2] : (sorted[n / 2] + sorted[n / 2 + 1]) / 2
    }
    function verdict(met) { return met ? "met" : "NOT met" }
    function runs(key,    i, text) {
        for (i = 1; i <= count[key]; i++) text = text (i > 1 ? " " : "") values[key, i]
        return text
    }
'

# The centre of a control of the main window, or the point X,Y from its left top, in window coordinates,
# from its layout.
widget_point() { # name [x y]
    /usr/bin/python3 - "$source_root/app/Unit1.ui" "$@" <<'EOF'
import sys
import xml.etree.ElementTree as ElementTree

layout, name = sys.argv[1], sys.argv[2]
widget = ElementTree.parse(layout).find(f".//widget[@name='{name}']")
rect = widget.find("property[@name='geometry']/rect")
x, y, width, height = (int(rect.find(k).text) for k in ("x", "y", "width", "height"))
dx, dy = (int(v) for v in sys.argv[3:5]) if len(sys.argv) > 3 else (width // 2, height // 2)
print(x + dx, y + dy)
EOF
}

# ---- start ----

start_once() { # program, name of its results
    (cd "$work" && "$probe" start "$1") >>"$scratch/start-$2"
}

figures_start() {
    local runs=${FIGURES_START_RUNS:-20} i
    echo "== cold start, exec to main window mapped: $runs alternating runs each (after one warm-up each)"
    (cd "$work" && "$probe" start "$program" && "$probe" start "$build/bench/minimal_window") >/dev/null
    : >"$scratch/start-flashdock"
    : >"$scratch/start-minimal"
    for ((i = 0; i < runs; i++)); do
        # Either one first in turn, so neither always meets the machine as the other left it.
        if ((i % 2 == 0)); then
            start_once "$program" flashdock
            start_once "$build/bench/minimal_window" minimal
        else
            start_once "$build/bench/minimal_window" minimal
            start_once "$program" flashdock
        fi
    done
    local flashdock minimal
    flashdock=$(median <"$scratch/start-flashdock")
    minimal=$(median <"$scratch/start-minimal")
    printf '  flashdock       median %7.1f ms   (runs: %s)\n' "$flashdock" "$(sort -g "$scratch/start-flashdock" | xargs)"
    printf '  minimal window  median %7.1f ms   (runs: %s)\n' "$minimal" "$(sort -g "$scratch/start-minimal" | xargs)"
    awk -v a="$flashdock" -v b="$minimal" \
        'BEGIN { r = a / b; printf "  ratio %.2f (goal at most 1.15): %s\n", r, r <= 1.15 ? "met" : "NOT met" }'
}

# ---- a Flash run in the real window ----

window=

# Starts the program in FOLDER, with the tool settings given as NAME=VALUE arguments, and waits for its main
# window.
start_program() { # folder, settings
    local folder=$1
    shift
    (cd "$folder" && exec env "$@" "$program") 2>>"$scratch/program.log" &
    program_pid=$!
    window=$(timeout 60 xdotool search --sync --onlyvisible --pid "$program_pid" | head -n 1) || true
    [ -n "$window" ] || {
        echo "the program showed no window:" >&2
        cat "$scratch/program.log" >&2
        exit 1
    }
}

end_program() {
    kill "$program_pid"
    wait "$program_pid" 2>/dev/null || true
    program_pid=
}

# As a user does it: a port and the image chosen with the mouse wheel over their boxes, then Flash.
press_flash() {
    # shellcheck disable=SC2046 # the point is two words
    xdotool mousemove --window "$window" $(widget_point cbbPort) click 5
    # shellcheck disable=SC2046
    xdotool mousemove --window "$window" $(widget_point cbbFirmware) click 5
    # shellcheck disable=SC2046
    xdotool mousemove --window "$window" $(widget_point btnStart) click 1
}

# The point of the status strip the probe watches: right of the caption, whose letters begin at the strip's left
# edge, on the strip's colour alone.
status_point() {
    widget_point lblStatut 600 18
}

# One flood run; appends its figures, and the program's peak resident memory, to FILE.
flood_run() { # marks folder, bytes, file
    local marks=$1 bytes=$2 file=$3 figures
    mkdir "$marks"
    start_program "$work" BENCH_TOOL_BYTES="$bytes" BENCH_TOOL_MARKS="$marks"
    # shellcheck disable=SC2046 # the point is two words
    coproc PROBE { "$probe" run "$window" "$marks" $(status_point); }
    probe_pid=${PROBE_PID:?}
    read -r _ <&"${PROBE[0]}" # ready
    press_flash
    read -r figures <&"${PROBE[0]}"
    wait "$probe_pid"
    probe_pid=
    echo "$figures peak_rss_mb=$(awk '/^VmHWM:/ { printf "%.1f", $2 / 1024 }' "/proc/$program_pid/status")" >>"$file"
    end_program
}

# The same output into a reader that only empties the pipe, 4096 bytes at a time as the program reads it.
bare_pipe_run() { # marks folder, bytes, file
    local marks=$1 bytes=$2 file=$3
    mkdir "$marks"
    BENCH_TOOL_BYTES=$bytes BENCH_TOOL_MARKS=$marks "$work/esptool.exe" | dd bs=4096 of=/dev/null status=none
    awk 'NR == 1 { start = $1 } NR == 2 { printf "bare_ms=%.1f\n", ($1 - start) / 1e6 }' \
        "$marks/started" "$marks/exited" >>"$file"
}

figures_flood() {
    local runs=${FIGURES_FLOOD_RUNS:-3} megabytes=${FIGURES_FLOOD_MB:-100} i
    local bytes=$((megabytes * 1000 * 1000))
    echo "== $megabytes MB of write_flash progress lines through the window: $runs runs, alternating with the bare pipe"
    : >"$scratch/flood"
    : >"$scratch/bare"
    for ((i = 0; i < runs; i++)); do
        flood_run "$scratch/flood-marks-$i" "$bytes" "$scratch/flood"
        bare_pipe_run "$scratch/bare-marks-$i" "$bytes" "$scratch/bare"
    done
    awk "$median_of_fields"'
    END {
        printf "  medians of %d runs; per run: total %s ms; peak %s MB; ping p99 %s ms; stall %s ms\n", count["total_ms"],
            runs("total_ms"), runs("peak_rss_mb"), runs("ping_p99_ms"), runs("stall_ms")
        total = median("total_ms"); bare = median("bare_ms"); rss = median("peak_rss_mb"); stall = median("stall_ms")
        p99 = median("ping_p99_ms"); lost = median("unanswered")
        printf "  total, tool start to STOPPED shown  %9.1f ms (%.1f x the bare pipe reader: %.1f ms)\n", total, total / bare, bare
        printf "  the tool itself, start to end       %9.1f ms\n", median("tool_ms")
        printf "  peak resident memory                %9.1f MB (goal at most 200): %s\n", rss, verdict(rss <= 200)
        printf "  window answers a ping, p50 / p99    %6.1f / %.1f ms, longest %.1f ms, %d unanswered (goal p99 at most 100): %s\n",
            median("ping_p50_ms"), p99, median("ping_max_ms"), lost, verdict(p99 <= 100 && lost == 0)
        printf "  stall, tool end to STOPPED shown    %9.1f ms (goal at most 100): %s\n", stall, verdict(stall <= 100)
    }' "$scratch/flood" "$scratch/bare"
}

# ---- silent ----

# The CPU time of all the program's threads so far, in nanoseconds, with the list of threads counted.
program_cpu() {
    local threads
    threads=$(find "/proc/$program_pid/task" -mindepth 1 -maxdepth 1 -printf '%f\n' | sort | xargs)
    echo "$(cd "/proc/$program_pid/task" && cat ./*/schedstat | awk '{ sum += $1 } END { print sum }') $threads"
}

figures_silent() {
    local runs=${FIGURES_SILENT_RUNS:-3} seconds=${FIGURES_SILENT_SECONDS:-10} i
    echo "== CPU of the program while a silent tool runs: $runs runs, $seconds s measured in each"
    : >"$scratch/silent"
    for ((i = 0; i < runs; i++)); do
        local marks=$scratch/silent-marks-$i
        mkdir "$marks"
        # The tool stays silent a second longer on either side of the measured time.
        start_program "$work" BENCH_TOOL_SILENT_MS=$(((seconds + 2) * 1000)) BENCH_TOOL_MARKS="$marks"
        press_flash
        timeout 30 bash -c "until [ -e '$marks/started' ]; do sleep 0.01; done" || {
            echo "the tool did not start" >&2
            exit 1
        }
        sleep 1
        local before after
        before=$(program_cpu)
        sleep "$seconds"
        after=$(program_cpu)
        if [ -e "$marks/exited" ]; then
            echo "the tool ended before the measurement did" >&2
            exit 1
        fi
        # A thread that came or went would take its time with it.
        if [ "${before#* }" != "${after#* }" ]; then
            echo "the program's threads changed while measured" >&2
            exit 1
        fi
        awk -v a="${before%% *}" -v b="${after%% *}" -v s="$seconds" 'BEGIN { printf "%.3f\n", (b - a) / (s * 1e7) }' \
            >>"$scratch/silent"
        end_program
    done
    local cpu
    cpu=$(median <"$scratch/silent")
    awk -v c="$cpu" -v runs="$(xargs <"$scratch/silent")" \
        'BEGIN { printf "  median %.3f %% of one core (runs: %s) (goal under 1 %%): %s\n", c, runs, c < 1 ? "met" : "NOT met" }'
}

# ---- speed ----

speed_work=$scratch/speed
speed_runs=${FIGURES_SPEED_RUNS:-1}
speed_pace=${FIGURES_SPEED_PACE:-1}
simulator=$build/esptool-sim
# The port the figures use: the last of the list, after the machine's own.
speed_port=$FLASHDOCK_EXTRA_PORTS

# The folder the program starts in: the stand-in tool, which runs the simulated tool between its marks, and a
# 1 MB application image.
prepare_speed() {
    mkdir -p "$speed_work/chips"
    cp "$build/bench/bench_tool" "$speed_work/esptool.exe"
    { printf '\351'; head -c $((1024 * 1024 - 1)) /dev/urandom; } >"$speed_work/image.bin"
}

# Picks an item of a drop-down list as a user does with the keyboard: a click opens the list, the keys go to the
# item (a digit to the first that begins with it, End to the last), Return takes it.
pick_with_keys() { # box, keys
    # shellcheck disable=SC2046 # the point is two words
    xdotool mousemove --window "$window" $(widget_point "$1") click 1
    sleep 0.5
    xdotool key "$2" Return
    sleep 0.2
}

# The port, the image, 4 MB and the rate chosen, then Flash or Backup; a backup is saved as the dialog offers,
# backup.bin in the working folder, which is removed first so that nothing asks to replace it.
press_transfer() { # button, first digit of the rate
    pick_with_keys cbbPort End
    # shellcheck disable=SC2046 # the point is two words
    xdotool mousemove --window "$window" $(widget_point cbbFirmware) click 5
    pick_with_keys cbbFlashSize 4
    pick_with_keys cbbSpeed "$2"
    # shellcheck disable=SC2046
    xdotool mousemove --window "$window" $(widget_point "$1") click 1
    if [ "$1" = btnBackup ]; then
        xdotool search --sync --onlyvisible --name "Save firmware" >/dev/null
        sleep 0.3
        xdotool key Return
    fi
}

# One Flash or Backup through the window; appends the probe's figures to FILE. More NAME=VALUE settings follow.
speed_window_run() { # button, first digit of the rate, file, settings
    local button=$1 digit=$2 file=$3 figures
    shift 3
    local marks
    marks=$(mktemp -d "$scratch/speed-marks-XXXX")
    rm -f "$speed_work/backup.bin"
    start_program "$speed_work" BENCH_TOOL_PROGRAM="$simulator" BENCH_TOOL_MARKS="$marks" \
        ESPTOOL_SIM_DIR="$speed_work/chips" ESPTOOL_SIM_SPEED="$speed_pace" "$@"
    # shellcheck disable=SC2046 # the point is two words
    coproc PROBE { "$probe" run "$window" "$marks" $(status_point); }
    probe_pid=${PROBE_PID:?}
    read -r _ <&"${PROBE[0]}" # ready
    press_transfer "$button" "$digit"
    local before after
    before=$(program_cpu_ms)
    read -r figures <&"${PROBE[0]}"
    after=$(program_cpu_ms)
    wait "$probe_pid"
    probe_pid=
    echo "$figures cpu_ms=$((after - before))" >>"$file"
    end_program
}

# The CPU time of the program so far, its ended threads' too, in milliseconds (to the kernel's tick).
program_cpu_ms() {
    # The fields after the command's closing parenthesis, which may itself hold blanks: utime is the 12th.
    sed 's/.*) //' "/proc/$program_pid/stat" | awk -v tick="$(getconf CLK_TCK)" '{ print ($12 + $13) * 1000 / tick }'
}

# The simulated tool run directly, as the window runs it, by hyperfine; prints the median in milliseconds. More
# NAME=VALUE settings, then the tool's arguments after --.
speed_direct_run() { # settings -- arguments
    local settings=()
    while [ "$1" != -- ]; do
        settings+=("$1")
        shift
    done
    shift
    local command
    command=$(printf '%q ' "$simulator" "$@")
    (
        cd "$speed_work"
        export ESPTOOL_SIM_DIR="$speed_work/chips" ESPTOOL_SIM_SPEED="$speed_pace" "${settings[@]}"
        # A failure is the point of some runs: the failed attempts of a fall-back.
        hyperfine --shell=none --ignore-failure --runs "$speed_runs" --style none \
            --export-json "$scratch/hyperfine.json" "$command" >/dev/null 2>&1
    )
    /usr/bin/python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["results"][0]["median"] * 1000)' \
        "$scratch/hyperfine.json"
}

transfer_arguments() { # button, rate
    if [ "$1" = btnStart ]; then
        echo --baud "$2" --port "$speed_port" write_flash --flash_mode dio --flash_size 4MB --flash_freq keep 0x0 \
            image.bin
    else
        echo --baud "$2" --port "$speed_port" read_flash 0x0 0x400000 backup.bin
    fi
}

figures_speed() {
    echo "== Flash 1 MB and Backup 4 MB through the window and by the simulated tool alone, $speed_runs runs each," \
        "at $speed_pace times a board's pace"
    prepare_speed
    local button rate digit direct name i
    for button in btnStart btnBackup; do
        for rate in 115200 921600; do
            digit=${rate:0:1}
            name=$([ "$button" = btnStart ] && echo "Flash 1 MB " || echo "Backup 4 MB")
            # shellcheck disable=SC2046 # the arguments are words
            direct=$(speed_direct_run -- $(transfer_arguments "$button" "$rate"))
            : >"$scratch/speed-window"
            for ((i = 0; i < speed_runs; i++)); do
                speed_window_run "$button" "$digit" "$scratch/speed-window"
            done
            awk -v n="$name" -v r="$rate" -v d="$direct" "$median_of_fields"'
            END {
                w = median("total_ms")
                printf "  %s at %6d baud: window %8.1f ms, tool alone %8.1f ms: %.3f times (goal at most 1.02): %s\n",
                    n, r, w, d, w / d, verdict(w / d <= 1.02)
                printf "      per run: total %s ms; the tool under the window %s ms; its end to STOPPED shown %s ms;" \
                    " the program'"'"'s CPU %s ms\n", runs("total_ms"), runs("tool_ms"), runs("stall_ms"), runs("cpu_ms")
            }' "$scratch/speed-window"
        done
    done

    echo "== Flash 1 MB at 921600 over a link that carries only 230400: two failed attempts, then 230400"
    local link="ESPTOOL_SIM_LINK=$speed_port=230400" failed921 failed460 carried
    # shellcheck disable=SC2046 # the arguments are words
    failed921=$(speed_direct_run "$link" -- $(transfer_arguments btnStart 921600))
    # shellcheck disable=SC2046
    failed460=$(speed_direct_run "$link" -- $(transfer_arguments btnStart 460800))
    # shellcheck disable=SC2046
    carried=$(speed_direct_run "$link" -- $(transfer_arguments btnStart 230400))
    : >"$scratch/speed-fallback"
    for ((i = 0; i < speed_runs; i++)); do
        speed_window_run btnStart 9 "$scratch/speed-fallback" "$link"
    done
    awk -v a="$failed921" -v b="$failed460" -v c="$carried" "$median_of_fields"'
    END {
        w = median("total_ms"); cost = w - c; failed = a + b
        printf "  window %.1f ms (runs: %s); tool alone: 921600 failing %.1f ms, 460800 failing %.1f ms, 230400 %.1f ms\n",
            w, runs("total_ms"), a, b, c
        printf "  the fall-back costs %.1f ms beyond a direct 230400, the failed attempts alone %.1f ms: %.1f ms more (goal at most 1000): %s\n",
            cost, failed, cost - failed, verdict(cost - failed <= 1000)
    }' "$scratch/speed-fallback"
}

if [ "$what" = all ]; then
    figures_start
    figures_flood
    figures_silent
else
    "figures_$what"
fi
