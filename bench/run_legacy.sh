#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Quorvel Software
# Builds the legacy-open benchmark in Release, writes its inputs (SIZE_MB each, default 50)
# outside the source tree and runs it: Windows-1251 and Shift_JIS against python3 decoding the
# same bytes, and what detection adds to opening UTF-8.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-bench}
inputs=${INPUT_DIR:-${TMPDIR:-/tmp}/vexlin-legacy-bench}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEXLIN_TESTS=ON >/dev/null
ninja -C "$build" -j2 bench_legacy_open
python3 "$root/bench/legacy_inputs.py" "$inputs" "${SIZE_MB:-50}" >/dev/null
"$build/bench/bench_legacy_open" "$inputs/cp1251.txt" "$inputs/shift_jis.txt" "$inputs/utf8.txt"
