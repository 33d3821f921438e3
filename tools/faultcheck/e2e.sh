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

# Where each case faults, as the program says it, and the handling the
# backtrace must name beside the fault (a handler that ends in the fault
# calls it last, and leaves no frame of its own).
case "$case_name" in
destroy_handling) where="destroy handling" handler=IWindow::onDestroy ;;
timer_callback) where="a timer callback" handler=TimerManager::fire ;;
window_message) where="a window message" handler=FaultyWindow::onMsg ;;
window_resize) where="a resize the window system sent" handler=FaultyWindow::onMsg ;;
*)
    fail "unknown case $case_name"
    finish
    ;;
esac

start_device --user admin --password pw
run_program --case "$case_name" --port "$port" 127.0.0.1 admin pw
# An access violation's code, 0xC0000005, as the process's exit status.
expect_status 5
expect_said "faulting in $where"
for line in "ACCESS VIOLATION EXCEPTION at address: " "eip=" "tolvex version: 3.24" \
    "backtrace:" "modules:" "code:"; do
    expect_said "$line"
done
for line in "the handling went on" "was swallowed" "no outcome in time"; do
    grep -qF "$line" "$work/$program.txt" && fail "$program said: $line"
done
# The backtrace starts at the fault, names it with its line, and goes on to
# the handler it faulted in.
backtrace=$(sed -n '/^backtrace:/,/^stack:/p' "$work/$program.txt")
grep -q " faultHere .*faultcheck\.cpp:" <<<"$backtrace" ||
    fail "the backtrace does not name faultHere with its line"
grep -q "$handler" <<<"$backtrace" || fail "the backtrace does not name $handler"
# The same report reached the device on its link.
for _ in $(seq 50); do
    grep -qF "code:" "$work/devsim.log" && break
    sleep 0.1
done
for line in "crash report:" "ACCESS VIOLATION EXCEPTION" "tolvex version: 3.24" "modules:" "code:"; do
    expect_device "$line"
done
finish
