#!/usr/bin/env bash
# DCC throughput against real peers, side by side in one run, 1 GiB over loopback inside a
# network namespace that holds only loopback (irssi and WeeChat listen on every interface):
#
#   raw         socat, 1 MiB blocks, into a file (the ceiling of loopback)
#   wee>irssi   WeeChat sends (its default fast send) and irssi receives (the reference)
#   wee>kivo    WeeChat sends and kivo receives
#   kivo>irssi  kivo sends with one block in flight (plain)
#   kivof>irssi kivo sends with fast send
#   1blk>irssi  a minimal sender with one 32 KiB block in flight (the bound of the plain window)
#   fast>kivo   kivo receives from a minimal sender that never waits (sendfile, 1 MiB blocks)
#   kivof>sink  kivo sends with fast send to a minimal receiver (1 MiB reads into a file)
#
# The last two take the peers out of the picture: they show what kivo's own data path moves
# beside raw loopback when the other side costs next to nothing.
#
# Each case is timed at the receiving file, from its first bytes to its last, and its sha256 is
# compared with the source's. The two kivo processes run with the 10 ms timer probe; its worst
# lateness while each kivo case moves its data is reported beside the speed. Figures are ratios
# to wee>irssi and to raw, each case the median of KIVO_BENCH_ROUNDS rounds (default 3).
#
#   bench/dcc/run_dcc_peers_throughput.sh <build folder>     (the folder with the kivo binary)
#
# Needs root (a network namespace), irssi, weechat-headless, ngircd, socat and python3; files
# live in KIVO_DCC_TMP (default /dev/shm), about 2 GiB at a time. KIVO_BENCH_MIB: size in MiB;
# KIVO_BENCH_CASES: the cases to run (names as above, blank-separated; default all);
# KIVO_BENCH_PERF=<folder>: each kivo case is also recorded with perf into that folder (the
# receiving side of every case instead with KIVO_BENCH_PERF_RECEIVER=1).
set -u
BUILD=$(readlink -f "${1:-build/release}")
KIVO=$BUILD/kivo
[ -x "$KIVO" ] || { echo "no kivo binary in $BUILD"; exit 1; }
for tool in irssi weechat-headless ngircd socat python3; do
  command -v "$tool" >/dev/null || { echo "$tool missing: skipped"; exit 0; }
done
if [ -z "${KIVO_DCC_NETNS:-}" ]; then
  unshare -n true 2>/dev/null || { echo "no network namespace (needs root): skipped"; exit 0; }
  KIVO_DCC_NETNS=1 exec unshare -n "$0" "$@"
fi
ip link set lo up || exit 1

MIB=${KIVO_BENCH_MIB:-1024}
SIZE=$((MIB * 1048576))
ROUNDS=${KIVO_BENCH_ROUNDS:-3}
T=$(mktemp -d "${KIVO_DCC_TMP:-/dev/shm}/kivo-dcc-bench.XXXXXX")
PIDS=()
. "$(dirname "$(readlink -f "$0")")/../../tests/dcc/peers/peerlib.sh"

# wait_file <path> <size> <seconds> <ready file>: prints the seconds from the first bytes to
# the last; touches the ready file once it watches.
wait_file() {
  python3 - "$1" "$2" "$3" "$4" <<'EOF'
import os, sys, time
path, size, limit = sys.argv[1], int(sys.argv[2]), float(sys.argv[3])
open(sys.argv[4], 'w').close()
end = time.monotonic() + limit
first = None
while time.monotonic() < end:
    try:
        have = os.stat(path).st_size
    except FileNotFoundError:
        have = 0
    now = time.monotonic()
    if have > 0 and first is None:
        first = now
    if have >= size:
        print("%.4f" % (now - first))
        sys.exit(0)
    time.sleep(0.0005)
sys.exit(1)
EOF
}

# ---- the source, and the server ----
head -c "$SIZE" /dev/urandom > "$T/source.bin"
SRC_SHA=$(sha "$T/source.bin")
mkdir -p "$T/src"
start_ngircd

