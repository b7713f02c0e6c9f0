# Shared by the DCC peer test and the DCC benchmark against real peers; sourced after T (the
# run's folder) and PIDS (the processes to end) are set.

# Ends every started process (and its children) and removes T unless KEEP is set.
cleanup() {
  for p in "${PIDS[@]}"; do pkill -9 -P "$p" 2>/dev/null; kill -9 "$p" 2>/dev/null; done
  wait 2>/dev/null
  [ "${KEEP:-}" ] || rm -rf "$T"
}
trap cleanup EXIT

# until <seconds> <command...>: polls the command every 50 ms.
until_true() {
  local limit=$(( $1 * 20 )); shift
  for ((i = 0; i < limit; i++)); do "$@" && return 0; sleep 0.05; done
  return 1
}
sha() { sha256sum "$1" 2>/dev/null | cut -d' ' -f1; }

# ngircd on 127.0.0.1:16667 with no connection or join limits; its log is T/ng.log.
start_ngircd() {
  mkdir -p "$T/ng"
  cat > "$T/ng/ngircd.conf" <<EOF
[Global]
Name = irc.test
Listen = 127.0.0.1
Ports = 16667
IncludeDir = $T/ng
ServerUID = nobody
ServerGID = nogroup
[Limits]
MaxNickLength = 30
MaxConnectionsIP = 0
MaxJoins = 0
[Options]
PAM = no
Ident = no
DNS = no
EOF
  ngircd -n -p -f "$T/ng/ngircd.conf" > "$T/ng.log" 2>&1 &
  PIDS+=($!)
  until_true 10 bash -c "exec 3<>/dev/tcp/127.0.0.1/16667" 2>/dev/null || { echo "ngircd did not start"; exit 1; }
}

# irssi as nick "irssi" on that ngircd, taking commands written to T/irssi.ctl (see irssi);
# downloads go to T/irssi-dl. IRSSI_PID is its wrapper's process.
start_irssi() {
  mkdir -p "$T/irssi/scripts/autorun" "$T/irssi-dl" "$T/irssi-src"
  cat > "$T/irssi/scripts/autorun/control.pl" <<'EOF'
use strict;
use Irssi;
my $file = $ENV{IRSSI_CONTROL};
my $pos = -s $file || 0;
# Lines written from now on are taken: the test waits for this mark before it writes any.
open(my $mark, '>', "$file.loaded"); close $mark;
Irssi::timeout_add(100, sub {
  open(my $fh, '<', $file) or return;
  seek($fh, $pos, 0);
  while (my $line = <$fh>) {
    chomp $line;
    $pos = tell($fh);
    my @servers = Irssi::servers();
    if (@servers) { $servers[0]->command($line); } else { Irssi::command($line); }
  }
  close $fh;
}, undef);
EOF
  cat > "$T/irssi/config" <<EOF
settings = {
  core = { real_name = "irssi"; user_name = "irssi"; nick = "irssi"; };
  "irc/dcc" = { dcc_autoget = "yes"; dcc_download_path = "$T/irssi-dl"; dcc_autoresume = "no"; dcc_timeout = "60"; };
};
EOF
  touch "$T/irssi.ctl"
  rm -f "$T/irssi.ctl.loaded"
  IRSSI_CONTROL=$T/irssi.ctl TERM=xterm script -qfec \
      "irssi --home=$T/irssi -c 127.0.0.1 -p 16667 -n irssi" /dev/null > "$T/irssi.out" 2>&1 &
  IRSSI_PID=$!
  PIDS+=($IRSSI_PID)
  until_true 20 grep -aq 'End of MOTD' "$T/irssi.out" || return 1
  # irssi may connect before its scripts are loaded (a busy machine): the control script
  # skips what the file held when it was loaded.
  until_true 20 test -e "$T/irssi.ctl.loaded" || return 1
}
irssi() { echo "$*" >> "$T/irssi.ctl"; }
