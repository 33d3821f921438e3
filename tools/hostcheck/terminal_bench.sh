#!/usr/bin/env bash
# The terminal echo latency benchmark: the simulated device on loopback and
# the test host's terminal_bench case under Wine, which prints the figures
# (and SUMMARY lines for tools/bench.sh).
#   terminal_bench.sh DEVSIM HOSTCHECK
set -uo pipefail
devsim=$1 hostcheck=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
"$devsim" --port 0 --user admin --password pw >"$work/devsim.log" 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; rm -rf "$work"' EXIT
port=
for _ in $(seq 100); do
    port=$(sed -n 's/^listening on port \([0-9]*\)$/\1/p' "$work/devsim.log")
    [ -n "$port" ] && break
    sleep 0.05
done
[ -n "$port" ] || { echo "the simulated device did not start"; exit 1; }
arch=$(bash "$root/tools/wine-for.sh" --arch windows)
wine=$(bash "$root/tools/wine-for.sh" --loader "$arch")
DISPLAY="${DISPLAY:-$(bash "$root/tools/display.sh")}" WINEPREFIX="$root/build/windows/wineprefix" \
    WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
    "$wine" "$hostcheck" --case terminal_bench --settings "Z:$work/session.zef" --port "$port" \
    127.0.0.1 admin pw | tr -d '\r' | grep -a '^SUMMARY\|^terminal echo\|^failed'
