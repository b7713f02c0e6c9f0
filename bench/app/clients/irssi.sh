#!/bin/bash
# usage: irssi.sh PORT CHANNEL DIR: irssi (in a pseudo-terminal, fresh home in DIR) connects to
# 127.0.0.1:PORT as "ir" and joins CHANNEL once welcomed. Runs until SIGTERM.
set -eu
port=${1:?usage: irssi.sh PORT CHANNEL DIR}; chan=${2:?}; dir=${3:?}
home="$dir/irssi"; mkdir -p "$home/scripts/autorun"
cat > "$home/config" <<CFG
settings = { core = { real_name = "bench"; user_name = "ir"; nick = "ir"; }; };
CFG
cat > "$home/scripts/autorun/join.pl" <<PL
use strict; use Irssi;
Irssi::signal_add('event 376', sub { \$_[0]->command('join $chan'); });
PL
export TERM=xterm
exec script -qfec "irssi --home='$home' -c 127.0.0.1 -p $port -n ir" /dev/null
