#!/usr/bin/env bash
# The real program end to end: tolvex.exe under Wine, on the test display and
# with a data folder of its own, against the simulated device serving the
# descriptor set, driven by progcheck as a user would.
#   login: types address, login and password into the connect window and
#     presses Enter; the main window's title names the user, the device and
#     its identity, version, board and architecture; an object window, a
#     table window and a terminal open from the launcher, and a click on the
#     object window's caption raises it from the bottom to the top; Session >
#     Exit. A second run logs in the same way: only the file list travels
#     again (the cache is current), the saved session reopens the three
#     windows in their stacking order, and keeps it once the console has
#     answered; closing the main window ends the program.
#   child_session: progcheck logs in itself, fetches the file list and hands
#     the session to "tolvex -" as Open In New Window does; the child brings
#     its cache up to date, loads and opens the main window. A second
#     hand-over finds the cache current: the device sends no file again.
#   child_legacy: the same over the legacy secure layer: the child restores
#     the legacy keys and fetches on the link's file channel.
#   legacy_rights: a direct login in Legacy Mode to a legacy device: its
#     login reply gives the user's policy and identity as the secure one
#     does, so the title says nothing of rights and the object window's
#     fields can be edited. A legacy device whose reply leaves them out
#     grants no rights, and the main window's title says so.
#   rights_after_disconnect: a login with full rights, then Session >
#     Disconnect; in the new process the same address now answers as a
#     legacy device that grants no rights: the login is read-only, as in a
#     fresh process, not with the earlier session's rights.
#   disconnect_ends: over each transport (the secure session, Legacy Mode
#     and a --nosecure login to a legacy device), a login, then Session >
#     Disconnect: the session's process ends, with its main window, and the
#     new one shows the connect window.
#   link_lost_ends: the same, with the device killed once the main window
#     shows: the process starts itself again and ends.
#   child_plugins_fail: the device serves a descriptor that does not parse;
#     the child says "Could not start plugins", closes the link and ends
#     with 1.
#   reconnect: the device is killed while a session with a table window
#     runs: the program saves the session and starts itself again; the new
#     process shows the disconnect notice with Reconnect; once the device
#     is back on the same port, Enter reconnects and the main window
#     reopens the saved table window.
#   link_cut: with the descriptors cached, the device resets the link (RST)
#     once it has sent a given number of bytes, at several counts around the
#     login's end: each run ends without a crash report, whether the
#     connect window said why or the program started itself again with the
#     reconnect notice.
#   late_report: the device goes while the session's file cannot be saved
#     (its folder is a file), so the "Session Not Saved" question stays up;
#     past the 30 s in which the keep-alive would have ended the link a
#     second time, no "Could not connect" box has come and the program still
#     runs; the answer starts the new process with the reconnect notice.
#   terminal: the set's "Terminal" entry's form opens a console; typed text
#     comes back in Copy All. The "SSH" entry's form opens an SSH window
#     titled with its target, saved with the session: the next login
#     reopens both windows, which start their sessions again (the SSH one with its saved
#     target) and echo what is typed; the device ends the SSH session (the
#     title says so) and Ctrl+D closes the console. No log shows the
#     password.
#   terminal_refused: the device refuses the console's start: the program's
#     error box shows and the window is gone.
#   file_drop: files of another program dropped on the main window: the
#     "Files" window opens and the device stores them at the top of its
#     file list, byte for byte.
#   upload_unreadable: a file whose name the code page cannot hold
#     (Cyrillic letters), handed over as the ANSI file dialog hands it ('?'
#     for each letter): the program names it and says why in its box rather
#     than doing nothing. Dropped from a file window (wide names) beside a
#     plain file: the plain one is stored, the other named with why.
#   demo: the device as tools/demo.sh starts it (tools/devsim/demo_device.sh)
#     and the program as the demo runs it, logging in by itself: the
#     dashboard's time, processor load and uptime change as the device's
#     notices come (in the maximized window, wide enough for the time), the
#     launcher's tables come with rows (the device table,
#     a table of the state file, the file list) and no window meets
#     "feature is not implemented".
# Screenshots: connect.png, main.png, object-window.png, table-window.png,
# child-main.png, legacy-object-window.png, legacy-no-rights.png,
# reconnect-session.png, reconnect-notice.png, late-question.png,
# late-notice.png,
# terminal-program.png, ssh-form.png, terminal-ssh.png,
# terminal-refused.png, files-dropped.png, upload-unreadable.png,
# drop-unreadable.png, demo-table.png, demo-state-table.png,
# demo-files.png.
# Every run ends with the program gone with the expected code and no crash
# report in its log (progcheck's ends step).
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
# progcheck says a line before anything else, so a run that said nothing at
# all never began: Wine did not start it (seen once on a loaded two-core
# machine, exit 1 with no output), and it is started once more.
run_tolvex() {
    local attempt
    for attempt in 1 2; do
        run_program --program "Z:$tolvex" --log "Z:$work/tolvex.log" --appdata "Z:$work/appdata" \
            --shots "Z:$shots" "$@"
        [ "$status" -ne 0 ] && [ ! -s "$work/$program.log" ] || return 0
        echo "progcheck said nothing and ended with $status: Wine did not start it (try $attempt)"
    done
}
# The set's object form reads the state file's object at 31.2, its table
# the device's table at 31.1.
device=(--user admin --password pw --board-name QL-2011 --arch arm --descriptors "$fixtures"
    --state "$fixtures/state.jg" --table-path 31.1 --table-objects 5)
