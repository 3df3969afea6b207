#!/usr/bin/env bash
# Installs the test dependencies, builds Vexlin and runs every test twice: a normal build, and
# a build under AddressSanitizer and UndefinedBehaviorSanitizer, where any report fails the run.
# Both builds treat warnings as errors, and clang-tidy checks src/ with the repository's
# .clang-tidy: any finding fails the run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh" test
[ -x "$root/scripts/tools.sh" ] && "$root/scripts/tools.sh"

jobs=$(nproc)
status=0
# Tests that find a dependency missing fail here instead of skipping: this script installed it.
export VEXLIN_REQUIRE_DEPENDENCIES=1

echo "== formatting"
"$root/scripts/format.sh" --check || status=1

echo "== build and test"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVEXLIN_TESTS=ON \
      -DVEXLIN_WERROR=ON >/dev/null
ninja -C "$root/build"
ctest --test-dir "$root/build" --output-on-failure -j "$jobs" || status=1

echo "== clang-tidy over src/"
# Over the Debug build's compile commands, whose generated headers the build has just made.
# run-clang-tidy fails only on errors; a warning is a finding here too.
tidy_log=$root/build/clang-tidy.log
run-clang-tidy -quiet -p "$root/build" -j "$jobs" "^$root/src/" >"$tidy_log" 2>&1 || status=1
if sed 's/\x1b\[[0-9;]*m//g' "$tidy_log" | grep -E -A3 '(warning|error): '; then
    echo "clang-tidy: findings above (whole output in $tidy_log)" >&2
    status=1
fi

echo "== build and test under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S "$root" -B "$root/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVEXLIN_TESTS=ON \
      -DVEXLIN_SANITIZE=ON -DVEXLIN_WERROR=ON >/dev/null
ninja -C "$root/build-asan"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1:exitcode=23"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
ctest --test-dir "$root/build-asan" --output-on-failure -j "$jobs" || status=1

echo "== fuzz every reader of outside input, the same inputs on every machine"
VEXLIN_FUZZ_RUNS=30000 "$root/scripts/fuzz.sh" || status=1

exit $status
