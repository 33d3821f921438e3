#!/usr/bin/env bash
# Tells how a Windows build runs here. Some virtual machines have no 32-bit
# user mode at all, so 32-bit Wine cannot start; there the tests run from an
# x86_64 build of the same sources under 64-bit Wine, while the program's own
# i686 build is still compiled.
#   wine-for.sh --arch windows|win32   the mingw architecture of that build folder
#   wine-for.sh --loader i686|x86_64   the Wine loader for that architecture
#   wine-for.sh --runs-32bit           exit 0 when 32-bit programs run here
set -euo pipefail
can_run_32bit() {
    [ -x /usr/lib/wine/wineserver32 ] && /usr/lib/wine/wineserver32 --version >/dev/null 2>&1
}
case "${1:?}" in
--runs-32bit) can_run_32bit ;;
--arch)
    if [ "${2:?}" = win32 ] || can_run_32bit; then echo i686; else echo x86_64; fi ;;
--loader)
    if [ "${2:?}" = i686 ]; then echo wine
    elif [ -x /usr/lib/wine/wine64 ]; then echo /usr/lib/wine/wine64
    else echo wine64; fi ;;
*) echo "usage: wine-for.sh --arch KIND | --loader ARCH | --runs-32bit" >&2; exit 2 ;;
esac
