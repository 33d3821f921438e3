#!/usr/bin/env bash
# The test host end to end: two runs of hostcheck against the simulated
# device share one settings file. The first opens the windows and saves the
# session; the second logs in again and the window manager reopens them.
# comments_dashboard writes a comment through the comment editor and reads it
# back from the device, and reopens the open editor and the dashboard's
# applets in the second run. desc_numbers opens the fixture set's Numbers
# container over the device's state file and edits its first object's MTU
# through the form's OK; the device's log must show the write. table_ops
# adds a note through the object window's OK, writes a comment from the
# table pane and presses F5, each found in the device's log. policy_denied
# runs against a device whose policies deny adding: the pane offers no Add,
# Insert opens nothing and no add reaches the device. tabs_reopen saves the
# notes' tabbed table window with its second tab chosen; the second run
# reopens it on that tab over the device's table. services reads the whole
# fixture set as services against a device serving its state file with the
# architecture the "Gated" service asks for, opens every launcher entry,
# checks each window's data against the state file and saves a screenshot
# of each, and presses a form's first container button; a second run against a device of another architecture reopens
# the saved windows through "srvc", all but the gated one.
#   e2e.sh CASE DEVSIM HOSTCHECK RESULTS_DIR [EMULATOR...]
set -uo pipefail
suite=e2e_host program=hostcheck
source "$(dirname "$0")/../devsim/e2e_common.sh"

[ -n "${DISPLAY:-}" ] || skip "no X display for the test host"
settings="$work/session.zef"
run_host() { run_program --case "$1" --settings "Z:$settings" "${@:2}" --port "$port" 127.0.0.1 admin pw; }
# The "window ..." lines of the last run, topmost first.
windows_said() { grep '^window ' "$work/$program.txt"; }
lookups_ms() { sed -n 's/^lookupsDone after \([0-9]*\) ms$/\1/p' "$work/$program.txt" | head -n 1; }

fixtures=$(cd "$(dirname "$0")/../../tests/fixtures/descriptors/model" && pwd)
device_args=()
[ "$case_name" = comments_dashboard ] && device_args=(--table-objects 5)
[ "$case_name" = desc_numbers ] && device_args=(--state "$fixtures/state.jg")
[ "$case_name" = table_ops ] || [ "$case_name" = tabs_reopen ] && device_args=(--table-objects 5)
[ "$case_name" = policy_denied ] && device_args=(--table-objects 5 --table-deny add)
[ "$case_name" = services ] && device_args=(--state "$fixtures/state.jg" --arch tile)
start_device --user admin --password pw "${device_args[@]}"
case "$case_name" in
comments_dashboard)
    run_host notes
    expect_status 0
    expect_said "notes saved"
    expect_said "comment read back: rack 4, port 12"
    grep -q '^uptime ticked [2-9]' "$work/$program.txt" || fail "the device's uptime did not tick"
    editor=$(sed -n 's/^editor //p' "$work/$program.txt")
    [ -n "$editor" ] || fail "no comment editor opened"
    expect_said "dragged"
    applets=$(grep '^applet ' "$work/$program.txt" | tail -n 4 | cut -d' ' -f2 | tr '\n' ' ')
    [ "$applets" = "Uptime: Time: Date: Memory: " ] ||
        fail "applets after the drag and removing CPU: [$applets]"
    run_host reopen
    expect_status 0
    expect_said "window $editor "
    restored=$(grep '^applet ' "$work/$program.txt" | cut -d' ' -f2 | tr '\n' ' ')
    [ "$restored" = "Uptime: Time: Date: Memory: " ] || fail "restored applets: [$restored]"
    grep -q '^uptime [1-9]' "$work/$program.txt" || fail "the restored applets' object was not read"
    ;;
table_ops)
    run_host table
    expect_status 0
    expect_said "notes rows 5"
    expect_said "added through OK: id 6"
    expect_said "comment from the pane on "
    expect_device "table add 6: name=added1"
    commented=$(sed -n 's/^comment from the pane on //p' "$work/$program.txt")
    expect_device "table set $commented: "
    [ "$(device_count "table load sent")" -ge 2 ] || fail "F5 did not load the table again"
    ;;
tabs_reopen)
    run_host tabs
    expect_status 0
    expect_said "tabs saved"
    expect_said "tabs Notes Tabs selected 1"
    loads=$(device_count "table load sent")
    run_host reopen
    expect_status 0
    expect_said "window Notes Tabs "
    expect_said "tabs Notes Tabs selected 1"
    [ "$(device_count "table load sent")" -gt "$loads" ] ||
        fail "the reopened window did not load the device's table"
    ;;
policy_denied)
    run_host denied
    expect_status 0
    expect_said "add enabled: no"
    expect_said "windows open 1"
    [ "$(device_count "table add")" -eq 0 ] || fail "an add reached the device"
    [ "$(device_count "denied by policy")" -eq 0 ] || fail "a denied command was sent"
    ;;
