#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer and the address and undefined-behaviour
# sanitizers, then runs each one for N seconds (first argument, default 5) from its seed corpus
# in fuzz/corpus/ plus what earlier runs found. Fails when a target finds a crash, a sanitizer
# report or a broken property; the input that did it is kept in build-fuzz/findings/.
#   scripts/fuzz.sh [seconds] [target-name...]
# With VEXLIN_FUZZ_RUNS=N each target instead runs N inputs from a fixed seed: the same inputs on
# every machine, however fast, so that the test command's verdict does not depend on luck or speed.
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

# The settings of the sanitizer build of the test suite, whatever the caller had set.
# A smaller quarantine than the default 256 MB: with it, a long run of the codec target grew by
# a megabyte a second until it met the memory limit.
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:quarantine_size_mb=32"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"

findings=$build/findings
mkdir -p "$findings" "$build/fuzz/logs"

if [ -n "${VEXLIN_FUZZ_RUNS:-}" ]; then
    limit=(-runs="$VEXLIN_FUZZ_RUNS" -seed=1)
    extent="$VEXLIN_FUZZ_RUNS inputs per target from seed 1"
else
    limit=(-max_total_time="$seconds")
    extent="$seconds s per target"
fi

# One target: its log, and a one-line verdict in the log's .result file.
run_target() {
    local target=$1 name=${1#fuzz_}
    local corpus=$build/fuzz/corpus/$name log=$build/fuzz/logs/${1#fuzz_}.log
    mkdir -p "$corpus"
    rm -f "$log.result"
    if "$build/fuzz/$target" "${limit[@]}" -timeout=10 -rss_limit_mb=2048 \
           -print_final_stats=1 -artifact_prefix="$findings/$name-" \
           "$corpus" "$root/fuzz/corpus/$name" >"$log" 2>&1; then
        echo "ok $(sed -n 's/^stat::number_of_executed_units: *//p' "$log")" >"$log.result"
    else
        echo "failed" >"$log.result"
    fi
}

# libFuzzer uses one core per target; as many targets run at once as there are jobs.
running=0
for target in "${targets[@]}"; do
    [ -n "$target" ] || continue
    if [ $running -ge "$jobs" ]; then
        wait -n
        running=$((running - 1))
    fi
    run_target "$target" &
    running=$((running + 1))
done
wait

status=0
total=0
for target in "${targets[@]}"; do
    [ -n "$target" ] || continue
    log=$build/fuzz/logs/${target#fuzz_}.log
    read -r verdict runs <"$log.result" || verdict=failed
    if [ "$verdict" = ok ]; then
        total=$((total + ${runs:-0}))
        printf '%-18s %10s runs  ok\n' "$target" "${runs:-?}"
    else
        printf '%-18s FAILED (log: %s)\n' "$target" "$log"
        { grep -A3 '^== property violated' "$log"; grep -E '^SUMMARY|ERROR: ' "$log"; } | head -20 \
            || tail -40 "$log"
        status=1
    fi
done
echo "fuzz: $total runs in all, $extent"
[ $status -eq 0 ] || echo "fuzz: inputs that failed are in $findings" >&2
exit $status
