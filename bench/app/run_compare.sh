#!/bin/bash
# Every end-to-end figure beside its reference, in one call: the flood and the large join beside
# minimal.py, HexChat, irssi and WeeChat, and the start-up beside the bare window program, in
# interleaved rounds; prints the medians and the ratios (bench/app/compare.py has the details).
#   bench/app/run_compare.sh BUILD_DIR [compare.py options, e.g. --rounds 3 --before old=PATH]
# Needs the shared flood harness (KIVO_BENCH_HARNESS, default ../shared/bench); without it only
# the start-up is measured.
set -eu
build=${1:?usage: run_compare.sh BUILD_DIR [options]}
shift
exec python3 "$(dirname "$0")/compare.py" "$build" "$@"
