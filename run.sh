#!/usr/bin/env bash
# Installs what is missing, builds the optimised client and starts it.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
cmake --preset release >/dev/null
cmake --build --preset release --target kivo
exec ./build/release/kivo "$@"
