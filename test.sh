#!/usr/bin/env bash
# Installs what is missing, builds (sanitized, warnings as errors) and runs every test.
# Extra arguments go to ctest, e.g. ./test.sh -L unit  or  ./test.sh -R irc
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
cmake --preset ci >/dev/null
cmake --build --preset ci
ctest --preset ci "$@"
