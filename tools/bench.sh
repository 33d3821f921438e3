#!/usr/bin/env bash
# Builds the benchmarks optimised and without sanitizers, runs them all (or
# the ones named: tools/bench.sh bench_message), and ends with one table of
# the goals they measure.
#   tools/bench.sh [--load] [bench_name... | xferbench | livecount]
# --load also runs the 1,000,000-object load (tools/loadbench/run.sh) and the
# device churn through a sorted table of that size (tools/loadbench/churn.sh),
# and the table window over that table (tools/tablebench/run.sh), which take
# minutes.
#
# Every benchmark prints, for each goal it measures, one line
#   SUMMARY<TAB>benchmark<TAB>ours<TAB>reference<TAB>ratio<TAB>goal<TAB>met|missed
# Those lines are gathered here instead of shown as they come.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

load=0
names=()
for arg in "$@"; do
    case "$arg" in
    --load) load=1 ;;
    *) names+=("$arg") ;;
    esac
done

bash tools/setup.sh >/dev/null
# Only the benchmarks and the device: the tests are checked in the native
# build, and GCC's -O3 bounds guesses on some of them are not ours to chase.
targets=(devsim)
# Benchmarks of Windows-only code (_win) run from the Windows build below.
for f in bench/bench_*.cpp; do
    case "$f" in *_win.cpp) continue ;; esac
    targets+=("$(basename "$f" .cpp)")
