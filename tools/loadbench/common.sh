# The shared part of the load benchmarks (run.sh and churn.sh), sourced from
# the repository's root with `root` set: builds the simulated device (release)
# and loadbench (Windows), and gives start_device, run_loadbench and
# stop_device over one work folder that goes at exit.
bash tools/build.sh bench devsim >/dev/null
bash tools/build.sh windows loadbench >/dev/null
devsim=build/bench/tools/devsim/devsim
arch=$(bash tools/wine-for.sh --arch windows)
wine=$(bash tools/wine-for.sh --loader "$arch")
work=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
# The program's timers live on a hidden window: Wine needs a display.
[ -n "${DISPLAY:-}" ] || export DISPLAY="$(bash tools/display.sh)"

# Starts the device with a table of the given options on a free loopback
# port; sets pid and port.
start_device() {
    "$devsim" --port 0 --user admin --password pw "$@" >"$work/devsim.log" 2>&1 &
    pid=$!
    port=""
    for _ in $(seq 200); do
        port=$(sed -n 's/^listening on port \([0-9]*\)$/\1/p' "$work/devsim.log")
        [ -n "$port" ] && break
        sleep 0.05
    done
    [ -n "$port" ] || { echo "the simulated device did not start" >&2; exit 1; }
}

# Runs loadbench with the given options against the started device; its
# output goes to standard output.
run_loadbench() {
    WINEPREFIX="$root/build/windows/wineprefix" WINEDEBUG=-all \
        timeout 900 "$wine" build/windows/tools/loadbench/loadbench.exe --port "$port" \
        "$@" 127.0.0.1 admin pw | tr -d '\r'
}

stop_device() {
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    pid=""
}
