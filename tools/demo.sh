#!/usr/bin/env bash
# Sets up the machine, builds the program, and shows it at work: the
# simulated device listens on a free loopback port and serves its descriptor
# set with the objects of every window its launcher offers
# (tools/devsim/demo_device.sh), and the program starts with the device's
# address, login and password.
# Its connect window logs in by itself, downloads the descriptors and opens
# the main window with the device's launcher, menus and dashboard. On the
# user's display (DISPLAY names one that answers) the program stays until it
# is closed, and no virtual display starts; otherwise it runs on the build
# folder's virtual display (tools/display.sh), where progcheck waits for the
# main window, saves a picture of it and leaves through Session > Exit. A
# virtual display that the demo started ends with it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash tools/setup.sh
# The user's display answers, and it is not the build folder's own virtual
# display (which tools/display.sh prints for DISPLAY).
user_display=""
if [ -n "${DISPLAY:-}" ] && xdpyinfo -display "$DISPLAY" >/dev/null 2>&1 &&
    [ "$DISPLAY" != "$(bash tools/display.sh --running 2>/dev/null || true)" ]; then
    user_display=$DISPLAY
fi
# Only what the demo runs: the simulated device, the program and, on the
# virtual display, progcheck, which takes the picture. tools/test.sh builds
# every test and benchmark.
windows_targets=(tolvex_exe)
[ -n "$user_display" ] || windows_targets+=(progcheck)
bash tools/build.sh native devsim
bash tools/build.sh windows "${windows_targets[@]}"
echo "built: build/native/tools/devsim/devsim build/windows/tolvex.exe"

arch=$(bash tools/wine-for.sh --arch windows)
wine=$(bash tools/wine-for.sh --loader "$arch")
prefix="$root/build/windows/wineprefix"
work=$(mktemp -d)
log=$work/device.log
files=$work/files
device=""
# The virtual display ends once the prefix's Wine session, whose desktop is
# on it, has ended.
end_virtual_display() {
    [ -e "$work/display-started" ] || return 0
    local server
    server=$(dirname "$wine")/wineserver
    [ -x "$server" ] || server=wineserver
    WINEPREFIX="$prefix" timeout 30 "$server" -w 2>/dev/null || true
    bash tools/display.sh --end
}
on_exit() {
    [ -z "$device" ] || kill "$device" 2>/dev/null || true
    end_virtual_display
    rm -rf "$work"
}
trap on_exit EXIT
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

# Neighbour discovery of the connect window stays on the loopback
# interface: the demo's device is there, and nothing goes to the network.
run() {
    env DISPLAY="$display" WINEPREFIX="$prefix" WINEDEBUG=-all \
        WINEDLLOVERRIDES="mscoree,mshtml=" TOLVEX_DISCOVERY_LOOPBACK=1 "$wine" "$@"
}
status=0
echo "--- the program: tolvex.exe 127.0.0.1:$port admin demo"
if [ -n "$user_display" ]; then
    # The user's own display: the program stays until the user closes it.
    display=$user_display
    run build/windows/tolvex.exe "127.0.0.1:$port" admin demo | tr -d '\r' || status=$?
else
    display=$(bash tools/display.sh --started "$work/display-started")
    shots="$root/build/windows/screenshots"
    mkdir -p "$shots"
    program_log=$work/program.log
    run build/windows/tools/progcheck/progcheck.exe --program "Z:$root/build/windows/tolvex.exe" \
        --log "Z:$program_log" --shots "Z:$shots" --timeout 90 \
        "main:admin@127.0.0.1:$port (*) - Tolvex v*" main-shot:main.png exit ends:0 \
        -- "127.0.0.1:$port" admin demo | tr -d '\r' || status=$?
    [ $status -eq 0 ] && echo "screenshot of the main window: $shots/main.png"
fi
echo "--- the simulated device said:"
cat "$log"
exit $status