# ---- two kivo processes: one plain, one with fast send ----
start_kivo() { # nick port fastsend
  local nick=$1 port=$2 fast=$3 d=$T/$1
  mkdir -p "$d/appdata/Kivo/scripts" "$d/dl"
  cat > "$d/appdata/Kivo/Kivo.ini" <<EOF
[general]
nick=$nick
altnick=${nick}_
[DCC]
dccpath=$d/dl
dccaccept=1
dccresume=2
dcc_port=$port
dcc_remoteip=127.0.0.1
dcc_autodetectip=0
dcc_disabled=0
dcc_fastsend=$fast
[WIZARD]
executed=1
EOF
  cat > "$d/appdata/Kivo/scripts/boot.ps" <<'EOF'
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
begin
end.
EOF
  : > "$d/ctl"
  mkfifo "$d/in"
  tail -f "$d/ctl" > "$d/in" &
  PIDS+=($!)
  KIVO_TIMER_PROBE=$d/probe APPDATA=$d/appdata XDG_CONFIG_HOME=$d/xdg XDG_RUNTIME_DIR=$d \
    "$KIVO" --headless < "$d/in" > "$d/out" 2>&1 &
  PIDS+=($!)
  echo $! > "$d/pid"
  echo "/server 127.0.0.1 16667" >> "$d/ctl"
  until_true 20 grep -q "script: connected" "$d/out" || { echo "$nick did not connect"; cat "$d/out"; exit 1; }
}
start_kivo kivo 12000 0
start_kivo kivof 12001 1
probe() { cat "$T/$1/probe" 2>/dev/null || echo -1; }

# ---- irssi, driven through a file its script reads ----
start_irssi || { echo "irssi did not connect"; exit 1; }
IRSSI_PID=$(pgrep -P "${PIDS[-1]}" -x irssi)

# ---- WeeChat, driven through its FIFO ----
W=$T/weechat
mkdir -p "$W" "$T/wc-dl"
weechat-headless --dir "$W" -r "/set xfer.file.auto_accept_files on;/set xfer.file.download_path $T/wc-dl;/set xfer.network.own_ip 127.0.0.1;/set fifo.file.path $W/fifo;/server add local 127.0.0.1/16667 -notls -nicks=wee;/connect local" > "$T/wc.out" 2>&1 &
PIDS+=($!)
WEE_PID=$!
until_true 20 test -p "$W/fifo" || { echo "WeeChat made no FIFO"; exit 1; }
wee() { echo "irc.server.local */$*" > "$W/fifo"; }
until_true 20 grep -q "wee" "$T/ng.log" 2>/dev/null || true
sleep 1 # WeeChat's registration has no line to wait for in headless mode

