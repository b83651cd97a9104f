#!/usr/bin/env bash
# Coins paid through the desktop host's own path (--grant-coins: its worker
# thread answers a top-up a second of real time later) while no scene takes
# them: the top-up is pressed in the character scene, which is left at once, so
# the purchase lands during the fade to the map screen. It is stored once (500
# from the first run and 1000 granted), and the character scene built
# afterwards shows it. The harness reads its lines as they come, so the pause
# between them is real time in which the host pays: until the host says (under
# --verbose) that it has handed the coins over, however long a loaded machine takes.
#   grant_coins.sh EXE ASSETS WORKDIR
set -euo pipefail
exe=$1 assets=$2 work=$3
rm -rf "$work" && mkdir -p "$work/data"

{
  printf 'frames 1\npress topUpButton\npress backButton\n'
  for _ in $(seq 600); do
    grep -qx 'host: paid 1000 coins' "$work/err.txt" 2>/dev/null && break
    sleep 0.1
  done
  printf 'frames 40\nsettings\npress planet1\nwait 1\ndump fields\nhost\nquit\n'
} | "$exe" --headless --assets "$assets" --data-dir "$work/data" \
  --start ChooseCharacterScene:1 --grant-coins 1000 --verbose >"$work/out.txt" 2>"$work/err.txt" ||
  { echo "grant coins: the game exited with $? (see $work/err.txt)" >&2; exit 1; }

fail() {
  echo "grant coins: $*" >&2
  cat "$work/out.txt" >&2
  exit 1
}
mapfile -t lines <"$work/out.txt"
[ "${#lines[@]}" -eq 3 ] || fail "expected three lines of output"
[[ ${lines[0]} == *'"userCoint":1500}' ]] || fail "the granted coins are not stored once"
[[ ${lines[1]} == *'"scene":"ChooseCharacterScene"'*'"balance":1500,'* ]] ||
  fail "the character scene does not show them"
[ "$(grep -o '"showTopUp"' <<<"${lines[2]}" | wc -l)" -eq 1 ] || fail "one top-up request expected"
grep -q '^host: showTopUp(0, 3)$' "$work/err.txt" || fail "the host did not log the request"
