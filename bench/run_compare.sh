#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Quorvel Software
# Builds the alignment benchmark optimised in its own build folder and runs it; it makes its
# input itself. LINES= sets the lines of each file (default 1000000), RUNS= the runs each figure
# is the best of (default 5). Needs git and GNU diff.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-bench}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEXLIN_TESTS=ON >/dev/null
ninja -C "$build" -j2 bench_compare_align
# Settings of their own, so that the benchmark's choices never reach the user's.
XDG_CONFIG_HOME=$(mktemp -d) QT_QPA_PLATFORM=offscreen \
    "$build/bench/bench_compare_align" "${LINES:-1000000}" "${RUNS:-5}"
