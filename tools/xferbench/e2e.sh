#!/usr/bin/env bash
# The end-to-end case of the file transfers at full size: xferbench under
# Wine uploads a 100 MB file to the simulated device, downloads it back and
# compares; the device's stored copy is compared too. Nothing is timed here
# (run.sh measures).
#   e2e.sh CASE DEVSIM XFERBENCH RESULTS_DIR [EMULATOR...]
set -uo pipefail
suite=e2e_xfer program=xferbench
source "$(dirname "$0")/../devsim/e2e_common.sh"

size=104857600
mkdir -p "$work/device" "$work/local"

case "$case_name" in
round_trip)
    start_device --user admin --password pw --files "$work/device"
    run_program --size "$size" --port "$port" --folder "Z:$work/local" 127.0.0.1 admin pw
    expect_status 0
    expect_said "round trip ok"
    expect_device "transfer stored bench.bin $size"
    cmp -s "$work/device/bench.bin" "$work/local/bench.bin" ||
        fail "the device's copy differs from the uploaded file"
    ;;
*)
    fail "unknown case $case_name"
    ;;
esac
finish
