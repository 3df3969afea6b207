#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Quorvel Software
# Generates a 1 GiB log (and a 10 GiB one when BIG=1 and the disk holds it twice over) and a
# 5.7 MB one-line JSON file outside the source tree, then times the large-file view on them
# in a window (offscreen; DISPLAY=xcb with xvfb-run for a real one). RUNS sets the repeats.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-bench}
inputs=${INPUTS:-${TMPDIR:-/tmp}/vexlin-bench-largefile}
if [ -z "$BUILD_DIR" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEXLIN_TESTS=ON >/dev/null
    ninja -C "$build" -j4 bench_largefile >/dev/null
fi
mkdir -p "$inputs"
needle=NEEDLE_NEAR_THE_END_4711
make_log() { # size in GiB, path
    [ -f "$2" ] && return 0
    python3 - "$1" "$2" "$needle" <<'PY'
import random, sys
gib, path, needle = int(sys.argv[1]), sys.argv[2], sys.argv[3]
random.seed(7)
block = "".join(
    f"2027-01-04 02:{m:02d}:{s:02d}.{ms:03d} INFO worker-{w} request {r} handled in {t} ms\n"
    for m, s, ms, w, r, t in ((random.randrange(60), random.randrange(60), random.randrange(1000),
                               random.randrange(32), random.randrange(10**6), random.randrange(900))
                              for _ in range(20000))).encode()
size = gib << 30
with open(path, "wb") as f:
    written = 0
    while written + len(block) < size - 4096:
        f.write(block)
        written += len(block)
    tail = (f"2027-01-04 03:00:00.000 WARN the one {needle} near the end\n").encode()
    f.write(tail)
    f.write(block[: size - written - len(tail)])
PY
}
make_log 1 "$inputs/log-1g.txt"
files="$inputs/log-1g.txt"
if [ "${BIG:-0}" = 1 ]; then
    free_kib=$(df -Pk "$inputs" | awk 'NR == 2 { print $4 }')
    if [ "$free_kib" -gt $((20 * 1024 * 1024)) ]; then
        make_log 10 "$inputs/log-10g.txt"
        files="$files $inputs/log-10g.txt"
    else
        echo "10 GiB file skipped: less than 20 GiB free in $inputs"
    fi
fi
[ -f "$inputs/one-line.json" ] || python3 - "$inputs/one-line.json" <<'PY'
import json, random, sys
random.seed(3)
items = [{"id": i, "name": f"item-{i}", "tags": ["a", "b", str(i % 7)], "price": round(random.random() * 100, 2),
          "in_stock": i % 3 == 0} for i in range(68000)]
with open(sys.argv[1], "w") as f:
    json.dump({"items": items}, f, separators=(",", ":"))
PY
ls -l $files "$inputs/one-line.json"
QT_QPA_PLATFORM=${DISPLAY_PLATFORM:-offscreen} "$build/bench/bench_largefile" "$needle" $files "$inputs/one-line.json" 2>/dev/null
