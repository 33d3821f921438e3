#!/usr/bin/env bash
# Sets up the machine, builds the native, Windows and fuzz builds, runs every
# test (Windows ones under Wine with a virtual display) and every fuzz target
# for a short fixed time, then prints one closing line summed over all.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
fuzz_seconds=${TOLVEX_FUZZ_SECONDS:-60}
# Targets whose faults need longer runs to show: the descriptor target found a
# leak of every opened table window only after about three minutes, and the
# generator's inputs are whole descriptor sets whose faults lie deeper than a
# minute's search. They run in parallel with the rest.
long_fuzz_seconds=${TOLVEX_LONG_FUZZ_SECONDS:-300}
long_fuzz_targets=" fuzz_descriptor fuzz_generator "
jobs=${TOLVEX_JOBS:-$(nproc)}
status=0
# Neighbour discovery stays on the loopback interface in every program the
# tests start (the Windows tests' runner sets it too, for ctest alone).
export TOLVEX_DISCOVERY_LOOPBACK=1

bash tools/setup.sh || exit 1

# build/windows is the Windows build whose tests run here; where it is not
# the program's own i686 build (no 32-bit user mode on this machine), that
# one is built as build/win32 as well, every test included, so nothing
# 32-bit-only can hide a compile error. native32 runs the portable layers'
# tests as 32-bit code everywhere (through qemu-i386 where needed).
kinds=(native native32 windows fuzz)
bash tools/wine-for.sh --runs-32bit || kinds+=(win32)
for kind in "${kinds[@]}"; do
    echo "=== building $kind"
    bash tools/build.sh "$kind" || { echo "build $kind failed"; exit 1; }
done

rm -f build/*/test-results/*.xml build/*/Testing/Temporary/LastTestsFailed.log

echo "=== native tests"
ctest --test-dir build/native -j "$jobs" --output-on-failure || status=1

echo "=== native32 tests"
ctest --test-dir build/native32 -j "$jobs" --output-on-failure || status=1

# Each program runs on the build folder's own virtual display (the
# folder's way of running Wine, tools/wine-run.sh, starts it).
echo "=== windows tests (Wine)"
ctest --test-dir build/windows -j "$jobs" --output-on-failure || status=1

echo "=== fuzz targets (${fuzz_seconds}s each, ${long_fuzz_seconds}s for${long_fuzz_targets% })"
fuzz_pass=0
fuzz_fail=0
mkdir -p build/fuzz/logs
pids=()
names=()
for target in build/fuzz/fuzz_*; do
    [ -x "$target" ] || continue
    name=$(basename "$target")
    corpus="build/fuzz/corpus/$name"
    mkdir -p "$corpus"
    seeds="tests/fuzz/corpus_${name#fuzz_}"
    [ -d "$seeds" ] || seeds=""
    seconds=$fuzz_seconds
    [[ "$long_fuzz_targets" == *" $name "* ]] && seconds=$long_fuzz_seconds
    "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="build/fuzz/logs/$name-" "$corpus" $seeds >"build/fuzz/logs/$name.log" 2>&1 &
    pids+=($!)
    names+=("$name")
done
for i in "${!pids[@]}"; do
    if wait "${pids[$i]}"; then
        fuzz_pass=$((fuzz_pass + 1))
        echo "fuzz ${names[$i]}: ok"
    else
        fuzz_fail=$((fuzz_fail + 1))
        status=1
        echo "fuzz ${names[$i]}: FAILED"
        tail -n 40 "build/fuzz/logs/${names[$i]}.log"
    fi
done

read -r passed failed < <(python3 tools/sum_results.py build/native build/native32 build/windows)
passed=$((passed + fuzz_pass))
failed=$((failed + fuzz_fail))
[ "$failed" -eq 0 ] || status=1
echo "$passed passed, $failed failed"
exit $status
