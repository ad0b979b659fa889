#!/usr/bin/env bash
# Fails, naming each file and line, when a lower layer includes from a higher one: nothing under platform/
# (platform/qt/ too) or runner/ may include a header of console/ or app/, nor the form code that uic makes
# from app/'s layouts. Run by test.sh right after the format check, or alone: scripts/check-includes.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

layouts=$(find app -name '*.ui' -printf '%f\n' | sed 's/\.ui$//' | paste -sd '|')
status=0
grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]((\.\./)*(console|app)/|ui_($layouts)\.h)" \
    platform runner || status=$?
case $status in
0)
    echo "platform/ and runner/ must not include from console/ or app/: the lines above do" >&2
    exit 1
    ;;
1) ;; # nothing found
*) exit "$status" ;;
esac
