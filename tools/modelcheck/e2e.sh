#!/usr/bin/env bash
# One end-to-end case of the single-object models: starts the simulated
# device on a free loopback port, runs modelcheck against it under Wine,
# checks what both said, and writes the outcome as a one-test XML result.
#   e2e.sh CASE DEVSIM MODELCHECK RESULTS_DIR [EMULATOR...]
set -uo pipefail
suite=e2e_model program=modelcheck
source "$(dirname "$0")/../devsim/e2e_common.sh"

start_model_device() { start_device --user admin --password pw "$@"; }
run_modelcheck() { run_program --case "$1" --port "$port" 127.0.0.1 admin pw; }

case "$case_name" in
holder)
    start_model_device
    run_modelcheck holder
    expect_status 0
    expect_said "holder shows ether1 1500"
    expect_said "holder can change: yes"
    # The device's notice of the write reaches the holder.
    expect_said "holder shows ether1 9000"
    expect_said "holder commit ok"
    expect_device "settings subscribed"
    expect_device "settings set: name=ether1 value=9000"
    ;;
holder_read_only)
    start_model_device --settings-read-only
    run_modelcheck holder
    expect_status 0
    expect_said "holder can change: no"
    expect_said "Couldn't change ether1 - read only (9)"
    expect_said "holder commit failed"
    expect_device "settings write refused"
    [ "$(device_count "settings read")" -ge 2 ] || fail "the holder did not read back after the refusal"
    ;;
action)
    start_model_device --action-polls 3
    run_modelcheck action
    expect_status 0
    expect_said "action start ok"
    expect_said "action progress: step 1"
    expect_said "action progress: step 3"
    expect_said "action ended after 3 polls"
    expect_device "action run 1 started: backup"
    for _ in $(seq 50); do
        grep -qF "closed after 3 polls" "$work/devsim.log" && break
        sleep 0.1
    done
    expect_device "action run 1 closed after 3 polls"
    ;;
action_connection_lost)
    start_model_device --action-polls 10 --action-close-at-poll 2
    run_modelcheck action
    expect_status 0
    expect_said "action progress: step 1"
    expect_said "connection closed: peer closed connection"
    expect_said "action running: no"
    expect_said "action ended after 1 polls"
    expect_device "closing during the action"
    ;;
query)
    start_model_device --query-results 130 --query-rounds 3
    run_modelcheck query
    expect_status 0
    expect_said "query ended: 100 results, first 31, last 130, status host 130"
    expect_device "query run 1 started: host"
    expect_device "query run 1 sent 130 results"
    expect_device "query run 1 closed"
    ;;
setup)
    start_model_device --setup-fail-step 2
    run_modelcheck setup
    expect_status 0
    expect_said "setup at step 2 <Addresses>"
    expect_said "setup step failed: the address is taken; retrying"
    expect_said "setup at step 3 <Password>"
    expect_said "setup final: Set-up complete: office"
    expect_device "setup step 2 failed"
    expect_device "setup complete"
    [ "$(device_count "setup step 3: office")" -eq 1 ] || fail "step 3 was not sent exactly once"
    ;;
doit)
    start_model_device
    run_modelcheck doit
    expect_status 0
    expect_said "doit ok"
    expect_device "doit: 10.0.0.9 done"
    ;;
doit_fails)
    start_model_device --doit-fail
    run_modelcheck doit
    expect_status 0
    expect_said "Couldn't ping - host unreachable (6)"
    expect_said "doit failed"
    ;;
containers)
    start_model_device --table-objects 0 --table-container 1:3 --table-container 2:5
    run_modelcheck containers
    expect_status 0
    expect_said "container 1: 3 objects"
    expect_said "container 2: 5 objects"
    ;;
*)
    fail "unknown case $case_name"
    ;;
esac
finish
