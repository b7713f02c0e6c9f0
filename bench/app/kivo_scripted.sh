#!/bin/bash
# usage: bench/app/kivo_scripted.sh PORT CHANNEL DIR   (from the project's root)
# The flood harness's client start (kivo.sh) with a boot script in the fresh data folder: its
# onMessage compares every channel message with a command word and returns, so each flooded
# line runs one script call. Every other event has no handler.
set -eu
dir=${3:?usage: kivo_scripted.sh PORT CHANNEL DIR}
harness=${KIVO_BENCH_HARNESS:-../shared/bench}
scripts="$dir/appdata/Kivo/scripts"
mkdir -p "$scripts"
cat > "$scripts/boot.ps" <<'PS'
var
  Answered: Integer;
procedure onMessage(ServWin: LongInt; Channel, User, Msg: string);
begin
  if Msg = '!version' then
  begin
    Answered := Answered + 1;
    SendMsg(ServWin, Channel, 'kivo flood bench');
  end;
end;
begin
  Answered := 0;
end.
PS
exec "$harness/kivo.sh" "$@"
