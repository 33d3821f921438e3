# What the script checks share, sourced first: a work folder, failures
# gathered and told at the end, and X servers of the check's own (started
# here, not through tools/display.sh, as another user's or another
# program's would be) that end with the check.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
work=$(mktemp -d)
failures=()
own_servers=()
# Commands to run at exit, before the work folder goes.
exit_hooks=()
on_exit() {
    local hook pid
    for hook in "${exit_hooks[@]}"; do eval "$hook"; done
    for pid in "${own_servers[@]}"; do kill "$pid" 2>/dev/null; done
    rm -rf "$work"
}
trap on_exit EXIT

fail() { failures+=("$*"); }
finish() {
    if [ ${#failures[@]} -gt 0 ]; then
        printf 'FAILED: %s\n' "${failures[@]}"
        exit 1
    fi
    echo "ok"
    exit 0
}
skip() {
    echo "skipped: $*"
    exit 77
}
command -v Xvfb >/dev/null || skip "no Xvfb"
command -v xdpyinfo >/dev/null || skip "no xdpyinfo (x11-utils)"

# The process id that holds display :N by its lock file.
server_of() { tr -d ' \n' 2>/dev/null <"/tmp/.X$1-lock"; }
# An X server that runs (an ended one stays a zombie until it is reaped).
alive() {
    [ -n "$1" ] && [ "$(cat "/proc/$1/comm" 2>/dev/null)" = Xvfb ] &&
        [ "$(sed 's/^.*) //' "/proc/$1/stat" 2>/dev/null | cut -c1)" != Z ]
}
answers() { xdpyinfo -display "$1" >/dev/null 2>&1; }

# Starts an X server of the check's own on a free number from 600 up (away
# from the numbers tools/display.sh takes) and sets `number` and `pid`.
start_own_server() {
    local n
    for ((n = 600; n < 700; n++)); do
        [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
        setsid Xvfb ":$n" -screen 0 640x480x24 -nolisten tcp </dev/null >/dev/null 2>&1 &
        pid=$!
        for _ in $(seq 200); do
            alive "$pid" || break
            if answers ":$n" && [ "$(server_of "$n")" = "$pid" ]; then
                number=$n
                own_servers+=("$pid")
                return 0
            fi
            sleep 0.05
        done
        kill "$pid" 2>/dev/null
    done
    echo "no X server of the check's own could start"
    exit 1
}

# Holds a display number on which no X server can answer while the check
# runs: its lock file is made here (so neither another check nor
# tools/display.sh starts a server there) and removed at exit. A number
# whose files are gone may still be held by a server on its abstract
# socket (the display check makes one so): one that answers is passed by.
# Sets `silent`.
hold_silent_number() {
    local n
    for ((n = 600; n < 700; n++)); do
        [ -e "/tmp/.X11-unix/X$n" ] && continue
        (set -o noclobber; printf '%10d\n' $$ >"/tmp/.X$n-lock") 2>/dev/null || continue
        if answers ":$n"; then
            rm -f "/tmp/.X$n-lock"
            continue
        fi
        silent=$n
        exit_hooks+=("rm -f /tmp/.X$n-lock")
        return 0
    done
    echo "no display number could be held"
    exit 1
}
