#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Quorvel Software
# Backs up a SIZE_MB (default 50) modified document for recovery and prints the longest
# GUI-thread stall meanwhile, left alone and while typing; the target is under 50 ms.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-bench}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEXLIN_TESTS=ON >/dev/null
ninja -C "$build" -j1 bench_recovery >/dev/null
QT_QPA_PLATFORM=offscreen "$build/bench/bench_recovery" "${SIZE_MB:-50}" 2>/dev/null
