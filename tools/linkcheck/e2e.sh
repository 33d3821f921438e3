#!/usr/bin/env bash
# One end-to-end case of the link: starts the simulated device on a free
# loopback port, runs linkcheck against it under Wine, checks what both said,
# and writes the outcome as a one-test XML result.
#   e2e.sh CASE DEVSIM LINKCHECK RESULTS_DIR [EMULATOR...]
set -uo pipefail
suite=e2e_link program=linkcheck
source "$(dirname "$0")/../devsim/e2e_common.sh"

identity=(--board-name QL-2011 --arch arm --board 2011 --daughterboard qd-lte --policy 77 --caps 33)

# A handed-over child runs on after the parent ended: waits for its word.
wait_for_child() {
    for _ in $(seq 200); do
        tr -d '\r' <"$work/linkcheck.log" >"$work/linkcheck.txt"
        grep -qE "child: identity|failed" "$work/linkcheck.txt" && break
        sleep 0.1
    done
}

case "$case_name" in
mschap | verifier)
    start_device --proof "$case_name" --user admin --password 'pa ss' "${identity[@]}"
    run_program --port "$port" 127.0.0.1 admin 'pa ss'
    expect_status 0
    expect_said "login ok"
    expect_said "identity: boardName=<QL-2011> boardArch=<arm> boardFamily=<ql-2000> daughter=<QD-LTE> policy=77 caps=33"
    expect_device "login ok: admin"
    ;;
localhost)
    start_device --user admin --password pw
    run_program --port "$port" localhost admin pw
    expect_status 0
    expect_said "login ok"
    ;;
wrong_password)
    start_device --user admin --password pw
    run_program --port "$port" 127.0.0.1 admin nope
    expect_status 1
    expect_said "failed: wrong username or password"
    expect_device "login refused: wrong proof"
    ;;
refused_proof)
    start_device --proof verifier --user admin --password pw --refuse
    run_program --port "$port" 127.0.0.1 admin pw
    expect_status 1
    expect_said "failed: wrong username or password"
    expect_device "login refused: every proof refused"
    ;;
silent_device)
    start_device --user admin --password pw --silent
    started=$(date +%s%N)
    run_program --port "$port" 127.0.0.1 admin pw
    took=$((($(date +%s%N) - started) / 1000000))
    expect_status 1
    expect_said "failed: the device did not answer the first challenge"
    expect_device "staying silent"
    [ "$took" -ge 3000 ] || fail "the unanswered challenge was reported after $took ms, before 3 s"
    ;;
corrupt_frame)
    start_device --user admin --password pw --corrupt-frame 1
    run_program --port "$port" 127.0.0.1 admin pw
    expect_status 1
    expect_said "failed: decryption failed"
    ;;
device_closes)
    start_device --user admin --password pw --close-after 1
    run_program --port "$port" 127.0.0.1 admin pw
    expect_status 1
    # The device closes with the program's next requests unread: its
    # system then resets the link, and the program says so.
    grep -q "failed: peer closed connection\|failed: connection was reset" "$work/$program.txt" ||
        fail "$program did not say why the link ended"
    expect_device "closing mid-session"
    ;;
connection_refused)
    start_device --user admin --password pw
    kill "$devsim_pid"
    wait "$devsim_pid" 2>/dev/null
    devsim_pid=""
    run_program --port "$port" 127.0.0.1 admin pw
    expect_status 1
    expect_said "failed: connection refused"
    ;;
keepalive)
    start_device --user admin --password pw
    run_program --port "$port" --idle 32 127.0.0.1 admin pw
    expect_status 0
    expect_said "still up after 32 s idle"
    [ "$(device_count "keep-alive request")" -ge 2 ] ||
        fail "the device saw fewer than two keep-alives (the idle one and the final request)"
    ;;
handover)
    start_device --user admin --password pw "${identity[@]}"
    run_program --port "$port" --handover 127.0.0.1 admin pw
    expect_status 0
    expect_said "handed over"
    wait_for_child
    expect_said "child took over the session"
    expect_said "child: identity boardName=<QL-2011>"
    [ "$(device_count "connection accepted")" -eq 1 ] || fail "the device saw more than one connection"
    [ "$(device_count "identity request")" -eq 2 ] || fail "the device did not answer both identity requests"
    expect_device "login ok: admin"
    ;;
