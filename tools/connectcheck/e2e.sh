#!/usr/bin/env bash
# One end-to-end case of the connect sequence: starts the simulated device on
# a free loopback port, runs the real program's connect window against it
# through connectcheck under Wine, and checks what the program logged (its
# error line is logged as shown), what stayed on screen and what the device
# saw.
#   e2e.sh CASE DEVSIM CONNECTCHECK RESULTS_DIR [EMULATOR...]
set -uo pipefail
suite=e2e_connect program=connectcheck
source "$(dirname "$0")/../devsim/e2e_common.sh"

# The program file, as the Windows side names it.
tolvex_unix=$(cd "$(dirname "$program_file")/../.." && pwd)/tolvex.exe
tolvex="Z:${tolvex_unix//\//\\}"
[ -f "$tolvex_unix" ] || { fail "no program at $tolvex_unix"; finish; }
shots="$(cd "$results/.." && pwd)/screenshots"
mkdir -p "$shots"
descriptors=$(cd "$(dirname "$0")/../../tests/fixtures/descriptors/model" && pwd)

# A failed attempt: the error line, the connect window still there and idle
# (the attempt was ended: "disconnect"), and no other window.
expect_failed_attempt() {
    expect_said "tolvex: ERROR: $1"
    expect_said "connect window: shown"
    expect_said "other windows: 0"
    expect_said "tolvex: disconnect"
}

case "$case_name" in
good_login)
    # A device that requires this very version is accepted, and its
    # descriptor set starts to come.
    start_device --user admin --password 'pa ss' --require-version 3.24 --descriptors "$descriptors"
    run_program "$tolvex" "127.0.0.1:$port" admin 'pa ss' --until "Downloading descriptors..."
    expect_status 0
    expect_said "tolvex: startKeyExchange"
    expect_said "tolvex: Downloading descriptors..."
    expect_device "login ok: admin"
    grep -qE "tolvex: ERROR: (wrong|could not|router)" "$work/connectcheck.txt" &&
        fail "the login or the list fetch failed"
    ;;
download_error)
    # A device without descriptors: the cache's error ends the attempt.
    start_device --user admin --password pw
    run_program "$tolvex" "127.0.0.1:$port" admin pw
    expect_status 0
    expect_said "tolvex: Downloading descriptors..."
    expect_failed_attempt "could not fetch index"
    ;;
wrong_password)
    start_device --user admin --password pw
    rm -f "$shots/connect-error.png"
    run_program "$tolvex" "127.0.0.1:$port" admin nope --shot "Z:$shots/connect-error.png"
    expect_status 0
    expect_failed_attempt "wrong username or password"
    expect_device "login refused"
    [ -s "$shots/connect-error.png" ] || fail "no screenshot connect-error.png"
    ;;
refusing_device)
    start_device --user admin --password pw --refuse
    run_program "$tolvex" "127.0.0.1:$port" admin pw
    expect_status 0
    expect_failed_attempt "wrong username or password"
    ;;
nothing_listening)
    # A port that was just free: the device is gone before the program comes.
    start_device --user admin --password pw
    kill "$devsim_pid" && wait "$devsim_pid" 2>/dev/null
    devsim_pid=""
    run_program "$tolvex" "127.0.0.1:$port" admin pw
    expect_status 0
    expect_failed_attempt "could not connect to 127.0.0.1:$port"
    ;;
silent_device)
    start_device --user admin --password pw --silent
    run_program "$tolvex" "127.0.0.1:$port" admin pw
    expect_status 0
    expect_said "tolvex: kex failed"
    expect_failed_attempt "router does not support secure connection, please enable Legacy Mode if you want to connect anyway"
    ;;
silent_device_legacy_mode)
    # A secure device that answers nothing, with Legacy Mode on: the legacy
    # handshake that follows the key exchange's time-out is never answered
    # either, and the login step's own time-out ends the attempt.
    start_device --user admin --password pw --silent
    run_program "$tolvex" "127.0.0.1:$port" admin pw --legacy-mode
    expect_status 0
    expect_said "tolvex: kex failed"
    expect_said "tolvex: sending first handshake"
    expect_failed_attempt "the device did not answer the Legacy Mode login"
    ;;
legacy_device_legacy_mode)
    # A legacy device, as --legacy makes it: it speaks only the legacy
    # layer, so the secure exchange finds no answer and Legacy Mode takes
    # the legacy path.
    start_device --user admin --password pw --legacy --descriptors "$descriptors"
    run_program "$tolvex" "127.0.0.1:$port" admin pw --legacy-mode --until "Downloading descriptors..."
    expect_status 0
    expect_said "tolvex: kex failed"
    expect_said "tolvex: Downloading descriptors..."
    expect_device "legacy login ok: admin"
    ;;
required_version)
    start_device --user admin --password pw --require-version 3.25
    run_program "$tolvex" "127.0.0.1:$port" admin pw
    expect_status 0
    expect_failed_attempt "router requires newer tolvex, please upgrade"
    ;;
