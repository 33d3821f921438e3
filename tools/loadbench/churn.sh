#!/usr/bin/env bash
# Live updates end to end: the simulated device keeps a table of 10,000 and
# then 1,000,000 objects, the program (loadbench under Wine) loads it into an
# object map shown in a table sorted by value, and the device then changes
# CHURN objects to values spread over the table, one notice each. Prints the
# program's processor time per change at both sizes and a SUMMARY line for
# the goal: at 1,000,000 rows under 2 times that at 10,000.
#   tools/loadbench/churn.sh [CHURN]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
churn=${1:-8000}
cd "$root"
bash tools/build.sh bench devsim >/dev/null
bash tools/build.sh windows loadbench >/dev/null
devsim=build/bench/tools/devsim/devsim
arch=$(bash tools/wine-for.sh --arch windows)
wine=$(bash tools/wine-for.sh --loader "$arch")
work=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
[ -n "${DISPLAY:-}" ] || export DISPLAY="$(bash tools/display.sh)"

# Prints the nanoseconds of processor time per change at one table size.
churnAt() {
    local objects=$1
    # Notices in batches small enough to reach the table one event each;
    # the device's ticks send the churn that waits behind the load's last
    # reply (and add one change of their own each time).
    "$devsim" --port 0 --user admin --password pw --table-objects "$objects" --table-batch 1000 \
        --table-notify-batch 40 --table-churn "$churn" --table-churn-spread --table-tick 500 \
        >"$work/devsim.log" 2>&1 &
    pid=$!
    local port=""
    for _ in $(seq 200); do
        port=$(sed -n 's/^listening on port \([0-9]*\)$/\1/p' "$work/devsim.log")
        [ -n "$port" ] && break
        sleep 0.05
    done
    [ -n "$port" ] || { echo "the simulated device did not start" >&2; exit 1; }
    WINEPREFIX="$root/build/windows/wineprefix" WINEDEBUG=-all \
        timeout 900 "$wine" build/windows/tools/loadbench/loadbench.exe --port "$port" \
        --expect "$objects" --churn "$churn" 127.0.0.1 admin pw | tr -d '\r' >"$work/churn.log"
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    pid=""
    grep -E '^(loaded|churn)' "$work/churn.log" >&2
    sed -n 's/^churn: .* \([0-9]*\) ns of processor time per change$/\1/p' "$work/churn.log"
}

small=$(churnAt 10000)
big=$(churnAt 1000000)
[ -n "$small" ] && [ -n "$big" ] || { echo "missing figures"; exit 1; }
python3 - "$small" "$big" <<'PY'
import sys
small, big = float(sys.argv[1]), float(sys.argv[2])
ratio = big / small
print(f"churn end to end: {big:.0f} ns per change at 1000000 rows, {small:.0f} at 10000 ({ratio:.2f}x)")
print(f"SUMMARY\tlive updates by device churn, 1000000 vs 10000 rows (under Wine)\t{big:.0f} ns/change"
      f"\t{small:.0f} ns/change\t{ratio:.2f}x\t< 2x\t{'met' if ratio < 2 else 'missed'}")
PY
