#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Quorvel Software
#
# Builds the colouring benchmark in Release, writes a 200,000-line Python file from the
# standard library and colours it in a shown editor: one whole-file pass against the slices.
# Usage: bench/run_colouring.sh [build folder, default build-bench]   (REPEAT=N runs, default 3)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-bench}"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
ninja -C "$build" -j2 bench_colouring_progressive

big="$build/highlight_200k.py"
if [ ! -f "$big" ]; then
    python3 - "$big" <<'PY'
import pathlib, sys, sysconfig
root = pathlib.Path(sysconfig.get_paths()['stdlib'])
lines = ['"""Generated benchmark module.', '', 'Typing happens on this line.', '"""', '']
for path in sorted(root.rglob('*.py')):
    if 'site-packages' in path.relative_to(root).parts:
        continue
    lines += path.read_text('utf-8', 'replace').replace('\r', '').split('\n')
    if len(lines) >= 200000:
        break
pathlib.Path(sys.argv[1]).write_text('\n'.join(lines[:200000]), 'utf-8')
PY
fi

export QT_QPA_PLATFORM=offscreen
"$build/bench/bench_colouring_progressive" "$big" "${REPEAT:-3}"
