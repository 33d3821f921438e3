#!/usr/bin/env bash
# The real program end to end: tolvex.exe under Wine, on the test display and
# with a data folder of its own, against the simulated device serving the
# descriptor set, driven by progcheck as a user would.
#   login: types address, login and password into the connect window and
#     presses Enter; the main window's title names the user, the device and
#     its identity, version, board and architecture; an object window and a
#     table window open from the launcher; Session > Exit. A second run logs
#     in the same way: only the file list travels again (the cache is
#     current) and the saved session reopens both windows.
#   child_session: progcheck logs in itself, fetches the file list and hands
#     the session to "tolvex -" as Open In New Window does; the child brings
#     its cache up to date, loads and opens the main window. A second
#     hand-over finds the cache current: the device sends no file again.
#   child_legacy: the same over the legacy secure layer: the child restores
#     the legacy keys and fetches on the link's file channel.
#   child_plugins_fail: the device serves a descriptor that does not parse;
#     the child says "Could not start plugins", closes the link and ends
#     with 1.
#   reconnect: the device is killed while a session with a table window
#     runs: the program saves the session and starts itself again; the new
#     process shows the disconnect notice with Reconnect; once the device
#     is back on the same port, Enter reconnects and the main window
#     reopens the saved table window.
#   file_drop: files of another program dropped on the main window: the
#     "Files" window opens and the device stores them at the top of its
#     file list, byte for byte.
# Screenshots: connect.png, main.png, object-window.png, table-window.png,
# child-main.png, reconnect-session.png, reconnect-notice.png, files-dropped.png.
#   e2e.sh CASE DEVSIM PROGCHECK RESULTS_DIR [EMULATOR...]
set -uo pipefail
suite=e2e_prog program=progcheck
source "$(dirname "$0")/../devsim/e2e_common.sh"

[ -n "${DISPLAY:-}" ] || skip "no X display for the program"
"$devsim" --help 2>&1 | grep -q -- '--descriptors' || skip "the simulated device serves no descriptor set"
tolvex="$(dirname "$program_file")/../../tolvex.exe"
[ -f "$tolvex" ] || { fail "no program at $tolvex"; finish; }
fixtures=$(cd "$(dirname "$0")/../../tests/fixtures/descriptors/model" && pwd)
shots="$(mkdir -p "$results/../screenshots" && cd "$results/../screenshots" && pwd)"
mkdir -p "$work/appdata"

# run_tolvex STEP...: progcheck runs the program through the steps.
run_tolvex() {
    run_program --program "Z:$tolvex" --log "Z:$work/tolvex.log" --appdata "Z:$work/appdata" \
        --shots "Z:$shots" "$@"
}
# The set's object form reads the state file's object at 31.2, its table
# the device's table at 31.1.
device=(--user admin --password pw --board-name QL-2011 --arch arm --descriptors "$fixtures"
    --state "$fixtures/state.jg" --table-path 31.1 --table-objects 5)
title() { echo "main:admin@127.0.0.1:$port (*) - Tolvex v* on QL-2011 (arm)"; }
# The launcher's rows (from the top, from 0) of the set's object form and
# table and the titles of the windows they open.
object_row="14:Site" table_row="13:Device Table"

case "$case_name" in
login)
    start_device "${device[@]}"
    run_tolvex "type:127.0.0.1:$port,admin,pw" connect-shot:connect.png enter "$(title)" \
        main-shot:main.png "open:$object_row:object-window.png" "open:$table_row:table-window.png" \
        exit ends:0
    expect_status 0
    fetched_first=$(device_count "file open ")
    run_tolvex "type:127.0.0.1:$port,admin,pw" enter "$(title)" \
        "window:${object_row#*:}" "window:${table_row#*:}" exit ends:0
    expect_status 0
    [ "$(device_count "file open ")" -eq $((fetched_first + 1)) ] ||
        fail "the second login fetched more than the list"
    ;;
