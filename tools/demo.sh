#!/usr/bin/env bash
# Sets up the machine, builds the program, and shows the device link at work:
# the simulated device listens on a free loopback port and linkcheck (the
# Windows build, under Wine) connects, logs in over the secure session and
# prints what the device told it about itself.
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
status=0
env DISPLAY="$(bash tools/display.sh)" WINEPREFIX="$root/build/windows/wineprefix" WINEDEBUG=-all \
    WINEDLLOVERRIDES="mscoree,mshtml=" "$wine" build/windows/tools/linkcheck/linkcheck.exe \
    --port "$port" 127.0.0.1 admin demo | tr -d '\r' || status=$?
echo "--- the simulated device said:"
cat "$log"
exit $status
