# Configures a build folder of this checkout and builds it, with -j set to the machine's cores. Sourced, from
# the checkout's root, by run.sh, test.sh, scripts/windows.sh and bench/window-figures.sh, which then call
# configure_and_build; it installs nothing (scripts/packages.sh does).

# Builds everything, or only the targets named in BUILD_ONLY. The build type is RelWithDebInfo unless the
# options name another.
configure_and_build() { # build folder, then extra CMake options
    local folder=$1
    shift
    cmake -S . -B "$folder" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
    # shellcheck disable=SC2086 # the targets are words
    cmake --build "$folder" -j "$(nproc)" ${BUILD_ONLY:+--target $BUILD_ONLY}
}
