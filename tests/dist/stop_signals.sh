#!/usr/bin/env bash
# SIGTERM and SIGINT end a scripted run as the window's close button ends the
# game: at once, with exit status 0, the recording written whole (it plays back)
# and the window's place kept. Each run is stopped in the middle of a day-long
# "frames", once its first line shows it is under way. Run under a virtual
# display (xvfb-run).
#   stop_signals.sh EXE ASSETS WORKDIR
set -euo pipefail
exe=$1 assets=$2 work=$3
rm -rf "$work" && mkdir -p "$work"
pid=

fail() {
  echo "stop signals: $*" >&2
  [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null
  exit 1
}

# run NAME SIGNAL LINES FLAGS...: the script NAME.script, stopped by SIGNAL once
# it has printed LINES lines (what it must have done before the stop).
run() {
  local name=$1 signal=$2 lines=$3
  shift 3
  local dir=$work/$name
  mkdir -p "$dir/data"
  # A background job of a script starts with SIGINT ignored, as it should be;
  # a player's Ctrl+C reaches a game started in the foreground.
  env --default-signal=INT "$exe" --assets "$assets" --data-dir "$dir/data" \
    --script "$dir/$name.script" --record "$dir/run.replay" "$@" >"$dir/out.txt" \
    2>"$dir/err.txt" &
  pid=$!
  printed() { wc -l <"$dir/out.txt"; }
  for _ in $(seq 300); do
    [ "$(printed)" -ge "$lines" ] && break
    kill -0 "$pid" 2>/dev/null || fail "$name: ended before its line $lines ($(cat "$dir/err.txt"))"
    sleep 0.1
  done
  [ "$(printed)" -ge "$lines" ] || fail "$name: not $lines lines in 30 s"
  sleep 0.5
  kill "-$signal" "$pid"
  local rc=0
  for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && fail "$name: still running 10 s after SIG$signal"
  wait "$pid" || rc=$?
  pid=
  [ "$rc" = 0 ] || fail "$name: exit status $rc after SIG$signal ($(cat "$dir/err.txt"))"
  [ "$(tail -1 "$dir/out.txt")" = '{"quit":"asked to quit"}' ] ||
    fail "$name: the last line is not the quit: $(tail -1 "$dir/out.txt")"
  "$exe" --headless --assets "$assets" --replay "$dir/run.replay" >"$dir/replay.txt" \
    2>"$dir/replay_err.txt" || fail "$name: its recording does not play back: $(cat "$dir/replay_err.txt")"
}

# settings NAME: the settings the run NAME left behind.
settings() {
  echo settings >"$work/settings.script"
  "$exe" --headless --assets "$assets" --data-dir "$work/$1/data" \
    --script "$work/settings.script"
}

for signal in TERM INT; do
  name=window_$signal
  mkdir -p "$work/$name"
  # Resized on the way: the place is kept however the run ends. The second
  # "window" line tells that the resize is done, so the stop comes after it.
  printf 'window\nframes 40\nwindow size 300 500\nwindow\nframes 5184000\n' \
    >"$work/$name/$name.script"
  run "$name" "$signal" 2 --start HomeScene
  settings "$name" | grep -q '"windowHeight":500,"windowWidth":300' ||
    fail "$name: the window's size was not kept: $(settings "$name")"
done

# Headless, a gamepad starts SDL's events, and with them its handlers of both.
mkdir -p "$work/headless_pad"
printf 'pad down a\npad up a\nsettings\nframes 5184000\n' >"$work/headless_pad/headless_pad.script"
run headless_pad TERM 1 --headless --start HomeScene
echo "stop signals: all ended cleanly"
