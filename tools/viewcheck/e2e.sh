#!/usr/bin/env bash
# One end-to-end case of the field views: starts the simulated device on a
# free loopback port, runs viewcheck against it under Wine, checks what both
# said, and writes the outcome as a one-test XML result.
#   e2e.sh CASE DEVSIM VIEWCHECK RESULTS_DIR [EMULATOR...]
set -uo pipefail
suite=e2e_views program=viewcheck
source "$(dirname "$0")/../devsim/e2e_common.sh"

run_viewcheck() { run_program --case "$1" --port "$port" 127.0.0.1 admin pw; }

case "$case_name" in
follow_device)
    start_device --user admin --password pw --table-objects 3 --table-tick 150
    run_viewcheck follow_device
    expect_status 0
    expect_said "form shows obj1 "
    # Changes from the device reach the unchanged value view...
    [ "$(grep -cF "value view follows" "$work/$program.txt")" -ge 5 ] ||
        fail "the value view did not follow the device"
    # ...while the name being edited keeps the user's text.
    expect_said "name view keeps obj1-x (object obj1)"
    expect_said "commit ok"
    expect_said "name view shows obj1-x after the commit"
    expect_device "table set 1: name=obj1-x value="
    ;;
unnamed_enum)
    start_device --user admin --password pw --table-objects 3
    run_viewcheck unnamed_enum
    expect_status 0
    # The first object's value (1) has no name: shown as its number,
    # unchanged, and written back as it was with the edited name.
    expect_said "enum view shows 1, changed no"
    expect_said "saved value 1"
    expect_said "commit ok"
    expect_device "table set 1: name=obj1-y value=1"
    ;;
*)
    fail "unknown case $case_name"
    ;;
esac
finish