title() { echo "main:admin@127.0.0.1:$port (*) - Tolvex v* on QL-2011 (arm)"; }
# The launcher's rows (from the top, from 0) of the set's object form, its
# tables and the file list, and the titles of the windows they open.
object_row="14:Site" table_row="13:Device Table"
state_table_row="17:Instances" files_row="18:Files"
# The terminal entries' rows.
terminal_row=15 ssh_row=16
# The terminal case logs in with a password of its own, which neither the
# program's log nor the device's may show (progcheck itself says what it
# typed).
term_password=Tq7-terminal-secret
no_password_logged() {
    ! grep -qF -- "$term_password" "$work/tolvex.log" "$work/devsim.log" || fail "the password was logged"
}
# copied LABEL: the lines progcheck printed from a copy under that label.
copied() { sed -n "s/^$1: //p" "$work/$program.txt"; }
# transport_login NAME: starts the device for a session over that transport
# and sets `login` to the steps that log in and `arguments` to what follows
# them: secure, the secure session typed into the connect window; legacy,
# the same with Legacy Mode chosen and a legacy device; nosecure, a login
# from the command line with --nosecure to a legacy device, Legacy Mode
# being on from the settings a legacy row saved. The typed logins wait for
# the saved address list: typing before it loads may land in the wrong field.
transport_login() {
    arguments=()
    case "$1" in
    secure)
        start_device "${device[@]}"
        login=("said:loadConfig" wait:500 "type:127.0.0.1:$port,admin,pw" enter "$(title)") ;;
    legacy)
        start_device "${device[@]}" --legacy
        login=("said:loadConfig" wait:500 connect-command:1006 "type:127.0.0.1:$port,admin,pw" enter
            "$(title)") ;;
    nosecure)
        start_device "${device[@]}" --legacy
        login=("$(title)")
        arguments=(-- --nosecure "127.0.0.1:$port" admin pw) ;;
    esac
}

