#!/bin/bash
# usage: hexchat.sh PORT CHANNEL DIR: HexChat (on its own virtual X server, fresh configuration
# in DIR) connects to 127.0.0.1:PORT as "hx" and joins CHANNEL. Runs until SIGTERM.
set -eu
port=${1:?usage: hexchat.sh PORT CHANNEL DIR}; chan=${2:?}; dir=${3:?}
cfg="$dir/hexchat"; mkdir -p "$cfg"
cat > "$cfg/hexchat.conf" <<CFG
irc_nick1 = hx
irc_nick2 = hx_
irc_nick3 = hx__
irc_user_name = hx
irc_real_name = bench
gui_slist_skip = 1
gui_join_dialog = 0
gui_tray = 0
text_replay = 0
irc_who_join = 0
CFG
run=(xvfb-run -a -s "-nolisten tcp -screen 0 1280x800x24"
     hexchat --cfgdir="$cfg" --no-plugins "irc://127.0.0.1:$port/$chan")
# As root HexChat first waits for a warning to be dismissed: it runs as nobody instead.
if [ "$(id -u)" -eq 0 ]; then
    chown -R nobody "$dir"
    export HOME="$dir"
    exec setpriv --reuid=nobody --regid=nogroup --clear-groups "${run[@]}"
fi
exec "${run[@]}"
