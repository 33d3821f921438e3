#!/usr/bin/env bash
# One end-to-end case of the query and selector windows, the object grid and
# the sub-object list: starts the simulated device on a free loopback port,
# runs querycheck against it under Wine, checks what both said, and writes
# the outcome as a one-test XML result. The run and selector cases save
# screenshots/query-window.png and selector-window.png.
#   e2e.sh CASE DEVSIM QUERYCHECK RESULTS_DIR [EMULATOR...]
set -uo pipefail
suite=e2e_query program=querycheck
source "$(dirname "$0")/../devsim/e2e_common.sh"

shots="$(cd "$results/.." && pwd)/screenshots"
mkdir -p "$shots"

run_querycheck() { run_program --case "$case_name" "$@" --port "$port" 127.0.0.1 admin pw; }

case "$case_name" in
run)
    [ -n "${DISPLAY:-}" ] || skip "no X display for the query window"
    rm -f "$shots/query-window.png"
    start_device --user admin --password pw --query-rounds 5
    run_querycheck --shot "Z:$shots/query-window.png"
    expect_status 0
    expect_said "buttons: Start Stop Close"
    expect_said "results 130 named alpha"
    grep -qE "named alpha, [1-9][0-9]* seen while running" "$work/$program.txt" ||
        fail "no results were seen before the run ended"
    expect_said "ended title: Search"
    expect_said "new search replaced them: 130"
    expect_device "query run 1 started: alpha"
    expect_device "query run 2 started: beta"
    [ -s "$shots/query-window.png" ] || fail "no query-window.png"
    ;;
stop)
    start_device --user admin --password pw --query-rounds 1000 --query-results 1000
    run_querycheck
    expect_status 0
    expect_said "running title: Search (Running)"
    expect_said "stopped title: Search"
    expect_device "query run 1 started: gamma"
    expect_device "query run 1 closed"
    ;;
error)
    start_device --user admin --password pw
    run_querycheck
    expect_status 0
    expect_said "error boxes 1: Couldn't start"
    expect_said "refused title: Search"
    expect_device "query start refused: no name"
    ;;
get)
    start_device --user admin --password pw
    run_querycheck
    expect_status 0
    expect_said "buttons: Get Close"
    expect_said "got 130 results"
    expect_device "query run 1 started: delta"
    ;;
list)
    start_device --user admin --password pw
    run_querycheck
    expect_status 0
    expect_said "buttons: none"
    expect_said "listed 130 results"
    expect_said "listed title: Interfaces"
    expect_device "query listed 130 results"
    ;;
selector)
    [ -n "${DISPLAY:-}" ] || skip "no X display for the selector window"
    rm -f "$shots/selector-window.png"
    start_device --user admin --password pw --table-objects 3
    run_querycheck --shot "Z:$shots/selector-window.png"
    expect_status 0
    expect_said "selector shows page 0"
    expect_said "selector follows to page 1"
    expect_device "disabled=yes"
    [ -s "$shots/selector-window.png" ] || fail "no selector-window.png"
    ;;
grid)
    start_device --user admin --password pw --table-objects 3
    run_querycheck
    expect_status 0
    expect_said "grid shows obj1 1; small case shown: yes, large: no"
    expect_said "after apply: small case shown: no, large: yes"
    expect_device "table set 1: name=gridname value=12"
    ;;
*)
    fail "unknown case $case_name"
    ;;
esac
finish
