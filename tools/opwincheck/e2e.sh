#!/usr/bin/env bash
# One end-to-end case of the windows that run device operations: starts the
# simulated device on a free loopback port (with its control port), runs
# opwincheck against it under Wine, checks what both said, and writes the
# outcome as a one-test XML result.
#   e2e.sh CASE DEVSIM OPWINCHECK RESULTS_DIR [EMULATOR...]
set -uo pipefail
suite=e2e_opwin program=opwincheck
source "$(dirname "$0")/../devsim/e2e_common.sh"

device_options=()
case "$case_name" in
action) device_options=(--action-polls 1000) ;;
doit_slow | doit_closed) device_options=(--doit-delay 1500) ;;
doit_fail) device_options=(--doit-fail) ;;
setup_refused) device_options=(--setup-fail-step 2 --setup-plain-end) ;;
esac
# The running action, the running doit and the setup's second page are the
# build's pictures of these windows.
shots="$(mkdir -p "$results/.." && cd "$results/.." && pwd)/screenshots"
mkdir -p "$shots"
shot=""
case "$case_name" in
action) shot=action-window.png ;;
doit_slow) shot=doit-window.png ;;
setup) shot=setup-window.png ;;
esac
[ -n "$shot" ] && rm -f "$shots/$shot"
start_device --user admin --password pw --control "${device_options[@]}"
run_program --case "$case_name" --control "$control" --shots "Z:$shots" --port "$port" \
    127.0.0.1 admin pw
[ -z "$shot" ] || [ -s "$shots/$shot" ] || fail "no $shot"
expect_status 0
case "$case_name" in
action)
    expect_said "title: gw1 (Running)"
    expect_said "status fields show the poll's name and value"
    expect_said "status fields follow the polls"
    expect_said "stop: title gw1, status stopped"
    expect_said "the device ended the run"
    expect_said "close while running closed the window"
    expect_device "action run 1 started: gw1"
    expect_device "action run 1 closed after"
    expect_device "control: end-action"
    expect_device "action run 2 finished at poll"
    expect_device "action run 3 closed after"
    ;;
doit_slow)
    expect_said "while running: Ping enabled no, Cancel enabled no, status Pinging..."
    expect_said "success closed the window"
    expect_device "doit: 10.0.0.7 running"
    expect_device "doit: 10.0.0.7 done"
    ;;
doit_closed)
    expect_said "closed while running"
    expect_said "the late completion changed nothing, errors 0"
    expect_device "doit: 10.0.0.9 done"
    ;;
doit_fail)
    expect_said "error box: Couldn't ping - host unreachable"
    expect_said "after the failure: open yes, host shows 10.0.0.8, Ping enabled yes, progress cleared yes"
    expect_device "doit: 10.0.0.8 failed"
    ;;
doit_confirm)
    expect_said "asked: Ping the host now?"
    expect_said "No closed the window"
    expect_said "Yes ran it and closed"
    [ "$(device_count "doit: ")" -eq 1 ] || fail "expected exactly one run of the command"
    ;;
setup)
    expect_said "first step: Back enabled no, Next enabled yes"
    expect_said "step 2: Addresses"
    expect_said "back on the first step, name shows lan"
    expect_said "Next reused step 2"
    expect_said "step 3: Password"
    expect_said "ended: Set-up complete: lan"
    [ "$(device_count "setup step 1:")" -eq 1 ] || fail "the unchanged first page was sent again"
    expect_device "setup step 2: lan value=8"
    expect_device "setup step 3: lan value=8"
    expect_device "setup complete"
    ;;
setup_refused)
    expect_said "refused: the address is taken, status Addresses, Next enabled yes"
    expect_said "ended: Setup has completed successfully"
    expect_device "setup step 2 failed"
    [ "$(device_count "setup step 2: wan value=9")" -eq 2 ] || fail "the refused step was not sent again"
    ;;
*)
    fail "unknown case $case_name"
    ;;
esac
finish
