#!/usr/bin/env bash
# Fails, naming each file and line, when a lower layer includes from a higher one: nothing under platform/
# (platform/qt/ too) or runner/ may include a header of console/ or app/, and nothing under console/ a header
# of app/; none of them may include the form code that uic makes from app/'s layouts. Run by test.sh right
# after the format check, or alone: scripts/check-includes.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

layouts=$(find app -name '*.ui' -printf '%f\n' | sed 's/\.ui$//' | paste -sd '|')
include='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]'
failed=0

# Prints the offending lines of the folders given, for the layers in `higher`; fails when there are any.
check() {
    local higher=$1
    shift
    local status=0
    grep -rnE "$include((\.\./)*($higher)/|ui_($layouts)\.h)" "$@" || status=$?
    case $status in
    0)
        echo "$* must not include from ${higher//|/ or }/ or the form code: the lines above do" >&2
        failed=1
        ;;
    1) ;; # nothing found
    *) exit "$status" ;;
    esac
}

check 'console|app' platform runner
check 'app' console
exit "$failed"
