#!/usr/bin/env bash
# Installs what is missing, builds (sanitized, warnings as errors) and runs every test.
# Extra arguments go to ctest, e.g. ./test.sh -L unit  or  ./test.sh -R irc
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
# paths inside the tree are hashed relative to it, so clones and worktrees share the cache
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
# the build folder is not part of the hash, so debug builds of another clone hit as well
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
cmake --preset ci >/dev/null
cmake --build --preset ci
ctest --preset ci "$@"
