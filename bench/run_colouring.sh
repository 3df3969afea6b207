#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Quorvel Software
#
# Builds the colouring benchmark in Release, writes a Python file of LINES lines (default 200,000;
# 1340000 makes the 50 MB file) from the standard library, repeated where it has too few, and
# colours it in a shown editor: one whole-file pass against the slices.
# Usage: bench/run_colouring.sh [build folder, default build-bench]   (REPEAT=N runs, default 3)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-bench}"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEXLIN_TESTS=ON >/dev/null
ninja -C "$build" -j2 bench_colouring_progressive

count="${LINES:-200000}"
big="$build/highlight_$count.py"
if [ ! -f "$big" ]; then
    python3 - "$big" "$count" <<'PY'
import pathlib, sys, sysconfig
root = pathlib.Path(sysconfig.get_paths()['stdlib'])
count = int(sys.argv[2])
lines = ['"""Generated benchmark module.', '', 'Typing happens on this line.', '"""', '']
paths = [p for p in sorted(root.rglob('*.py'))
         if 'site-packages' not in p.relative_to(root).parts]
while len(lines) < count:
    for path in paths:
        lines += path.read_text('utf-8', 'replace').replace('\r', '').split('\n')
        if len(lines) >= count:
            break
pathlib.Path(sys.argv[1]).write_text('\n'.join(lines[:count]), 'utf-8')
PY
fi

export QT_QPA_PLATFORM=offscreen
"$build/bench/bench_colouring_progressive" "$big" "${REPEAT:-3}"
