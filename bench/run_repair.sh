#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Quorvel Software
#
# Diagnostics, repair and the Fix Garbled Text previews on one generated file, ours against the
# straightforward reference (whole-text counts, six replace-alls in a row, the file read once and
# decoded once per row with all eleven texts kept), each run in its own process, taking turns,
# best of ROUNDS by processor time: the machine is shared, and wall time then measures the
# neighbours as much as the work (wall times are shown beside). "extra" is the peak resident set
# during the measured work minus the resident set before it, which already holds the input.
#
# usage: bench/run_repair.sh [BUILD_DIR=build-bench] [MIB=50] [ROUNDS=3]
# The build folder is configured and built as a Release tree (an optimised build is what users
# run; a Debug tree would time the compiler's checks).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-bench}
mib=${2:-50}
rounds=${3:-3}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEXLIN_TESTS=ON >/dev/null
ninja -C "$build" -j2 bench_repair >/dev/null
bench=$(cd "$build/bench" && pwd)/bench_repair

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$tmp/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
input=$tmp/input.txt
echo "generating $mib MiB of damaged UTF-8 text in $tmp"
"$bench" generate "$input" "$mib"
cat "$input" >/dev/null

# Runs one measurement; keeps the line with the least processor time per (scenario, variant).
measure() {
    local line file=$tmp/best.$1.$2
    line=$("$bench" "$1" "$2" "$input")
    if [ ! -s "$file" ] || awk -v n="$line" -v o="$(cat "$file")" 'BEGIN {
            split(n, a, "[= ]"); split(o, b, "[= ]"); exit !(a[2] < b[2]) }'; then
        echo "$line" >"$file"
    fi
}

for ((r = 0; r < rounds; r++)); do
    for scenario in diagnose repair previews document; do
        measure "$scenario" ours
        measure "$scenario" reference
    done
    measure dialog ours
done

# Prints one row: ours against a reference, both as "cpu_ms= ms= vmhwm_kib= before_kib= check=".
report() {
    awk -v s="$1" -v o="$(cat "$tmp/best.$2")" -v r="$(cat "$tmp/best.$3")" -v note="$4" 'BEGIN {
        split(o, O, "[= ]"); split(r, R, "[= ]")
        oe = (O[6] - O[8]) / 1024; re = (R[6] - R[8]) / 1024
        printf "%-9s %8.0f %8.0f %9.1f %9.1f | %8.0f %8.0f %9.1f %9.1f | %6.2fx %6.2fx %s\n", s,
            O[2], O[4], O[6] / 1024, oe, R[2], R[4], R[6] / 1024, re,
            O[2] / R[2], (re > 0 ? oe / re : 0), note
    }'
}

printf '\n%-9s %8s %8s %9s %9s | %8s %8s %9s %9s | %7s %7s\n' scenario "cpu ms" "wall ms" \
    "peak MiB" "extra MiB" "cpu ms" "wall ms" "peak MiB" "extra MiB" "cpu" "extra"
status=0
for scenario in diagnose repair previews; do
    if [ "$(sed 's/.*check=//' "$tmp/best.$scenario.ours")" != \
        "$(sed 's/.*check=//' "$tmp/best.$scenario.reference")" ]; then
        echo "$scenario: ours and the reference disagree" >&2
        status=1
    fi
    report "$scenario" "$scenario.ours" "$scenario.reference" ""
done
report dialog dialog.ours previews.reference "(reference: previews)"
report document document.ours document.reference "(reference: loading the document)"
echo
echo "$mib MiB input, best of $rounds by processor time; below 1x ours is faster or smaller"
exit $status
