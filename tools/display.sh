#!/usr/bin/env bash
# Prints the X display on which a build folder's Windows programs run under
# Wine, and starts it (a virtual display, Xvfb) when it does not run yet:
#   display.sh [--folder DIR] [--running | --end | --started FILE]
# DIR is a build folder, build/windows when none is given. Each folder has a
# display of its own: programs on one display share its clipboard and its
# keyboard focus, so two folders' test runs side by side would take them from
# each other; and Wine's server keeps its desktop on the display it first
# opened, which a display per folder (per prefix, per server) keeps the same.
#   --running       prints the display only when it runs; exits 1 otherwise
#   --end           ends the folder's display, when this script started it
#   --started FILE  creates FILE when this call started the display
# TOLVEX_DISPLAY_NUMBER=N makes every folder use display :N, as it is when
# an X server answers there already.
#
# A folder's display takes the first free number from 100 up. What this
# script starts, it records under /tmp/tolvex-displays-UID (one file per
# number: the process id, the process's start time and the folder), and the
# only X server it ever ends is one it recorded that is still that very
# process: never one that another user or another program started.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
folder=$root/build/windows
action=print
started_file=""
while [ $# -gt 0 ]; do
    case "$1" in
    --folder) folder=${2:?}; shift 2 ;;
    --running) action=running; shift ;;
    --end) action=end; shift ;;
    --started) started_file=${2:?}; shift 2 ;;
    *) echo "usage: display.sh [--folder DIR] [--running | --end | --started FILE]" >&2; exit 2 ;;
    esac
done
FIRST_NUMBER=100
LAST_NUMBER=499
records=/tmp/tolvex-displays-$(id -u)
mkdir -p -m 700 "$records"
# One call at a time: two test programs of a run that start together find
# one display.
exec 9>"$records/lock"
flock -w 60 9 || { echo "display.sh: another call holds $records/lock" >&2; exit 1; }

# The state and what follows it in the process's stat line.
process_stat() { sed 's/^.*) //' "/proc/$1/stat" 2>/dev/null; }
start_time() { process_stat "$1" | cut -d' ' -f20; }
# The process is the X server that a record names: an Xvfb that runs (an
# ended one stays a zombie until it is reaped) and started when the
# recorded one started (not a later process given the same id).
is_recorded_server() { # PID START
    local stat
    stat=$(process_stat "$1")
    [ "$(cat "/proc/$1/comm" 2>/dev/null)" = Xvfb ] && [ -n "$stat" ] && [ "${stat%% *}" != Z ] &&
        [ "$(echo "$stat" | cut -d' ' -f20)" = "$2" ]
}
answers() { # NUMBER
    [ -S "/tmp/.X11-unix/X$1" ] && xdpyinfo -display ":$1" >/dev/null 2>&1
}
# Ends the X server recorded under the number, when it is still that
# process, and drops the record.
end_recorded() { # NUMBER
    local pid start owner
    if read -r pid start owner <"$records/$1" 2>/dev/null && is_recorded_server "$pid" "$start"; then
        kill "$pid"
        for _ in $(seq 100); do
            is_recorded_server "$pid" "$start" || break
            sleep 0.05
        done
    fi
    rm -f "$records/$1"
}
# The number whose recorded X server, still running, belongs to the owner (a
# folder, or "fixed" for TOLVEX_DISPLAY_NUMBER). Records of servers that
# ended are dropped on the way; so are the servers of folders that are gone.
recorded_for() { # OWNER
    local entry pid start owner found=""
    for entry in "$records"/[0-9]*; do
        [ -f "$entry" ] || continue
        read -r pid start owner <"$entry" || owner=""
        if [ -z "$owner" ] || ! is_recorded_server "$pid" "$start"; then
            rm -f "$entry"
        elif [ "$owner" = "$1" ]; then
            found=${entry##*/}
        elif [ "$owner" != fixed ] && [ ! -d "$owner" ]; then
            end_recorded "${entry##*/}"
        fi
    done
    echo "$found"
}
# Starts an X server on the number and records it; fails when the number
# is taken (its server refuses to start) or the server does not answer.
start_on() { # NUMBER OWNER
    local pid
    setsid Xvfb ":$1" -screen 0 1280x1024x24 -nolisten tcp </dev/null >/dev/null 2>&1 9>&- &
    pid=$!
    for _ in $(seq 200); do
        kill -0 "$pid" 2>/dev/null || return 1
        if answers "$1" && [ "$(tr -d ' \n' <"/tmp/.X$1-lock" 2>/dev/null)" = "$pid" ]; then
            echo "$pid $(start_time "$pid") $2" >"$records/$1"
            [ -z "$started_file" ] || touch "$started_file"
            return 0
        fi
        sleep 0.05
    done
    kill "$pid" 2>/dev/null
    return 1
}
# A number that no X server holds: neither its lock nor its socket file is
# there. An X server whose files were removed still holds its abstract
# socket: the one started there fails, and the next number is tried.
start_on_free_number() { # OWNER
    local n
    for ((n = FIRST_NUMBER; n <= LAST_NUMBER; n++)); do
        [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || [ -e "$records/$n" ] && continue
        start_on "$n" "$1" && { echo "$n"; return 0; }
    done
    return 1
}

if [ -n "${TOLVEX_DISPLAY_NUMBER:-}" ]; then
    number=$TOLVEX_DISPLAY_NUMBER
    [[ "$number" =~ ^[0-9]+$ ]] || { echo "display.sh: TOLVEX_DISPLAY_NUMBER is not a number" >&2; exit 2; }
    owner=fixed
else
    [ -d "$folder" ] || { echo "display.sh: no folder $folder" >&2; exit 2; }
    folder=$(realpath "$folder")
    owner=$folder
    number=$(recorded_for "$owner")
fi
case "$action" in
running)
    [ -n "$number" ] && answers "$number" || exit 1
    ;;
end)
    [ -n "$number" ] && [ -f "$records/$number" ] && end_recorded "$number"
    exit 0
    ;;
print)
    if [ -z "$number" ] || ! answers "$number"; then
        # A server of ours that no longer answers on its socket file (which
        # was removed under it) is out of reach of programs in another
        # network namespace: it makes way for a new one.
        [ -n "$number" ] && [ -f "$records/$number" ] && end_recorded "$number"
        if [ "$owner" = fixed ]; then
            start_on "$number" fixed || {
                echo "display.sh: no X server answers on :$number and none can start there" \
                    "(one that this script did not start holds it?): choose another TOLVEX_DISPLAY_NUMBER" >&2
                exit 1
            }
        else
            number=$(start_on_free_number "$owner") || {
                echo "display.sh: no virtual display could start on :$FIRST_NUMBER to :$LAST_NUMBER" >&2
                exit 1
            }
        fi
    fi
    ;;
esac
echo ":$number"
