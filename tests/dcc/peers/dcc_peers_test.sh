#!/usr/bin/env bash
# DCC against real peers: "kivo --headless" and irssi (and WeeChat, when installed) on a local
# ngircd, inside a network namespace that holds only loopback (the peers listen on every
# interface). Files go both ways, a passive offer comes from irssi, a transfer is resumed after
# the peer was killed half-way, and a socket client pushes a file with the "120" handshake;
# sha256 must be equal every time. Files live in KIVO_DCC_TMP (default /dev/shm).
#
#   dcc_peers_test.sh <kivo binary> [sizes...]     (default sizes: 0 1 40000 70000)
#
# Exits 77 (skipped) when it cannot make a namespace or a peer is missing. The 5 GiB sparse
# case lives in bench/dcc/dcc_peers_big.sh, which runs this script with its sizes.
set -u
KIVO=$(readlink -f "$1")
shift
SIZES=("$@")
[ ${#SIZES[@]} -eq 0 ] && SIZES=(0 1 40000 70000)

if [ -z "${KIVO_DCC_NETNS:-}" ]; then
  command -v irssi >/dev/null && command -v ngircd >/dev/null && command -v python3 >/dev/null || {
    echo "irssi, ngircd or python3 missing: skipped"
    exit 77
  }
  unshare -n true 2>/dev/null || { echo "no network namespace (needs root): skipped"; exit 77; }
  KIVO_DCC_NETNS=1 exec unshare -n "$0" "$KIVO" "${SIZES[@]}"
fi

ip link set lo up || exit 77
T=$(mktemp -d "${KIVO_DCC_TMP:-/dev/shm}/kivo-dcc-peers.XXXXXX")
PIDS=()
. "$(dirname "$0")/peerlib.sh"
FAILS=0
fail() { echo "FAIL: $*"; FAILS=$((FAILS + 1)); }
ok() { echo "ok: $*"; }
same_file() { [ -f "$2" ] && [ "$(stat -c %s "$2")" = "$(stat -c %s "$1")" ] && [ "$(sha "$1")" = "$(sha "$2")" ]; }
make_file() { # path size: sparse with a few written blocks for large sizes
  local path=$1 size=$2
  if [ "$size" -gt 100000000 ]; then
    truncate -s "$size" "$path"
    for off in 0 $((size / 3)) $((size - 1)); do
      head -c 1 /dev/urandom | dd of="$path" bs=1 seek="$off" conv=notrunc status=none
    done
  else
    head -c "$size" /dev/urandom > "$path"
  fi
}

# ---- the server ----
start_ngircd

# ---- kivo --headless ----
KD=$T/kivo-appdata/Kivo
mkdir -p "$KD/scripts" "$T/kivo-dl" "$T/kivo-src"
cat > "$KD/Kivo.ini" <<EOF
[general]
nick=kivo
altnick=kivo_
[DCC]
dccpath=$T/kivo-dl
dccaccept=1
dccresume=1
dcc_port=12000
dcc_remoteip=127.0.0.1
dcc_autodetectip=0
dcc_disabled=0
[WIZARD]
executed=1
EOF
# KSEND <nick> <path>: SendDCC on the connection that came up last.
cat > "$KD/scripts/boot.ps" <<'EOF'
var Serv: LongInt;
procedure onConnect(ServWin: LongInt);
begin
  Serv := ServWin;
  writecon('script: connected');
end;
procedure KSEND(Args: string);
begin
  if SendDCC(Serv, StringSplit(Args, 0), StringSplit(Args, 1)) then writecon('script: offered');
end;
procedure OnDCCClientComplete(Nick, FileName, FilePath: string; Position, FileSize: Int64; Speed: Integer);
begin
  writecon('script: complete ' + FileName + ' ' + IntToStr(Position) + '/' + IntToStr(FileSize));
end;
procedure onDCCEnd(Nick, FileName: string);
begin
  writecon('script: sent ' + FileName);
end;
begin
end.
EOF
: > "$T/kivo.ctl"
mkfifo "$T/kivo.in"
tail -f "$T/kivo.ctl" > "$T/kivo.in" &
PIDS+=($!)
APPDATA=$T/kivo-appdata XDG_CONFIG_HOME=$T/xdg XDG_RUNTIME_DIR=$T "$KIVO" --headless < "$T/kivo.in" > "$T/kivo.out" 2>&1 &
PIDS+=($!)
kivo() { echo "$*" >> "$T/kivo.ctl"; }
kivo "/server 127.0.0.1 16667"
until_true 20 grep -q "script: connected" "$T/kivo.out" || { echo "kivo did not connect"; cat "$T/kivo.out"; exit 1; }

start_irssi || { echo "irssi did not connect"; exit 1; }
sleep 0.5

# ---- irssi -> kivo, each size ----
for size in "${SIZES[@]}"; do
  src=$T/irssi-src/from-irssi-$size.bin
  make_file "$src" "$size"
  irssi "/dcc send kivo $src"
  if until_true 120 same_file "$src" "$T/kivo-dl/from-irssi-$size.bin"; then ok "irssi -> kivo $size bytes"; else fail "irssi -> kivo $size bytes"; fi
done

# ---- kivo -> irssi, each size ----
for size in "${SIZES[@]}"; do
  src=$T/kivo-src/from-kivo-$size.bin
  make_file "$src" "$size"
  kivo "/KSEND irssi $src"
  if until_true 120 same_file "$src" "$T/irssi-dl/from-kivo-$size.bin"; then ok "kivo -> irssi $size bytes"; else fail "kivo -> irssi $size bytes"; fi
  until_true 30 grep -q "script: sent $src" "$T/kivo.out" || fail "kivo did not see the send of $size bytes end"
done

# ---- passive offer from irssi ----
src=$T/irssi-src/passive.bin
make_file "$src" 70000
irssi "/dcc send -passive kivo $src"
if until_true 60 same_file "$src" "$T/kivo-dl/passive.bin"; then ok "passive irssi -> kivo"; else fail "passive irssi -> kivo"; fi

# ---- resume after irssi is killed half-way ----
src=$T/irssi-src/resume.bin
make_file "$src" 120000000
irssi "/dcc send kivo $src"
part=$T/kivo-dl/resume.bin
until_true 60 bash -c "[ \$(stat -c %s '$part' 2>/dev/null || echo 0) -gt 8000000 ]" || fail "the resume transfer did not start"
pkill -9 -P "$IRSSI_PID" 2>/dev/null; kill -9 "$IRSSI_PID" 2>/dev/null
have=$(stat -c %s "$part" 2>/dev/null || echo 0)
if [ "$have" -lt 120000000 ]; then
  until_true 30 grep -q "script: complete resume.bin" "$T/kivo.out"
  start_irssi || fail "irssi did not come back"
  sleep 0.5
  irssi "/dcc send kivo $src"
  if until_true 120 same_file "$src" "$part"; then ok "resume after the peer was killed at $have bytes"; else fail "resume"; fi
else
  echo "note: the transfer ended before irssi was killed; resume not checked"
fi

# ---- the "120" handshake from a socket client ----
head -c 5000 /dev/urandom > "$T/pushed.bin"
python3 - "$T/pushed.bin" <<'EOF' || fail "the 120 handshake"
import socket, sys
data = open(sys.argv[1], 'rb').read()
s = socket.create_connection(('127.0.0.1', 12000), timeout=10)
s.sendall(b'120 pusher %d pushed file.bin\n' % len(data))
reply = b''
while not reply.endswith(b'\n'):
    chunk = s.recv(100)
    if not chunk:
        sys.exit("closed before 121")
    reply += chunk
if not reply.startswith(b'121 kivo 0'):
    sys.exit("reply %r" % reply)
s.sendall(data)
got = 0
while got != len(data):
    ack = s.recv(4)
    if len(ack) < 4:
        break
    got = int.from_bytes(ack, 'big')
sys.exit(0 if got == len(data) else "acknowledged %d" % got)
EOF
if same_file "$T/pushed.bin" "$T/kivo-dl/pushed file.bin"; then ok "120 handshake push"; else fail "120 handshake push"; fi

# ---- WeeChat, when installed (driven by the commands it starts with) ----
if command -v weechat-headless >/dev/null; then
  W=$T/weechat
  mkdir -p "$W" "$T/wc-dl" "$T/wc-src"
  run="/set xfer.file.auto_accept_files on;/set xfer.file.download_path $T/wc-dl;/set xfer.network.own_ip 127.0.0.1"
  run+=";/server add local 127.0.0.1/16667 -notls -nicks=wee;/connect local"
  delay=4
  for size in "${SIZES[@]}"; do
    [ "$size" -eq 0 ] && continue # WeeChat does not offer empty files
    make_file "$T/wc-src/from-wee-$size.bin" "$size"
    run+=";/wait $delay /command -buffer irc.server.local irc /dcc send kivo $T/wc-src/from-wee-$size.bin"
    delay=$((delay + 1))
  done
  weechat-headless --dir "$W" -r "$run" > "$T/wc.out" 2>&1 &
  PIDS+=($!)
  for size in "${SIZES[@]}"; do
    [ "$size" -eq 0 ] && continue
    src=$T/wc-src/from-wee-$size.bin
    if until_true 120 same_file "$src" "$T/kivo-dl/from-wee-$size.bin"; then ok "weechat -> kivo $size bytes"; else fail "weechat -> kivo $size bytes"; fi
  done
  for size in "${SIZES[@]}"; do
    src=$T/kivo-src/to-wee-$size.bin
    make_file "$src" "$size"
    kivo "/KSEND wee $src"
    if until_true 120 same_file "$src" "$T/wc-dl/kivo.to-wee-$size.bin"; then ok "kivo -> weechat $size bytes"; else fail "kivo -> weechat $size bytes"; fi
    until_true 30 grep -q "script: sent $src" "$T/kivo.out"
  done
fi

ls "$T/kivo-dl" | grep -q '/' && fail "a received file outside the download folder"
if [ "$FAILS" -ne 0 ]; then
  echo "---- kivo ----"; tail -60 "$T/kivo.out"
  echo "---- irssi ----"; tr -d '\033' < "$T/irssi.out" | tail -c 3000
  exit 1
fi
exit 0
