#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer and the address and undefined-behaviour
# sanitizers, then runs each one for N seconds (first argument, default 5) from its seed corpus
# in fuzz/corpus/ plus what earlier runs found. Fails when a target finds a crash, a sanitizer
# report or a broken property; the input that did it is kept in build-fuzz/findings/.
#   scripts/fuzz.sh [seconds] [target-name...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-5}
shift || true
build=${VEXLIN_FUZZ_BUILD:-$root/build-fuzz}
jobs=${VEXLIN_JOBS:-$(nproc)}

if ! command -v clang++ >/dev/null; then
    echo "fuzz: clang++ is missing (scripts/deps.sh test installs it)" >&2
    exit 1
fi

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=clang++ \
      -DVEXLIN_FUZZ=ON >/dev/null
ninja -C "$build" -j "$jobs" fuzz_all

if [ $# -gt 0 ]; then
    targets=("${@/#/fuzz_}")
else
    mapfile -t targets < "$build/fuzz/targets.txt"
fi

# Qt and the system libraries keep some allocations for the whole process; libFuzzer's leak
# check still reports any leak of ours.
export ASAN_OPTIONS="${ASAN_OPTIONS:-halt_on_error=1:detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

findings=$build/findings
mkdir -p "$findings" "$build/fuzz/logs"
status=0
total=0
for target in "${targets[@]}"; do
    [ -n "$target" ] || continue
    name=${target#fuzz_}
    corpus=$build/fuzz/corpus/$name
    log=$build/fuzz/logs/$name.log
    mkdir -p "$corpus"
    if "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
           -print_final_stats=1 -artifact_prefix="$findings/$name-" \
           "$corpus" "$root/fuzz/corpus/$name" >"$log" 2>&1; then
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
        total=$((total + ${runs:-0}))
        printf '%-18s %10s runs  ok\n' "$target" "${runs:-?}"
    else
        printf '%-18s FAILED (log: %s)\n' "$target" "$log"
        grep -A4 -E '^== property violated|^SUMMARY|ERROR: ' "$log" | head -40 || tail -40 "$log"
        status=1
    fi
done
echo "fuzz: $total runs in all"
[ $status -eq 0 ] || echo "fuzz: inputs that failed are in $findings" >&2
exit $status
