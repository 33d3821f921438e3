#!/usr/bin/env bash
# One end-to-end case of the HTTP downloader (httpcheck) or of the updater
# (updatecheck, cases update_*): starts server.py on a free loopback port as
# WinINet's proxy (http_proxy, taken under preconfigured access), runs the
# program under Wine against URLs on a host under ".invalid" that is never
# looked up, and checks what the program and the server said. The update
# cases' program files are signed here (openssl, osslsigncode) when a case
# checks the signature.
#   e2e.sh CASE DEVSIM PROGRAM RESULTS_DIR [EMULATOR...]
set -uo pipefail
program=$(basename "$3" .exe)
case "$program" in
updatecheck) suite=e2e_update ;;
*) suite=e2e_http ;;
esac
here=$(dirname "$0")
source "$here/../devsim/e2e_common.sh"

server_pid=""
exit_hooks+=('[ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null')

start_server() {
    python3 "$here/server.py" "$@" >"$work/server.log" 2>&1 &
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

# The updater's own case: asks updates.invalid, prints each status.
update() { fetch --server updates.invalid "$@"; }
update_base="request: GET http://updates.invalid:80/dalmarth/tolvex"
expect_no_temporary_file() {
    local before after
    before=$(sed -n 's/^temporary files before: //p' "$work/$program.txt")
    after=$(sed -n 's/^temporary files: //p' "$work/$program.txt")
    [ -n "$after" ] && [ "$before" = "$after" ] || fail "a temporary file was left: $before, then $after"
}
# A whole download of the default 100000-byte program file that the
# signature check refuses: nothing stays on disk.
expect_refused_download() {
    expect_said "status: Downloading..."
    grep -qE '^status: Downloaded [0-9]{1,2}% \([0-9]+kiB\)' "$work/$program.txt" ||
        fail "no progress before the end"
    expect_said "status: Downloaded 100% (98kiB)"
    expect_said "status: Downloaded [newer]"
    expect_said "status: ERROR: Upgrade file was corrupted"
    expect_server "$update_base/3.25/tolvex.exe"
    expect_no_temporary_file
}

# The signature cases: a test certification authority made here and
# trusted in the prefix's root store for the case (rootstore), a publisher
# certificate it issued and a self-made one, both named "Quillane", ones it
# issued to "quillane" and to "Quillané" (file "accented"), and the stub program (recordstub, which writes its
# command line to $work/record when started) signed with each.
tools=$(dirname "$program_file")
trust_test_ca() {
    local leaf="basicConstraints=CA:FALSE
keyUsage=critical,digitalSignature
extendedKeyUsage=codeSigning"
    (
        cd "$work" || exit 1
        openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 \
            -subj "/CN=Tolvex Test CA" -addext basicConstraints=critical,CA:TRUE \
            -addext keyUsage=critical,keyCertSign,cRLSign &&
            openssl x509 -in ca.pem -outform DER -out ca.der &&
            for name in Quillane quillane accented; do
                subject=$name
                [ "$name" = accented ] && subject="Quillané"
                openssl req -utf8 -newkey rsa:2048 -nodes -keyout "$name.key" -out "$name.csr" \
                    -subj "/CN=$subject" &&
                    openssl x509 -req -in "$name.csr" -CA ca.pem -CAkey ca.key -CAcreateserial \
                        -out "$name.pem" -days 2 -extfile <(echo "$leaf") &&
                    cat "$name.pem" ca.pem >"$name.chain.pem" || exit 1
            done &&
            openssl req -x509 -newkey rsa:2048 -nodes -keyout self.key -out self.chain.pem \
                -days 2 -subj "/CN=Quillane" -addext extendedKeyUsage=codeSigning
    ) >"$work/openssl.log" 2>&1 || { fail "openssl could not make the test certificates"; finish_case; }
    "${emulator[@]}" "$tools/rootstore.exe" add "Z:$work/ca.der" >"$work/rootstore.log" 2>&1 ||
        { fail "the test CA could not be trusted: $(tr -d '\r' <"$work/rootstore.log")"; finish_case; }
    exit_hooks+=('"${emulator[@]}" "$tools/rootstore.exe" remove "Z:$work/ca.der" >/dev/null 2>&1')
}
# sign CERTIFICATE OUTPUT [INPUT]: the stub (or INPUT) signed with
# Quillane, quillane, accented or self.
sign() {
    osslsigncode sign -certs "$work/$1.chain.pem" -key "$work/$1.key" \
        -in "${3:-$tools/recordstub.exe}" -out "$work/$2" >>"$work/openssl.log" 2>&1 ||
        { fail "osslsigncode could not sign with $1"; finish_case; }
}
# Lets the updater download the file and upgrade to it.
upgrade_to() {
    start_server --program-file "$work/$1"
    export TOLVEX_STUB_RECORD="Z:$work/record"
    update --upgrade --clean-up "${@:2}"
    expect_status 0
}
# The file was refused for the reason logged (and with the status given,
# by default the signature's), and nothing else happened.
expect_refused_file() {
    expect_said "status: Downloaded [newer]"
    expect_said "$1"
    expect_said "status: ${2:-ERROR: Upgrade file was corrupted}"
    expect_no_temporary_file
    expect_not_said "main window: WM_CLOSE"
    [ ! -e "$work/record" ] || fail "the refused file was started: $(cat "$work/record")"
}

case "$case_name" in
update_*) ;;
*) start_server ;;
esac
case "$case_name" in
update_no_server)
    # The look-up has ended: an upgrade is refused, not accepted and forgotten.
    start_server
    fetch --upgrade
    expect_status 0
    expect_said "status: failed: no update server set"
    expect_said "upgrade reply: error there is no new version to upgrade to"
    [ "$(requests)" -eq 0 ] || fail "the server was asked without a server set"
    ;;
