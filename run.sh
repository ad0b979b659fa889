#!/usr/bin/env bash
# Installs the Debian packages the program needs, builds Flashdock and the simulated flashing tool into build/,
# and starts Flashdock in the demo folder build/demo, beside the simulated tool as esptool.exe. Run it, from
# anywhere: ./run.sh [Flashdock's options]. It needs a display; xvfb-run -a ./run.sh gives it a virtual one.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/packages.sh
source scripts/build.sh
source scripts/demo.sh

ensure_packages "${BUILD_PACKAGES[@]}"
# Only the program and the simulated tool, so no test library is needed.
BUILD_ONLY="flashdock esptool-sim" configure_and_build build -DFLASHDOCK_TESTS=OFF -DFLASHDOCK_BENCHMARKS=OFF
prepare_demo build

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "Flashdock is built (build/flashdock) but there is no display to show its window on." >&2
    echo "Start it from a desktop session, or on a virtual display:" >&2
    echo "    apt-get install xvfb xauth && xvfb-run -a ./run.sh" >&2
    exit 1
fi
start_demo_board
cd "$DEMO_DIR"
# Not exec: the demo's board is stopped when Flashdock ends.
../flashdock "$@"
