#!/usr/bin/env bash
# Runs a Windows program under Wine: the loader, the program and its
# arguments follow, after "--display-of DIR" when the program is to run on
# that build folder's own display (tools/display.sh), whatever DISPLAY the
# caller has: a folder's test run never shares its display with another
# run's, nor with the user's. Its output goes through a file that is shown
# as it grows. The first program of a Wine session starts Wine's own helper
# processes (services, devices, the desktop), which inherit its standard
# handles and outlive it; had they the caller's pipe, the caller (ctest)
# would wait for them, long after the program ended, until its timeout.
# Output that goes to a file already is left as it is: processes that the
# program starts and that outlive it (the hand-over's child) write there too.
set -uo pipefail
if [ "${1:-}" = --display-of ]; then
    DISPLAY=$(bash "$(dirname "$0")/display.sh" --folder "${2:?}") || exit 1
    export DISPLAY
    shift 2
fi
[ -p /dev/stdout ] || exec "$@"
out=$(mktemp)
pid=""
stop() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    exit 143
}
trap stop TERM INT HUP
trap 'rm -f "$out"' EXIT
"$@" <&0 >"$out" 2>&1 &
pid=$!
tail -s 0.1 -c +1 --pid="$pid" -f "$out"
wait "$pid"
