#!/usr/bin/env bash
# Builds Vexlin (installing what is missing) and starts it with the given files.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh" run
cmake -S "$root" -B "$root/build-release" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C "$root/build-release" vexlin
exec "$root/build-release/vexlin" "$@"
