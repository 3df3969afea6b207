#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Quorvel Software
# Opens each generated input (SIZE_MB each, default 50) into a tab and into a bare
# QPlainTextEdit, each in its own process, REPEAT times (default 3) in turns, and prints the
# best time and peak memory of each with their ratios. The best of several runs keeps the
# ratio steady on a machine that is busy with other work.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-bench}
inputs=${INPUT_DIR:-${TMPDIR:-/tmp}/vexlin-codecs-bench}
repeat=${REPEAT:-3}
files=${FILES:-ascii_lf ascii_crlf utf8_multibyte utf16le_no_mark cp1252_fallthrough}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
ninja -C "$build" -j2 bench_open_tab >/dev/null
python3 "$root/bench/codecs_inputs.py" "$inputs" "${SIZE_MB:-50}" >/dev/null
for f in $files; do
    i=0
    while [ $i -lt "$repeat" ]; do
        "$build/bench/bench_open_tab" floor "$inputs/$f.txt" 2>/dev/null
        "$build/bench/bench_open_tab" open "$inputs/$f.txt" 2>/dev/null
        i=$((i + 1))
    done | awk -v name="$f" '
        # lines: "<mode> <ms> ms peak <MB> MB (start ...)"
        { if (!($1 in best) || $2 < best[$1]) best[$1] = $2
          if (!($1 in peak) || $5 > peak[$1]) peak[$1] = $5 }
        END { printf "%-20s floor %8.1f ms %7.1f MB   open %8.1f ms %7.1f MB   time x%.2f  memory x%.2f\n",
                     name, best["floor"], peak["floor"], best["open"], peak["open"],
                     best["open"] / best["floor"], peak["open"] / peak["floor"] }'
done
