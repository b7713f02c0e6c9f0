#!/usr/bin/env bash
# Installs what is missing, builds the optimised client and starts it.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
# paths inside the tree are hashed relative to it, so clones and worktrees share the cache
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
# the build folder is not part of the hash, so debug builds of another clone hit as well
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
cmake --preset release >/dev/null
cmake --build --preset release --target kivo
exec ./build/release/kivo "$@"
