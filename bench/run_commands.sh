#!/bin/sh
# Builds the long-commands benchmark optimised in its own build folder and runs it; it makes its
# input itself. LINES_COUNT= sets the document's lines (default 1,000,000), PDF_LINES= those of
# the PDF export (default 100,000).
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-bench}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEXLIN_TESTS=ON >/dev/null
ninja -C "$build" -j2 bench_commands_stall bench_everyday_stall
QT_QPA_PLATFORM=offscreen "$build/bench/bench_commands_stall"
QT_QPA_PLATFORM=offscreen "$build/bench/bench_everyday_stall"
