#!/usr/bin/env bash
# The table window benchmark: the simulated device (release) serves one
# table; tablebench opens a table window over it under Wine and loadbench
# loads the same table into a plain map, alternating, RUNS times each; in
# the same run tablebench also opens the window that the fixture set's
# "Table Entries" map makes over that table. Prints the medians, their
# ratios and each one's peak memory per object, and SUMMARY lines for the
# goals (the window adds at most 50% to the map load; the generated window
# takes at most 1.1 times the hand-built one).
#   tools/tablebench/run.sh [OBJECTS [RUNS [BATCH]]]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
objects=${1:-1000000}
runs=${2:-3}
batch=${3:-1000}
cd "$root"
bash tools/build.sh bench devsim >/dev/null
bash tools/build.sh windows loadbench tablebench >/dev/null
devsim=build/bench/tools/devsim/devsim
arch=$(bash tools/wine-for.sh --arch windows)
wine=$(bash tools/wine-for.sh --loader "$arch")
work=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
[ -n "${DISPLAY:-}" ] || export DISPLAY="$(bash tools/display.sh)"

# One program against a fresh device with the same settings each time.
run_one() {
    local program=$1 out=$2
    shift 2
    "$devsim" --port 0 --user admin --password pw --table-objects "$objects" \
        --table-batch "$batch" --table-remarked 5 >"$work/devsim.log" 2>&1 &
    pid=$!
    local port=""
    for _ in $(seq 200); do
        port=$(sed -n 's/^listening on port \([0-9]*\)$/\1/p' "$work/devsim.log")
        [ -n "$port" ] && break
        sleep 0.05
    done
    [ -n "$port" ] || { echo "the simulated device did not start"; exit 1; }
    WINEPREFIX="$root/build/windows/wineprefix" WINEDEBUG=-all \
        timeout 900 "$wine" "build/windows/tools/$program/$program.exe" --port "$port" \
        --expect "$objects" "$@" 127.0.0.1 admin pw | tr -d '\r' >"$out"
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    pid=""
}

for i in $(seq "$runs"); do
    run_one tablebench "$work/window-$i.log"
    grep -h "window shows" "$work/window-$i.log" || { cat "$work/window-$i.log"; exit 1; }
    run_one tablebench "$work/desc-$i.log" --descriptor "Z:$root/tests/fixtures/descriptors/model/services.jg" --map "Table Entries"
    grep -h "window shows" "$work/desc-$i.log" || { cat "$work/desc-$i.log"; exit 1; }
    run_one loadbench "$work/map-$i.log"
    grep -h "^loaded" "$work/map-$i.log" || { cat "$work/map-$i.log"; exit 1; }
done

python3 - "$work" "$runs" <<'PY'
import re, statistics, sys
work, runs = sys.argv[1], int(sys.argv[2])
def figures(pattern, name):
    times, cpus, memory = [], [], []
    for i in range(1, runs + 1):
        m = re.search(pattern, open(f"{work}/{name}-{i}.log").read())
        if not m:
            sys.exit(f"missing figures in {name}-{i}")
        times.append(float(m.group(2)))
        cpus.append(float(m.group(3)))
        memory.append(float(m.group(4)))
    return (int(m.group(1)), statistics.median(times), statistics.median(cpus),
            statistics.median(memory), times)
n, window, windowCpu, windowMem, wt = figures(
    r"window shows (\d+) objects in ([\d.]+) s.*?([\d.]+) s of processor time.*?([\d.]+) bytes/object", "window")
_, desc, descCpu, descMem, dt = figures(
    r"window shows (\d+) objects in ([\d.]+) s.*?([\d.]+) s of processor time.*?([\d.]+) bytes/object", "desc")
_, plain, plainCpu, plainMem, pt = figures(
    r"loaded (\d+) objects in ([\d.]+) s.*?([\d.]+) s of processor time.*?([\d.]+) bytes/object", "map")
print(f"table window: {n} objects, median {window:.2f} s of {', '.join(f'{t:.2f}' for t in wt)}; {windowCpu:.2f} s of processor time; {windowMem:.0f} bytes/object at peak")
print(f"map window:   {n} objects, median {desc:.2f} s of {', '.join(f'{t:.2f}' for t in dt)}; {descCpu:.2f} s of processor time; {descMem:.0f} bytes/object at peak")
print(f"plain map:    {n} objects, median {plain:.2f} s of {', '.join(f'{t:.2f}' for t in pt)}; {plainCpu:.2f} s of processor time; {plainMem:.0f} bytes/object at peak")
print(f"ratio:        the window takes {window / plain:.2f} times the map load ({windowCpu / plainCpu:.2f} times in processor time)")
met = window / plain <= 1.5
print(f"generated:    the fixture map's window takes {desc / window:.2f} times the hand-built window ({descCpu / windowCpu:.2f} times in processor time)")
print(f"SUMMARY\tfixture map's table window over {n} objects under Wine (time vs hand-built window)\t{desc:.2f} s\t{window:.2f} s\t{desc / window:.2f}x\t<= 1.10x\t{'met' if desc / window <= 1.1 else 'missed'}")
print(f"SUMMARY\ttable window over {n} objects under Wine (time vs plain map load)\t{window:.2f} s\t{plain:.2f} s\t{window / plain:.2f}x\t<= 1.50x\t{'met' if met else 'missed'}")
PY
