#!/usr/bin/env bash
# Makes (once) and configures the Wine prefix of a Windows build folder:
#   wine-prefix.sh FOLDER [LOADER]
# The prefix is FOLDER/wineprefix; LOADER is the Wine loader (by default the
# one tools/wine-for.sh names for the windows build). Wine runs here without
# a display: on the user's display it would show its "Wine" window while it
# makes or updates the prefix.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
folder=$(realpath -m "${1:?usage: wine-prefix.sh FOLDER [LOADER]}")
prefix="$folder/wineprefix"
wine=${2:-$(bash "$root/tools/wine-for.sh" --loader "$(bash "$root/tools/wine-for.sh" --arch windows)")}
server=$(dirname "$wine")/wineserver
[ -x "$server" ] || server=wineserver
# Wine's own set-up file: a prefix whose ".update-timestamp" does not name
# its time was made by an older Wine, and the next program updates it
# (unless the file says "disable").
wine_inf=/usr/share/wine/wine.inf

in_prefix() {
    env -u DISPLAY WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" "$@"
}

# A start that was cut short leaves the registry without the system files.
prefix_made() {
    [ -f "$prefix/system.reg" ] && [ -f "$prefix/drive_c/windows/system32/kernel32.dll" ]
}

# Wine's first start creates its prefix (slow): do it once here.
init_wine_prefix() {
    prefix_made && return 0
    rm -rf "$prefix"
    mkdir -p "$prefix"
    in_prefix "$wine" wineboot -i >/dev/null 2>&1 || true
    # The registry files are written when the prefix's Wine server ends.
    in_prefix "$server" -w 2>/dev/null || true
    prefix_made || { echo "wine-prefix.sh: Wine did not make its prefix in $prefix" >&2; exit 1; }
}

# Wine updated since the prefix was made: its update runs here, not in the
# first program that the demo starts on the user's display.
update_wine_prefix() {
    local stamp
    [ -f "$wine_inf" ] || return 0
    stamp=$(cut -d' ' -f1 "$prefix/.update-timestamp" 2>/dev/null || true)
    [ "$stamp" != disable ] && [ "$stamp" != "$(stat -c %Y "$wine_inf")" ] || return 0
    in_prefix "$wine" wineboot -u >/dev/null 2>&1 || true
}

# Xvfb runs no window manager: Wine then draws the captions and frames of top
# windows itself (Decorated) and does not wait up to two seconds for a
# manager to confirm each hidden window (Managed). When a program dies of an
# unhandled exception, Wine's debugger writes its backtrace to the program's
# output and ends it, with no crash dialog (ShowCrashDialog): on a display
# nobody watches, that dialog kept the test waiting until its timeout.
configure_wine_prefix() {
    local value
    grep -q '"Managed"="N"' "$prefix/user.reg" 2>/dev/null &&
        grep -q '"Decorated"="N"' "$prefix/user.reg" 2>/dev/null &&
        grep -q '"ShowCrashDialog"=dword:00000000' "$prefix/user.reg" 2>/dev/null && return 0
    for value in Managed Decorated; do
        in_prefix "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v "$value" /d N /f >/dev/null 2>&1 || true
    done
    in_prefix "$wine" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
        >/dev/null 2>&1 || true
}

# Wine's own fonts (fonts-wine) hold Marlett, the symbol font of the caption
# buttons: without it every caption shows the letters "0 1 r" for them. This
# Wine looks for its fonts outside the folder the package puts them in, but
# it always reads the prefix's Fonts folder: Marlett is linked there.
link_wine_fonts() {
    local fonts="$prefix/drive_c/windows/Fonts"
    local marlett=/usr/share/wine/fonts/marlett.ttf
    [ -d "$fonts" ] && [ -f "$marlett" ] || return 0
    [ -e "$fonts/marlett.ttf" ] || ln -s "$marlett" "$fonts/marlett.ttf"
}

# The prefix's Wine server keeps the registry in memory and flushes it when it
# ends, and the desktop it started here has no display: wait for it to end
# before any test starts a session of its own.
end_wine_session() {
    in_prefix "$server" -w 2>/dev/null || true
}

init_wine_prefix
update_wine_prefix
configure_wine_prefix
link_wine_fonts
end_wine_session
