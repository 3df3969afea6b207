#!/usr/bin/env bash
# Applies .clang-format to every C++ file of the repository; with --check, changes nothing and
# fails when a file differs, naming the files and the command that fixes them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = --check ]; then
    differing=()
    for f in "${files[@]}"; do
        clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || differing+=("$f")
    done
    if [ ${#differing[@]} -gt 0 ]; then
        echo "Formatting differs from .clang-format in ${#differing[@]} file(s):"
        printf '  %s\n' "${differing[@]}"
        echo "Fix with: scripts/format.sh"
        exit 1
    fi
    echo "Formatting: ${#files[@]} files match .clang-format"
    exit 0
fi
clang-format -i "${files[@]}"