handover_close)
    # The parent stays on after the hand-over: the device must see the link
    # close when the child ends, while the parent still runs.
    start_device --user admin --password pw "${identity[@]}"
    timeout 110 "${emulator[@]}" "$program_file" --port "$port" --handover --stay 60 \
        127.0.0.1 admin pw >"$work/linkcheck.log" 2>&1 &
    parent_pid=$!
    # The child ends a few seconds after the hand-over; the parent only
    # after a minute.
    deadline=$((SECONDS + 25)) closed=no
    while [ "$SECONDS" -lt "$deadline" ] && kill -0 "$parent_pid" 2>/dev/null; do
        grep -qF "connection closed" "$work/devsim.log" && closed=yes && break
        sleep 0.1
    done
    kill -0 "$parent_pid" 2>/dev/null || fail "the parent ended before the device saw the link close"
    [ "$closed" = yes ] || fail "the device did not see the link close when the child ended"
    kill "$parent_pid" 2>/dev/null
    wait "$parent_pid" 2>/dev/null
    tr -d '\r' <"$work/linkcheck.log" >"$work/linkcheck.txt"
    expect_said "handed over; staying 60 s"
    expect_said "child: identity boardName=<QL-2011>"
    [ "$(device_count "connection accepted")" -eq 1 ] || fail "the device saw more than one connection"
    ;;
crash_report)
    start_device --user admin --password pw
    run_program --port "$port" --crash 127.0.0.1 admin pw
    [ "$status" -ne 0 ] || fail "linkcheck did not end with the crash"
    for _ in $(seq 50); do
        grep -qF "tolvex version: 3.24" "$work/devsim.log" && break
        sleep 0.1
    done
    expect_said "ACCESS VIOLATION EXCEPTION at address: "
    expect_device "crash report:"
    expect_device "ACCESS VIOLATION EXCEPTION"
    expect_device "tolvex version: 3.24"
    expect_device "code:"
    # The backtrace starts at the fault itself, names it with its line, and
    # goes on to its caller.
    backtrace=$(sed -n '/^backtrace:/,/^stack:/p' "$work/linkcheck.txt")
    grep -q " crashNow .*linkcheck\.cpp:" <<<"$backtrace" ||
        fail "the backtrace does not name crashNow with its line"
    grep -q " afterLogin " <<<"$backtrace" || fail "the backtrace does not name afterLogin"
    ;;
fetch_stream)
    mkdir -p "$work/files"
    head -c 100000 /dev/urandom >"$work/files/big.bin"
    start_device --user admin --password pw --files "$work/files"
    run_program --port "$port" --fetch big.bin --sink file --out "Z:$work/out.bin" 127.0.0.1 admin pw
    expect_status 0
    expect_said "fetched 100000 bytes"
    cmp -s "$work/files/big.bin" "$work/out.bin" || fail "the fetched file differs from the device's"
    for offset in 0 65517 100000; do
        expect_device "file request big.bin at $offset"
    done
    [ "$(device_count "file request")" -eq 3 ] || fail "the device saw other than three block requests"
    ;;
fetch_gzip | fetch_not_gzip | fetch_truncated)
    mkdir -p "$work/files"
    seq 1 20000 >"$work/files/d.txt"
    extra=()
    [ "$case_name" = fetch_truncated ] && extra=(--files-truncate 3000)
    start_device --user admin --password pw --files "$work/files" "${extra[@]}"
    name=d.txt.gz
    [ "$case_name" = fetch_not_gzip ] && name=d.txt
    run_program --port "$port" --fetch "$name" --sink gzip --out "Z:$work/d.out" 127.0.0.1 admin pw
    case "$case_name" in
    fetch_gzip)
        expect_status 0
        expect_said "fetched"
        cmp -s "$work/files/d.txt" "$work/d.out" || fail "the unpacked file differs from the device's"
        ;;
    fetch_not_gzip)
        expect_status 1
        expect_said "fetch failed: bad file format (code -1)"
        ;;
    fetch_truncated)
        expect_status 1
        expect_said "fetch failed: corrupted gzip (code -1)"
        ;;
    esac
    ;;
fetch_error_frame)
    mkdir -p "$work/files"
    start_device --user admin --password pw --files "$work/files" --files-error 2
    run_program --port "$port" --fetch nothere 127.0.0.1 admin pw
    expect_status 1
    expect_said "fetch failed: could not fetch nothere (code 2)"
    expect_device "no file nothere"
    ;;
fetch_message)
    # A descriptor-sized file, asked for gzip-compressed through the file service.
    mkdir -p "$work/files"
    for i in $(seq 1 3000); do echo "{ name: \"item$i\", type: \"number\", key: $i },"; done >"$work/files/main.jg"
    start_device --user admin --password pw --files "$work/files"
    run_program --port "$port" --fetch main.jg --via-message --gz --sink gzip --out "Z:$work/main.out" 127.0.0.1 admin pw
    expect_status 0
    cmp -s "$work/files/main.jg" "$work/main.out" || fail "the unpacked file differs from the device's"
    expect_device "file open main.jg.gz as 1"
    expect_device "file read 1 32768 at 0"
    ;;
legacy_login)
    start_device --user admin --password 'pa ss' "${identity[@]}" --legacy
    run_program --port "$port" --legacy 127.0.0.1 admin 'pa ss'
    expect_status 0
    expect_said "sending first handshake"
    expect_said "legacy login ok"
    expect_said "identity: boardName=<QL-2011>"
    expect_device "legacy handshake"
    expect_device "legacy login ok: admin"
    expect_device "identity request"
    ;;