desc_numbers)
    run_host descriptor --descriptors "Z:$fixtures/services.jg" --container Numbers --edit 1400
    expect_status 0
    expect_said "container Numbers realized"
    expect_said "table Numbers rows 2"
    expect_said "form closed after OK"
    grep -q '^\[[0-9]*\] state setobj 32.1 id 1: .*u1=1400' "$work/devsim.log" ||
        fail "the device did not log the MTU written to object 1"
    [ "$(device_count "state getall 32.1")" -ge 1 ] || fail "the table was not loaded"
    ;;
services)
    shots="$(cd "$results/.." && pwd)/screenshots"
    mkdir -p "$shots"
    rm -f "$shots"/service-*.png
    run_host services --services "Z:$fixtures/services.jg" --shots "Z:$shots"
    expect_status 0
    expect_said "services saved"
    # Every service but the one whose predicate reads values (null fails).
    for name in Ports Monitor Flags Layout Addressing Tables Commands Forms Nested Grids \
        "Selector Pages" Gated CommandFields; do
        expect_said "entry $name"
        file="$shots/service-$(echo "$name" | tr 'A-Z ' 'a-z-').png"
        [ -s "$file" ] || fail "no screenshot $file"
    done
    expect_said "no entry Lists"
    # The data of the device's state file, as each window shows it: the
    # objects at the first table's path, the tabs of several tables, the
    # first field of a form and of a selector's first page.
    for rows in "Ports 2" "Monitor 2" "Flags 2" "Layout 3" "Addressing 2" "Tables 2" \
        "Commands 2" "Grids 1" "Gated 2" "CommandFields 3"; do
        expect_said "rows $rows"
    done
    expect_said "tabs Tables 5"
    expect_said "tabs Monitor 2"
    expect_said "field Forms ether1"
    expect_said "field Nested edge"
    # A form's container button opens that container's own window.
    expect_said "button of Forms opened Setup Wizard"
    expect_said "window Selector Pages: Selector Pages"
    expect_said "field Selector Pages page-one"
    opened=$(sed -n 's/^windows open //p' "$work/$program.txt")
    cp "$work/$program.txt" "$work/$program-first.txt"
    cp "$work/devsim.log" "$work/devsim-first.log"
    kill "$devsim_pid" 2>/dev/null
    wait "$devsim_pid" 2>/dev/null
    start_device --user admin --password pw --state "$fixtures/state.jg"
    run_host services_reopen --services "Z:$fixtures/services.jg"
    expect_status 0
    expect_said "no entry Gated"
    [ "$(windows_said | wc -l)" -eq $((opened - 1)) ] ||
        fail "reopened [$(windows_said | cut -d' ' -f2- | tr '\n' ',')] of $opened windows"
    windows_said | grep -q '^window Gated ' && fail "the gated window came back on another device"
    windows_said | grep -q '^window Tables ' || fail "the Tables window did not come back"
    windows_said | grep -q '^window Setup Wizard ' ||
        fail "the window a form's button opened did not come back"
    ;;
reopen_session)
    run_host save
    expect_status 0
    expect_said "session saved"
    saved=$(windows_said)
    run_host reopen
    expect_status 0
    expect_said "lookupsDone calls 1"
    [ "$(windows_said)" = "$saved" ] ||
        fail "reopened windows differ: saved [$saved] reopened [$(windows_said)]"
    [ "$(windows_said | head -n 1 | cut -d' ' -f2)" = Gamma ] || fail "Gamma is not on top"
    expect_said "max 1"
    ;;
provider_null)
    run_host save --with gone
    expect_status 0
    run_host reopen
    expect_status 0
    expect_said "ERROR: no object"
    expect_said "lookupsDone calls 1"
    ms=$(lookups_ms)
    [ -n "$ms" ] && [ "$ms" -lt 6000 ] || fail "lookupsDone came after ${ms:-never} ms, not at once"
    [ "$(windows_said | wc -l)" -eq 3 ] || fail "expected three windows, got [$(windows_said)]"
    ;;
no_provider)
    run_host save --with orphan
    expect_status 0
    run_host reopen
    expect_status 0
    expect_said "lookupsDone calls 1"
    ms=$(lookups_ms)
    [ -n "$ms" ] && [ "$ms" -ge 5900 ] || fail "lookupsDone came after ${ms:-never} ms, not 6000"
    [ "$(windows_said | wc -l)" -eq 3 ] || fail "expected three windows, got [$(windows_said)]"
    ;;
*)
    fail "unknown case $case_name"
    ;;
esac
[ -n "${HOSTCHECK_VERBOSE:-}" ] && cat "$work"/$program*.txt
finish
