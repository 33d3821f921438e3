#!/usr/bin/env bash
# Sets up the machine, builds the program, and shows it at work: the
# simulated device listens on a free loopback port and serves its descriptor
# set with the objects of every window its launcher offers
# (tools/devsim/demo_device.sh), and the program starts with the device's
# address, login and password.
# Its connect window logs in by itself, downloads the descriptors and opens
# the main window with the device's launcher, menus and dashboard. On the
# user's display the program stays until it is closed; on the virtual display
# progcheck waits for the main window, saves a picture of it and leaves
# through Session > Exit.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash tools/setup.sh
# Only what the demo runs: the simulated device, the program and, on the
# virtual display, progcheck, which takes the picture. tools/test.sh builds
# every test and benchmark.
virtual=$(bash tools/display.sh)
windows_targets=(tolvex_exe)
if [ -z "${DISPLAY:-}" ] || [ "$DISPLAY" = "$virtual" ]; then
    windows_targets+=(progcheck)
fi
bash tools/build.sh native devsim
bash tools/build.sh windows "${windows_targets[@]}"
echo "built: build/native/tools/devsim/devsim build/windows/tolvex.exe"

log=$(mktemp)
files=$(mktemp -d)
trap 'kill "$device" 2>/dev/null; rm -rf "$log" "$files"' EXIT
source tools/devsim/demo_device.sh
demo_device_options "$root" "$files"
build/native/tools/devsim/devsim --port 0 "${demo_device[@]}" >"$log" 2>&1 &
device=$!
port=""
for _ in $(seq 100); do
    port=$(sed -n 's/^listening on port \([0-9]*\)$/\1/p' "$log")
    [ -n "$port" ] && break
    sleep 0.05
done
[ -n "$port" ] || { echo "the simulated device did not start"; cat "$log"; exit 1; }
echo "simulated device listening on 127.0.0.1 port $port"

arch=$(bash tools/wine-for.sh --arch windows)
wine=$(bash tools/wine-for.sh --loader "$arch")
# Neighbour discovery of the connect window stays on the loopback
# interface: the demo's device is there, and nothing goes to the network.
run() {
    env DISPLAY="$display" WINEPREFIX="$root/build/windows/wineprefix" WINEDEBUG=-all \
        WINEDLLOVERRIDES="mscoree,mshtml=" TOLVEX_DISCOVERY_LOOPBACK=1 "$wine" "$@"
}
status=0
echo "--- the program: tolvex.exe 127.0.0.1:$port admin demo"
if [ -n "${DISPLAY:-}" ] && [ "$DISPLAY" != "$virtual" ]; then
    # The user's own display: the program stays until the user closes it.
    display=$DISPLAY
    run build/windows/tolvex.exe "127.0.0.1:$port" admin demo | tr -d '\r' || status=$?
else
    display=$virtual
    shots="$root/build/windows/screenshots"
    mkdir -p "$shots"
    program_log=$(mktemp)
    run build/windows/tools/progcheck/progcheck.exe --program "Z:$root/build/windows/tolvex.exe" \
        --log "Z:$program_log" --shots "Z:$shots" --timeout 90 \
        "main:admin@127.0.0.1:$port (*) - Tolvex v*" main-shot:main.png exit ends:0 \
        -- "127.0.0.1:$port" admin demo | tr -d '\r' || status=$?
    rm -f "$program_log"
    [ $status -eq 0 ] && echo "screenshot of the main window: $shots/main.png"
fi
echo "--- the simulated device said:"
cat "$log"
exit $status
