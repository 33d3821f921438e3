#!/usr/bin/env bash
# tools/display.sh and the way the tests run Wine (tools/wine-run.sh): every
# build folder gets a display of its own, whatever DISPLAY the caller has,
# unless TOLVEX_DISPLAY_NUMBER names one for all; and the only X server the
# script ends is one it started itself, named by the process id it recorded
# and still that process. An X server that someone else started stays, even
# when its lock and socket files were removed, and even when a record names
# its process id.
source "$(dirname "$0")/common.sh"
display=$root/tools/display.sh
mkdir -p "$work/one" "$work/two" "$work/three" "$work/gone"
for folder in one two three gone; do
    exit_hooks+=("bash '$display' --folder '$work/$folder' --end 2>/dev/null")
done
display_of() { bash "$display" --folder "$work/$1"; }

start_own_server
foreign=$number foreign_pid=$pid

# Its lock file removed: a display that answers on the number is used as it
# is, and it stays.
rm -f "/tmp/.X$foreign-lock"
said=$(TOLVEX_DISPLAY_NUMBER=$foreign bash "$display" 2>&1)
[ "$said" = ":$foreign" ] || fail "the display that answers on :$foreign was not used: $said"
alive "$foreign_pid" || fail "an X server whose lock file was gone was ended"

# Its socket file removed as well: it cannot be used, and it still stays.
rm -f "/tmp/.X11-unix/X$foreign"
if said=$(TOLVEX_DISPLAY_NUMBER=$foreign bash "$display" 2>&1); then
    fail "a display held by another X server was taken: $said"
fi
[[ "$said" == *"choose another TOLVEX_DISPLAY_NUMBER"* ]] || fail "no clear word on a held number: $said"
alive "$foreign_pid" || fail "an X server whose lock and socket files were gone was ended"

# A display per folder, the same one on every call; none on the held number.
one=$(display_of one) two=$(display_of two)
[ "$(display_of one)" = "$one" ] || fail "the folder's second call gave another display"
[ -n "$one" ] && [ -n "$two" ] && [ "$one" != "$two" ] || fail "two folders share a display: $one $two"
answers "$one" && answers "$two" || fail "a folder's display does not answer"
[ "$one" != ":$foreign" ] && [ "$two" != ":$foreign" ] || fail "a folder's display took the held number"
[ "$(bash "$display" --folder "$work/one" --running)" = "$one" ] || fail "--running does not name the display"
bash "$display" --folder "$work/three" --running >/dev/null && fail "--running found a display never started"

# The tests' Wine runs on the folder's display, not on the caller's, unless
# TOLVEX_DISPLAY_NUMBER says otherwise.
seen=$(DISPLAY=:$foreign bash "$root/tools/wine-run.sh" --display-of "$work/two" sh -c 'echo "$DISPLAY"')
[ "$seen" = "$two" ] || fail "a program of folder two ran on $seen, not on $two"
seen=$(TOLVEX_DISPLAY_NUMBER=${two#:} bash "$root/tools/wine-run.sh" --display-of "$work/one" sh -c 'echo "$DISPLAY"')
[ "$seen" = "$two" ] || fail "TOLVEX_DISPLAY_NUMBER did not choose the display: $seen"

# A record that names a process this script did not start (the same id
# given to a later process): that process stays, and the folder gets a
# display of its own.
three=$(display_of three)
# (its display is the check's to end, once the record no longer names it)
own_servers+=("$(server_of "${three#:}")")
echo "$foreign_pid 1 $work/three" >"/tmp/tolvex-displays-$(id -u)/${three#:}"
bash "$display" --folder "$work/three" --end
alive "$foreign_pid" || fail "--end ended an X server it did not start"
three_again=$(display_of three)
answers "$three_again" || fail "no display of its own for a folder whose record was wrong"
alive "$foreign_pid" || fail "an X server named by a wrong record was ended"

# Its own display whose socket file was removed is ended and made again.
old=$(server_of "${one#:}")
rm -f "/tmp/.X11-unix/X${one#:}"
one_again=$(display_of one)
answers "$one_again" || fail "no display after its socket file was removed"
for _ in $(seq 40); do alive "$old" || break; sleep 0.05; done
alive "$old" && fail "the display out of reach by its socket file still runs"

# --end ends the folder's own display and no other; the display of a folder
# that is gone ends at the next call.
old=$(server_of "${one_again#:}") other=$(server_of "${two#:}")
bash "$display" --folder "$work/one" --end
alive "$old" && fail "--end left the folder's display running"
alive "$other" || fail "--end of one folder ended another's display"
gone=$(display_of gone)
old=$(server_of "${gone#:}")
rm -rf "$work/gone"
display_of two >/dev/null
alive "$old" && fail "the display of a folder that is gone still runs"
alive "$foreign_pid" || fail "the X server that this script did not start was ended"
finish
