#!/usr/bin/env bash
# Installs the Python linters that the syntax check runs, pyright (npm) and ruff (PyPI), into
# .deps/ of the repo, which git ignores. Quiet and quick when both are already there.
# The tests put .deps/npm/node_modules/.bin and .deps/venv/bin first on PATH.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
deps="$root/.deps"

if [ ! -x "$deps/npm/node_modules/.bin/pyright" ]; then
    echo "Installing pyright into $deps/npm"
    mkdir -p "$deps/npm"
    npm install --silent --no-audit --no-fund --prefix "$deps/npm" pyright >/dev/null
fi

if [ ! -x "$deps/venv/bin/ruff" ]; then
    echo "Installing ruff into $deps/venv"
    [ -x "$deps/venv/bin/python" ] || python3 -m venv "$deps/venv"
    "$deps/venv/bin/pip" install --quiet --disable-pip-version-check ruff
fi
