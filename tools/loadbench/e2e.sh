#!/usr/bin/env bash
# One end-to-end case of the object maps: starts the simulated device with a
# table on a free loopback port, runs loadbench against it under Wine, checks
# what both said, and writes the outcome as a one-test XML result.
#   e2e.sh CASE DEVSIM LOADBENCH RESULTS_DIR [EMULATOR...]
set -uo pipefail
case_name=$1 devsim=$2 loadbench=$3 results=$4
shift 4
emulator=("$@")
work=$(mktemp -d)
devsim_pid=""
trap '[ -n "$devsim_pid" ] && kill "$devsim_pid" 2>/dev/null; rm -rf "$work"' EXIT

failures=()
fail() { failures+=("$*"); }

finish() {
    mkdir -p "$results"
    local n=${#failures[@]} body=""
    if [ "$n" -gt 0 ]; then
        body="<failure message=\"end-to-end case failed\">$(printf '%s\n' "${failures[@]}" |
            sed 's/&/\&amp;/g; s/</\&lt;/g; s/>/\&gt;/g; s/"/\&quot;/g')</failure>"
    fi
    cat >"$results/e2e_map_$case_name.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<testsuites tests="1" failures="$((n > 0 ? 1 : 0))" errors="0" name="e2e_map">
  <testsuite name="e2e_map" tests="1" failures="$((n > 0 ? 1 : 0))" errors="0">
    <testcase name="$case_name" classname="e2e_map">$body</testcase>
  </testsuite>
</testsuites>
XML
    if [ "$n" -gt 0 ]; then
        echo "--- devsim said:"; tail -n 40 "$work/devsim.log" 2>/dev/null
        echo "--- loadbench said:"; cat "$work/loadbench.txt" 2>/dev/null
        printf 'FAILED: %s\n' "${failures[@]}"
        exit 1
    fi
    echo "ok: $case_name"
    exit 0
}

if [ ! -x "$devsim" ]; then
    fail "no simulated device at $devsim (build the native build first)"
    finish
fi

start_device() {
    "$devsim" --port 0 --user admin --password pw "$@" >"$work/devsim.log" 2>&1 &
    devsim_pid=$!
    for _ in $(seq 100); do
        port=$(sed -n 's/^listening on port \([0-9]*\)$/\1/p' "$work/devsim.log")
        [ -n "$port" ] && return 0
        sleep 0.05
    done
    fail "the simulated device did not start"
    finish
}

run_loadbench() {
    timeout 110 "${emulator[@]}" "$loadbench" --port "$port" "$@" 127.0.0.1 admin pw \
        >"$work/loadbench.log" 2>&1
    status=$?
    tr -d '\r' <"$work/loadbench.log" >"$work/loadbench.txt"
}

expect_status() { [ "$status" -eq "$1" ] || fail "loadbench exited with $status, expected $1"; }
expect_said() { grep -qF -- "$1" "$work/loadbench.txt" || fail "loadbench did not say: $1"; }
expect_device() { grep -qF -- "$1" "$work/devsim.log" || fail "devsim did not say: $1"; }
device_count() { grep -cF -- "$1" "$work/devsim.log"; }

case "$case_name" in
load_by_id | load_by_context)
    extra=()
    [ "$case_name" = load_by_context ] && extra=(--table-context)
    start_device --table-objects 130 "${extra[@]}"
    run_loadbench --expect 130
    expect_status 0
    expect_said "loaded 130 objects"
    expect_device "table subscribed with credit 1000"
    expect_device "table load sent 130 objects"
    ;;
ordered_moves)
    start_device --table-objects 5 --table-ordered
    run_loadbench --ordered --expect 5
    expect_status 0
    expect_said "moved: first 5, index 0"
    ;;
refused_writes)
    start_device --table-objects 10 --table-refuse-writes
    run_loadbench --writes --expect 10
    expect_status 0
    expect_said "write failed: changed"
    expect_said "write failed: added"
    expect_said "write failed: obj2"
    expect_said "Couldn't change changed - write refused (9)"
    expect_said "writes over, 10 objects"
    loads=$(device_count "table load sent 10 objects")
    [ "$loads" -ge 2 ] || fail "no reload after the refused writes ($loads loads)"
    ;;
*)
    fail "unknown case $case_name"
    ;;
esac
finish
