#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the package need, checks the code's format and the
# direction of its includes, builds into build/ and runs the whole suite there, the Debian package and the
# end-to-end suite included, then the same suite under AddressSanitizer and UndefinedBehaviorSanitizer
# (build-sanitize/), then the Windows layer under Wine (scripts/windows.sh). Run it: ./test.sh, as CI does;
# FLASHDOCK_SKIP_WINDOWS=1 ./test.sh leaves the Windows step out.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/packages.sh
source scripts/build.sh

ensure_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${PACKAGING_PACKAGES[@]}" "${E2E_PACKAGES[@]}"

echo "== code format"
scripts/check-format.sh
echo "== include direction"
scripts/check-includes.sh

export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

echo "== build"
configure_and_build build -DFLASHDOCK_TESTS=ON -DFLASHDOCK_BENCHMARKS=ON
echo "== tests"
(cd build && ctest --output-on-failure -j "$jobs")

echo "== build with sanitizers"
configure_and_build build-sanitize -DFLASHDOCK_SANITIZE=ON -DFLASHDOCK_TESTS=ON -DFLASHDOCK_BENCHMARKS=OFF
echo "== tests with sanitizers (the end-to-end suite and the package ran above)"
(cd build-sanitize && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
    LSAN_OPTIONS=suppressions="$PWD/../tests/support/lsan.supp":print_suppressions=0 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --output-on-failure -j "$jobs" -LE "e2e|package")

# The Windows layer, cross-built and tested under Wine; FLASHDOCK_SKIP_WINDOWS=1 leaves it out.
if [ -z "${FLASHDOCK_SKIP_WINDOWS:-}" ]; then
    scripts/windows.sh
fi
