#!/usr/bin/env bash
# Records the replay of story map 1 again, for when the game has changed on
# purpose: the autopilot plays from a first start until the victory panel has
# popped up, and the run is written to map1_victory.replay beside this script.
#   tests/replays/record_map1.sh build/dev/game/pelvaro build/dev/assets
set -euo pipefail
exe=$1 assets=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# First find the frame the panel stands at its full size.
{
  echo "autopilot on"
  echo "frames 6000"
  for _ in $(seq 1 3000); do echo "frames 5"; echo "dump node victoryPanel"; done
} >"$work/find.script"
mkdir "$work/find"
frame=$("$exe" --headless --assets "$assets" --data-dir "$work/find" --script "$work/find.script" \
  2>/dev/null | grep -m1 '"name":"victoryPanel"[^{]*"scaleX":1.0,[^{]*"visible":true' |
  sed 's/^{"frame":\([0-9]*\).*/\1/') || true
[ -n "$frame" ] || { echo "record_map1: the autopilot did not win map 1" >&2; exit 1; }

mkdir "$work/record"
printf 'autopilot on\nframes %s\nautopilot off\nquit\n' "$frame" >"$work/record.script"
"$exe" --headless --assets "$assets" --data-dir "$work/record" --script "$work/record.script" \
  --record "$here/map1_victory.replay" --verbose 2>&1 | grep 'final digest'
"$exe" --headless --replay "$here/map1_victory.replay" --assets "$assets" 2>/dev/null \
  >"$here/map1_victory.expected"
cat "$here/map1_victory.expected"
