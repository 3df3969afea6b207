#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Quorvel Software
# Reloads a SIZE_MB (default 50, about a million lines) file changed on disk, once in one line
# and once in every line, then starts with a backup of that size left behind and restores it;
# prints the longest GUI-thread stall of each. BUILD_DIR may name the Release tree of another
# revision, so that today's figures and a change's come from the same inputs.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-bench}
if [ -z "$BUILD_DIR" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEXLIN_TESTS=ON >/dev/null
    ninja -C "$build" -j1 bench_reload >/dev/null
fi
QT_QPA_PLATFORM=offscreen "$build/bench/bench_reload" "${SIZE_MB:-50}" 2>/dev/null