case "$case_name" in
login)
    start_device "${device[@]}"
    # The terminal's console answers after its window is shown.
    run_tolvex "type:127.0.0.1:$port,admin,pw" connect-shot:connect.png enter "$(title)" \
        main-shot:main.png "open:$object_row:object-window.png" "open:$table_row:table-window.png" \
        "above:${table_row#*:};${object_row#*:}" "open:$terminal_row::" window:Terminal \
        "raise:${object_row#*:}" "above:${object_row#*:};Terminal;${table_row#*:}" exit ends:0
    expect_status 0
    fetched_first=$(device_count "file open ")
    run_tolvex "type:127.0.0.1:$port,admin,pw" enter "$(title)" \
        "window:${object_row#*:}" "window:${table_row#*:}" window:Terminal \
        "above:${object_row#*:};Terminal;${table_row#*:}" "said:login reply" wait:1000 \
        "above:${object_row#*:};Terminal;${table_row#*:}" close-main ends:0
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
legacy_rights)
    legacy_mode=1006
    start_device "${device[@]}" --legacy
    run_tolvex connect-command:$legacy_mode "type:127.0.0.1:$port,admin,pw" enter "$(title)" \
        "open:$object_row:legacy-object-window.png" exit ends:0
    expect_status 0
    expect_device "legacy login ok: admin"
    grep -q "no policy in the identity" "$work/tolvex.log" && fail "the honest legacy reply gave no rights"
    # Each run starts from fresh settings: Legacy Mode is a saved toggle.
    kill "$devsim_pid"
    wait "$devsim_pid" 2>/dev/null
    rm -rf "$work/appdata" && mkdir -p "$work/appdata"
    start_device "${device[@]}" --legacy --legacy-bare-login
    run_tolvex connect-command:$legacy_mode "type:127.0.0.1:$port,admin,pw" enter \
        "$(title) - read-only: the device gave no rights" main-shot:legacy-no-rights.png exit ends:0
    expect_status 0
    expect_device "legacy login ok: admin"
    expect_said "no policy in the identity: no rights"
    ;;
rights_after_disconnect)
    legacy_mode=1006
    start_device "${device[@]}"
    # Once the new process shows its connect window, the address answers as
    # a legacy device whose login reply grants nothing.
    (
        said() { grep -q "$1" "$work/$program.log" 2>/dev/null; }
        for _ in $(seq 600); do said "following the program's child process\|FAILED" && break; sleep 0.1; done
        kill "$devsim_pid"
        wait "$devsim_pid" 2>/dev/null
        mv "$work/devsim.log" "$work/devsim-first.log"
        start_device "${device[@]}" --port "$port" --legacy --legacy-bare-login
        echo "$devsim_pid" >"$work/devsim.pid"
        touch "$work/device-back"
    ) &
    watcher=$!
    exit_hooks+=('[ -f "$work/devsim.pid" ] && kill "$(cat "$work/devsim.pid")" 2>/dev/null')
    run_tolvex "type:127.0.0.1:$port,admin,pw" enter "$(title)" disconnect ends:0 follow \
        "await:Z:$work/device-back" connect-command:$legacy_mode enter \
        "$(title) - read-only: the device gave no rights" exit ends:0
    wait "$watcher"
    expect_status 0
    grep -q "login ok: admin" "$work/devsim-first.log" || fail "the first login did not reach the device"
    expect_device "legacy login ok: admin"
    expect_said "no policy in the identity: no rights"
    ;;
disconnect_ends | link_lost_ends)
    # Each transport in turn; the legacy rows share the data folder, so
    # the --nosecure row finds Legacy Mode saved by the row before it.
    for transport in secure legacy nosecure; do
        transport_login "$transport"
        if [ "$case_name" = link_lost_ends ]; then
            # The device goes once the main window has shown its title.
            rm -f "$work/$program.log"
            (
                for _ in $(seq 1100); do
                    grep -q "FAILED" "$work/$program.log" 2>/dev/null && exit 0
                    grep -q "^title: " "$work/$program.log" 2>/dev/null && break
                    sleep 0.1
                done
                kill "$devsim_pid"
            ) &
            watcher=$!
            run_tolvex "${login[@]}" ends:0 follow close ends:0 "${arguments[@]}"
            wait "$watcher"
            grep -q "^link lost: " "$work/$program.txt" || fail "$transport: the loss was not noticed"
        else
            run_tolvex "${login[@]}" disconnect ends:0 follow close ends:0 "${arguments[@]}"
        fi
        [ "$status" -eq 0 ] || fail "$transport: $(grep -m1 "^FAILED at\|did not end" "$work/$program.txt")"
        grep -q "^~MainWindow done" "$work/$program.txt" && grep -q "^exiting" "$work/$program.txt" ||
            fail "$transport: the main window did not end with its process"
        [ "$transport" = secure ] || grep -q "legacy login ok: admin" "$work/devsim.log" ||
            fail "$transport: the session did not run over the legacy layer"
        kill "$devsim_pid" 2>/dev/null
        wait "$devsim_pid" 2>/dev/null
    done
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
late_report)
    printf 'x' >"$work/not-a-folder"
    start_device "${device[@]}"
    (
        said() { grep -q "$1" "$work/$program.log" 2>/dev/null; }
        for _ in $(seq 600); do said "saved late-session.png\|FAILED" && break; sleep 0.1; done
        kill "$devsim_pid"
        wait "$devsim_pid" 2>/dev/null
    ) &
    watcher=$!
    run_tolvex "$(title)" main-shot:late-session.png "window:Session Not Saved" wait:35000 \
        "no-window:Could not connect" "box:Session Not Saved:late-question.png" ends:0 follow \
        wait:1500 connect-shot:late-notice.png close ends:0 \
        -- "127.0.0.1:$port" admin pw "Z:$work/not-a-folder/session"
    wait "$watcher"
    expect_status 0
    expect_said "following the program's child process"
    grep -q "Could not connect" "$work/tolvex.log" && fail "the late report said Could not connect"
    [ "$(grep -c "^link lost: " "$work/tolvex.log")" -eq 1 ] || fail "the link's end was not handled once"
    ;;