# ---- the minimal one-block sender: offers through the server, then sends lockstep ----
one_block() { # path nick
  python3 - "$1" "$2" <<'EOF'
import os, socket, sys
path, nick = sys.argv[1], sys.argv[2]
size = os.path.getsize(path)
irc = socket.create_connection(('127.0.0.1', 16667))
irc.sendall(b'NICK oneblk\r\nUSER o 0 * :o\r\n')
buf = b''
while b' 001 ' not in buf:
    buf += irc.recv(4096)
ls = socket.socket()
ls.bind(('127.0.0.1', 0))
ls.listen(1)
port = ls.getsockname()[1]
irc.sendall(b'PRIVMSG %s :\x01DCC SEND %s 2130706433 %d %d\x01\r\n' % (nick.encode(), os.path.basename(path).encode(), port, size))
c, _ = ls.accept()
f = open(path, 'rb')
sent = 0
acks = b''
while True:
    block = f.read(32768)
    if block:
        c.sendall(block)
        sent += len(block)
    while True:
        acks += c.recv(64)
        if len(acks) >= 4:
            have = int.from_bytes(acks[len(acks) // 4 * 4 - 4:len(acks) // 4 * 4], 'big')
            acks = acks[len(acks) // 4 * 4:]
            if have == sent % 2**32:
                break
    if sent >= size:
        break
c.close()
EOF
}

# cpu <pid>: the user and system time so far of the process and of its ended children (WeeChat
# moves a file in a child process of its own), in clock ticks.
cpu() { awk '{print $14 + $15 + $16 + $17}' "/proc/$1/stat" 2>/dev/null || echo 0; }
TICKS=$(getconf CLK_TCK)

# ---- a minimal sender that never waits for acknowledgements ----
fast_send() { # path nick
  python3 - "$1" "$2" <<'EOF'
import os, socket, sys, threading
path, nick = sys.argv[1], sys.argv[2]
size = os.path.getsize(path)
irc = socket.create_connection(('127.0.0.1', 16667))
irc.sendall(b'NICK fastsnd\r\nUSER f 0 * :f\r\n')
buf = b''
while b' 001 ' not in buf:
    buf += irc.recv(4096)
ls = socket.socket()
ls.bind(('127.0.0.1', 0))
ls.listen(1)
irc.sendall(b'PRIVMSG %s :\x01DCC SEND %s 2130706433 %d %d\x01\r\n' % (nick.encode(), os.path.basename(path).encode(), ls.getsockname()[1], size))
c, _ = ls.accept()
def drain():
    got = b''
    while True:
        d = c.recv(65536)
        if not d:
            break
        got = (got + d)[-4:]
        if len(got) == 4 and int.from_bytes(got, 'big') == size % 2**32:
            break
t = threading.Thread(target=drain)
t.start()
with open(path, 'rb') as f:
    sent = 0
    while sent < size:
        sent += os.sendfile(c.fileno(), f.fileno(), sent, min(1 << 20, size - sent))
t.join(60)
c.close()
EOF
}

# ---- a minimal receiver: takes kivo's offer, reads 1 MiB at a time into a file, acknowledges ----
sink_receive() { # folder
  python3 - "$1" <<'EOF'
import os, re, socket, sys
folder = sys.argv[1]
irc = socket.create_connection(('127.0.0.1', 16667))
irc.sendall(b'NICK sink\r\nUSER s 0 * :s\r\n')
buf = b''
while True:
    buf += irc.recv(4096)
    if b'PING' in buf:
        irc.sendall(b'PONG :x\r\n')
    m = re.search(rb'\x01DCC SEND "?([^" ]+)"? (\d+) (\d+) (\d+)\x01', buf)
    if m:
        break
    if b' 001 ' in buf and not os.path.exists(folder + '/.ready'):
        open(folder + '/.ready', 'w').close()
name, port, size = m.group(1).decode(), int(m.group(3)), int(m.group(4))
c = socket.create_connection(('127.0.0.1', port))
block = bytearray(1 << 20)
view = memoryview(block)
got = 0
with open(os.path.join(folder, name), 'wb', buffering=0) as f:
    while got < size:
        n = c.recv_into(block)
        if n == 0:
            break
        f.write(view[:n])
        got += n
        c.sendall((got % 2**32).to_bytes(4, 'big'))
c.close()
EOF
}

declare -A RESULT LATE LOAD
run_case() { # name round
  local name=$1 r=$2 dst secs before after helpers=()
  local file="$name-$r.bin"
  file=${file//>/-}
  ln "$T/source.bin" "$T/src/$file"
  case $name in
    raw) dst=$T/raw-dl/$file ;;
    'wee>kivo'|'fast>kivo') dst=$T/kivo/dl/$file ;;
    'kivof>sink') dst=$T/sink-dl/$file; mkdir -p "$T/sink-dl"; rm -f "$T/sink-dl/.ready"
      sink_receive "$T/sink-dl" & helpers+=($!)
      until_true 20 test -e "$T/sink-dl/.ready" ;;
    *) dst=$T/irssi-dl/$file ;;
  esac
  rm -f "$T/watching"
  wait_file "$dst" "$SIZE" 300 "$T/watching" > "$T/secs" &
  local watcher=$!
  until_true 10 test -e "$T/watching"
  local send_pid recv_pid
  case $name in
    'wee>irssi') send_pid=$WEE_PID recv_pid=$IRSSI_PID ;;
    'wee>kivo') send_pid=$WEE_PID recv_pid=$(cat "$T/kivo/pid") ;;
    'kivo>irssi') send_pid=$(cat "$T/kivo/pid") recv_pid=$IRSSI_PID ;;
    'kivof>irssi') send_pid=$(cat "$T/kivof/pid") recv_pid=$IRSSI_PID ;;
    'fast>kivo') send_pid='' recv_pid=$(cat "$T/kivo/pid") ;;
    'kivof>sink') send_pid=$(cat "$T/kivof/pid") recv_pid='' ;;
    *) send_pid='' recv_pid=$IRSSI_PID ;;
  esac
  local perf_pid=
  if [ -n "${KIVO_BENCH_PERF:-}" ] && [[ "$name" == *kivo* || -n "${KIVO_BENCH_PERF_RECEIVER:-}" ]]; then
    mkdir -p "$KIVO_BENCH_PERF"
    local kpid=$recv_pid
    [[ "$name" == kivo* && -z "${KIVO_BENCH_PERF_RECEIVER:-}" ]] && kpid=$send_pid
    perf record -q -F 1999 -g -o "$KIVO_BENCH_PERF/$file.perf" -p "$kpid" 2>/dev/null &
    perf_pid=$!
    sleep 0.5
  fi
  local send0 recv0
  send0=$([ -n "$send_pid" ] && cpu "$send_pid" || echo 0)
  recv0=$([ -n "$recv_pid" ] && cpu "$recv_pid" || echo 0)
  case $name in
    raw)
      mkdir -p "$T/raw-dl"
      socat -u -b 1048576 TCP-LISTEN:17000,bind=127.0.0.1,reuseaddr "OPEN:$dst,creat,trunc" &
      helpers+=($!)
      # Listening (state 0A) on port 17000 (0x4268), seen without connecting to it.
      until_true 10 grep -q ':4268 00000000:0000 0A' /proc/net/tcp
      socat -u -b 1048576 "OPEN:$T/src/$file" TCP:127.0.0.1:17000 &
      helpers+=($!)
      ;;
    'wee>irssi') wee "dcc send irssi $T/src/$file" ;;
    'wee>kivo') before=$(probe kivo); wee "dcc send kivo $T/src/$file" ;;
    'kivo>irssi') before=$(probe kivo); echo "/KSEND irssi $T/src/$file" >> "$T/kivo/ctl" ;;
    'kivof>irssi') before=$(probe kivof); echo "/KSEND irssi $T/src/$file" >> "$T/kivof/ctl" ;;
    '1blk>irssi') one_block "$T/src/$file" irssi & helpers+=($!) ;;
    'fast>kivo') before=$(probe kivo); fast_send "$T/src/$file" kivo & helpers+=($!) ;;
    'kivof>sink') before=$(probe kivof); echo "/KSEND sink $T/src/$file" >> "$T/kivof/ctl" ;;
  esac
  if ! wait "$watcher"; then
    echo "FAIL: $name round $r did not complete"; exit 1
  fi
  secs=$(cat "$T/secs")
  if [ -n "$perf_pid" ]; then kill -INT "$perf_pid"; wait "$perf_pid" 2>/dev/null; fi
  until_true 30 bash -c "[ \$(stat -c %s '$dst') -eq $SIZE ]"
  [ "$(sha "$dst")" = "$SRC_SHA" ] || { echo "FAIL: $name round $r: sha256 differs"; exit 1; }
  # How busy each side was: CPU seconds per second of the transfer (1.00: one core all
  # along), read once the sender has ended its transfer.
  if [ "$name" != raw ]; then
    local ss rs
    ss=$([ -n "$send_pid" ] && echo $(( $(cpu "$send_pid") - send0 )) || echo -)
    rs=$([ -n "$recv_pid" ] && echo $(( $(cpu "$recv_pid") - recv0 )) || echo -)
    LOAD[$name]="${LOAD[$name]:-} $(awk -v a="$ss" -v b="$rs" -v s="$secs" -v t="$TICKS" \
      'function f(x) { return x == "-" ? "-" : sprintf("%.2f", x / t / s) } BEGIN { printf "%s/%s", f(a), f(b) }')"
  fi
  case $name in
    'wee>kivo'|'kivo>irssi'|'fast>kivo') after=$(probe kivo) ;;
    'kivof>irssi'|'kivof>sink') after=$(probe kivof) ;;
  esac
  if [ -n "${after:-}" ]; then
    # The probe keeps the worst so far: a case owns it when it grew during the case.
    local l=$([ "$after" -gt "$before" ] && echo "$after" || echo "<=$after")
    LATE[$name]="${LATE[$name]:-} $l"
  fi
  RESULT[$name]="${RESULT[$name]:-} $secs"
  rm -f "$dst" "$T/src/$file"
  for p in "${helpers[@]}"; do wait "$p" 2>/dev/null; done
  sleep 1 # each peer closes its transfer before the next one starts
}

