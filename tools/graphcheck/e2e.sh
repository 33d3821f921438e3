#!/usr/bin/env bash
# The live graph end to end: the simulated device's table counter grows every
# 30 ms; graphcheck logs in, loads the table into an object map, feeds a
# sliding and a data-rate graph from the counter's change events, holds the
# read-out and saves screenshots/graph.png.
#   e2e.sh CASE DEVSIM GRAPHCHECK RESULTS_DIR [EMULATOR...]
set -uo pipefail
suite=e2e_graph program=graphcheck shown_device_lines=40
source "$(dirname "$0")/../devsim/e2e_common.sh"

shots="$(cd "$results/.." && pwd)/screenshots"
mkdir -p "$shots"

case "$case_name" in
live_graph)
    [ -n "${DISPLAY:-}" ] || skip "no X display for the graph window"
    rm -f "$shots/graph.png"
    start_device --user admin --password pw --table-objects 5 --table-tick 30
    run_program --port "$port" --samples 150 --shot "Z:$shots/graph.png" 127.0.0.1 admin pw
    expect_status 0
    expect_said "login ok"
    expect_said "loaded 5 objects"
    expect_said "graph saved after 150 samples"
    [ -s "$shots/graph.png" ] || fail "no graph.png"
    ;;
*)
    fail "unknown case $case_name"
    ;;
esac
finish