child_session)
    start_device "${device[@]}"
    run_tolvex --hand-over "127.0.0.1:$port,admin,pw" "said:needs to download" "$(title)" \
        main-shot:child-main.png exit ends:0
    expect_status 0
    expect_said "handed the session to"
    expect_device "file open services.jg.gz"
    opened=$(device_count "file open ")
    run_tolvex --hand-over "127.0.0.1:$port,admin,pw" "said:needs to download 0" "$(title)" \
        exit ends:0
    expect_status 0
    [ "$(device_count "file open ")" -eq $((opened + 1)) ] ||
        fail "the second child fetched more than the parent's list"
    ;;
child_legacy)
    start_device "${device[@]}" --legacy
    run_tolvex --hand-over "127.0.0.1:$port,admin,pw" --legacy "said:needs to download" "$(title)" \
        exit ends:0
    expect_status 0
    expect_device "legacy login ok: admin"
    expect_device "file request services.jg at"
    [ "$(device_count "legacy handshake")" -eq 1 ] || fail "the child made a handshake of its own"
    [ "$(device_count "file open ")" -eq 0 ] || fail "the child asked the file service"
    ;;
child_plugins_fail)
    start_device "${device[@]}" --descriptors-bad-descriptor
    run_tolvex --hand-over "127.0.0.1:$port,admin,pw" "said:Could not start plugins" ends:1
    expect_status 0
    expect_said "parse error"
    expect_device "connection closed"
    ;;
reconnect)
    start_device "${device[@]}"
    rm -f "$shots/reconnect-notice.png"
    # The device goes once the session's table window is shown, and comes
    # back on the same port once the notice was seen.
    (
        said() { grep -q "$1" "$work/$program.log" 2>/dev/null; }
        for _ in $(seq 600); do said "saved reconnect-session.png" && break; sleep 0.1; done
        kill "$devsim_pid"
        wait "$devsim_pid" 2>/dev/null
        for _ in $(seq 600); do said "saved reconnect-notice.png\|FAILED" && break; sleep 0.1; done
        mv "$work/devsim.log" "$work/devsim-first.log"
        start_device "${device[@]}" --port "$port"
        echo "$devsim_pid" >"$work/devsim.pid"
        touch "$work/device-back"
    ) &
    watcher=$!
    exit_hooks+=('[ -f "$work/devsim.pid" ] && kill "$(cat "$work/devsim.pid")" 2>/dev/null')
    run_tolvex "type:127.0.0.1:$port,admin,pw" enter "$(title)" \
        "open:$table_row:reconnect-session.png" ends:0 follow wait:1500 \
        connect-shot:reconnect-notice.png "await:Z:$work/device-back" keys:RETURN "$(title)" \
        "window:${table_row#*:}" exit ends:0
    wait "$watcher"
    expect_status 0
    expect_said "following the program's child process"
    [ -s "$shots/reconnect-notice.png" ] || fail "no reconnect-notice.png"
    grep -q "login ok: admin" "$work/devsim.log" || fail "the new process did not log in again"
    grep -q "no where to route" "$work/tolvex.log" && fail "a late reply found no handler"
    ;;
file_drop)
    mkdir -p "$work/device/flash/dir" "$work/local"
    head -c 20000 /dev/urandom >"$work/local/one.bin"
    printf 'second file\n' >"$work/local/two.txt"
    printf 'kept\n' >"$work/device/flash/dir/a.txt"
    start_device "${device[@]}" --file-table "$work/device"
    run_tolvex "type:127.0.0.1:$port,admin,pw" enter "$(title)" \
        "drop:Z:$work/local/one.bin;Z:$work/local/two.txt" window:Files wait:2000 \
        main-shot:files-dropped.png exit ends:0
    expect_status 0
    expect_device "transfer stored one.bin 20000"
    expect_device "transfer stored two.txt 12"
    for name in one.bin two.txt; do
        cmp -s "$work/local/$name" "$work/device/$name" || fail "$name differs on the device"
    done
    ;;
*)
    fail "unknown case $case_name"
    ;;
esac
finish
