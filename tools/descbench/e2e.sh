#!/usr/bin/env bash
# One end-to-end case of the descriptor cache: starts the simulated device
# with the project's descriptor set on a free loopback port, downloads it
# with descbench under Wine into a data folder of the case's own, checks what
# both said and what reached the disk, and writes the outcome as a one-test
# XML result.
#   e2e.sh CASE DEVSIM DESCBENCH RESULTS_DIR [EMULATOR...]
set -uo pipefail
suite=e2e_desc program=descbench
source "$(dirname "$0")/../devsim/e2e_common.sh"

set_dir="$(cd "$(dirname "$0")/../.." && pwd)/tests/fixtures/descriptors/model"
mkdir -p "$work/data"
data="Z:$(printf '%s' "$work/data" | tr / '\\')"
cache="$work/data/Quillane/Tolvex/7.14.2-$(python3 -c "import zlib,sys; print(zlib.crc32(open(sys.argv[1],'rb').read()))" "$set_dir/dalmrth.jg")"

fetch() { run_program --port "$port" --data "$data" "$@" 127.0.0.1 admin pw; }

case "$case_name" in
fetch_set | second_run)
    start_device --user admin --password pw --descriptors "$set_dir"
    fetch --load
    expect_status 0
    expect_said "fetched 5 files"
    expect_said "loaded 24 services"
    for name in dalmrth.jg.gz services.jg.gz icons.png icons24.png icons32.png; do
        expect_device "file open $name as"
    done
    cmp -s "$cache/services.jg" "$set_dir/services.jg" || fail "services.jg was not stored whole"
    cmp -s "$cache/icons32.png" "$set_dir/icons32.png" || fail "icons32.png was not stored whole"
    [ -f "$cache/services.jg.crc" ] || fail "no CRC file beside services.jg"
    if [ "$case_name" = second_run ]; then
        opened=$(device_count "file open")
        fetch --load
        expect_status 0
        expect_said "fetched 0 files, 0 of 0 bytes"
        expect_said "loaded 24 services"
        [ "$(device_count "file open")" -eq $((opened + 1)) ] ||
            fail "the second run opened more than the list"
        [ "$(device_count "file open list")" -eq 2 ] || fail "the second run did not fetch the list"
    fi
    ;;
stream)
    # Channel 2, as a legacy session fetches.
    start_device --user admin --password pw --descriptors "$set_dir"
    fetch --stream --load
    expect_status 0
    expect_said "fetched 5 files"
    expect_said "loaded 24 services"
    cmp -s "$cache/services.jg" "$set_dir/services.jg" || fail "services.jg was not stored whole"
    ;;
corrupt_list)
    start_device --user admin --password pw --descriptors "$set_dir" --descriptors-corrupt-list
    fetch
    expect_status 1
    expect_said "ERROR: corrupted list.gum file"
    ;;
damaged_gzip)
    start_device --user admin --password pw --descriptors "$set_dir" --descriptors-damaged-gzip
    fetch
    expect_status 1
    expect_said "ERROR: corrupted gzip"
    [ ! -f "$cache/dalmrth.jg.crc" ] || fail "a CRC file was written for the damaged file"
    ;;
bad_descriptor)
    start_device --user admin --password pw --descriptors "$set_dir" --descriptors-bad-descriptor
    fetch --load
    expect_status 1
    expect_said "fetched 5 files"
    expect_said "ERROR: Could not start plugins"
    expect_said "parse error"
    ;;
bad_version)
    start_device --user admin --password pw --descriptors "$set_dir" --descriptors-bad-version
    fetch
    expect_status 1
    expect_said "ERROR: invalid version of dalmrth.jg"
    [ -z "$(ls -A "$work/data/Quillane/Tolvex")" ] || fail "something was made in the data folder"
    [ "$(device_count "file open")" -eq 1 ] || fail "more than the list was fetched"
    ;;
bad_name)
    start_device --user admin --password pw --descriptors "$set_dir" --descriptors-bad-name
    fetch --load
    expect_status 0
    expect_said "fetched 5 files"
    expect_said "loaded 24 services"
    grep -qF "<Evil>" "$work/descbench.txt" && fail "the service of the bad name was loaded"
    grep -qF "evil" "$work/devsim.log" && fail "the bad name was fetched"
    ls "$work/data" -R | grep -qi evil && fail "the bad name reached the disk"
    ;;
*)
    fail "unknown case $case_name"
    ;;
esac
finish
