#!/usr/bin/env bash
# Builds the optimised benchmarks and runs them (all, or those named as arguments).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh --bench
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
# paths inside the tree are hashed relative to it, so clones and worktrees share the cache
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
# the build folder is not part of the hash, so debug builds of another clone hit as well
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
cmake --preset release >/dev/null
cmake --build --preset release
mapfile -t benches < <(find build/release/bench -maxdepth 2 -type f -executable -name 'bench_*' | sort)
for b in "${benches[@]}"; do
  name=$(basename "$b")
  if [ $# -gt 0 ] && [[ " $* " != *" $name "* ]]; then continue; fi
  echo "== $name"
  "$b" --benchmark_counters_tabular=true
done
for s in bench/*/run_*.sh; do
  [ -x "$s" ] || continue
  name=$(basename "$s" .sh)
  if [ $# -gt 0 ] && [[ " $* " != *" $name "* ]]; then continue; fi
  echo "== $name"
  "$s" build/release
done
