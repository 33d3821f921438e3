#!/usr/bin/env bash
# tools/wine-prefix.sh makes and configures a build folder's Wine prefix
# without a display: on the user's display Wine would show its "Wine"
# window while the prefix is made. A stand-in Wine loader (and server)
# notes the DISPLAY of every call and makes what the real one would leave
# in the prefix; the user's display is an X server of the check's own.
source "$(dirname "$0")/common.sh"
start_own_server
user_display=:$number
stand_in=$work/wine
mkdir -p "$stand_in" "$work/folder"
calls=$work/calls
cat >"$stand_in/wine64" <<EOF
#!/usr/bin/env bash
echo "\${DISPLAY-unset} wine \$*" >>"$calls"
case "\$1" in
wineboot)
    mkdir -p "\$WINEPREFIX/drive_c/windows/system32" "\$WINEPREFIX/drive_c/windows/Fonts"
    touch "\$WINEPREFIX/system.reg" "\$WINEPREFIX/drive_c/windows/system32/kernel32.dll"
    [ ! -f /usr/share/wine/wine.inf ] || stat -c %Y /usr/share/wine/wine.inf >"\$WINEPREFIX/.update-timestamp" ;;
reg)
    case "\$*" in
    *ShowCrashDialog*) echo '"ShowCrashDialog"=dword:00000000' ;;
    *) echo "\"\$5\"=\"N\"" ;;
    esac >>"\$WINEPREFIX/user.reg" ;;
esac
EOF
cat >"$stand_in/wineserver" <<EOF
#!/usr/bin/env bash
echo "\${DISPLAY-unset} wineserver \$*" >>"$calls"
EOF
chmod +x "$stand_in/wine64" "$stand_in/wineserver"

DISPLAY=$user_display bash "$root/tools/wine-prefix.sh" "$work/folder" "$stand_in/wine64" ||
    fail "the prefix was not made"
grep -q " wine wineboot" "$calls" || fail "the prefix was not made by wineboot"
grep -q " wine reg add" "$calls" || fail "the prefix was not configured"
if grep -v "^unset " "$calls" >"$work/shown"; then
    fail "Wine ran with a display while the prefix was made: $(tr '\n' ';' <"$work/shown")"
fi

# Made once: a second set-up starts no Wine program in it.
: >"$calls"
DISPLAY=$user_display bash "$root/tools/wine-prefix.sh" "$work/folder" "$stand_in/wine64"
grep -q " wine " "$calls" && fail "a prefix made already was set up again: $(tr '\n' ';' <"$calls")"

# Wine updated since the prefix was made: the update runs here as well,
# without a display, and not in the first program the user starts.
if [ -f "$work/folder/wineprefix/.update-timestamp" ]; then
    echo 1 >"$work/folder/wineprefix/.update-timestamp"
    : >"$calls"
    DISPLAY=$user_display bash "$root/tools/wine-prefix.sh" "$work/folder" "$stand_in/wine64"
    grep -qx "unset wine wineboot -u" "$calls" || fail "a prefix older than Wine was not updated"
fi
finish
