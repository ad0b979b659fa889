#!/usr/bin/env bash
# Fails, naming each file and what it would change, when a C++ file of ours strays from .clang-format;
# `clang-format -i FILE` mends it. Run by test.sh, or alone: scripts/check-format.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
find app console platform runner tools tests bench -name '*.cpp' -o -name '*.h' |
    sort | xargs clang-format --dry-run --Werror