link_cut)
    start_device "${device[@]}"
    run_tolvex "type:127.0.0.1:$port,admin,pw" enter "$(title)" exit ends:0
    expect_status 0
    kill "$devsim_pid"
    wait "$devsim_pid" 2>/dev/null
    # What a run that failed said (the end shows the last run's only).
    said_in() { echo "--- the run cut at $1 said:"; sed -n '1,/^--- program log/p' "$work/$program.txt"; }
    # 400 falls in the descriptor list's fetch (the connect window says
    # why); 900, 1300 and 1700 after the login's last reply, among the
    # answers to the main window's first requests.
    for cut in 400 900 1300 1700; do
        start_device "${device[@]}" --reset-after "$cut" --port "$port"
        (
            for _ in $(seq 600); do grep -q "connection reset after" "$work/devsim.log" && break; sleep 0.1; done
            touch "$work/cut-$cut"
        ) &
        watcher=$!
        # The saved address list loads first: typing before it may land in
        # the wrong field.
        run_tolvex "said:loadConfig" wait:500 "type:127.0.0.1:$port,admin,pw" enter \
            "await:Z:$work/cut-$cut" wait:2000 follow-any:3000 wait:1000 close ends:0
        kill "$watcher" 2>/dev/null
        wait "$watcher" 2>/dev/null
        [ "$status" -eq 0 ] || { fail "the run cut at $cut bytes did not end cleanly"; said_in "$cut"; }
        # A crash needs the freed memory reused; the order of the log lines
        # shows the use itself.
        awk '/MainWindow::destroyed/ { gone = 1 } gone && /^startServices/ { used = 1 } END { exit used }' \
            "$work/$program.txt" || fail "cut at $cut: the after-login sequence went on in an ended window"
        kill "$devsim_pid"
        wait "$devsim_pid" 2>/dev/null
    done
    ;;
