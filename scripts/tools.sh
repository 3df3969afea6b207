#!/usr/bin/env bash
# Installs the Python linters that the syntax check runs, pyright (npm) and ruff (PyPI), into
# .deps/ of the repo, which git ignores. Quiet and quick when both are already there.
# The tests put .deps/npm/node_modules/.bin and .deps/venv/bin first on PATH; they read the
# tools' own messages, so the versions are pinned.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
deps="$root/.deps"
pyright_version=1.1.414
ruff_version=0.17.7

pyright="$deps/npm/node_modules/.bin/pyright"
if ! { [ -x "$pyright" ] && "$pyright" --version 2>/dev/null | grep -qF "$pyright_version"; }; then
    echo "Installing pyright $pyright_version into $deps/npm"
    mkdir -p "$deps/npm"
    npm install --silent --no-audit --no-fund --prefix "$deps/npm" "pyright@$pyright_version" >/dev/null
fi

ruff="$deps/venv/bin/ruff"
if ! { [ -x "$ruff" ] && "$ruff" --version 2>/dev/null | grep -qF "$ruff_version"; }; then
    echo "Installing ruff $ruff_version into $deps/venv"
    [ -x "$deps/venv/bin/python" ] || python3 -m venv "$deps/venv"
    "$deps/venv/bin/pip" install --quiet --disable-pip-version-check "ruff==$ruff_version"
fi
