#!/usr/bin/env bash
# The table window's live end-to-end case: the simulated device's 100,000-
# object table changes every 100 ms (its counter, and one object added and
# another removed each time) while tablebench keeps a table window open over
# it under Wine and checks that the window follows the map; then, frozen, two
# rows are disabled, enabled and removed, each seen on the device.
#   e2e.sh CASE DEVSIM TABLEBENCH RESULTS_DIR [EMULATOR...]
set -uo pipefail
suite=e2e_tablewin program=tablebench
source "$(dirname "$0")/../devsim/e2e_common.sh"

case "$case_name" in
live)
    start_device --user admin --password pw --table-objects 100000 --table-batch 1000 \
        --table-remarked 5 --table-tick 100 --table-live
    run_program --port "$port" --expect 100000 --live 6 127.0.0.1 admin pw
    expect_status 0
    expect_said "window shows 100000 objects"
    expect_said "table reads \"100000 items\""
    expect_said "live: the table followed 100000 objects"
    # The user's steps, each confirmed on the device's side.
    read -r _ first second < <(grep "^removed " "$work/$program.txt")
    [ -n "${second:-}" ] || fail "no rows were removed"
    for id in ${first:-} ${second:-}; do
        expect_device "table set $id: name=obj$id value=$id disabled=yes"
        expect_device "table set $id: name=obj$id value=$id disabled=no"
        expect_device "table remove $id"
    done
    expect_said "unfrozen, following"
    expect_said "steps done"
    ;;
*)
    fail "unknown case $case_name"
    ;;
esac
finish
