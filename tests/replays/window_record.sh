#!/usr/bin/env bash
# A run recorded in the real window, played with the mouse and a key under a
# virtual display (xvfb-run, xdotool), plays back headless to the same final
# digest. The window is 1.5 times the first size, so the mouse lands between
# whole units of the frame.
#   window_record.sh EXE ASSETS WORKDIR
set -euo pipefail
exe=$1 assets=$2 work=$3
rm -rf "$work" && mkdir -p "$work/data"
pid=

fail() {
  echo "window record: $*" >&2
  [ -n "$pid" ] && kill -TERM "$pid" 2>/dev/null
  exit 1
}

SDL_AUDIODRIVER=dummy "$exe" --assets "$assets" --data-dir "$work/data" --zoom 1.5 \
  --record "$work/window.replay" --verbose 2>"$work/stderr.txt" &
pid=$!
wid=$(timeout 20 xdotool search --sync --name '^Pelvaro$' | head -1) || fail "no window"

# X Y of the 480 x 800 frame (y up) as a point of the 360 x 600 window.
wx() { echo $(($1 * 3 / 4)); }
wy() { echo $(((800 - $1) * 3 / 4)); }
click() {
  kill -0 "$pid" 2>/dev/null || fail "the game is gone before the click at $1 $2"
  xdotool mousemove --window "$wid" "$(wx "$1")" "$(wy "$2")" click 1
  sleep "$3"
}

sleep 7
click 240 130 2.5                                  # play
click 240 580 2.5                                  # story
# Drag the map up a little and let it go: it snaps back.
xdotool mousemove --window "$wid" "$(wx 465)" "$(wy 700)" mousedown 1
for y in 680 650 610 560; do xdotool mousemove --window "$wid" "$(wx 465)" "$(wy $y)"; sleep 0.05; done
xdotool mouseup 1
sleep 1
click 137 209 2.5                                  # planet 1
click 452 510 1                                    # next: the elephant
xdotool key --window "$wid" Escape                 # back to the map
sleep 2
kill -TERM "$pid"
wait "$pid" || fail "the game exited with $? (see $work/stderr.txt)"
pid=

recorded=$(sed -n 's/.*final digest \([0-9a-f]*\)$/\1/p' "$work/stderr.txt")
[ -n "$recorded" ] || fail "the recording names no final digest (see $work/stderr.txt)"
grep -q '^touch move ' "$work/window.replay" || fail "the recording holds no drag"
grep -q '^key back$' "$work/window.replay" || fail "the recording holds no back key"

played=$("$exe" --headless --replay "$work/window.replay" --assets "$assets" 2>"$work/replay_stderr.txt") ||
  fail "the replay exited with $? (see $work/replay_stderr.txt)"
echo "$played"
case "$played" in
  *"\"digest\":\"$recorded\""*) ;;
  *) fail "played back to another digest than the recorded $recorded" ;;
esac
