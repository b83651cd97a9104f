#!/usr/bin/env bash
# The score board in the real window, by the mouse and the keys under a
# virtual display (xvfb-run, xdotool): a run left on the board by a headless
# first start is watched from it at 4x to its end and back; the quit dialog's
# quit ends the game as the window's close button does. Then --replay of the
# same file opens the window player, which ends at the digest the headless
# replay ends at; the file with an edited digest stops there, with exit status
# 4 and the reason on standard error. With PELVARO_WINDOW_SHOTS=DIR, xwd grabs
# go there.
#   window_board.sh EXE ASSETS WORKDIR PLAY_SCRIPT
set -euo pipefail
exe=$1 assets=$2 work=$3 play=$4
rm -rf "$work" && mkdir -p "$work/data"
shots=${PELVARO_WINDOW_SHOTS:-}
pid=

fail() {
  echo "window board: $*" >&2
  [ -n "$pid" ] && kill -TERM "$pid" 2>/dev/null
  exit 1
}

"$exe" --headless --assets "$assets" --data-dir "$work/data" --script "$play" >/dev/null ||
  fail "the headless run that fills the board exited with $?"
run="$work/data/runs/run-1.replay"
[ -f "$run" ] || fail "no run on the board"

# One window pixel per unit of the 480 x 800 frame.
start() {
  SDL_AUDIODRIVER=dummy "$exe" --assets "$assets" --zoom 2 "$@" >"$work/out.txt" \
    2>>"$work/stderr.txt" &
  pid=$!
  wid=$(timeout 20 xdotool search --sync --name '^Pelvaro$' | head -1) || fail "no window"
}

# Waits for the game to end by itself (at most 10 s); its exit status must be 0.
ended() {
  for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && fail "the game did not end: $1"
  wait "$pid" || fail "the game exited with $? (see $work/stderr.txt)"
  pid=
}

# click X Y S: a press at (X, Y) of the frame (y up), then S seconds.
click() {
  kill -0 "$pid" 2>/dev/null || fail "the game is gone before the click at $1 $2"
  xdotool mousemove --window "$wid" "$1" $((800 - $2)) click 1
  sleep "$3"
}

key() {
  xdotool key --window "$wid" "$1"
  sleep "$2"
}

shot() {
  if [ -n "$shots" ]; then
    mkdir -p "$shots"
    xwd -silent -id "$wid" >"$shots/$1.xwd"
  fi
}

start --data-dir "$work/data"
sleep 7
click 431 209 2; shot board          # the trophy: the board
click 440 635 1                      # row 1's play button
click 196 48 6; shot watch_end       # 4x, to the end (19 s of play)
key Escape 1; shot board_again       # back to the board
key Escape 1.5                       # back home
key Escape 1; shot quit_dialog       # the quit dialog
click 312 352 0                      # quit
ended "quit did not end it"

# --replay in the window, at 4x by its key, ends where the headless one does.
want=$("$exe" --headless --replay "$run" --assets "$assets") || fail "the headless replay failed"
start --replay "$run"
sleep 1
key 4 7; shot replay_end
key Escape 0
ended "back did not end the window's replay"
got=$(cat "$work/out.txt")
[ "$got" = "$want" ] || fail "the window's replay ended with '$got', the headless one with '$want'"

# An edited digest stops the window's replay with its note; once the window
# is closed, the status and standard error say so as the headless replay does.
awk '!done && $1 == "digest" && $2 ~ /^[0-9]+$/ {
  $3 = (substr($3, 1, 1) == "0" ? "1" : "0") substr($3, 2); done = 1 } { print }' \
  "$run" >"$work/edited.replay"
cmp -s "$run" "$work/edited.replay" && fail "the digest was not edited"
: >"$work/stderr.txt"
start --replay "$work/edited.replay"
sleep 1
key 4 5; shot replay_differs
key Escape 0
for _ in $(seq 1 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
status=0
wait "$pid" || status=$?
pid=
[ "$status" = 4 ] || fail "the edited replay exited with $status, not 4"
grep -q "the replay stopped: frame [0-9]*: .* differs" "$work/stderr.txt" ||
  fail "the edited replay's stop is not on standard error: $(cat "$work/stderr.txt")"
