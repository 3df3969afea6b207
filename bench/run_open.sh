#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Quorvel Software
# Opens each generated input (SIZE_MB each, default 50) into a tab and into a bare
# QPlainTextEdit, each in its own process, and prints the time and peak-memory ratios.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-bench}
inputs=${INPUT_DIR:-${TMPDIR:-/tmp}/vexlin-codecs-bench}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
ninja -C "$build" -j2 bench_open_tab >/dev/null
python3 "$root/bench/codecs_inputs.py" "$inputs" "${SIZE_MB:-50}" >/dev/null
for f in ascii_lf ascii_crlf utf8_multibyte utf16le_no_mark cp1252_fallthrough; do
    floor=$("$build/bench/bench_open_tab" floor "$inputs/$f.txt")
    open=$("$build/bench/bench_open_tab" open "$inputs/$f.txt")
    echo "$f: $floor | $open" | awk '{
        printf "%-20s floor %8.1f ms %7.1f MB   open %8.1f ms %7.1f MB   time x%.2f  memory x%.2f\n",
               $1, $3, $6, $13, $16, $13 / $3, $16 / $6 }'
done