done
asked=("${names[@]}")
bash tools/build.sh bench "${targets[@]}" >/dev/null
if [ ${#names[@]} -eq 0 ]; then
    for b in build/bench/bench_*; do [ -x "$b" ] && names+=("$(basename "$b")"); done
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
summary="$work/summary"
: >"$summary"
failed=()

# Runs one benchmark command, showing its output but the SUMMARY lines, which
# go to the table.
run() {
    local label=$1
    shift
    echo "=== $label"
    if ! "$@" 2>&1 | tee "$work/log" | awk '!/^SUMMARY\t/ { print; fflush() }'; then
        failed+=("$label")
    fi
    grep -a $'^SUMMARY\t' "$work/log" >>"$summary" || true
}

for name in "${names[@]}"; do
    case "$name" in *_win | xferbench | livecount) continue ;; esac
    run "$name" "build/bench/$name"
done

# The message reader's Windows build under Wine beside the native build: the
# two read the batch in turn three times, so that a busy moment weighs on both
# alike, and the best of each makes the goal (within 1.5 times the native
# time). One Wine run minutes after the native one had measured 1.05 to 1.96.
if grep -q $'^SUMMARY\tmessage reader (' "$summary"; then
    bash tools/build.sh windows bench_message >/dev/null
    arch=$(bash tools/wine-for.sh --arch windows)
    wine=$(bash tools/wine-for.sh --loader "$arch")
    message_reads() {
        for _ in 1 2 3; do
            build/bench/bench_message --benchmark_filter=BatchUnflatten | sed 's/^batch read:/native batch read:/'
            env WINEPREFIX="$root/build/windows/wineprefix" WINEDEBUG=-all \
                WINEDLLOVERRIDES="mscoree,mshtml=" "$wine" build/windows/bench_message.exe \
                --benchmark_filter=BatchUnflatten | tr -d '\r' | sed 's/^batch read:/Wine batch read:/'
        done | tee "$work/reads"
        awk '/^native batch read: best/ { if ($5 > n) n = $5 }
             /^Wine batch read: best/ { if ($5 > w) w = $5 }
             END {
                 if (!n || !w) exit 1
                 r = n / w
                 printf "SUMMARY\tmessage reader under Wine (batch, time vs native)\t%.0f MB/s\t%.0f MB/s\t%.2fx\t<= 1.50x\t%s\n", w, n, r, r <= 1.5 ? "met" : "missed"
             }' "$work/reads"
    }
    run "bench_message under Wine, in turn with the native build" message_reads
fi
# The address book under Wine, where every call of the user's data
# protection costs milliseconds: open, import and save of 100,000 entries
# with passwords, beside the bare read and write of the file.
if [ ${#asked[@]} -eq 0 ] || [[ " ${asked[*]} " == *" bench_address_book "* ]]; then
    bash tools/build.sh windows bench_address_book >/dev/null
    arch=$(bash tools/wine-for.sh --arch windows)
    wine=$(bash tools/wine-for.sh --loader "$arch")
    book_under_wine() {
        env DISPLAY="$(bash tools/display.sh)" WINEPREFIX="$root/build/windows/wineprefix" \
            WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" "$wine" \
            build/windows/bench_address_book.exe |
            tr -d '\r'
    }
    run "bench_address_book under Wine" book_under_wine
fi
# The same book in the connect window under Wine, as the user waits: the open
# through the handler, the program's start to the list shown whole, File >
# Open and File > New (the bare file dialog timed beside), every save, and
# Return at the master-password prompt to the list shown whole.
if [ ${#asked[@]} -eq 0 ] || [[ " ${asked[*]} " == *" bench_address_book_window_win "* ]]; then
    bash tools/build.sh windows bench_address_book_window_win >/dev/null
    arch=$(bash tools/wine-for.sh --arch windows)
    wine=$(bash tools/wine-for.sh --loader "$arch")
    run "bench_address_book_window_win under Wine" env DISPLAY="$(bash tools/display.sh)" \
        WINEPREFIX="$root/build/windows/wineprefix" WINEDEBUG=-all \
        WINEDLLOVERRIDES="mscoree,mshtml=" "$wine" build/windows/bench_address_book_window_win.exe
fi
# The table's screen work at 1,000,000 against 1,000 rows, under Wine on the
# test display (the table is shown in a window).
if [ ${#asked[@]} -eq 0 ] || [[ " ${asked[*]} " == *" bench_table_win "* ]]; then
    bash tools/build.sh windows bench_table_win >/dev/null
    arch=$(bash tools/wine-for.sh --arch windows)
    wine=$(bash tools/wine-for.sh --loader "$arch")
    run "bench_table_win under Wine" env DISPLAY="$(bash tools/display.sh)" \
        WINEPREFIX="$root/build/windows/wineprefix" WINEDEBUG=-all \
        WINEDLLOVERRIDES="mscoree,mshtml=" "$wine" build/windows/bench_table_win.exe
fi
# Applying a changed filter to the table's 1,000,000 rows, under Wine.
if [ ${#asked[@]} -eq 0 ] || [[ " ${asked[*]} " == *" bench_table_filter_win "* ]]; then
    bash tools/build.sh windows bench_table_filter_win >/dev/null
    arch=$(bash tools/wine-for.sh --arch windows)
    wine=$(bash tools/wine-for.sh --loader "$arch")
    run "bench_table_filter_win under Wine" env DISPLAY="$(bash tools/display.sh)" \
        WINEPREFIX="$root/build/windows/wineprefix" WINEDEBUG=-all \
        WINEDLLOVERRIDES="mscoree,mshtml=" "$wine" build/windows/bench_table_filter_win.exe
fi
# The terminal widget's full redraws of a 200 x 60 screen into an off-screen
# bitmap, beside a bare loop of the same GDI calls, under Wine.
if [ ${#asked[@]} -eq 0 ] || [[ " ${asked[*]} " == *" bench_terminal_paint_win "* ]]; then
    bash tools/build.sh windows bench_terminal_paint_win >/dev/null
    arch=$(bash tools/wine-for.sh --arch windows)
    wine=$(bash tools/wine-for.sh --loader "$arch")
    run "bench_terminal_paint_win under Wine" env DISPLAY="$(bash tools/display.sh)" \
        WINEPREFIX="$root/build/windows/wineprefix" WINEDEBUG=-all \
        WINEDLLOVERRIDES="mscoree,mshtml=" "$wine" build/windows/bench_terminal_paint_win.exe
fi
# Streamed descriptor loading natively, and a descriptor set downloaded
# through the cache under Wine beside the plain fetch (seconds).
if [ ${#asked[@]} -eq 0 ] || [[ " ${asked[*]} " == *" descbench "* ]]; then
    run descbench bash tools/descbench/run.sh
fi
# The instructions of live updates to a sorted table, counted by callgrind
# at 10,000 and 1,000,000 rows (stable where wall times are not).
if [ ${#asked[@]} -eq 0 ] || [[ " ${asked[*]} " == *" livecount "* ]]; then
    run "livecount (callgrind)" bash tools/livecount/run.sh
fi
# A 100 MB file up to the simulated device and back under Wine, beside the
# raw socket and a bare exchange of pieces.
if [ ${#asked[@]} -eq 0 ] || [[ " ${asked[*]} " == *" xferbench "* ]]; then
    run "xferbench under Wine" env DISPLAY="$(bash tools/display.sh)" bash tools/xferbench/run.sh
fi
if [ ${#asked[@]} -eq 0 ] || [[ " ${asked[*]} " == *" terminal_echo "* ]]; then
    # The echo through a terminal window against devsim on loopback.
    bash tools/build.sh windows hostcheck >/dev/null
    run "terminal echo latency under Wine" bash tools/hostcheck/terminal_bench.sh \
        build/bench/tools/devsim/devsim build/windows/tools/hostcheck/hostcheck.exe
fi
[ "$load" -eq 0 ] || run loadbench bash tools/loadbench/run.sh
[ "$load" -eq 0 ] || run "churn end to end" bash tools/loadbench/churn.sh
[ "$load" -eq 0 ] || run tablebench bash tools/tablebench/run.sh

echo
echo "=== summary"
# The Windows figures are the program's only where the Windows build is the
# i686 one; a machine that cannot run 32-bit code measures the x86_64 build.
# The processor's AES, SHA and AVX2 instructions decide which crypto paths ran.
has() { grep -qw "$1" /proc/cpuinfo && echo yes || echo no; }
echo "measured: Windows build $(bash tools/wine-for.sh --arch windows) under Wine," \
    "native $(uname -m); processor AES $(has aes), SHA $(has sha_ni), AVX2 $(has avx2);" \
    "load $(cut -d' ' -f1-3 /proc/loadavg)"
python3 - "$summary" <<'PY'
import sys
rows = [line.rstrip("\n").split("\t")[1:7] for line in open(sys.argv[1], errors="replace")]
rows = [r + [""] * (6 - len(r)) for r in rows]
if not rows:
    print("no benchmark reported a goal")
    sys.exit(0)
header = ["benchmark", "ours", "reference", "ratio", "goal", "met"]
widths = [max(len(r[i]) for r in rows + [header]) for i in range(6)]
def line(r):
    return "  ".join(r[0].ljust(widths[0]) if i == 0 else r[i].rjust(widths[i]) for i in range(6))
print(line(header))
print("  ".join("-" * w for w in widths))
for r in rows:
    print(line(r))
# A row without a goal is information: a figure that depends on the machine.
goals = [r for r in rows if r[4]]
met = sum(1 for r in goals if r[5] == "met")
print(f"{len(goals)} goals: {met} met, {len(goals) - met} missed")
PY
if [ ${#failed[@]} -gt 0 ]; then
    echo "failed: ${failed[*]}"
    exit 1
fi
