#!/usr/bin/env bash
# Builds the benchmarks optimised and without sanitizers, and runs them all
# (or the ones named: tools/bench.sh bench_message).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash tools/setup.sh >/dev/null
bash tools/build.sh bench >/dev/null
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
    for b in build/bench/bench_*; do [ -x "$b" ] && names+=("$(basename "$b")"); done
fi
for name in "${names[@]}"; do
    echo "=== $name"
    "build/bench/$name"
done
