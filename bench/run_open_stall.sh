#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Quorvel Software
# Opens a generated file of LINES lines (default 1,000,000, about 50 MB) into a running window,
# REPEAT times (default 3), each in its own process, and prints the longest GUI stall, the time
# to the first screen of text, the time to a fully loaded tab and the peak memory: the best run
# of each. BUILD_DIR may name the Release tree of another revision, so that today's figures and
# a change's come from the same inputs in the same session.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-bench}
inputs=${INPUT_DIR:-${TMPDIR:-/tmp}/vexlin-open-bench}
lines=${LINES:-1000000}
repeat=${REPEAT:-3}
if [ -z "$BUILD_DIR" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEXLIN_TESTS=ON >/dev/null
    ninja -C "$build" -j1 bench_open_stall >/dev/null
fi
mkdir -p "$inputs"
file="$inputs/lines_$lines.txt"
if [ ! -f "$file" ]; then
    # 50 characters and a line break per line.
    python3 -c "
import sys
n = int(sys.argv[1])
with open(sys.argv[2], 'w') as f:
    for i in range(n):
        f.write('%08d the quick brown fox jumps over a lazy dog\n' % i)
" "$lines" "$file"
fi
i=0
while [ $i -lt "$repeat" ]; do
    "$build/bench/bench_open_stall" "$file" 2>/dev/null
    i=$((i + 1))
done | awk '
    # "stall <ms> ms (ending at <ms> ms) first-text <ms> ms loaded <ms> ms painted <ms> ms peak <MB> MB ..."
    function least(key, v) { if (!(key in best) || v < best[key]) best[key] = v }
    { least("stall", $2); least("first", $9); least("loaded", $12); least("painted", $15)
      least("peak", $18); lines = $NF }
    END { printf "%d lines: longest stall %.1f ms, first text %.1f ms, loaded %.1f ms, " \
                 "painted %.1f ms, peak %.1f MB\n", lines, best["stall"], best["first"],
                 best["loaded"], best["painted"], best["peak"] }'
