#!/usr/bin/env bash
# The DCC peer test with the large sizes kept out of ./test.sh: a 5 GiB sparse file both ways
# with irssi and WeeChat (sizes and acknowledgements past 4 GiB). Needs root (a network
# namespace) and about 11 GiB free where KIVO_DCC_TMP points (default /var/tmp).
#   bench/dcc/dcc_peers_big.sh <kivo binary>
here=$(dirname "$(readlink -f "$0")")
KIVO_DCC_TMP=${KIVO_DCC_TMP:-/var/tmp} exec "$here/../../tests/dcc/peers/dcc_peers_test.sh" "$1" 5368709120
