#!/usr/bin/env bash
# Runs every fuzz target of the fuzz build for a given time, a few at a time, each in a single
# process on a scratch corpus (build/fuzz/runs/<target>/corpus) started from its seed folders,
# so the checked-in seeds never grow. Prints one line per target: runs, coverage, features and
# the corpus at the end (files and bytes); a crash or leak is named and its input kept.
#
#   fuzz/run-all.sh [seconds per target] [targets at a time] [name regex]
#   fuzz/run-all.sh 600 4            # ten minutes each, four at a time
#   fuzz/run-all.sh 0 4 'ini|policy' # over the seeds only, once
#   fuzz/run-all.sh report           # the table of the last runs, running nothing
#
# Build first: cmake --preset fuzz && cmake --build --preset fuzz -j4
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
jobs="${2:-4}"
pattern="${3:-.}"
build=build/fuzz
list="$build/fuzz-targets.txt"
[[ -f "$list" ]] || { echo "no $list: configure and build the fuzz preset first" >&2; exit 2; }
runs="$build/runs"
mkdir -p "$runs"

run_one() {
    local name="$1" program="$2"
    shift 2
    local dir="$runs/$name"
    rm -rf "$dir"
    mkdir -p "$dir/corpus" "$dir/artifacts"
    # A copy of the program, so a rebuild during the run does not change what runs.
    cp "$program" "$dir/$name"
    local status=0
    if [[ "$seconds" == 0 ]]; then
        "$dir/$name" -runs=0 -rss_limit_mb=2048 -timeout=25 "-artifact_prefix=$dir/artifacts/" \
            "$dir/corpus" "$@" >"$dir/log" 2>&1 || status=$?
    else
        "$dir/$name" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=25 -print_final_stats=1 \
            "-artifact_prefix=$dir/artifacts/" "$dir/corpus" "$@" >"$dir/log" 2>&1 || status=$?
    fi
    echo "$status" >"$dir/status"
}

active=0
while [[ "$seconds" != report ]] && read -r name program seeds; do
    [[ -n "$name" && "$name" =~ $pattern ]] || continue
    # shellcheck disable=SC2086 # the seed folders are separate words
    run_one "$name" "$program" $seeds &
    active=$((active + 1))
    if ((active >= jobs)); then
        wait -n || true
        active=$((active - 1))
    fi
done <"$list"
wait || true

printf '%-24s %6s %12s %7s %7s %14s %7s %10s\n' target status runs cov ft corp files bytes
while read -r name _; do
    [[ -n "$name" && "$name" =~ $pattern ]] || continue
    dir="$runs/$name"
    [[ -f "$dir/status" ]] || continue
    # The last "#N ... cov: C ft: F corp: ..." line, or the stats printed at the end.
    last=$(grep -E '^#[0-9]+' "$dir/log" | tail -1 || true)
    execs=$(grep -oE 'stat::number_of_executed_units: *[0-9]+' "$dir/log" | grep -oE '[0-9]+$' || true)
    [[ -n "$execs" ]] || execs=$(sed -E 's/^#([0-9]+).*/\1/' <<<"$last")
    cov=$(grep -oE 'cov: [0-9]+' <<<"$last" | grep -oE '[0-9]+' || echo -)
    ft=$(grep -oE 'ft: [0-9]+' <<<"$last" | grep -oE '[0-9]+' || echo -)
    corp=$(grep -oE 'corp: [0-9]+/[0-9]+[a-zA-Z]*' <<<"$last" | cut -d' ' -f2 || echo -)
    files=$(find "$dir/corpus" -type f | wc -l)
    bytes=$(find "$dir/corpus" -type f -printf '%s\n' | awk '{s += $1} END {print s + 0}')
    printf '%-24s %6s %12s %7s %7s %14s %7s %10s\n' "$name" "$(cat "$dir/status")" "${execs:--}" "$cov" "$ft" \
        "${corp:--}" "$files" "$bytes"
    if [[ "$(cat "$dir/status")" != 0 ]]; then
        grep -m3 -E 'ERROR|SUMMARY|runtime error' "$dir/log" | sed 's/^/    /' || true
        ls "$dir/artifacts" | sed 's/^/    artifact: /' || true
    fi
done <"$list"
