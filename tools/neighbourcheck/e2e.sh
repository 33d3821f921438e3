#!/usr/bin/env bash
# Neighbour discovery end to end, never on a real network. The case
# discovery: two network namespaces joined by a veth pair with private
# addresses (and a default route each, so that 255.255.255.255 leaves; IPv6
# link-local addresses usable at once, without the duplicate-address wait).
# The simulated neighbour (devsim --discovery) runs in one, neighbourcheck in
# the other under a wineserver started there on a copy of the prepared
# prefix (a Windows program's sockets live in its wineserver's namespace).
# Discovery runs there as it does for users: TOLVEX_DISCOVERY_LOOPBACK, which
# the other tests run with, is taken out. The case loopback: one namespace
# with its loopback interface only, the neighbour beside the program, and
# discovery kept to the loopback interface as the tests and the demo keep it.
#   e2e.sh CASE DEVSIM NEIGHBOURCHECK RESULTS_DIR [EMULATOR...]
# Skipped, with the reason, where namespaces cannot be made.
set -uo pipefail

# --- the display ------------------------------------------------------------
# The build folder's display (the emulator's "--display-of DIR") is found
# here, before any namespace: in a user namespace of its own tools/display.sh
# would not find the user's records of displays. The words go, and every
# program of the case runs on DISPLAY.
arguments=("$@")
for ((i = 4; i + 1 < ${#arguments[@]}; i++)); do
    [ "${arguments[$i]}" = --display-of ] || continue
    DISPLAY=$(bash "$(dirname "$0")/../display.sh" --folder "${arguments[$((i + 1))]}") ||
        { echo "FAILED: no display for the build folder ${arguments[$((i + 1))]}"; exit 1; }
    export DISPLAY
    set -- "${arguments[@]:0:i}" "${arguments[@]:i+2}"
    break
done

# --- the namespace pair ---------------------------------------------------
# Root makes them with ip netns; elsewhere the script runs itself again in
# user, mount and network namespaces of its own, where it is root over the
# namespaces it makes (ip netns returns into the script's own one). That
# comes before the common part, whose work folder and exit trap an exec
# would leave behind.
if [ "$(id -u)" -ne 0 ]; then
    if [ -z "${TOLVEX_IN_USERNS:-}" ] && unshare -rmn true 2>/dev/null; then
        TOLVEX_IN_USERNS=1 exec unshare -rmn --propagation private bash "$0" "$@"
    fi
fi
suite=e2e_neighbours program=neighbourcheck
source "$(dirname "$0")/../devsim/e2e_common.sh"
command -v ip >/dev/null || skip "no ip command to make network namespaces"
if [ -n "${TOLVEX_IN_USERNS:-}" ]; then
    # ip netns keeps its names under /run/netns: a private one here.
    mount -t tmpfs tmpfs /run 2>/dev/null || skip "cannot mount a private /run in the user namespace"
fi
tag=tvxn$$
prog_ns=$tag-p dev_ns=$tag-d
cleanup_namespaces() {
    ip netns pids "$prog_ns" 2>/dev/null | xargs -r kill 2>/dev/null
    ip netns del "$prog_ns" 2>/dev/null
    ip netns del "$dev_ns" 2>/dev/null
}
exit_hooks+=(cleanup_namespaces)
ip netns add "$prog_ns" 2>/dev/null || skip "network namespaces are not allowed here (ip netns add failed)"
ip -n "$prog_ns" link set lo up || skip "cannot bring up the namespace's loopback interface"
if [ "$case_name" = discovery ]; then
    ip netns add "$dev_ns" || skip "cannot make a second network namespace"
    ip link add "$tag-a" netns "$prog_ns" type veth peer name "$tag-b" netns "$dev_ns" ||
        skip "cannot make a veth pair between the namespaces"
    net=10.231.$(($$ % 250)).
    setup_side() { # NS IF ADDRESS
        ip netns exec "$1" sysctl -qw "net.ipv6.conf.$2.accept_dad=0"
        ip netns exec "$1" sysctl -qw net.ipv6.conf.all.accept_dad=0
        ip -n "$1" link set lo up
        ip -n "$1" addr add "$3/24" dev "$2"
        ip -n "$1" link set "$2" up
        ip -n "$1" route add default dev "$2"
    }
    setup_side "$prog_ns" "$tag-a" "${net}1" || skip "cannot address the program's side"
    setup_side "$dev_ns" "$tag-b" "${net}2" || skip "cannot address the neighbour's side"
    # Link-local addresses come with the link; wait until both are there.
    for _ in $(seq 50); do
        ip -n "$prog_ns" -6 addr show dev "$tag-a" scope link | grep -q inet6 &&
            ip -n "$dev_ns" -6 addr show dev "$tag-b" scope link | grep -q inet6 && break
        sleep 0.1
    done
    device_ll=$(ip -n "$dev_ns" -6 addr show dev "$tag-b" scope link | sed -n 's/.*inet6 \([0-9a-f:]*\)\/.*/\1/p')
    prog_if=$(ip -n "$prog_ns" -o link show "$tag-a" | cut -d: -f1)
fi

# --- the program's own prefix and wineserver ------------------------------
prefix=""
wine_env=()
# Discovery as users run it: the test command exports the loopback switch,
# which goes here (and from the emulator's words below).
unset TOLVEX_DISCOVERY_LOOPBACK
for arg in "${emulator[@]}"; do
    case "$arg" in
    WINEPREFIX=*) prefix=${arg#WINEPREFIX=} ;;
    esac
done
[ -d "$prefix" ] || skip "no prepared Wine prefix"
prefix_copy=$work/prefix
# Files linked, not copied (they are only read); the registry files that
# Wine writes back are real copies.
# A user who may not link the prefix's files copies them.
if ! cp -al "$prefix" "$prefix_copy" 2>/dev/null; then
    rm -rf "$prefix_copy"
    cp -R --preserve=mode,timestamps "$prefix" "$prefix_copy" || skip "cannot copy the Wine prefix"
fi
for f in "$prefix"/*.reg; do cp --remove-destination "$f" "$prefix_copy/"; done
for arg in "${emulator[@]}"; do
    case "$arg" in
    WINEPREFIX=*) wine_env+=("WINEPREFIX=$prefix_copy") ;;
    TOLVEX_DISCOVERY_LOOPBACK=*) ;;
    *) wine_env+=("$arg") ;;
    esac
done
# The emulator begins with env: the variable goes after it, before the rest.
[ "$case_name" = loopback ] && wine_env=("${wine_env[0]}" TOLVEX_DISCOVERY_LOOPBACK=1 "${wine_env[@]:1}")
display=${DISPLAY:-$(bash "$(dirname "$0")/../display.sh")}
shots="$(cd "$results/.." && pwd)/screenshots"
mkdir -p "$shots"

# --- the case -------------------------------------------------------------
device_prefix=(ip netns exec "$dev_ns")
[ "$case_name" = loopback ] && device_prefix=(ip netns exec "$prog_ns")
case "$case_name" in
discovery)
    # Every answer: the malformed kinds first, then the good announcement
    # three times (uptime counting up); unsolicited ones every 400 ms.
    "${device_prefix[@]}" "$devsim" --discovery --discovery-identity neighbour-1 \
        --discovery-mac 02:00:5e:10:00:01 --discovery-repeat 3 --discovery-malformed all \
        --discovery-unsolicited 400 >"$work/devsim.log" 2>&1 &
    devsim_pid=$!
    for _ in $(seq 100); do
        grep -q "listening on UDP" "$work/devsim.log" && break
        sleep 0.05
    done
    rm -f "$shots/neighbors.png" "$shots/neighbors-port-taken.png"
    DISPLAY=$display timeout 150 ip netns exec "$prog_ns" "${wine_env[@]}" "$program_file" \
        --shot "Z:${shots//\//\\}\\neighbors.png" \
        --taken-shot "Z:${shots//\//\\}\\neighbors-port-taken.png" >"$work/$program.log" 2>&1
    status=$?
    tr -d '\r' <"$work/$program.log" >"$work/$program.txt"
    expect_status 0
    expect_said "start: port taken first"
    expect_said "start: refreshed before any subscriber"
    expect_said "start: rows 0 while the port was taken"
    # The tab says why it stays empty, and no more once the port is free.
    expect_said "start: status ERROR: another program holds UDP port 5678: no neighbours can be found"
    expect_said "listening: status none"
    expect_said "bind: 10048"
    expect_said "listening: port held"
    expect_said "listening: IPv6 port held"
    expect_said "listening: two rows"
    expect_said "rows: 2"
    mac="mac=02:00:5E:10:00:01"
    grep -q "^row .* $mac ip=${net}2 type=IPv4 only identity=neighbour-1 seen=[2-9]" "$work/$program.txt" ||
        fail "no IPv4 row that kept its id through the repeats"
    grep -q "^row .* $mac ip=$device_ll type=IPv6 only identity=neighbour-1 seen=[2-9]" "$work/$program.txt" ||
        fail "no IPv6 row ($device_ll) that kept its id through the repeats"
    grep -q "identity=malformed" "$work/$program.txt" && fail "a malformed announcement made a row"
    expect_said "waiting: port free"
    expect_said "waiting: rows unchanged"
    expect_said "waiting: port still free"
    expect_said "refresh: rows back under new ids"
    # While the port was taken (1.3 s), the bind was retried (every 500 ms).
    retries=$(grep -c '^bind: 10048' "$work/$program.txt")
    [ "$retries" -ge 2 ] || fail "$retries failed binds while the port was taken, expected retries"
    # Then the scan that bound, and the one the refresh started at once.
    [ "$(grep -c '^rescaning' "$work/$program.txt")" -eq $((retries + 2)) ] || fail "not exactly two scans after the retries"
    [ "$(device_count "request from fe80:")" -eq 2 ] || fail "the neighbour did not hear two IPv6 requests"
    expect_said "click v4 ip: address=${net}2 note=neighbour-1"
    expect_said "click v4 mac: address=02:00:5E:10:00:01 note=neighbour-1"
    expect_said "click v6 ip: address=[$device_ll%$prog_if] note=neighbour-1"
    expect_said "shot: saved"
    # IPv4 requests leave from the listening socket (port 5678) and from
    # each adapter socket's own port, which is never read: answers go to
    # port 5678 whatever the request's port.
    expect_device "request from ${net}1 port 5678"
    grep "request from ${net}1 port" "$work/devsim.log" | grep -vq "port 5678\$" ||
        fail "no request from an adapter socket's own port"
    expect_device "request from fe80:"
    # Every answer: 7 malformed announcements, then the good one 3 times.
    expect_device "with 10 datagrams"
    [ -s "$shots/neighbors.png" ] || fail "no screenshot neighbors.png"
    [ -s "$shots/neighbors-port-taken.png" ] || fail "no screenshot neighbors-port-taken.png"
    # Nothing kept discovery to the loopback interface here.
    grep -q "discovery kept to the loopback interface" "$work/$program.txt" &&
        fail "discovery was kept to the loopback interface in the namespace pair"
    ;;
loopback)
    # The neighbour beside the program, on the loopback interface alone
    # (the namespace has no other): discovery asks by the loopback
    # broadcast and hears the answer at 127.0.0.1.
    "${device_prefix[@]}" "$devsim" --discovery --discovery-loopback --discovery-identity neighbour-1 \
        --discovery-mac 02:00:5e:10:00:01 >"$work/devsim.log" 2>&1 &
    devsim_pid=$!
    for _ in $(seq 100); do
        grep -q "listening on UDP" "$work/devsim.log" && break
        sleep 0.05
    done
    DISPLAY=$display timeout 100 ip netns exec "$prog_ns" "${wine_env[@]}" "$program_file" \
        --loopback >"$work/$program.log" 2>&1
    status=$?
    tr -d '\r' <"$work/$program.log" >"$work/$program.txt"
    expect_status 0
    expect_said "discovery kept to the loopback interface (TOLVEX_DISCOVERY_LOOPBACK)"
    expect_said "loopback: rows 1"
    grep -q "^row .* mac=02:00:5E:10:00:01 ip=127.0.0.1 type=IPv4 only identity=neighbour-1" \
        "$work/$program.txt" || fail "no row of the neighbour at 127.0.0.1"
    # Asked by the loopback broadcast only: no adapter's broadcast, no IPv6.
    expect_said "connecting to 127.255.255.255"
    grep "^connecting to " "$work/$program.txt" | grep -vq "127.255.255.255" &&
        fail "discovery asked beyond the loopback interface"
    expect_device "request from 127.0.0.1 port 5678"
    grep -q "request from [^1]" "$work/devsim.log" && fail "a request from beyond the loopback interface"
    ;;
*)
    fail "unknown case $case_name"
    ;;
esac
finish
