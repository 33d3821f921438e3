#!/usr/bin/env bash
# One end-to-end case of the object window: starts the simulated device on
# a free loopback port, runs objwincheck against it under Wine, checks what
# both said, and writes the outcome as a one-test XML result.
#   e2e.sh CASE DEVSIM OBJWINCHECK RESULTS_DIR [EMULATOR...]
set -uo pipefail
suite=e2e_objwin program=objwincheck
source "$(dirname "$0")/../devsim/e2e_common.sh"

run_objwincheck() {
    run_program --case "$1" --control "$control" --port "$port" 127.0.0.1 admin pw
}

device_options=()
[ "$case_name" = dynamic ] && device_options=(--table-dynamic 1)
start_device --user admin --password pw --table-objects 3 --control "${device_options[@]}"
run_objwincheck "$case_name"
expect_status 0
expect_said "window shows obj1 "
case "$case_name" in
apply_ok)
    expect_said "apply kept the window open: yes, name view shows renamed"
    expect_said "ok closed the window"
    expect_device "table set 1: name=renamed value="
    expect_device "table set 1: name=renamed value=7"
    ;;
invalid)
    expect_said "error boxes 1: Wrong Value"
    expect_said "window open after the refused OK: yes"
    expect_said "ok closed the window"
    [ "$(device_count "table set 1:")" -eq 1 ] || fail "expected exactly one write"
    expect_device "table set 1: name=obj1 value=12"
    ;;
copy)
    expect_said "copy window shows obj1"
    expect_said "the copy's OK closed its window"
    expect_device "table add 4: name=copied"
    [ "$(device_count "table set ")" -eq 0 ] || fail "the original was written"
    ;;
enable)
    expect_said "enabled before: yes"
    expect_said "the toggle flipped the object"
    expect_said "the second toggle flipped it back"
    expect_device "table set 1: name=obj1 value=1 disabled=yes"
    expect_device "table set 1: name=obj1 value=1 disabled=no"
    ;;
remove)
    expect_said "remove closed the window"
    expect_said "the table no longer holds obj1"
    expect_device "table remove 1"
    ;;
nested)
    expect_said "nested view shows 101"
    expect_said "the nested view follows the device: 555"
    expect_device "nested settings read 1"
    expect_device "control: nested 1 555"
    ;;
dynamic)
    expect_said "read-only window: OK yes, Cancel no, Apply no, toggle no"
    expect_said "ok closed the read-only window"
    [ "$(device_count "table set ")" -eq 0 ] || fail "the read-only window wrote"
    ;;
device_change)
    expect_said "title and name follow the device: moved"
    expect_said "Disable shown: yes"
    expect_said "the device's disabling shows Enable"
    [ "$(device_count "table set ")" -eq 0 ] || fail "the window wrote to the device"
    ;;
device_remove)
    expect_said "the window closed, asked: no"
    [ "$(device_count "table add ")" -eq 0 ] || fail "a copy was added"
    ;;
device_remove_edited)
    expect_said "asked: obj1 was removed"
    expect_said "after Yes the window is open: yes, name view shows kept"
    expect_said "ok added the kept object and closed"
    expect_device "table add 4: name=kept value=1"
    expect_said "No closed the second window"
    [ "$(device_count "table add ")" -eq 1 ] || fail "No added the removed object again"
    ;;
*)
    fail "unknown case $case_name"
    ;;
esac
finish
