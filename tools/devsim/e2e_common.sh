# The shared part of an end-to-end case against the simulated device, sourced
# by tools/linkcheck/e2e.sh and tools/loadbench/e2e.sh with their arguments:
#   CASE DEVSIM PROGRAM RESULTS_DIR [EMULATOR...]
# The sourcing script first sets `suite` (the name of the XML result and the
# prefix of its file) and `program` (the name of the program under test in
# what is reported). It then starts the device with start_device, runs the
# program with run_program, checks with the expect_ functions and ends with
# finish, which writes the outcome as a one-test XML result.
case_name=$1 devsim=$2 program_file=$3 results=$4
shift 4
emulator=("$@")
work=$(mktemp -d)
devsim_pid=""
# Commands a case adds to run at exit (before the work folder goes).
exit_hooks=()
on_exit() {
    local hook
    [ -n "$devsim_pid" ] && kill "$devsim_pid" 2>/dev/null
    for hook in "${exit_hooks[@]}"; do eval "$hook"; done
    rm -rf "$work"
}
trap on_exit EXIT
# A command in front of the device (ip netns exec NAME, for instance).
device_prefix=()

# How much of the device's log a failure shows: its last lines, or all of it.
shown_device_lines=${shown_device_lines:-+1}

failures=()
fail() { failures+=("$*"); }

write_result() {
    mkdir -p "$results"
    local n=${#failures[@]} body=""
    if [ "$n" -gt 0 ]; then
        local text
        text=$(printf '%s\n' "${failures[@]}" | sed 's/&/\&amp;/g; s/</\&lt;/g; s/>/\&gt;/g; s/"/\&quot;/g')
        body="<failure message=\"end-to-end case failed\">$text</failure>"
    fi
    cat >"$results/${suite}_$case_name.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<testsuites tests="1" failures="$((n > 0 ? 1 : 0))" errors="0" name="$suite">
  <testsuite name="$suite" tests="1" failures="$((n > 0 ? 1 : 0))" errors="0">
    <testcase name="$case_name" classname="$suite">$body</testcase>
  </testsuite>
</testsuites>
XML
}

# Ends the case as skipped, with the reason, where the machine cannot run it.
skip() {
    mkdir -p "$results"
    cat >"$results/${suite}_$case_name.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<testsuites tests="1" failures="0" errors="0" skipped="1" name="$suite">
  <testsuite name="$suite" tests="1" failures="0" errors="0" skipped="1">
    <testcase name="$case_name" classname="$suite"><skipped message="$1"/></testcase>
  </testsuite>
</testsuites>
XML
    echo "skipped: $case_name: $1"
    exit 77
}

finish() {
    write_result
    if [ ${#failures[@]} -gt 0 ]; then
        echo "--- devsim said:"; tail -n "$shown_device_lines" "$work/devsim.log" 2>/dev/null
        echo "--- $program said:"; tr -d '\r' 2>/dev/null <"$work/$program.log"
        printf 'FAILED: %s\n' "${failures[@]}"
        exit 1
    fi
    echo "ok: $case_name"
    exit 0
}

if [ ! -x "$devsim" ]; then
    fail "no simulated device at $devsim (build the native build first)"
    finish
fi

# The display of the build folder whose Wine runs the program (the
# emulator's "--display-of DIR", tools/wine-run.sh): what the case itself
# shows or looks at is there too.
for ((i = 0; i + 1 < ${#emulator[@]}; i++)); do
    [ "${emulator[$i]}" = --display-of ] || continue
    if ! DISPLAY=$(bash "$(dirname "${BASH_SOURCE[0]}")/../display.sh" --folder "${emulator[$((i + 1))]}"); then
        fail "no display for the build folder ${emulator[$((i + 1))]}"
        finish
    fi
    export DISPLAY
done

# Starts the device on a free port with the options and sets `port` (and
# `control`, its control port with --control).
start_device() {
    "${device_prefix[@]}" "$devsim" --port 0 "$@" >"$work/devsim.log" 2>&1 &
    devsim_pid=$!
    for _ in $(seq 100); do
        port=$(sed -n 's/^listening on port \([0-9]*\)$/\1/p' "$work/devsim.log")
        if [ -n "$port" ]; then
            control=$(sed -n 's/^control on port \([0-9]*\)$/\1/p' "$work/devsim.log")
            return 0
        fi
        sleep 0.05
    done
    fail "the simulated device did not start"
    finish
}

# Runs the program with the arguments; sets `status` and leaves what it said,
# without carriage returns, in $work/$program.txt.
run_program() {
    timeout 110 "${emulator[@]}" "$program_file" "$@" >"$work/$program.log" 2>&1
    status=$?
    tr -d '\r' <"$work/$program.log" >"$work/$program.txt"
}

expect_status() { [ "$status" -eq "$1" ] || fail "$program exited with $status, expected $1"; }
expect_said() { grep -qF -- "$1" "$work/$program.txt" || fail "$program did not say: $1"; }
expect_device() { grep -qF -- "$1" "$work/devsim.log" || fail "devsim did not say: $1"; }
device_count() { grep -cF -- "$1" "$work/devsim.log"; }