update_newer | update_crlf)
    if [ "$case_name" = update_crlf ]; then start_server --latest '3.25\r\n4.0\r\n'; else start_server; fi
    update
    expect_status 0
    expect_said "status: looking up latest version..."
    expect_said "status: fetching changelog..."
    expect_said "status: There is a new version - 3.25 [newer] [log: changes of 3.25]"
    expect_server "$update_base/LATEST.3 HTTP/1.1 host: updates.invalid"
    expect_server "$update_base/3.25/CHANGELOG"
    ;;
update_not_newer)
    start_server --latest '3.24\n'
    update --upgrade
    expect_status 0
    expect_said "status: There are no new versions [log: changes of 3.24]"
    expect_said "upgrade reply: error there is no new version to upgrade to"
    expect_not_said "[newer]"
    ;;
update_bad_version)
    start_server --latest '<html>moved</html>\n'
    update --upgrade
    expect_status 0
    expect_said "status: failed: bad version file"
    expect_said "upgrade reply: error there is no new version to upgrade to"
    [ "$(requests)" -eq 1 ] || fail "more than the version file was asked"
    ;;
update_version_404)
    start_server --missing LATEST.3
    update --upgrade
    expect_status 0
    expect_said "status: failed: HTTP 404"
    expect_said "upgrade reply: error there is no new version to upgrade to"
    expect_not_said "gone"
    [ "$(requests)" -eq 1 ] || fail "more than the version file was asked"
    ;;
update_changelog_404)
    # The latest version is known: an upgrade can still download it.
    start_server --missing CHANGELOG
    update --upgrade
    expect_status 0
    expect_said "status: failed: HTTP 404"
    expect_said "upgrade reply: ok"
    expect_said "status: Downloading..."
    expect_said "status: ERROR: Upgrade file was corrupted"
    expect_no_temporary_file
    ;;
update_early_upgrade)
    start_server
    update --upgrade-early
    expect_status 0
    expect_said "upgrade reply: ok"
    expect_said "status: There is a new version - 3.25 [newer]"
    expect_refused_download
    ;;
update_early_not_newer)
    start_server --latest '3.24\n'
    update --upgrade-early
    expect_status 0
    expect_said "upgrade reply: ok"
    expect_said "status: There are no new versions"
    expect_not_said "Downloading"
    ! grep -q tolvex.exe "$work/server.log" || fail "the program file was asked"
    ;;
update_download)
    start_server
    update --upgrade
    expect_status 0
    expect_said "upgrade reply: ok"
    expect_refused_download
    ;;
update_download_404)
    start_server --missing tolvex.exe
    update --upgrade
    expect_status 0
    expect_said "status: failed: HTTP 404"
    expect_not_said "status: Downloaded"
    expect_no_temporary_file
    ;;
update_download_cut)
    start_server --program-size 100000 --program-sent 30000
    update --upgrade
    expect_status 0
    expect_said "status: failed: connection closed before the whole body arrived"
    expect_not_said "status: Downloaded [newer]"
    expect_not_said "Upgrade file was corrupted"
    expect_no_temporary_file
    ;;
