#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Quorvel Software
# Builds the load benchmark in Release, writes its inputs (SIZE_MB each, default 50) outside
# the source tree and runs it against the Python reference.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-bench}
inputs=${INPUT_DIR:-${TMPDIR:-/tmp}/vexlin-codecs-bench}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEXLIN_TESTS=ON >/dev/null
ninja -C "$build" -j2 bench_codecs
python3 "$root/bench/codecs_inputs.py" "$inputs" "${SIZE_MB:-50}" >/dev/null
"$build/bench/bench_codecs" "$root/bench/codecs_reference.py" \
    "$inputs/ascii_lf.txt" "$inputs/ascii_crlf.txt" "$inputs/utf8_multibyte.txt" \
    "$inputs/utf16le_no_mark.txt" "$inputs/cp1252_fallthrough.txt"
