#!/usr/bin/env bash
# Fails, naming each file and what it would change, when a C++ file of ours strays from .clang-format;
# `clang-format-19 -i FILE` mends it. Run by test.sh, or alone: scripts/check-format.sh.
# One formatter release for every machine: releases format some constructs differently, and version 19 is
# packaged by Debian 12 and 13 alike.
set -euo pipefail
cd "$(dirname "$0")/.."
find app console platform runner tools tests bench -name '*.cpp' -o -name '*.h' |
    sort | xargs clang-format-19 --dry-run --Werror
