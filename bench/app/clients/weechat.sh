#!/bin/bash
# usage: weechat.sh PORT CHANNEL DIR: weechat-headless (fresh home in DIR) connects to
# 127.0.0.1:PORT without TLS as "wc" and joins CHANNEL. Runs until SIGTERM.
set -eu
port=${1:?usage: weechat.sh PORT CHANNEL DIR}; chan=${2:?}; dir=${3:?}
mkdir -p "$dir/weechat"
exec weechat-headless --dir "$dir/weechat" \
    -r "/server add bench 127.0.0.1/$port -notls -nicks=wc -autojoin=$chan;/connect bench"
