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

# The processor time of a process so far (user and system), in clock ticks;
# 0 when it is gone.
cpu_ticks() {
    [ -n "$1" ] && awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || echo 0
}

# The Wine server of this tree's prefix: it works in a folder named after the
# prefix's device and inode (server-DEV-INODE, in hexadecimal).
wine_server_pid() {
    local name p
    name=server-$(stat -c '%d %i' "$root/build/windows/wineprefix" | awk '{printf "%x-%x", $1, $2}')
    for p in /proc/[0-9]*; do
        case "$(cat "$p/comm" 2>/dev/null)" in wineserver*) ;; *) continue ;; esac
        if [ "$(basename "$(readlink "$p/cwd" 2>/dev/null)")" = "$name" ]; then
            echo "${p#/proc/}"
            return
        fi
    done
}

# Writes the Wine server's processor time so far to the file every 0.1 s
# while it runs (the server leaves with its last client).
sample_wine_server() {
    local server="" ticks
    while sleep 0.1; do
        [ -n "$server" ] && [ -e "/proc/$server" ] || server=$(wine_server_pid)
        ticks=$(cpu_ticks "$server")
        # A server gone meanwhile reads as 0: the last figure stays.
        [ "$ticks" -gt 0 ] && echo "$ticks" >"$1.new" && mv "$1.new" "$1"
    done
}

# Runs loadbench like run_loadbench and adds the processor time that the
# device and the Wine server spent over the run: with the program's own, where
# the load's time went. Wine hands the program's lines over only as it ends,
# so the figures cover the whole run, the program's start included.
run_loadbench_timed() {
    local device0 sampler hz
    hz=$(getconf CLK_TCK)
    echo 0 >"$work/server_ticks"
    sample_wine_server "$work/server_ticks" &
    sampler=$!
    device0=$(cpu_ticks "$pid")
    run_loadbench "$@"
    kill "$sampler"
    wait "$sampler" 2>/dev/null || true
    awk -v d=$(($(cpu_ticks "$pid") - device0)) -v s="$(cat "$work/server_ticks")" -v hz="$hz" \
        'BEGIN { printf "over the run: device %.2f s, Wine server %.2f s of processor time\n", d / hz, s / hz }'
}

stop_device() {
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    pid=""
}