set_corrupt_list | set_damaged_gzip | set_bad_descriptor | set_bad_version)
    # A descriptor set the device serves damaged: the error line names what
    # went wrong and the window is idle again.
    damage=${case_name#set_}
    declare -A said=([corrupt_list]="corrupted list.gum file" [damaged_gzip]="corrupted gzip"
        [bad_descriptor]="Could not start plugins" [bad_version]="invalid version of dalmrth.jg")
    start_device --user admin --password pw --descriptors "$descriptors" "--descriptors-${damage//_/-}"
    run_program "$tolvex" "127.0.0.1:$port" admin pw
    expect_status 0
    expect_said "tolvex: Downloading descriptors..."
    expect_failed_attempt "${said[$damage]}"
    ;;
device_closes_during_login)
    # The device drops the link at the program's first frame, the login
    # request: the attempt ends with the link's reason instead of waiting.
    start_device --user admin --password pw --close-after 1
    run_program "$tolvex" "127.0.0.1:$port" admin pw
    expect_status 0
    expect_said "tolvex: ERROR: "
    expect_said "connect window: shown"
    expect_said "tolvex: disconnect"
    ;;
open_in_new_window)
    # The session moves to a child process over the same link: the window
    # here lets go of it without an error and goes idle; the device sees
    # one connection only.
    start_device --user admin --password pw --descriptors "$descriptors"
    run_program "$tolvex" "127.0.0.1:$port" admin pw --open-in-new-window \
        --until "disconnect" --until "message [global(1003)]"
    expect_status 0
    expect_said "tolvex: Downloading descriptors..."
    expect_said "connect window: shown"
    expect_said "other windows: 0"
    grep -q "tolvex: ERROR" "$work/connectcheck.txt" && fail "an error was shown"
    [ "$(device_count "connection accepted")" -eq 1 ] || fail "the device saw more than one connection"
    expect_said "tolvex: disconnect"
    # The child read the hand-over: the link's description, the keys (shown
    # by their length only) and the device's file list.
    [ "$(grep -c "tolvex: recvd:" "$work/connectcheck.txt")" -ge 2 ] || fail "no child read a request"
    expect_said "message [global(1003)]"
    expect_said "message [global(1018)]"
    expect_said "raw [global(1004)]=#"
    ;;
pelux_through_agent | pelux_legacy_neighbour)
    # The Pelux Agent names a saved device: the program logs in to the agent,
    # asks it for an overlay session to the neighbour by MAC and reaches the
    # neighbour's main window through it, with the neighbour's own login.
    declare -A mac=([pelux_through_agent]=02:00:00:00:00:01 [pelux_legacy_neighbour]=02:00:00:00:00:02)
    declare -A who=([pelux_through_agent]=north [pelux_legacy_neighbour]=south)
    name=${who[$case_name]}
    start_device --user admin --password pw --pelux on --descriptors "$descriptors"
    run_program "$tolvex" "${mac[$case_name]}" admin "$name-pw" --agent "127.0.0.1:$port" pw \
        --until "MainWindow::start"
    expect_status 0
    expect_device "login ok: admin+r"
    expect_device "pelux status asked"
    expect_device "pelux session to $name on route"
    grep -q "^connect window: shown" "$work/connectcheck.txt" && fail "the connect window stayed"
    grep -q "^other windows: [1-9]" "$work/connectcheck.txt" || fail "no main window"
    # (The looper's own complaints about in-process endpoints are not ours.)
    grep "tolvex: ERROR" "$work/connectcheck.txt" | grep -qv "no where to route" &&
        fail "an error was shown"
    # Its login and the descriptors went through the route to the neighbour.
    if [ "$name" = north ]; then expect_device "north: identity request"; else
        expect_device "south: legacy login ok: admin"; fi
    [ "$(device_count "connection accepted")" -eq 1 ] || fail "more than one link to the agent"
    ;;
pelux_open_in_new_window)
    # Through an agent with Open In New Window: the child takes the target's
    # session over the agent's link, and the window connects to its agent
    # again, idle in Pelux mode with the agent's list.
    start_device --user admin --password pw --pelux on --descriptors "$descriptors"
    run_program "$tolvex" 02:00:00:00:00:01 admin north-pw --agent "127.0.0.1:$port" pw \
        --open-in-new-window --until "message [global(1003)]" --until "pelux discovery started"
    expect_status 0
    expect_device "pelux session to north on route"
    expect_said "connect window: shown"
    [ "$(device_count "connection accepted")" -eq 2 ] || fail "the window did not go back to its agent"
    expect_device "pelux list 1 started"
    grep "tolvex: ERROR" "$work/connectcheck.txt" | grep -qv "no where to route" &&
        fail "an error was shown"
    ;;
pelux_agent_not_enabled)
    # The agent refuses: the attempt ends on the agent, before any target.
    start_device --user admin --password pw --pelux failed
    run_program "$tolvex" 02:00:00:00:00:01 admin north-pw --agent "127.0.0.1:$port" pw
    expect_status 0
    expect_failed_attempt "Pelux is not enabled on the router"
    expect_device "pelux status asked"
    grep -q "pelux session" "$work/devsim.log" && fail "a target was asked for"
    ;;
*)
    fail "unknown case $case_name"
    ;;
esac
finish
