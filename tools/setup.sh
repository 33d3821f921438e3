#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks to build and test the program,
# and builds the dependencies that Debian has no mingw package of. Safe to run
# again: every step checks first whether it is needed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
deps="$root/build/deps"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo
export DEBIAN_FRONTEND=noninteractive

packages=(
    cmake ninja-build g++ clang ccache dpkg-dev
    g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix
    wine wine32:i386 wine64 fonts-wine xvfb xauth imagemagick
    zlib1g-dev libz-mingw-w64-dev libtfm-dev
    g++-multilib zlib1g-dev:i386 libtfm-dev:i386 qemu-user
    googletest libbenchmark-dev valgrind
    libssl-dev libvterm-dev libpng-dev nodejs python3
    iproute2 procps
    openssl osslsigncode
)

missing_packages() {
    local p
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
    done
}

enable_i386() {
    if ! dpkg --print-foreign-architectures | grep -qx i386; then
        $SUDO dpkg --add-architecture i386
    fi
}

# deb-src entries for the configured suites, so that dependency sources can be
# fetched with apt-get source.
enable_sources() {
    local list=/etc/apt/sources.list.d/tolvex-sources.sources
    [ -f "$list" ] && return 0
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources | $SUDO tee "$list" >/dev/null
    elif [ -f /etc/apt/sources.list ]; then
        grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' |
            $SUDO tee /etc/apt/sources.list.d/tolvex-sources.list >/dev/null
        $SUDO touch "$list"
    fi
    return 1
}

install_packages() {
    local need updated=0
    enable_i386
    enable_sources || { $SUDO apt-get update -q; updated=1; }
    need=$(missing_packages)
    if [ -n "$need" ]; then
        [ $updated -eq 1 ] || $SUDO apt-get update -q
        # shellcheck disable=SC2086
        $SUDO apt-get install -y -q --no-install-recommends $need
    fi
}

# Fetches a Debian source package's upstream tarball into build/deps/src/NAME.
fetch_source() {
    local name=$1 dir="$deps/src/$1"
    [ -d "$dir" ] && return 0
    mkdir -p "$deps/src/download-$name"
    (cd "$deps/src/download-$name" && apt-get source --tar-only "$name" >/dev/null)
    local tarball
    tarball=$(ls "$deps/src/download-$name"/*.orig.tar.* | head -n 1)
    mkdir -p "$dir.tmp"
    tar -xf "$tarball" -C "$dir.tmp" --strip-components=1
    mv "$dir.tmp" "$dir"
    rm -rf "$deps/src/download-$name"
}

# TomsFastMath for Windows: Debian ships it for the host only.
build_tfm_mingw() {
    local arch=$1 prefix="$deps/mingw-$1"
    [ -f "$prefix/lib/libtfm.a" ] && return 0
    fetch_source tomsfastmath
    local work="$deps/src/tomsfastmath-$arch"
    rm -rf "$work" && cp -r "$deps/src/tomsfastmath" "$work"
    make -C "$work" -j"$(nproc)" CC="$arch-w64-mingw32-gcc-posix" AR="$arch-w64-mingw32-ar" \
        RANLIB="$arch-w64-mingw32-ranlib" libtfm.a >/dev/null
    mkdir -p "$prefix/lib" "$prefix/include"
    cp "$work/libtfm.a" "$prefix/lib/"
    cp "$work"/src/headers/tfm.h "$prefix/include/"
}

# Google Benchmark's sources, built by CMake inside the Windows build.
fetch_benchmark() {
    fetch_source benchmark
}

# Wine's first start creates its prefix (slow): do it once here.
init_wine_prefix() {
    local prefix="$root/build/windows/wineprefix" wine
    wine=$(bash "$root/tools/wine-for.sh" --loader "$(bash "$root/tools/wine-for.sh" --arch windows)")
    # A start that was cut short leaves the registry without the system files.
    [ -f "$prefix/system.reg" ] && [ -f "$prefix/drive_c/windows/system32/kernel32.dll" ] && return 0
    rm -rf "$prefix"
    mkdir -p "$prefix"
    WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" "$wine" wineboot -i >/dev/null 2>&1 || true
}

# Xvfb runs no window manager: Wine then draws the captions and frames of top
# windows itself (Decorated) and does not wait up to two seconds for a
# manager to confirm each hidden window (Managed). When a program dies of an
# unhandled exception, Wine's debugger writes its backtrace to the program's
# output and ends it, with no crash dialog (ShowCrashDialog): on a display
# nobody watches, that dialog kept the test waiting until its timeout.
configure_wine_prefix() {
    local prefix="$root/build/windows/wineprefix" wine value
    grep -q '"Managed"="N"' "$prefix/user.reg" 2>/dev/null &&
        grep -q '"Decorated"="N"' "$prefix/user.reg" 2>/dev/null &&
        grep -q '"ShowCrashDialog"=dword:00000000' "$prefix/user.reg" 2>/dev/null && return 0
    wine=$(bash "$root/tools/wine-for.sh" --loader "$(bash "$root/tools/wine-for.sh" --arch windows)")
    for value in Managed Decorated; do
        WINEPREFIX="$prefix" WINEDEBUG=-all "$wine" reg add 'HKCU\Software\Wine\X11 Driver' \
            /v "$value" /d N /f >/dev/null 2>&1 || true
    done
    WINEPREFIX="$prefix" WINEDEBUG=-all "$wine" reg add 'HKCU\Software\Wine\WineDbg' \
        /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1 || true
}

# Wine's own fonts (fonts-wine) hold Marlett, the symbol font of the caption
# buttons: without it every caption shows the letters "0 1 r" for them. This
# Wine looks for its fonts outside the folder the package puts them in, but
# it always reads the prefix's Fonts folder: Marlett is linked there.
link_wine_fonts() {
    local fonts="$root/build/windows/wineprefix/drive_c/windows/Fonts"
    local marlett=/usr/share/wine/fonts/marlett.ttf
    [ -d "$fonts" ] && [ -f "$marlett" ] || return 0
    [ -e "$fonts/marlett.ttf" ] || ln -s "$marlett" "$fonts/marlett.ttf"
}

# The prefix's Wine server keeps the registry in memory and flushes it when it
# ends, and the desktop it started here has no display: wait for it to end
# before any test starts a session of its own.
end_wine_session() {
    local wine
    wine=$(bash "$root/tools/wine-for.sh" --loader "$(bash "$root/tools/wine-for.sh" --arch windows)")
    WINEPREFIX="$root/build/windows/wineprefix" "$(dirname "$wine")/wineserver" -w 2>/dev/null || true
}

install_packages
build_tfm_mingw i686
build_tfm_mingw x86_64
fetch_benchmark
init_wine_prefix
configure_wine_prefix
link_wine_fonts
end_wine_session
echo "set-up complete"
