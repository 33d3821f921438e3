#!/usr/bin/env bash
# Configures (once) and builds one build folder:
#   tools/build.sh native|native32|windows|win32|fuzz|bench [targets...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
kind=${1:?usage: build.sh native|native32|windows|win32|fuzz|bench [targets...]}
shift
dir="$root/build/$kind"
jobs=${TOLVEX_JOBS:-$(nproc)}
# Share compiled objects between clones in other folders (CI clones afresh).
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1

configure() {
    local args=(-S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$1")
    shift
    cmake "${args[@]}" "$@" >/dev/null
}

case "$kind" in
native)
    [ -f "$dir/build.ninja" ] || configure Debug -DCMAKE_CXX_COMPILER=g++ -DCMAKE_C_COMPILER=gcc
    ;;
native32)
    # The portable layers as 32-bit code; run through qemu-i386 where this
    # machine cannot run 32-bit programs itself.
    emulator=""
    bash "$root/tools/wine-for.sh" --runs-32bit || emulator=qemu-i386
    [ -f "$dir/build.ninja" ] || configure Debug \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-native32.cmake" -DCMAKE_CROSSCOMPILING_EMULATOR="$emulator"
    ;;
windows | win32)
    # win32 is the program's own i686 build; windows is the build whose tests
    # run here: the same, or x86_64 where this machine cannot run 32-bit code.
    arch=$(bash "$root/tools/wine-for.sh" --arch "$kind")
    wine=$(bash "$root/tools/wine-for.sh" --loader "$arch")
    # Both build every test and check program: an i686 build whose tests
    # cannot run here still compiles them all.
    tests=ON
    # The loader stays the last word: end-to-end cases take it from there.
    # Every test keeps neighbour discovery to the loopback interface: nothing
    # a test runs sends beyond this machine. Every program runs on the
    # folder's own display.
    emulator="env;WINEPREFIX=$dir/wineprefix;WINEDEBUG=-all;WINEDLLOVERRIDES=mscoree,mshtml=;TOLVEX_DISCOVERY_LOOPBACK=1;bash;$root/tools/wine-run.sh;--display-of;$dir;$wine"
    # A folder configured with another way of running Wine is configured again.
    current=$(sed -n 's/^CMAKE_CROSSCOMPILING_EMULATOR:[A-Z]*=//p' "$dir/CMakeCache.txt" 2>/dev/null || true)
    [ -f "$dir/build.ninja" ] && [ "$current" = "$emulator" ] ||
        configure RelWithDebInfo \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw32.cmake" \
        -DTOLVEX_MINGW_ARCH=$arch -DCMAKE_CROSSCOMPILING_EMULATOR="$emulator" -DTOLVEX_BUILD_TESTS=$tests
    ;;
fuzz)
    [ -f "$dir/build.ninja" ] || configure Debug -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DTOLVEX_FUZZ=ON
    ;;
bench)
    [ -f "$dir/build.ninja" ] || configure Release -DCMAKE_CXX_COMPILER=g++ -DCMAKE_C_COMPILER=gcc -DTOLVEX_SANITIZE=OFF
    ;;
*)
    echo "unknown build kind: $kind" >&2
    exit 2
    ;;
esac

if [ $# -gt 0 ]; then
    cmake --build "$dir" -j "$jobs" --target "$@"
else
    cmake --build "$dir" -j "$jobs"
fi
