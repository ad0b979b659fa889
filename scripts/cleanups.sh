# The cleanups of a script: one exit trap, to which each part of the script, and each helper it sources, adds
# its own, so that they compose. On the way out, also on failure, every cleanup runs, the last added first,
# whether or not one before it failed. Sourced by scripts/virtual-display.sh and scripts/wine.sh, and by the
# scripts that start processes of their own.
if [ -z "${cleanups_trap_set:-}" ]; then
    cleanups_trap_set=1
    cleanups=()
    # Each cleanup leaves the list before it runs: bash may enter the trap again while one waits for a process.
    run_cleanups() {
        local cleanup
        while [ "${#cleanups[@]}" -gt 0 ]; do
            cleanup=${cleanups[-1]}
            unset 'cleanups[-1]'
            eval "$cleanup" || true
        done
    }
    trap run_cleanups EXIT
fi

# A command, run on the way out; its variables are read then.
add_cleanup() {
    cleanups+=("$1")
}

# A process this script started, stopped on the way out.
stop_on_exit() {
    add_cleanup "kill $1 2>/dev/null; wait $1 2>/dev/null"
}
