#!/usr/bin/env bash
# The descriptor benchmarks, with a SUMMARY line per goal:
# - streamed loading of a 50 MB descriptor file beside the parser alone, and
#   its peak heap (descload, native release build);
# - a 10 MB descriptor set downloaded from the simulated device under Wine
#   through the descriptor cache, beside the link's plain fetch of the same
#   files (descbench; best of three runs each, the cache starting empty).
#   tools/descbench/run.sh [MEGABYTES]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
megabytes=${1:-10}
cd "$root"
bash tools/build.sh bench devsim descload >/dev/null
bash tools/build.sh windows descbench >/dev/null
devsim=build/bench/tools/devsim/devsim
arch=$(bash tools/wine-for.sh --arch windows)
wine=$(bash tools/wine-for.sh --loader "$arch")
work=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
[ -n "${DISPLAY:-}" ] || export DISPLAY="$(bash tools/display.sh)"

echo "=== streamed loading"
build/bench/tools/descbench/descload

echo "=== download of a ${megabytes} MB set"
# A set of ten descriptor files of generated services and the icon sheets.
mkdir -p "$work/set"
python3 - "$work/set" "$megabytes" <<'PY'
import random, sys
out, megabytes = sys.argv[1], int(sys.argv[2])
random.seed(7)
words = ["Address", "Interface", "Gateway", "Comment", "Name", "Distance", "Rx", "Tx", "MTU"]
kinds = ["string", "number", "bool", "ipaddr", "interval", "bytes", "macaddr"]
per_file = megabytes * 1000000 // 10
for n in range(10):
    name = "dalmrth.jg" if n == 0 else "part%d.jg" % n
    parts, size, s = ["["], 1, 0
    while size < per_file:
        slots = ",".join("{type:'%s', name:'%s %d', id:'u%x', max:%d}" % (
            random.choice(kinds), random.choice(words), i, random.randrange(1 << 20),
            random.randrange(1 << 30)) for i in range(random.randrange(4, 12)))
        text = "%s{name:'Service %d', title:'T%x', c:[{type:'map', path:[%d,%d], c:[%s]}]}\n" % (
            "," if s else "", s, random.randrange(1 << 32), random.randrange(64),
            random.randrange(64), slots)
        parts.append(text)
        size += len(text)
        s += 1
    parts.append("]\n")
    open("%s/%s" % (out, name), "w").write("".join(parts))
PY
python3 tools/bitmaps/icon_sheets.py "$work/set"
"$devsim" --port 0 --user admin --password pw --descriptors "$work/set" >"$work/devsim.log" 2>&1 &
pid=$!
port=""
for _ in $(seq 200); do
    port=$(sed -n 's/^listening on port \([0-9]*\)$/\1/p' "$work/devsim.log")
    [ -n "$port" ] && break
    sleep 0.05
done
[ -n "$port" ] || { echo "the simulated device did not start" >&2; exit 1; }
run() {
    WINEPREFIX="$root/build/windows/wineprefix" WINEDEBUG=-all \
        timeout 600 "$wine" build/windows/tools/descbench/descbench.exe --port "$port" "$@" \
        127.0.0.1 admin pw | tr -d '\r'
}
: >"$work/runs.log"
for round in 1 2 3; do
    run --plain | grep "plain fetch" | tee -a "$work/runs.log"
    rm -rf "$work/data"
    mkdir -p "$work/data"
    run --data "Z:$(printf '%s' "$work/data" | tr / '\\')" | grep "^fetched" | tee -a "$work/runs.log"
done
python3 - "$work/runs.log" <<'PY'
import re, sys
log = open(sys.argv[1]).read()
plain = [float(x) for x in re.findall(r"plain fetch of \d+ files, \d+ bytes in ([\d.]+) s", log)]
cache = [float(x) for x in re.findall(r"fetched \d+ files, \d+ of \d+ bytes in ([\d.]+) s", log)]
if len(plain) != 3 or len(cache) != 3:
    sys.exit("missing figures")
p, c = min(plain), min(cache)
print(f"plain fetch: best {p:.3f} s; through the cache: best {c:.3f} s")
print(f"SUMMARY\tdownload of the set through the cache vs the plain fetch\t{c:.3f} s\t{p:.3f} s\t{c/p:.2f}x\t<= 1.20x\t{'met' if c / p <= 1.2 else 'missed'}")
PY
