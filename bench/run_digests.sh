#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Quorvel Software
#
# Hashes one generated file with each algorithm: bench_digests against `openssl dgst` (the
# reference) and the coreutils program, each in its own process, taking turns, best of ROUNDS.
# Ratios use processor time (user + system): the machine is shared, and wall time then measures
# the neighbours as much as the hashing. Wall times are shown beside them. Peak memory is each
# process's maximum resident set.
#
# usage: bench/run_digests.sh [BUILD_DIR=build-bench] [MIB=1024] [ROUNDS=3] [ALGORITHMS="md5 sha1 ..."]
# The build folder is configured and built as a Release tree (an optimised build is what users
# run; a Debug tree would time the compiler's checks).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-bench}
mib=${2:-1024}
rounds=${3:-3}
algorithms=${4:-md5 sha1 sha256 sha512}

[ -x /usr/bin/time ] || { echo "needs GNU time in /usr/bin/time" >&2; exit 2; }
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEXLIN_TESTS=ON >/dev/null
ninja -C "$build" -j2 bench_digests >/dev/null
ours=$(cd "$build/bench" && pwd)/bench_digests

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
input=$tmp/input.bin
echo "generating $mib MiB of random bytes in $tmp"
head -c $((mib * 1024 * 1024)) /dev/urandom >"$input"
# Every contender reads from the page cache, none from the disk.
cat "$input" >/dev/null

# Runs a command; sets digest (first word it printed) and figures ("wall cpu peak_kib").
measure() {
    local out
    out=$(/usr/bin/time -f '%e %U %S %M' -o "$tmp/time" "$@")
    digest=${out%% *}
    figures=$(awk 'END { printf "%s %.2f %s", $1, $2 + $3, $4 }' "$tmp/time")
}

# Keeps the figures with the lower processor time in the named variable.
keep_best() {
    local name=$1 current=${!1}
    if [ -z "$current" ] || awk -v n="$figures" -v o="$current" \
        'BEGIN { split(n, a, " "); split(o, b, " "); exit !(a[2] < b[2]) }'; then
        printf -v "$name" '%s' "$figures"
    fi
}

printf '\n%-7s %22s %22s %22s %10s %10s\n' "" "openssl dgst" coreutils bench_digests \
    "ours/ossl" "ours/core"
printf '%-7s %22s %22s %22s %10s %10s\n' algo "wall cpu peak_KiB" "wall cpu peak_KiB" \
    "wall cpu peak_KiB" "(cpu)" "(cpu)"
status=0
for algo in $algorithms; do
    ossl='' core='' mine=''
    for ((r = 0; r < rounds; r++)); do
        measure openssl dgst -r "-$algo" "$input"
        ref=$digest
        keep_best ossl
        measure "${algo}sum" "$input"
        [ "$digest" = "$ref" ] || { echo "coreutils disagrees on $algo" >&2; status=1; }
        keep_best core
        measure "$ours" "$algo" "$input"
        [ "$digest" = "$ref" ] || { echo "bench_digests disagrees on $algo: $digest" >&2; status=1; }
        keep_best mine
    done
    awk -v a="$algo" -v o="$ossl" -v c="$core" -v u="$mine" 'BEGIN {
        split(o, O, " "); split(c, C, " "); split(u, U, " ")
        ro = U[2] / O[2]; rc = U[2] / C[2]
        printf "%-7s %7s %6s %7s %7s %6s %7s %7s %6s %7s %9.2fx %9.2fx%s\n", a,
            O[1], O[2], O[3], C[1], C[2], C[3], U[1], U[2], U[3], ro, rc,
            (ro > 1.2 ? "  over the 1.2x target" : "")
    }'
done
echo
echo "$mib MiB from the page cache, best of $rounds by processor time; below 1x ours is faster"
exit $status
