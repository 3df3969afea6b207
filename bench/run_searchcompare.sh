#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Quorvel Software
# Builds the benchmark optimised in its own build folder and runs it; it makes its input itself.
# LINES= sets the document's lines (default 1000000), RUNS= the runs each figure is the best of.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-bench}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEXLIN_TESTS=ON >/dev/null
ninja -C "$build" -j2 bench_searchcompare
QT_QPA_PLATFORM=offscreen "$build/bench/bench_searchcompare" "${LINES:-1000000}" "${RUNS:-3}"
