#!/usr/bin/env bash
# tools/demo.sh and the displays: on the user's display (DISPLAY names one
# that answers) the demo starts no virtual display and the program shows
# there; without one (DISPLAY unset, or naming a display that does not
# answer) the program runs on the build folder's virtual display, and a
# virtual display that the demo started ends with it, while one that ran
# before stays. The demo runs in a copy of the tree whose set-up, builds,
# device and Wine are stand-ins; tools/display.sh is the real one, and
# every X server it starts is noted (a stand-in Xvfb first in PATH).
source "$(dirname "$0")/common.sh"
start_own_server
user_display=:$number
hold_silent_number
tree=$work/tree
mkdir -p "$tree/tools/devsim" "$tree/build/windows" "$tree/build/native/tools/devsim" "$work/bin"
cp "$root/tools/demo.sh" "$root/tools/display.sh" "$tree/tools/"
exit_hooks+=("bash '$tree/tools/display.sh' --folder '$tree/build/windows' --end")
started=$work/xvfb-started ran=$work/program-ran
stand_in() { # PATH BODY
    printf '#!/usr/bin/env bash\n%s\n' "$2" >"$1"
    chmod +x "$1"
}
stand_in "$work/bin/Xvfb" "echo \"\$*\" >>'$started'; exec $(command -v Xvfb) \"\$@\""
stand_in "$tree/tools/setup.sh" ":"
stand_in "$tree/tools/build.sh" "echo \"\$*\" >>'$work/built'"
stand_in "$tree/tools/wine-for.sh" "case \"\$1\" in --arch) echo x86_64 ;; *) echo '$work/bin/wine64' ;; esac"
stand_in "$tree/tools/devsim/demo_device.sh" "demo_device_options() { demo_device=(); }"
stand_in "$tree/build/native/tools/devsim/devsim" "echo 'listening on port 4321'; exec sleep 60"
# The program notes the display it runs on and the process that serves it.
stand_in "$work/bin/wine64" "n=\${DISPLAY#:}; echo \"\$DISPLAY \$(tr -d ' \n' </tmp/.X\$n-lock 2>/dev/null)\" >>'$ran'"
stand_in "$work/bin/wineserver" ":"
demo() { # DISPLAY (empty: unset)
    : >"$started"
    : >"$ran"
    : >"$work/built"
    if [ -n "$1" ]; then
        DISPLAY=$1 PATH="$work/bin:$PATH" bash "$tree/tools/demo.sh" >"$work/demo.log" 2>&1
    else
        env -u DISPLAY PATH="$work/bin:$PATH" bash "$tree/tools/demo.sh" >"$work/demo.log" 2>&1
    fi || fail "the demo with DISPLAY '$1' failed: $(tail -n 5 "$work/demo.log")"
}
ran_on() { cut -d' ' -f1 "$ran"; }
server_ran() { cut -d' ' -f2 "$ran"; }

demo "$user_display"
[ ! -s "$started" ] || fail "the demo on the user's display started an X server: $(cat "$started")"
[ "$(ran_on)" = "$user_display" ] || fail "the program did not run on the user's display: $(ran_on)"
grep -q progcheck "$work/built" && fail "the demo on the user's display built progcheck"

for display in "" ":$silent"; do
    demo "$display"
    [ "$(wc -l <"$started")" -eq 1 ] || fail "DISPLAY '$display': not one virtual display started"
    [ -n "$(server_ran)" ] || fail "DISPLAY '$display': the program ran on no virtual display: $(cat "$ran")"
    alive "$(server_ran)" && fail "DISPLAY '$display': the virtual display runs after the demo"
done

# The folder's virtual display ran before the demo: it stays.
virtual=$(PATH="$work/bin:$PATH" bash "$tree/tools/display.sh")
demo ""
[ "$(ran_on)" = "$virtual" ] || fail "the program did not run on the folder's display $virtual: $(ran_on)"
alive "$(server_ran)" || fail "the demo ended a virtual display it had not started"
[ "$(wc -l <"$started")" -eq 0 ] || fail "the demo started a display beside the folder's"
# DISPLAY that names it is no user's display.
demo "$virtual"
grep -q progcheck "$work/built" || fail "the demo took the folder's virtual display for the user's"
alive "$(server_ran)" || fail "the demo ended the virtual display that DISPLAY named"
finish
