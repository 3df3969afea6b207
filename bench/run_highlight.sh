#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Quorvel Software
#
# Builds the colouring benchmarks in Release, fetches the two peers if they are missing (KDE's
# syntax-highlighting engine, whose Qt 5 helper bench/kde_highlight is built beside the Release
# tree, and Pygments, from Debian), writes a 200,000-line Python file from the standard library
# and runs both benchmarks. Every contender colours the same lines in memory, best of RUNS.
# Usage: bench/run_highlight.sh [build folder, default build-bench]
#        LINES= lines of the standard library for the throughput (default 200000), RUNS= (3),
#        PYGMENTS_LINES= the head of them that Pygments colours (default 50000)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-bench}"

have_pygments() {
    python3 -c 'import pygments' 2>/dev/null || /usr/bin/python3 -c 'import pygments' 2>/dev/null
}
missing=()
[ -f /usr/include/KF5/KSyntaxHighlighting/KSyntaxHighlighting/AbstractHighlighter ] \
    || missing+=(libkf5syntaxhighlighting-dev)
have_pygments || missing+=(python3-pygments)
if [ ${#missing[@]} -gt 0 ] && [ "$(id -u)" = 0 ]; then
    echo "installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get install -y "${missing[@]}" >/dev/null 2>&1 \
        || { apt-get update >/dev/null 2>&1 && apt-get install -y "${missing[@]}" >/dev/null 2>&1; } \
        || echo "could not install ${missing[*]}: the benchmark skips what is missing"
fi

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEXLIN_TESTS=ON >/dev/null
ninja -C "$build" -j2 bench_highlight_throughput bench_highlight_editor
if cmake -S "$root/bench/kde_highlight" -B "$build/kde-highlight" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release -DVEXLIN_TESTS=ON >/dev/null 2>&1; then
    ninja -C "$build/kde-highlight" -j2 >/dev/null || echo "could not build the KDE helper"
fi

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
VEXLIN_KDE_HIGHLIGHT="$build/kde-highlight/kde_highlight" \
    "$build/bench/bench_highlight_throughput" - "${LINES:-200000}" "${RUNS:-3}"
echo
"$build/bench/bench_highlight_editor" "$big"