update_leave)
    # The last subscriber leaving aborts the download and deletes its file.
    start_server --program-size 3000000
    update --upgrade --leave
    expect_status 0
    before=$(sed -n 's/^temporary files before: //p' "$work/$program.txt")
    expect_said "leaving with temporary files: $((before + 1))"
    [ "$(sed -n '/^leaving/,$p' "$work/$program.txt" | grep -c '^status:')" -eq 0 ] ||
        fail "the updater went on telling after the last subscriber left"
    expect_no_temporary_file
    ;;
update_signed_good)
    # Started in its copy mode with this program's own path, then WM_CLOSE.
    trust_test_ca
    sign Quillane good.exe
    upgrade_to good.exe
    expect_said "status: Downloaded [newer]"
    expect_not_said "Upgrade file was corrupted"
    expect_not_said "code signature refused"
    expect_said "main window: WM_CLOSE"
    for _ in $(seq 100); do [ -s "$work/record" ] && break; sleep 0.05; done
    own="Z:$(echo "$program_file" | tr / '\\')"
    [ "$(tr -d '\r' <"$work/record" 2>/dev/null | head -n 1)" = "tolvex \c $own" ] ||
        fail "the new program was not started as \"tolvex \\c $own\": $(cat "$work/record" 2>&1)"
    # It holds the checked file itself, to install from.
    grep -qx "checked file: $(stat -c %s "$work/good.exe") bytes" "$work/record" ||
        fail "the new program was not handed the checked file: $(cat "$work/record" 2>&1)"
    # The started file stays for the new program to delete.
    before=$(sed -n 's/^temporary files before: //p' "$work/$program.txt")
    expect_said "temporary files: $((before + 1))"
    ;;
update_signed_non_ascii)
    # The signer's name is compared in UTF-8, as the setting holds it.
    trust_test_ca
    sign accented good.exe
    upgrade_to good.exe --publisher "Quillané"
    expect_not_said "code signature refused"
    expect_said "main window: WM_CLOSE"
    ;;
update_signed_no_start)
    # A well signed file that cannot be started (the stub marked as a
    # library): the status says so and the file is deleted.
    trust_test_ca
    cp "$tools/recordstub.exe" "$work/library.exe"
    # The file header's characteristics get the library bit (0x2000).
    python3 -c 'import struct, sys; f = open(sys.argv[1], "r+b"); f.seek(0x3c)
at = struct.unpack("<I", f.read(4))[0] + 22; f.seek(at); c = struct.unpack("<H", f.read(2))[0]
f.seek(at); f.write(struct.pack("<H", c | 0x2000))' "$work/library.exe"
    sign Quillane file.exe "$work/library.exe"
    upgrade_to file.exe
    expect_said "status: Downloaded [newer]"
    expect_not_said "code signature refused"
    expect_said "status: ERROR: failed to start updated version"
    expect_no_temporary_file
    expect_not_said "main window: WM_CLOSE"
    ;;
update_signed_older)
    # Well signed, but an older program than the version announced (3.25):
    # a known faulty release served in place of the update.
    trust_test_ca
    sign Quillane file.exe "$tools/recordstub_old.exe"
    upgrade_to file.exe
    expect_not_said "code signature refused"
    expect_refused_file 'program version refused: "3.20", announced 3.25' \
        "ERROR: Upgrade file is not the announced version"
    ;;
update_copy_step | update_copy_held)
    # The copy step checks the handed file again, through its handle, and
    # installs it: a signed program of this program's version (the stub,
    # marked 3.24) over an installed file, which it then starts with "\d"
    # and its own path. Its own file (this build's program, signed by the
    # same publisher) is not what it installs. In the held case the swap
    # waits, and meanwhile nothing can change the copy it then installs.
    trust_test_ca
    sign Quillane own.exe "$tools/recordstub_own.exe"
    sign Quillane tlx-run.exe "$(dirname "$results")/tolvex.exe"
    printf 'the installed program' >"$work/installed.exe"
    export TOLVEX_STUB_RECORD="Z:$work/record"
    mode=--copy-step
    [ "$case_name" = update_copy_held ] && mode=--tamper-copy
    run_program "$mode" "Z:$work/tlx-run.exe" "Z:$work/own.exe" "Z:$work/installed.exe"
    expect_status 0
    expect_said "copy step started"
    if [ "$case_name" = update_copy_held ]; then
        for what in write swap rename delete; do expect_said "copy $what: refused"; done
        expect_said "target released"
    fi
    for _ in $(seq 300); do [ -s "$work/record" ] && break; sleep 0.1; done
    cmp -s "$work/own.exe" "$work/installed.exe" || fail "the handed file was not installed"
    runner="Z:$(echo "$work/tlx-run.exe" | tr / '\\')"
    [ "$(tr -d '\r' <"$work/record" 2>/dev/null | head -n 1)" = "tolvex \d $runner" ] ||
        fail "the installed program was not started as \"tolvex \\d $runner\": $(cat "$work/record" 2>&1)"
    ls "$work"/tlvx*.tmp >/dev/null 2>&1 && fail "a copy was left beside the installed program"
    ;;
