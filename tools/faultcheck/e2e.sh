#!/usr/bin/env bash
# One end-to-end case of a fault inside window message handling: starts the
# simulated device on a free loopback port, runs faultcheck against it under
# Wine, and checks that the fault ended the process with its code and the
# crash report, in the log and on the device's link, and that the handling
# did not go on after it.
#   e2e.sh CASE DEVSIM FAULTCHECK RESULTS_DIR [EMULATOR...]
set -uo pipefail
suite=e2e_fault program=faultcheck
source "$(dirname "$0")/../devsim/e2e_common.sh"

# What each case says before its fault, the function at the fault and the
# handling the backtrace must name beside it (a handler that ends in the
# fault calls it last, and leaves no frame of its own). An access
# violation's code, 0xC0000005, ends the process with status 5; a stack
# overflow's, 0xC00000FD, with 253.
fault="ACCESS VIOLATION EXCEPTION" status=5 at=faultHere
case "$case_name" in
destroy_handling) said="faulting in destroy handling" handler=IWindow::onDestroy ;;
timer_callback) said="faulting in a timer callback" handler=TimerManager::fire ;;
window_message) said="faulting in a window message" handler=FaultyWindow::onMsg ;;
window_resize) said="faulting in a resize the window system sent" handler=FaultyWindow::onMsg ;;
stack_overflow)
    said="overflowing the stack in a window message" handler=recurse
    fault="STACK OVERFLOW EXCEPTION" status=253 at=recurse
    ;;
*)
    fail "unknown case $case_name"
    finish
    ;;
esac

start_device --user admin --password pw
run_program --case "$case_name" --port "$port" 127.0.0.1 admin pw
expect_status "$status"
expect_said "$said"
for line in "$fault at address: " "eip=" "tolvex version: 3.24" "backtrace:" "modules:" "code:"; do
    expect_said "$line"
done
for line in "the handling went on" "was swallowed" "no outcome in time"; do
    grep -qF "$line" "$work/$program.txt" && fail "$program said: $line"
done
# The backtrace starts at the fault, names it with its line, and goes on to
# the handler it faulted in.
backtrace=$(sed -n '/^backtrace:/,/^stack:/p' "$work/$program.txt")
grep -q " $at .*faultcheck\.cpp:" <<<"$backtrace" || fail "the backtrace does not name $at with its line"
grep -q "$handler" <<<"$backtrace" || fail "the backtrace does not name $handler"
# The same report reached the device on its link.
for _ in $(seq 50); do
    grep -qF "code:" "$work/devsim.log" && break
    sleep 0.1
done
for line in "crash report:" "$fault" "tolvex version: 3.24" "modules:" "code:"; do
    expect_device "$line"
done
finish
