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

log=$work/stderr.txt

# Starts the game at 480 x 800 (one window pixel per unit) with coin grants of 3000.
# Under --verbose the game tells on stderr which scene takes input, every touch and
# every button pressed: the road waits on those, not on the clock, so a slow
# machine only makes it slower.
start() {
  SDL_AUDIODRIVER=dummy "$exe" --assets "$assets" --data-dir "$work/data" --zoom 2 \
    --grant-coins 3000 --verbose 2>>"$log" &
  pid=$!
  wid=$(timeout 60 xdotool search --sync --name '^Pelvaro$' | head -1) || fail "no window"
}

stop() {
  kill -TERM "$pid"
  wait "$pid" || fail "the game exited with $? (see $log)"
  pid=
}

# seen LINE: how many lines of the game's stderr are LINE (an extended regex).
seen() { grep -cxE -- "$1" "$log" || true; }

# await LINE COUNT: waits until LINE has been seen more than COUNT times.
await() {
  for _ in $(seq 600); do
    [ "$(seen "$1")" -gt "$2" ] && return 0
    kill -0 "$pid" 2>/dev/null || fail "the game is gone before '$1' (see $log)"
    sleep 0.1
  done
  fail "no '$1' in 60 s (see $log)"
}

# press X Y NAME [SCENE]: a click at (X, Y) of the 480 x 800 frame (y up) that
# must press the button NAME, then, if given, the wait for SCENE to take input.
# A click the game took without a press (a fade ran, the button was still
# sliding in) is tried again; a click on another button fails the road. The game
# tells a lift after the press it made, so once the lift is seen the presses are known.
press() {
  local x=$1 y=$2 name=$3 scene=${4:-} scenes ups presses
  scenes=$(seen "scene: $scene")
  for _ in $(seq 20); do
    ups=$(seen 'touch up at .*') presses=$(seen 'pressed: .*')
    kill -0 "$pid" 2>/dev/null || fail "the game is gone before the click at $x $y"
    xdotool mousemove --window "$wid" "$x" $((800 - y)) click 1
    await 'touch up at .*' "$ups"
    if [ "$(seen 'pressed: .*')" -gt "$presses" ]; then
      local got
      got=$(grep -xE 'pressed: .*' "$log" | tail -1)
      [ "$got" = "pressed: $name" ] || fail "the click at $x $y pressed ${got#pressed: }, not $name"
      [ -z "$scene" ] || await "scene: $scene" "$scenes"
      return 0
    fi
    sleep 0.2
  done
  fail "20 clicks at $x $y did not press $name (see $log)"
}

# A grab of the window once its slides and fades are over.
shot() {
  if [ -n "$shots" ]; then
    mkdir -p "$shots"
    sleep 1.5
    xwd -silent -id "$wid" >"$shots/$1.xwd"
  fi
}

start
await 'scene: HomeScene' 0
await 'window: first frame shown' 0; shot home
press 240 130 playButton ChooseGameType; shot game_type       # play
press 240 580 storyButton ChooseMapScene; shot map            # story
press 137 209 planet1 ChooseCharacterScene; shot character    # planet 1
press 378 200 upgradeButton                # 500 coins is too few: the host grants 3000
await 'purchase: 3000 coins to ChooseCharacterScene' 0
press 378 200 upgradeButton; shot upgraded # upgrade to level 2 for 2500
press 452 510 nextButton                   # next: the elephant
press 28 510 previousButton                # previous: the squirrel again
press 375 55 playButton ShopScene; shot shop
press 385 619 buyButton4                   # the laser pack for 1000
press 375 45 playButton GameScene; shot battle
press 438 758 pauseButton; shot paused
press 240 324 pauseMenuButton ChooseGameType  # the pause panel's menu
press 240 300 freeButton ChooseCharacterScene # free play
press 375 55 playButton ShopScene
press 375 45 playButton GameScene; shot free_battle
stop
# Told once a run, for the start-up benchmark's clock.
[ "$(seen 'window: first frame shown')" -eq 1 ] || fail "first frame told $(seen 'window: first frame shown') times"

# What the road left behind, read by a headless run over the same data folder.
settings=$(printf 'settings\nquit\n' |
  "$exe" --headless --assets "$assets" --data-dir "$work/data" --start HomeScene 2>/dev/null)
echo "$settings"
for want in '"MapType":1' '"SquirrelLevel":2' '"curretCharacter":1' '"game_level":1' \
  '"game_type":"PlayFree"' '"numberOfItemRight":7' '"userCoint":0'; do
  case "$settings" in *"$want"*) ;; *) fail "settings lack $want" ;; esac
done