update_copy_foreign | update_copy_unsigned)
    # The copy step checks the handed file against its own publisher, never
    # one its starter names: a file by another trusted publisher, or any
    # file when the copy step itself is not signed, stays uninstalled.
    trust_test_ca
    if [ "$case_name" = update_copy_foreign ]; then
        sign quillane own.exe "$tools/recordstub_own.exe"
        sign Quillane tlx-run.exe "$(dirname "$results")/tolvex.exe"
    else
        sign Quillane own.exe "$tools/recordstub_own.exe"
        cp "$(dirname "$results")/tolvex.exe" "$work/tlx-run.exe"
    fi
    printf 'the installed program' >"$work/installed.exe"
    export TOLVEX_STUB_RECORD="Z:$work/record"
    run_program --copy-step "Z:$work/tlx-run.exe" "Z:$work/own.exe" "Z:$work/installed.exe"
    expect_status 0
    expect_said "copy step started"
    run_program --answer-box
    expect_status 0
    expect_said "box: The update could not be installed."
    [ "$(cat "$work/installed.exe")" = "the installed program" ] || fail "the handed file was installed"
    [ ! -e "$work/record" ] || fail "the handed file was started: $(cat "$work/record")"
    ;;
update_copy_self)
    # An update as it runs: the signed program, started in its copy mode from
    # the download and handed its hold, installs itself over the old
    # program; the installed program deletes the download and starts
    # normally.
    trust_test_ca
    sign Quillane new.exe "$(dirname "$results")/tolvex.exe"
    cp "$work/new.exe" "$work/signed.exe"
    printf 'the old program' >"$work/old.exe"
    run_program --copy-step "Z:$work/new.exe" "Z:$work/new.exe" "Z:$work/old.exe"
    expect_status 0
    expect_said "copy step started"
    for _ in $(seq 300); do [ -e "$work/new.exe" ] || break; sleep 0.1; done
    [ ! -e "$work/new.exe" ] || fail "the download was not deleted"
    run_program --close-program "Z:$(echo "$work/old.exe" | tr / '\\')"
    expect_said "program closed"
    cmp -s "$work/signed.exe" "$work/old.exe" || fail "the signed program was not installed"
    ;;
update_signed_self | update_signed_wrong_name | update_signed_changed | update_signed_unsigned | \
    update_signed_no_publisher)
    # The test CA is trusted throughout, so each refusal is for its own reason.
    trust_test_ca
    publisher=()
    case "$case_name" in
    update_signed_self)
        sign self file.exe
        reason="chain status 0x20"
        ;;
    update_signed_wrong_name)
        sign quillane file.exe
        reason="signer quillane"
        ;;
    update_signed_changed)
        sign Quillane file.exe
        # One byte of the code, which the signature covers.
        python3 -c 'import sys; f = open(sys.argv[1], "r+b"); f.seek(1100); b = f.read(1)
f.seek(1100); f.write(bytes([b[0] ^ 1]))' "$work/file.exe"
        reason="verification 0x80096010"
        ;;
    update_signed_unsigned)
        cp "$tools/recordstub.exe" "$work/file.exe"
        reason="verification 0x800b0100"
        ;;
    update_signed_no_publisher)
        sign Quillane file.exe
        publisher=(--publisher "")
        reason="no expected publisher set"
        ;;
    esac
    upgrade_to file.exe "${publisher[@]}"
    expect_refused_file "code signature refused: $reason"
    ;;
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
restart)
    # The first transfer's completion, queued before its close, is not taken
    # for the response of the transfer started next (still unanswered).
    fetch --restart "$out" "$host/ok/10" "$host/slow/20"
    expect_status 0
    expect_said "restart"
    expect_not_said "status: failed"
    expect_not_said "wrong state"
    expect_said "complete: 20 bytes"
    expect_body 20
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
