#!/usr/bin/env bash
# Compares builds of the window load benchmark on one machine in one run:
# each folder holds a tablebench.exe and a loadbench.exe (copied from
# build/windows/tools after building each version). Runs them alternating
# (A window, A map, B window, B map, ...), RUNS times, against a fresh
# simulated device each time, and prints each build's medians, the
# window-to-map ratios in wall and processor time and the peak memory per
# object.
#   [OBJECTS=1000000] [RUNS=3] [BATCH=1000] tools/tablebench/compare.sh DIR...
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
dirs=()
for dir in "$@"; do dirs+=("$(cd "$dir" && pwd)"); done
[ ${#dirs[@]} -gt 0 ] || { echo "usage: $0 DIR..."; exit 2; }
objects=${OBJECTS:-1000000}
runs=${RUNS:-3}
batch=${BATCH:-1000}
cd "$root"
bash tools/build.sh bench devsim >/dev/null
devsim=build/bench/tools/devsim/devsim
arch=$(bash tools/wine-for.sh --arch windows)
wine=$(bash tools/wine-for.sh --loader "$arch")
work=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
[ -n "${DISPLAY:-}" ] || export DISPLAY="$(bash tools/display.sh)"

run_one() {
    local exe=$1 out=$2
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
        timeout 900 "$wine" "$exe" --port "$port" --expect "$objects" 127.0.0.1 admin pw |
        tr -d '\r' >"$out"
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    pid=""
}

for i in $(seq "$runs"); do
    for k in "${!dirs[@]}"; do
        run_one "${dirs[$k]}/tablebench.exe" "$work/window$k-$i.log"
        grep -h "window shows" "$work/window$k-$i.log" || { cat "$work/window$k-$i.log"; exit 1; }
        run_one "${dirs[$k]}/loadbench.exe" "$work/map$k-$i.log"
        grep -h "^loaded" "$work/map$k-$i.log" || { cat "$work/map$k-$i.log"; exit 1; }
    done
done

python3 - "$work" "$runs" "${dirs[@]}" <<'PY'
import re, statistics, sys
work, runs, names = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
def figures(pattern, name):
    rows = []
    for i in range(1, runs + 1):
        m = re.search(pattern, open(f"{work}/{name}-{i}.log").read())
        if not m:
            sys.exit(f"missing figures in {name}-{i}")
        rows.append([float(m.group(g)) for g in (2, 3, 4)])
    return [statistics.median(r[c] for r in rows) for c in range(3)], rows
window = r"window shows (\d+) objects in ([\d.]+) s.*?([\d.]+) s of processor time.*?([\d.]+) bytes/object"
plain = r"loaded (\d+) objects in ([\d.]+) s.*?([\d.]+) s of processor time.*?([\d.]+) bytes/object"
for k, name in enumerate(names):
    (w, wc, wm), wt = figures(window, f"window{k}")
    (p, pc, pm), pt = figures(plain, f"map{k}")
    # Each window run against the map run right after it: on a shared
    # machine the load of the moment weighs on both alike.
    pairs = statistics.median(a[0] / b[0] for a, b in zip(wt, pt))
    pairsCpu = statistics.median(a[1] / b[1] for a, b in zip(wt, pt))
    print(f"{name}:")
    print(f"  window {w:.2f} s (runs {', '.join(f'{r[0]:.2f}' for r in wt)}), processor {wc:.2f} s, {wm:.0f} bytes/object")
    print(f"  map    {p:.2f} s (runs {', '.join(f'{r[0]:.2f}' for r in pt)}), processor {pc:.2f} s, {pm:.0f} bytes/object")
    print(f"  ratio of medians {w / p:.2f}x wall, {wc / pc:.2f}x processor: {'met' if w / p <= 1.5 else 'missed'} (target 1.50x)")
    print(f"  median of paired ratios {pairs:.2f}x wall, {pairsCpu:.2f}x processor")
PY
