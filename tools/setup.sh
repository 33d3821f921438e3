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
    wine wine32:i386 wine64 fonts-wine xvfb xauth x11-utils imagemagick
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

install_packages
build_tfm_mingw i686
build_tfm_mingw x86_64
fetch_benchmark
# The Windows build's Wine prefix, made and configured once.
bash "$root/tools/wine-prefix.sh" "$root/build/windows"
echo "set-up complete"
