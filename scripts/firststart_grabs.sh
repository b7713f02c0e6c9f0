#!/usr/bin/env bash
# A brand-new user's first start of the real program under a virtual X server, grabbed to
# PNG files: the first-time wizard (its first page, the display page, the highlight step) and
# the main window with the first channel, where a second client of a local ngircd has written
# a UTF-8 line and a Windows-1252 line.
#
# Usage: scripts/firststart_grabs.sh OUTDIR [KIVO_BINARY]   (default: build/ci/src/kivo)
# Everything runs as root inside a network namespace that holds only loopback (the program's
# own services listen there and nowhere else); the data folder is a new temporary folder.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:?usage: $0 OUTDIR [KIVO_BINARY]}")
kivo=$(realpath "${2:-build/ci/src/kivo}")
mkdir -p "$out"

if [ "${KIVO_IN_NAMESPACE:-}" != 1 ]; then
  exec env KIVO_IN_NAMESPACE=1 unshare -n "$0" "$out" "$kivo"
fi
ip link set lo up

work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A display number nobody else holds (other runs may have their own virtual X servers).
n=90
while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
display=:$n
Xvfb "$display" -screen 0 1280x860x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
port=16667
mkdir -p "$work/ngircd.d"
cat >"$work/ngircd.conf" <<EOF
[Global]
Name = irc.kivo.test
Info = Kivo first start
Listen = 127.0.0.1
Ports = $port
MotdPhrase = Kivo first start
ServerUID = nobody
ServerGID = nogroup
[Limits]
MaxConnectionsIP = 0
MaxNickLength = 30
[Options]
PAM = no
Ident = no
DNS = no
IncludeDir = $work/ngircd.d
EOF
ngircd -n -p -f "$work/ngircd.conf" >"$work/ngircd.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  (exec 3<>/dev/tcp/127.0.0.1/$port) 2>/dev/null && break
  sleep 0.1
done

# The peer: in #kivo, it greets the first other member that joins, in UTF-8 and then in
# Windows-1252, and stays until the end.
python3 - "$port" >"$work/peer.log" 2>&1 <<'EOF' &
import socket, sys
s = socket.create_connection(("127.0.0.1", int(sys.argv[1])))
s.sendall(b"NICK erin\r\nUSER erin 0 * :Erin\r\nJOIN #kivo\r\n")
buf = b""
greeted = False
while True:
    data = s.recv(4096)
    if not data:
        break
    buf += data
    while b"\n" in buf:
        line, buf = buf.split(b"\n", 1)
        print(line.decode("utf-8", "replace"), flush=True)
        if line.startswith(b"PING"):
            s.sendall(b"PONG" + line[4:] + b"\n")
        if b" JOIN " in line and not line.startswith(b":erin!") and not greeted:
            greeted = True
            s.sendall("PRIVMSG #kivo :Grüße aus Köln — naïve café, 日本語, ☕ 😀\r\n".encode("utf-8"))
            s.sendall("PRIVMSG #kivo :cp1252: déjà vu “quoted” for 5 €\r\n".encode("cp1252"))
EOF
pids+=($!)

export DISPLAY=$display APPDATA="$work/appdata" XDG_DATA_HOME="$work/share" XDG_CONFIG_HOME="$work/config"
export XDG_RUNTIME_DIR="$work/runtime" SDL_AUDIODRIVER=dummy KIVO_IDENT_LISTEN=127.0.0.1:0
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
"$kivo" "irc://127.0.0.1:$port/kivo" >"$out/kivo-stdout.log" 2>"$out/kivo-stderr.log" &
pids+=($!)

grab() { # name [window id]: the whole screen, or one window (a dialog over the main window)
  if [ -n "${2:-}" ]; then
    xwd -id "$2" -silent -display "$display" >"$work/grab.xwd"
  else
    xwd -root -silent -display "$display" >"$work/grab.xwd"
  fi
  python3 scripts/xwd2png.py "$work/grab.xwd" "$out/$1.png"
  echo "grabbed $out/$1.png; windows: $(xdotool search --onlyvisible --name . 2>/dev/null |
    while read -r w; do printf '[%s] ' "$(xdotool getwindowname "$w")"; done)"
}
window() { # waits for a window whose name matches, prints its id
  for _ in $(seq 300); do
    if id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1) && [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    sleep 0.1
  done
  echo "no window named $1" >&2
  return 1
}
settle() { sleep "${1:-0.7}"; }

# A link from outside to a server not used before waits for a yes (answered after the wizard).
link=$(window "Follow IRC link") || link=

wizard=$(window "first-time wizard")
xdotool windowactivate --sync "$wizard" 2>/dev/null || xdotool windowfocus "$wizard"
settle 1.5
grab 1-wizard-identity "$wizard"
xdotool type --delay 20 "Jan Novak"
xdotool key Tab && xdotool type --delay 20 "jan@example.org"
xdotool key Tab && xdotool type --delay 20 "jan"
xdotool key Tab && xdotool type --delay 20 "jan_"
settle
grab 2-wizard-identity-filled "$wizard"
xdotool key Return && settle && xdotool key Return && settle
grab 3-wizard-display "$wizard"
xdotool key alt+h
highlight=$(window "^Options$")
settle 1
grab 4-wizard-highlight-step "$highlight"
xdotool key Escape && settle
xdotool windowactivate --sync "$wizard" 2>/dev/null || true
xdotool key Return && settle && xdotool key Return && settle
grab 5-wizard-last-page "$wizard"
xdotool key Return
settle
# The modal wizard kept the link question waiting: now it can be answered.
if [ -n "$link" ]; then
  grab 5a-link-question "$link"
  xdotool windowfocus "$link" 2>/dev/null || true
  xdotool key alt+y
  for _ in $(seq 100); do grep -v "^:erin!" "$work/peer.log" | grep -q " JOIN " && break; sleep 0.1; done
fi
if question=$(window "New host configuration"); then
  settle
  grab 5b-network-question "$question"
  xdotool windowfocus "$question" 2>/dev/null || true
  xdotool key Escape
fi
settle 2.5
grab 6-main-window
echo "--- peer"
tail -5 "$work/peer.log"
echo "--- Kivo.ini"
cat "$APPDATA/Kivo/Kivo.ini" | grep -A4 "^\[highlights\]" || true
grep -n "parseutf8" "$APPDATA/Kivo/Kivo.ini" || true
