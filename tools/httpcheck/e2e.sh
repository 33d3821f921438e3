#!/usr/bin/env bash
# One end-to-end case of the HTTP downloader: starts server.py on a free
# loopback port as WinINet's proxy (http_proxy, taken under preconfigured
# access), runs httpcheck under Wine against URLs on a host under ".invalid"
# that is never looked up, and checks what the program and the server said.
#   e2e.sh CASE DEVSIM HTTPCHECK RESULTS_DIR [EMULATOR...]
set -uo pipefail
suite=e2e_http program=httpcheck
here=$(dirname "$0")
source "$here/../devsim/e2e_common.sh"

server_pid=""
exit_hooks+=('[ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null')

start_server() {
    python3 "$here/server.py" >"$work/server.log" 2>&1 &
    server_pid=$!
    for _ in $(seq 100); do
        server_port=$(sed -n 's/^listening on port \([0-9]*\)$/\1/p' "$work/server.log")
        [ -n "$server_port" ] && return 0
        sleep 0.05
    done
    fail "the test server did not start"
    finish_case
}

finish_case() {
    [ ${#failures[@]} -gt 0 ] && { echo "--- server said:"; cat "$work/server.log"; }
    finish
}

# Runs httpcheck with the proxy set; its output file is $work/out.
fetch() {
    export http_proxy="http://127.0.0.1:$server_port"
    run_program "$@"
}

host=http://update.invalid
out="Z:$work/out"
expect_not_said() { ! grep -qF -- "$1" "$work/$program.txt" || fail "$program said: $1"; }
expect_server() { grep -qF -- "$1" "$work/server.log" || fail "the server did not say: $1"; }
requests() { grep -c '^request:' "$work/server.log"; }
# The file holds exactly the first N bytes the server sends.
expect_body() {
    python3 - "$work/out" "$1" <<'PY' || fail "the copy is not the server's $1 bytes"
import sys
data = open(sys.argv[1], "rb").read()
sys.exit(0 if data == bytes(i % 251 for i in range(int(sys.argv[2]))) else 1)
PY
}
# The owner's whole hearing of one successful transfer, in order.
expect_success_texts() {
    [ "$(grep '^status:' "$work/$program.txt")" = "status: connecting... (0)
status: receiving data... (0)
status: done (0)" ] || fail "the owner's texts were not connecting, receiving, done"
}

start_server
case "$case_name" in
memory_length)
    fetch "$out" "$host/ok/100000"
    expect_status 0
    expect_success_texts
    expect_said "content length: 100000"
    expect_said "complete: 100000 bytes"
    expect_body 100000
    ;;
memory_no_length)
    fetch "$out" "$host/nolength/9000"
    expect_status 0
    expect_success_texts
    expect_said "content length: 0"
    expect_said "complete: 9000 bytes"
    expect_body 9000
    ;;
empty_body)
    fetch "$out" "$host/ok/0"
    expect_status 0
    expect_success_texts
    expect_said "complete: 0 bytes"
    expect_body 0
    ;;
file_body)
    fetch --file "$out" "$host/ok/300000"
    expect_status 0
    expect_success_texts
    expect_said "complete: 0 bytes"
    expect_body 300000
    ;;
not_found)
    # The error page is neither kept nor handed on; the fetch is reusable.
    fetch "$out" "$host/missing" "$host/ok/10"
    expect_status 0
    expect_said "status: failed: HTTP 404 (-1)"
    [ "$(grep -c '^complete:' "$work/$program.txt")" -eq 1 ] || fail "the 404 body was handed on"
    expect_said "complete: 10 bytes"
    expect_body 10
    ;;
early_close)
    fetch --file "$out" "$host/cut/50000/20000"
    expect_status 0
    expect_said "status: failed: connection closed before the whole body arrived (-1)"
    expect_not_said "status: done"
    expect_not_said "complete:"
    ;;
second_get)
    fetch --again "$out" "$host/ok/10" "$host/ok/20"
    expect_status 0
    expect_said "second get"
    expect_said "complete: 10 bytes"
    expect_not_said "complete: 20 bytes"
    [ "$(requests)" -eq 1 ] || fail "the server saw $(requests) requests, not 1"
    ;;
port_8080)
    fetch "$out" "$host:8080/ok/10"
    expect_status 0
    expect_said "complete: 10 bytes"
    expect_server "request: GET http://update.invalid:80/ok/10 HTTP/1.1 host: update.invalid"
    ! grep -q 8080 "$work/server.log" || fail "the request went to port 8080"
    ;;
unwritable)
    # One failure, and no read after it.
    fetch --unwritable "$out" "$host/ok/1000000"
    expect_status 0
    [ "$(grep -c '^status: failed' "$work/$program.txt")" -eq 1 ] || fail "not one failure"
    expect_said "status: failed: couldn't write file to disk (-1)"
    expect_not_said "piece after failure"
    expect_not_said "status: done"
    ;;
no_server)
    # A proxy port where nothing listens.
    kill "$server_pid"
    wait "$server_pid" 2>/dev/null
    server_pid=""
    fetch "$out" "$host/ok/10"
    expect_status 0
    expect_said "status: failed: could not connect to server (-1)"
    ;;
no_name)
    # No proxy: the name under ".invalid" is looked up and never resolves.
    unset http_proxy
    run_program "$out" "$host/ok/10"
    expect_status 0
    expect_said "status: failed: could not resolve server name (-1)"
    ;;
*)
    fail "unknown case $case_name"
    ;;
esac
finish_case
