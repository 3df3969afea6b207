#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Quorvel Software
# Encoding detection accuracy: builds a corpus of real translated text (the half of Debian's
# translations that the models were not trained on) outside the source tree, each sample in every
# encoding of its language at about 100 bytes and 2 KB, and prints the exact-text accuracy of
# Vexlin's detection, of its best three, of the rule before the ranking, of uchardet and of ICU's
# detector on the same samples. Then times detection on 50 MB (SIZE_MB) legacy files against
# decoding them whole.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-bench}
work=${INPUT_DIR:-${TMPDIR:-/tmp}/vexlin-detect-bench}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEXLIN_TESTS=ON >/dev/null
ninja -C "$build" -j2 bench_detect
rm -rf "$work"
mkdir -p "$work"
python3 "$root/bench/detect_data.py" install
python3 "$root/bench/detect_data.py" corpus "$work/corpus"
"$build/bench/bench_detect" "$work/corpus" >"$work/answers.tsv"
python3 "$root/bench/detect_data.py" score "$work/corpus" "$work/answers.tsv"
python3 "$root/bench/detect_data.py" large "$work/corpus" "$work" "${SIZE_MB:-50}"
"$build/bench/bench_detect" --time "$work/large-cp1251.txt" "$work/large-sjis.txt"