legacy_wrong_password)
    start_device --user admin --password pw --legacy
    run_program --port "$port" --legacy 127.0.0.1 admin nope
    expect_status 1
    expect_said "failed: wrong username or password"
    expect_device "legacy login refused"
    ;;
legacy_split_handshake)
    start_device --user admin --password pw --legacy --legacy-split-handshake
    run_program --port "$port" --legacy 127.0.0.1 admin pw
    expect_status 1
    expect_said "failed: recvd bogus data"
    expect_device "sending the handshake reply in two chunks"
    ;;
legacy_corrupt_frame)
    start_device --user admin --password pw --legacy --legacy-corrupt-frame 1
    run_program --port "$port" --legacy 127.0.0.1 admin pw
    expect_status 1
    expect_said "failed: decryption failed"
    expect_device "damaging the check value of legacy frame 1"
    ;;
legacy_handover)
    start_device --user admin --password pw "${identity[@]}" --legacy
    run_program --port "$port" --legacy --handover 127.0.0.1 admin pw
    expect_status 0
    expect_said "handed over"
    wait_for_child
    expect_said "child: identity boardName=<QL-2011>"
    [ "$(device_count "identity request")" -eq 2 ] || fail "the device did not answer both identity requests"
    [ "$(device_count "legacy handshake")" -eq 1 ] || fail "the child made a handshake of its own"
    ;;
mac_lossy)
    # Loopback has no broadcast: the program and the device sit in two
    # network namespaces joined by a veth pair. Under Wine a program sees the
    # namespace of its wineserver, so the program runs on a copy of the prefix
    # (hard links, registry copied) whose own wineserver starts in there.
    ns_program=tlvxp$$ ns_device=tlvxd$$
    ip netns add "$ns_program" 2>/dev/null || skip "network namespaces are not allowed here (ip netns add failed)"
    exit_hooks+=("ip netns del $ns_program 2>/dev/null")
    ip netns add "$ns_device" || skip "a second network namespace could not be made"
    exit_hooks+=("ip netns del $ns_device 2>/dev/null")
    ip link add "vp$$" type veth peer name "vd$$" || skip "no veth pair could be made"
    ip link set "vp$$" netns "$ns_program"
    ip link set "vd$$" netns "$ns_device"
    ip -n "$ns_program" addr add 10.77.0.1/24 dev "vp$$"
    ip -n "$ns_device" addr add 10.77.0.2/24 dev "vd$$"
    for ns in "$ns_program" "$ns_device"; do ip -n "$ns" link set lo up; done
    ip -n "$ns_program" link set "vp$$" up
    ip -n "$ns_device" link set "vd$$" up
    # 255.255.255.255 leaves by the default route (one with a gateway: Wine
    # lists no adapters beside a route without one).
    ip -n "$ns_program" route add default via 10.77.0.2 dev "vp$$"
    wine_prefix=""
    for arg in "${emulator[@]}"; do
        case "$arg" in WINEPREFIX=*) wine_prefix=${arg#WINEPREFIX=} ;; esac
    done
    [ -d "$wine_prefix" ] || fail "no Wine prefix in the emulator command"
    cp -al "$wine_prefix" "$work/prefix" && cp --remove-destination "$wine_prefix"/*.reg "$work/prefix/"
    rm -f "$work/prefix/wineserver"
    wineserver_program=$(dirname "${emulator[-1]}")/wineserver
    [ -x "$wineserver_program" ] || wineserver_program=wineserver
    exit_hooks+=("ip netns exec $ns_program env WINEPREFIX=$work/prefix $wineserver_program -k 2>/dev/null")
    namespaced=(ip netns exec "$ns_program")
    for arg in "${emulator[@]}"; do
        case "$arg" in WINEPREFIX=*) namespaced+=("WINEPREFIX=$work/prefix") ;; *) namespaced+=("$arg") ;; esac
    done
    emulator=("${namespaced[@]}")
    device_prefix=(ip netns exec "$ns_device")
    start_device --user admin --password pw "${identity[@]}" --mac 02:11:22:33:44:55 --mac-drop 7 --mac-duplicate 3
    run_program --mac 02:11:22:33:44:55 admin pw
    expect_status 0
    expect_said "login ok"
    expect_said "identity: boardName=<QL-2011>"
    adapter_mac=$(ip -n "$ns_program" -o link show "vp$$" | sed -n 's/.*link\/ether \([0-9a-f:]*\).*/\1/p' | tr a-f A-F)
    expect_said "prefix=10.77.0.255"
    expect_device "from $adapter_mac"
    expect_device "[mac] login ok: admin"
    expect_device "[mac] dropping an incoming datagram"
    expect_device "[mac] dropping an outgoing datagram"
    expect_device "[mac] duplicating a datagram"
    ;;
*)
    fail "unknown case $case_name"
    ;;
esac
finish
