#!/usr/bin/env bash
# One end-to-end case of the object maps: starts the simulated device with a
# table on a free loopback port, runs loadbench against it under Wine, checks
# what both said, and writes the outcome as a one-test XML result.
#   e2e.sh CASE DEVSIM LOADBENCH RESULTS_DIR [EMULATOR...]
set -uo pipefail
suite=e2e_map program=loadbench shown_device_lines=40
source "$(dirname "$0")/../devsim/e2e_common.sh"

# Every case logs in as admin with the password pw.
start_table_device() { start_device --user admin --password pw "$@"; }
run_loadbench() { run_program --port "$port" "$@" 127.0.0.1 admin pw; }

case "$case_name" in
load_by_id | load_by_context)
    extra=()
    [ "$case_name" = load_by_context ] && extra=(--table-context)
    start_table_device --table-objects 130 "${extra[@]}"
    run_loadbench --expect 130
    expect_status 0
    expect_said "loaded 130 objects"
    expect_device "table subscribed with credit 1000"
    expect_device "table load sent 130 objects"
    ;;
ordered_moves)
    start_table_device --table-objects 5 --table-ordered
    run_loadbench --ordered --expect 5
    expect_status 0
    expect_said "moved: first 5, index 0"
    ;;
refused_writes)
    start_table_device --table-objects 10 --table-refuse-writes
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
hostile_repeat | hostile_stale)
    # The same batch again and again: under the same continuation id, or
    # under a new continuation context each time.
    if [ "$case_name" = hostile_repeat ]; then
        start_table_device --table-objects 100 --table-hostile repeat
    else
        start_table_device --table-objects 100 --table-hostile stale --table-context
    fi
    run_loadbench
    expect_status 2
    expect_said "load stopped: ERROR: the device repeated part of the load (50 objects)"
    replies=$(device_count "table hostile load reply")
    [ "$replies" -eq 2 ] || fail "the program asked $replies times, expected 2"
    ;;
hostile_endless)
    # New objects for ever, whatever STD_MAXOBJS asks: the map takes 500.
    start_table_device --table-hostile endless
    run_loadbench --max 500
    expect_status 2
    expect_said "load stopped: too many objects (500 objects)"
    replies=$(device_count "table hostile load reply")
    [ "$replies" -eq 11 ] || fail "the program asked $replies times, expected 11"
    ;;
hostile_endless_budget)
    # New objects for ever and no limit, under a budget of 16 MB for what
    # devices make: the map stops at the budget, the same on every build,
    # and gives the objects' memory back.
    start_table_device --table-hostile endless --table-batch 1000
    run_loadbench --budget 16
    expect_status 2
    expect_said "load stopped: ERROR: not enough memory for more objects (0 objects)"
    expect_said "MB of a 16 MB budget"
    replies=$(device_count "table hostile load reply")
    [ "$replies" -ge 2 ] || fail "the load stopped before it grew ($replies replies)"
    ;;
show_all_follows)
    # A table past its limit that the user shows whole follows the device:
    # the additions and removals of each tick keep coming after Show All.
    start_table_device --table-objects 5 --table-tick 200 --table-live
    run_loadbench --max 3 --show-all --expect 5
    expect_status 0
    expect_said "too many objects: shown whole"
    expect_said "shown whole: followed 3 additions and 3 removals, 5 objects"
    ;;
*)
    fail "unknown case $case_name"
    ;;
esac
finish
