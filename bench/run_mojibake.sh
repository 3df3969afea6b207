#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Quorvel Software
#
# Mojibake repair against ftfy's fix_encoding, on a corpus built from the message catalogues of
# the installed Debian packages (real translations in 40-odd languages): every sample damaged by
# one and by two rounds of "encode as UTF-8, decode as a legacy encoding of its script", and
# every sample kept clean as well. Prints, for both, the share repaired exactly, partly, left
# alone and made worse, the clean samples changed, and the exact share per accident.
#
# usage: bench/run_mojibake.sh [BUILD_DIR=build-bench] [PER_LANGUAGE=150]
# ftfy comes from PyPI into a virtual environment outside the source tree ($FTFY_VENV, by
# default ~/.cache/vexlin-bench/ftfy).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-bench}
per_language=${2:-150}
venv=${FTFY_VENV:-$HOME/.cache/vexlin-bench/ftfy}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEXLIN_TESTS=ON >/dev/null
ninja -C "$build" -j2 bench_mojibake >/dev/null
if [ ! -x "$venv/bin/python" ]; then
    python3 -m venv "$venv"
    "$venv/bin/pip" install --quiet ftfy
fi
echo "ftfy $("$venv/bin/python" -c 'import ftfy; print(ftfy.__version__)')"
python3 "$root/bench/mojibake_bench.py" "$build/bench/bench_mojibake" "$venv/bin/python" \
    "$per_language"
