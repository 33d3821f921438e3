#!/usr/bin/env bash
# One end-to-end case of the descriptor value lists: starts the simulated
# device on a free loopback port, runs enumcheck against it under Wine,
# checks what both said, and writes the outcome as a one-test XML result.
#   e2e.sh CASE DEVSIM ENUMCHECK RESULTS_DIR [EMULATOR...]
set -uo pipefail
suite=e2e_enum program=enumcheck
source "$(dirname "$0")/../devsim/e2e_common.sh"

run_enumcheck() { run_program --case "$1" --port "$port" 127.0.0.1 admin pw; }

case "$case_name" in
query_list)
    start_device --user admin --password pw --query-list-error 13
    run_enumcheck query_list
    expect_status 0
    expect_said "query list before any value: (empty)"
    expect_said "query list with a set: (empty)"
    expect_said "query list: 1 1001 2 1002, flagged 1001 1002"
    expect_said "query list after the refusal: 1 1001 2 1002, flagged 1001 1002"
    expect_said "query list: 5 1005 2 1002, flagged 1005 1002"
    expect_device "query list asked: 16=1 17=2"
    expect_device "query list refused: 16=13 17=2"
    expect_device "query list asked: 16=5 17=2"
    # Asked once per change: the repeated values sent nothing.
    [ "$(device_count "query list asked")" -eq 2 ] || fail "the list asked more than twice"
    [ "$(device_count "query list refused")" -eq 1 ] || fail "the refused values were asked again"
    ;;
dynamic_list)
    start_device --user admin --password pw
    run_enumcheck dynamic_list
    expect_status 0
    expect_said "dynamic list: 1:ether1 2:ether2 3:ether3"
    expect_said "filtered list: 2:ether2"
    expect_said "dynamic list follows: 1:ether1 2:ether2 3:ether3 4:ether4"
    expect_device "list table grew: 4 ether4"
    ;;
*)
    fail "unknown case $case_name"
    ;;
esac
finish