terminal)
    start_device "${device[@]}" --password "$term_password"
    login=("type:127.0.0.1:$port,admin,$term_password" enter "$(title)")
    run_tolvex "${login[@]}" "open:$terminal_row:Terminal:terminal-program.png" \
        'term-type:Terminal:hello\r' \
        term-copy:Terminal:all:typed \
        "open:$ssh_row:SSH:ssh-form.png" form-enter:SSH "window:SSH admin@10.0.0.2" \
        "shot:SSH admin@10.0.0.2:terminal-ssh.png" exit ends:0
    expect_status 0
    copied typed | grep -qx '\[admin@devsim\] > hello' || fail "the typed line did not come back"
    copied typed | grep -qx 'unknown command: hello' || fail "the device's answer is not in the copy"
    expect_device "terminal start 1: kind 0 "
    expect_device "terminal start 2: kind 2 "
    expect_device "address 10.0.0.2 user admin"
    no_password_logged
    # The next login reopens both windows, and each starts a session.
    first_lines=$(wc -l <"$work/devsim.log")
    run_tolvex "${login[@]}" "window:Terminal" "window:SSH admin@10.0.0.2" \
        'term-type:SSH admin@10.0.0.2:again\r' 'term-copy:SSH admin@10.0.0.2:all:reopened' \
        'term-type:SSH admin@10.0.0.2:exit\r' "window:SSH admin@10.0.0.2 (Disconnected)" \
        'term-type:Terminal:^D' gone:Terminal exit ends:0
    expect_status 0
    [ "$(device_count "kind 2 ")" -eq 2 ] && [ "$(device_count "address 10.0.0.2 user admin")" -eq 2 ] ||
        fail "the reopened SSH window did not start with its saved target"
    [ "$(device_count "kind 0 ")" -eq 2 ] || fail "the console did not start again"
    copied reopened | grep -qx '\[admin@devsim\] > again' || fail "the reopened window does not echo"
    # The device ended the SSH session; Ctrl+D closed the console (session
    # ids count per connection: only the second run's log counts).
    tail -n +$((first_lines + 1)) "$work/devsim.log" >"$work/devsim-second.txt"
    started() { sed -n "s/^.*terminal start \([0-9]*\): kind $1 .*$/\1/p" "$work/devsim-second.txt"; }
    grep -qF "terminal end $(started 2) from the device" "$work/devsim-second.txt" ||
        fail "the device's end of the SSH session is not in its log"
    grep -qF "terminal end $(started 0) from the client" "$work/devsim-second.txt" ||
        fail "Ctrl+D did not end the console's session"
    no_password_logged
    ;;
terminal_refused)
    start_device "${device[@]}" --terminal-password other
    run_tolvex "type:127.0.0.1:$port,admin,pw" enter "$(title)" \
        "open:$terminal_row::" "box:Dalmarth Tolvex Error:terminal-refused.png" gone:Terminal "said:terminal login failed" \
        exit ends:0
    expect_status 0
    expect_said "ERROR: could not login ("
    expect_device "terminal start refused"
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
upload_unreadable)
    mkdir -p "$work/device/flash" "$work/local"
    printf 'plain\n' >"$work/local/plain.txt"
    printf 'named\n' >"$work/local/$(printf '\xd0\xa4\xd0\xb0\xd0\xb9\xd0\xbb').txt"
    named='%D0%A4%D0%B0%D0%B9%D0%BB.txt'
    start_device "${device[@]}" --file-table "$work/device"
    run_tolvex "type:127.0.0.1:$port,admin,pw" enter "$(title)" \
        "drop-ansi:Z:$work/local/$named" window:Files \
        "box:Could not upload file:upload-unreadable.png" \
        "drop-wide:Z:$work/local/plain.txt;Z:$work/local/$named" \
        "box:Could not upload file:drop-unreadable.png" wait:1000 exit ends:0
    expect_status 0
    reason="its name has characters that the system's code page cannot hold"
    grep -q "^cannot read <Z:.*local.????\.txt>: $reason" "$work/$program.txt" ||
        fail "the dialog's name was not told with why"
    grep -q "^skipped dropped path Z:.*local.????\.txt ($reason)" "$work/$program.txt" ||
        fail "the dropped name was not told with why"
    expect_device "transfer stored plain.txt 6"
    [ "$(device_count "transfer stored ")" -eq 1 ] || fail "more than the plain file was stored"
    ;;
demo)
    source "$(dirname "$0")/../devsim/demo_device.sh"
    demo_device_options "$(cd "$(dirname "$0")/../.." && pwd)" "$work/device"
    start_device "${demo_device[@]}"
    run_tolvex "$(title)" maximize "changes:2500:Time:;CPU:;Uptime:" "open:$table_row:demo-table.png" \
        "open:$state_table_row:demo-state-table.png" "open:$files_row:demo-files.png" exit ends:0 \
        -- "127.0.0.1:$port" admin demo
    expect_status 0
    expect_device "system 24.2 subscribed"
    expect_device "table load sent 40 objects"
    grep -qx "\[1\] state getall 109.1" "$work/devsim.log" || fail "the state table was not loaded"
    expect_device "file table sent 3 rows"
    ! grep -q "not implemented" "$work/tolvex.log" || fail "a window met \"feature is not implemented\""
    ;;
*)
    fail "unknown case $case_name"
    ;;
esac
finish
