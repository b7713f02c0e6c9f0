#!/bin/sh
# Times the script benchmarks under kivo-ps and the same programs under Lua 5.4 and LuaJIT's
# interpreter (luajit -joff: the JIT compiler off), side by side in one run.
#   bench/script/run_script_bench.sh BUILD_DIR [RUNS] [BASELINE_DIR]
# BUILD_DIR is a build folder holding kivo-ps (an optimised build: cmake --preset release).
# BASELINE_DIR, a folder holding another kivo-ps (an earlier build, say), adds its times and
# ratios in the same run, so that a change is measured against the same machine load.
# Each program runs RUNS times (default 5). With perf installed the mean CPU time (task-clock) is
# reported, which stays steady on a busy machine; without it, the best wall-clock time.
set -eu
build=${1:?usage: run_script_bench.sh BUILD_DIR [RUNS]}
runs=${2:-5}
here=$(cd "$(dirname "$0")" && pwd)
kivo="$build/kivo-ps"
[ -x "$kivo" ] || { echo "no kivo-ps in $build" >&2; exit 1; }
base=""
if [ -n "${3:-}" ]; then
    base="$3/kivo-ps"
    [ -x "$base" ] || { echo "no kivo-ps in $3" >&2; exit 1; }
fi
command -v lua5.4 >/dev/null || { echo "lua5.4 is not installed" >&2; exit 1; }
command -v luajit >/dev/null || { echo "luajit is not installed" >&2; exit 1; }

best() { # time in microseconds of RUNS runs of "$@"
    if command -v perf >/dev/null 2>&1; then
        ms=$(perf stat -x, -r "$runs" -e task-clock "$@" 2>&1 >/dev/null | awk -F, '/task-clock/ { print $1; exit }')
        if [ -n "$ms" ]; then
            awk "BEGIN { printf \"%d\", $ms * 1000 }"
            return
        fi
    fi
    min=""
    i=0
    while [ "$i" -lt "$runs" ]; do
        start=$(date +%s%N)
        "$@" >/dev/null
        end=$(date +%s%N)
        t=$(( (end - start) / 1000 ))
        if [ -z "$min" ] || [ "$t" -lt "$min" ]; then min=$t; fi
        i=$((i + 1))
    done
    echo "$min"
}

ms() { printf '%9d.%01d ms' $(($1 / 1000)) $(($1 % 1000 / 100)); }
ratio() { awk "BEGIN { printf \"%.2f\", $1 / $2 }"; }

if [ -n "$base" ]; then
    printf '%-10s %12s %12s %12s %12s %8s %8s %8s\n' program baseline kivo-ps lua5.4 luajit-joff "base/jit" "k/lua" "k/jit"
else
    printf '%-10s %12s %12s %12s %8s %8s\n' program kivo-ps lua5.4 luajit-joff "k/lua" "k/jit"
fi
for p in fib calls loop arith strings pos; do
    out_k=$("$kivo" "$here/$p.pas")
    out_l=$(lua5.4 "$here/$p.lua")
    out_j=$(luajit -joff "$here/$p.lua")
    [ "$out_k" = "$out_l" ] || { echo "$p: outputs differ: kivo-ps '$out_k' lua '$out_l'" >&2; exit 1; }
    [ "$out_k" = "$out_j" ] || { echo "$p: outputs differ: kivo-ps '$out_k' luajit '$out_j'" >&2; exit 1; }
    if [ -n "$base" ]; then
        b=$(best "$base" "$here/$p.pas")
    fi
    k=$(best "$kivo" "$here/$p.pas")
    l=$(best lua5.4 "$here/$p.lua")
    j=$(best luajit -joff "$here/$p.lua")
    if [ -n "$base" ]; then
        printf '%-10s %s %s %s %s %8s %8s %8s\n' "$p" "$(ms "$b")" "$(ms "$k")" "$(ms "$l")" "$(ms "$j")" \
            "$(ratio "$b" "$j")" "$(ratio "$k" "$l")" "$(ratio "$k" "$j")"
    else
        printf '%-10s %s %s %s %8s %8s\n' "$p" "$(ms "$k")" "$(ms "$l")" "$(ms "$j")" "$(ratio "$k" "$l")" "$(ratio "$k" "$j")"
    fi
done
if command -v perf >/dev/null 2>&1; then how="mean CPU time (perf task-clock)"; else how="best wall-clock time"; fi
echo "($how of $runs runs, process start included; k/lua = kivo-ps / lua5.4, k/jit = kivo-ps / luajit -joff;"
echo " below 1: kivo-ps is faster)"
