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
source tools/loadbench/common.sh

# Prints the nanoseconds of processor time per change at one table size.
churnAt() {
    local objects=$1
    # Notices in batches small enough to reach the table one event each;
    # the device's ticks send the churn that waits behind the load's last
    # reply (and add one change of their own each time).
    start_device --table-objects "$objects" --table-batch 1000 --table-notify-batch 40 \
        --table-churn "$churn" --table-churn-spread --table-tick 500
    run_loadbench --expect "$objects" --churn "$churn" >"$work/churn.log"
    stop_device
    grep -E "^(loaded|churn|first)" "$work/churn.log" >&2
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
