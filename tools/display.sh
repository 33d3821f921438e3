#!/usr/bin/env bash
# Prints the X display for Windows programs under Wine, starting a virtual
# one (Xvfb) on a fixed number when none runs there yet. One display for
# every run matters: Wine's server outlives its programs for a while, and its
# desktop stays on the display it first opened, so a new display made per
# run (xvfb-run -a) can leave later programs with a desktop that is gone.
set -euo pipefail
number=${TOLVEX_DISPLAY_NUMBER:-77}
lock="/tmp/.X$number-lock"
running() {
    local pid
    [ -e "$lock" ] && [ -e "/tmp/.X11-unix/X$number" ] || return 1
    pid=$(tr -d ' \n' <"$lock")
    [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = Xvfb ]
}
if ! running; then
    # An Xvfb of this number whose lock or socket file was removed under it
    # still answers on its abstract socket, which a program in another
    # network namespace cannot see, and it keeps a new one from starting:
    # end it first.
    if pkill -f "^Xvfb :$number " 2>/dev/null; then
        for _ in $(seq 100); do
            pgrep -f "^Xvfb :$number " >/dev/null || break
            sleep 0.05
        done
    fi
    rm -f "$lock" "/tmp/.X11-unix/X$number"
    setsid Xvfb ":$number" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 </dev/null &
    for _ in $(seq 200); do
        [ -e "/tmp/.X11-unix/X$number" ] && break
        sleep 0.05
    done
fi
echo ":$number"
