#!/usr/bin/env bash
# The new player's road in the real window, played with the mouse: run under a
# virtual display (xvfb-run), clicks sent with xdotool. Story mode into the battle
# with a coin top-up, an upgrade, browsing and a shop purchase on the way; then a
# restart into a free-play battle. The settings left behind show every press
# landed. With PELVARO_WINDOW_SHOTS=DIR, xwd grabs of each scene go there.
#   window_road.sh EXE ASSETS WORKDIR
set -euo pipefail
exe=$1 assets=$2 work=$3
rm -rf "$work" && mkdir -p "$work/data"
shots=${PELVARO_WINDOW_SHOTS:-}
pid=

fail() {
  echo "window road: $*" >&2
  [ -n "$pid" ] && kill -TERM "$pid" 2>/dev/null
  exit 1
}

# Starts the game at 480 x 800 (one window pixel per unit) with coin grants of 3000.
start() {
  SDL_AUDIODRIVER=dummy "$exe" --assets "$assets" --data-dir "$work/data" --zoom 2 \
    --grant-coins 3000 2>>"$work/stderr.txt" &
  pid=$!
  wid=$(timeout 20 xdotool search --sync --name '^Pelvaro$' | head -1) || fail "no window"
}

stop() {
  kill -TERM "$pid"
  wait "$pid" || fail "the game exited with $? (see $work/stderr.txt)"
  pid=
}

# click X Y: a press at (X, Y) of the 480 x 800 frame (y up), then a pause of
# the given seconds for fades and slides.
click() {
  kill -0 "$pid" 2>/dev/null || fail "the game is gone before the click at $1 $2"
  xdotool mousemove --window "$wid" "$1" $((800 - $2)) click 1
  sleep "$3"
}

shot() {
  if [ -n "$shots" ]; then
    mkdir -p "$shots"
    xwd -silent -id "$wid" >"$shots/$1.xwd"
  fi
}

start
sleep 8; shot home
click 240 130 3; shot game_type       # play
click 240 580 2; shot map             # story
click 137 209 2; shot character       # planet 1
click 378 200 3                       # upgrade: 500 coins is too few, the host grants 3000
click 378 200 1; shot upgraded        # upgrade to level 2 for 2500
click 452 510 1                       # next: the elephant
click 28 510 1                        # previous: the squirrel again
click 375 55 2; shot shop             # play
click 385 619 1                       # the laser pack for 1000
click 375 45 3; shot battle           # play
click 438 758 1.5; shot paused        # pause
click 240 324 3                       # the pause panel's menu
click 240 300 2                       # free play
click 375 55 2                        # play
click 375 45 3; shot free_battle      # play
stop

# What the road left behind, read by a headless run over the same data folder.
settings=$(printf 'settings\nquit\n' |
  "$exe" --headless --assets "$assets" --data-dir "$work/data" --start HomeScene 2>/dev/null)
echo "$settings"
for want in '"MapType":1' '"SquirrelLevel":2' '"curretCharacter":1' '"game_level":1' \
  '"game_type":"PlayFree"' '"numberOfItemRight":7' '"userCoint":0'; do
  case "$settings" in *"$want"*) ;; *) fail "settings lack $want" ;; esac
done
