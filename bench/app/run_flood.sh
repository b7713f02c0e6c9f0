#!/bin/bash
# End to end: the shared harness floods the client (offscreen, channel window open) and times
# the PONG after the burst; then a 50,000-member NAMES burst; each beside the minimal client
# measured in the same run. The client also reports the worst lateness of a 10 ms timer
# during the flood.
#   bench/app/run_flood.sh BUILD_DIR [RUNS]      (from the project's root; BUILD_DIR optimised)
# With KIVO_FLOOD_LOG=1 it runs the flood with the channel logged beside the same flood
# unlogged instead (bench/app/flood_logged.py): each logged run kills the client with SIGKILL
# right after the PONG and checks that the log file holds every flood line.
# With KIVO_FLOOD_SCRIPT=1 the flood is also run with a boot script whose onMessage handles
# every flooded line (bench/app/kivo_scripted.sh), beside the runs without it.
set -eu
build=${1:?usage: run_flood.sh BUILD_DIR [RUNS]}
runs=${2:-3}
harness=${KIVO_BENCH_HARNESS:-../shared/bench}
[ -f "$harness/flood.py" ] || { echo "no flood harness at $harness (set KIVO_BENCH_HARNESS)" >&2; exit 0; }
export KIVO_BIN="$build/kivo"
# No question may wait for an answer offscreen: the network detection updates silently.
export KIVO_INI=$'[servers]\nsilentupdate=1'
if [ "${KIVO_FLOOD_LOG:-0}" = 1 ]; then
    exec python3 "$(dirname "$0")/flood_logged.py" "$harness" -n 200000 -m 500 --runs "$runs"
fi
probe=$(mktemp); trap 'rm -f "$probe"' EXIT
export KIVO_TIMER_PROBE="$probe"
kivo="$harness/kivo.sh {port} {chan} {dir}"
scripted="$(dirname "$0")/kivo_scripted.sh {port} {chan} {dir}"
minimal="python3 $harness/minimal.py {port} {chan}"
median() { grep 'run=median' | sed 's/ pid=.*//'; }

python3 "$harness/flood.py" -n 200000 -m 500 --runs "$runs" --label kivo --client "$kivo" | median
echo "worst lateness of a 10 ms timer during the last flood run: $(cat "$probe") ms"
if [ "${KIVO_FLOOD_SCRIPT:-0}" = 1 ]; then
    python3 "$harness/flood.py" -n 200000 -m 500 --runs "$runs" --label kivo+script --client "$scripted" | median
fi
python3 "$harness/flood.py" -n 200000 -m 500 --runs "$runs" --label minimal --client "$minimal" | median
unset KIVO_TIMER_PROBE
python3 "$harness/flood.py" --mode names -k 50000 --runs "$runs" --label kivo --client "$kivo" | median
python3 "$harness/flood.py" --mode names -k 50000 --runs "$runs" --label minimal --client "$minimal" | median
