#!/usr/bin/env bash
# Counts the instructions of live updates to a sorted table with valgrind's
# callgrind: bench_table_sort's timed events (an add, a change that moves a
# row, a remove) at 10,000 and at 1,000,000 rows, so that the growth per
# event is a figure a shared machine cannot disturb. Prints the table's
# instructions per event (its placement calls, without the benchmark's own
# making of objects) and the whole event's, and a SUMMARY line for the goal:
# at 1,000,000 rows at most 1.5 times the instructions at 10,000.
#   tools/livecount/run.sh [EVENTS]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
events=${1:-5000}
cd "$root"
command -v valgrind >/dev/null || { echo "valgrind is not installed: no instruction counts"; exit 1; }
bash tools/build.sh bench bench_table_sort >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Prints "table whole" instructions per event at one table size.
countAt() {
    local rows=$1 out="$work/callgrind.$1"
    LIVE_SIZE=$rows EVENTS=$events LIVE_RUNS=1 valgrind --tool=callgrind --callgrind-out-file="$out" \
        --toggle-collect='*runEvents*' build/bench/bench_table_sort --live >/dev/null 2>&1
    callgrind_annotate --inclusive=yes "$out" 2>/dev/null | python3 -c '
import re, sys
events = 3.0 * int(sys.argv[1])
table = whole = 0
for line in sys.stdin:
    m = re.match(r"\s*([\d,]+) .*?:(.*?) \[", line)
    if not m:
        continue
    n, name = int(m.group(1).replace(",", "")), m.group(2)
    if "runEvents(" in name:
        whole = max(whole, n)
    elif name in ("TableOrder::placeKey(unsigned int)", "TableOrder::removeKey(unsigned int)"):
        table += n
print(f"{table / events:.0f} {whole / events:.0f}")
' "$events"
}

read -r smallTable smallWhole < <(countAt 10000)
read -r bigTable bigWhole < <(countAt 1000000)
python3 - "$smallTable" "$smallWhole" "$bigTable" "$bigWhole" <<'PY'
import sys
st, sw, bt, bw = (float(x) for x in sys.argv[1:])
if not (st and sw and bt and bw):
    print("missing counts"); sys.exit(1)
print(f"live updates at 10000 rows: {st:.0f} instructions per event in the table, {sw:.0f} in all")
print(f"live updates at 1000000 rows: {bt:.0f} instructions per event in the table, {bw:.0f} in all"
      f" ({bw / sw:.2f}x in all)")
ratio = bt / st
print(f"SUMMARY\tlive updates of a sorted table, instructions, 1000000 vs 10000 rows\t{bt:.0f} instr/event"
      f"\t{st:.0f} instr/event\t{ratio:.2f}x\t<= 1.5x\t{'met' if ratio <= 1.5 else 'missed'}")
PY