CASES=(raw 'wee>irssi' 'wee>kivo' 'kivo>irssi' 'kivof>irssi' '1blk>irssi' 'fast>kivo' 'kivof>sink')
[ -n "${KIVO_BENCH_CASES:-}" ] && read -r -a CASES <<< "$KIVO_BENCH_CASES"
for ((r = 1; r <= ROUNDS; r++)); do
  for c in "${CASES[@]}"; do run_case "$c" "$r"; done
done

median() { tr ' ' '\n' | grep -v '^$' | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
echo "DCC throughput, $MIB MiB over loopback, median of $ROUNDS rounds, sha256 equal every time"
echo "worst timer lateness over the whole run: $(probe kivo) ms (kivo), $(probe kivof) ms (kivof)"
ref_wee=$(echo "${RESULT['wee>irssi']:-}" | median)
ref_raw=$(echo "${RESULT[raw]:-}" | median)
printf '%-12s %8s %6s %12s %7s  %-16s %s\n' case seconds MB/s 'vs-wee>irssi' vs-raw "cpu send/recv" "kivo timer lateness ms"
for c in "${CASES[@]}"; do
  s=$(echo "${RESULT[$c]}" | median)
  load=$(echo "${LOAD[$c]:-}" | tr ' ' '\n' | grep -v '^$' | tail -1)
  awk -v n="$c" -v s="$s" -v w="$ref_wee" -v r="$ref_raw" -v b="$SIZE" -v l="${LATE[$c]:-}" -v u="$load" \
    'function x(ref, w) { return ref > 0 ? sprintf("%*.2fx", w, ref / s) : sprintf("%*s", w + 1, "-") }
     BEGIN { printf "%-12s %8.3f %6.0f %s %s  %-16s %s\n", n, s, b / s / 1e6, x(w, 11), x(r, 6), u, l }'
done
