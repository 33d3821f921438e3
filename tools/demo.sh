#!/usr/bin/env bash
# Sets up the machine, builds the program, and shows the device link at work:
# the simulated device listens on a free loopback port and linkcheck (the
# Windows build, under Wine) connects, logs in over the secure session and
# prints what the device told it about itself. Then the program itself starts
# with the device's address, login and password: its connect window opens
# filled, on the user's display when there is one (close it to end the
# demo), else on the virtual display, where a screenshot is taken.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash tools/setup.sh
bash tools/build.sh native
bash tools/build.sh windows
echo "built: $(ls build/windows/*.exe 2>/dev/null | tr '\n' ' ')"

log=$(mktemp)
trap 'kill "$device" 2>/dev/null; rm -f "$log"' EXIT
build/native/tools/devsim/devsim --port 0 --user admin --password demo \
    --board-name QL-2011 --arch arm --board 2011 --caps 33 >"$log" 2>&1 &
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
run() {
    env DISPLAY="$display" WINEPREFIX="$root/build/windows/wineprefix" WINEDEBUG=-all \
        WINEDLLOVERRIDES="mscoree,mshtml=" "$wine" "$@"
}
virtual=$(bash tools/display.sh)
display=$virtual
status=0
run build/windows/tools/linkcheck/linkcheck.exe --port "$port" 127.0.0.1 admin demo |
    tr -d '\r' || status=$?
echo "--- the simulated device said:"
cat "$log"
[ $status -eq 0 ] || exit $status

echo "--- the program: tolvex.exe 127.0.0.1:$port admin demo"
if [ -n "${DISPLAY:-}" ] && [ "$DISPLAY" != "$virtual" ]; then
    # The user's own display: the window stays until the user closes it.
    display=$DISPLAY
    run build/windows/tolvex.exe "127.0.0.1:$port" admin demo | tr -d '\r'
    exit 0
fi
shots="$root/build/windows/screenshots"
mkdir -p "$shots"
output=$(mktemp)
# env runs Wine in its own process: the id below is the program's.
env DISPLAY="$display" WINEPREFIX="$root/build/windows/wineprefix" WINEDEBUG=-all \
    WINEDLLOVERRIDES="mscoree,mshtml=" "$wine" build/windows/tolvex.exe "127.0.0.1:$port" admin demo \
    >"$output" 2>&1 &
program=$!
sleep 8
DISPLAY="$virtual" import -window "Tolvex v3.24" "$shots/demo-connect.png" ||
    DISPLAY="$virtual" import -window root "$shots/demo-connect.png"
kill "$program" 2>/dev/null || true
wait "$program" 2>/dev/null || true
tr -d '\r' <"$output"
rm -f "$output"
echo "screenshot of the connect window: $shots/demo-connect.png"
