#!/bin/sh
# Runs Pelvaro and its peer, Chromium B.S.U., one after the other in a private
# virtual display on this machine, each in play in a window of about 384 000
# pixels, and prints for each the CPU time a frame, the frames a second and the
# resident memory outside the GL driver, then the ratios beside their goals.
#
#   bench/peer_compare.sh [PELVARO [ASSETS [SECONDS]]]
#
# Pelvaro plays free play (bosses one after another) at --zoom 2 under its
# autopilot; the peer plays its first level untouched after "New game", in a
# window of the same pixel count (716 x 537, its own shape). Each is
# measured for SECONDS (default 10) after 6 s to settle. Both are compared
# without sound, as the peer runs with -na; ours is measured with its sounds
# too and printed beside. Installs nothing: it needs Xvfb, xdotool and a C
# compiler (for a small library, preloaded into both games, that counts the
# frames they present), and skips with a message where the peer or any of
# these is missing.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
game=${1:-$root/build/bench/game/pelvaro}
assets=${2:-$root/build/bench/assets}
seconds=${3:-10}
settle=6

skip() {
  echo "peer comparison skipped: $1"
  exit 0
}

peer=$(command -v chromium-bsu || true)
[ -n "$peer" ] || [ ! -x /usr/games/chromium-bsu ] || peer=/usr/games/chromium-bsu
[ -n "$peer" ] || skip "the peer (Debian package chromium-bsu) is not installed"
command -v Xvfb >/dev/null || skip "Xvfb is not installed"
command -v xdotool >/dev/null || skip "xdotool is not installed"
command -v cc >/dev/null || skip "no C compiler to build the frame counter"
[ -x "$game" ] || skip "no game at $game (cmake --preset bench && cmake --build --preset bench)"
[ -d "$assets" ] || skip "no content at $assets"

work=$(mktemp -d)
xvfb_pid=
cleanup() {
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

# Counts the frames a game presents (SDL_GL_SwapWindow for the peer,
# SDL_RenderPresent for us) and writes the count into $FRAME_COUNT_FILE.
cat >"$work/frames.c" <<'EOF'
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static long frames;
static int fd = -2;

static void count(void) {
  char text[32];
  ++frames;
  if (fd == -2) {
    const char* path = getenv("FRAME_COUNT_FILE");
    fd = path ? open(path, O_WRONLY | O_CREAT | O_TRUNC, 0600) : -1;
  }
  if (fd < 0) return;
  int n = snprintf(text, sizeof text, "%20ld\n", frames);
  if (pwrite(fd, text, (size_t)n, 0) < 0) fd = -1;
}

void SDL_GL_SwapWindow(void* window) {
  static void (*real)(void*);
  if (!real) real = (void (*)(void*))dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
  count();
  real(window);
}

void SDL_RenderPresent(void* renderer) {
  static void (*real)(void*);
  if (!real) real = (void (*)(void*))dlsym(RTLD_NEXT, "SDL_RenderPresent");
  count();
  real(renderer);
}
EOF
cc -shared -fPIC -O2 -o "$work/frames.so" "$work/frames.c" -ldl || skip "the frame counter did not build"

# A private display: the first free number Xvfb finds.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
exec 3>&-
i=0
while [ ! -s "$work/display" ] && [ $i -lt 50 ]; do
  sleep 0.1
  i=$((i + 1))
done
[ -s "$work/display" ] || skip "Xvfb did not start"
export DISPLAY=":$(cat "$work/display")"

tick=$(getconf CLK_TCK)

# CPU ticks (user + system) of a process.
cpu_ticks() {
  # Fields after the command's closing parenthesis: utime is the 12th, stime the 13th.
  sed 's/.*) //' "/proc/$1/stat" | awk '{print $12 + $13}'
}

# KiB resident outside the GL driver's mappings (bench/process_stats.h
# leaves out the same).
resident_kib() {
  awk '
    /^[0-9a-f]+-[0-9a-f]+ / {
      path = $6
      driver = path ~ /\/dri\/|libLLVM|libgallium|libGLX|libGL\.so|libGLdispatch|libglapi|libEGL|libz3\.so|libdrm|mesa_shader_cache|libvulkan/
      next
    }
    /^Rss:/ { if (!driver) kib += $2 }
    END { print kib + 0 }' "/proc/$1/smaps"
}

frames_of() { tr -d ' ' <"$1" 2>/dev/null || echo 0; }

# measure NAME PID COUNTFILE: prints "NAME cpu_ms_a_frame fps resident_mib".
measure() {
  sleep "$settle"
  kill -0 "$2" 2>/dev/null || { echo "$1 ended before it was measured" >&2; return 1; }
  f0=$(frames_of "$3")
  c0=$(cpu_ticks "$2")
  sleep "$seconds"
  f1=$(frames_of "$3")
  c1=$(cpu_ticks "$2")
  kib=$(resident_kib "$2")
  awk -v n="$1" -v f="$((f1 - f0))" -v c="$((c1 - c0))" -v t="$tick" -v s="$seconds" -v k="$kib" \
    'BEGIN { if (f <= 0) f = 1; printf "%s %.3f %.1f %.1f\n", n, 1000 * c / t / f, f / s, k / 1024 }'
}

# Pelvaro: free play with the lion at level 7, so that the autopilot outlives
# the measurement, in a window of 480 x 800 (--zoom 2).
mkdir -p "$work/ours"
cat >"$work/prepare.script" <<'EOF'
set string game_type PlayFree
set int curretCharacter 3
set int LionLevel 7
set int numberOfItemLeft 2
set int numberOfItemRight 2
set int userCoint 500
quit
EOF
"$game" --headless --assets "$assets" --data-dir "$work/ours" --start GameScene \
  --script "$work/prepare.script" >/dev/null 2>&1
# run_ours NAME AUDIODRIVER: one measured run. The peer plays without sound
# (-na), so the ratios take ours without a sound device too (SDL finds no
# driver of that name and the game runs silent); ours with SDL's dummy device,
# which decodes and mixes every sound, is printed beside them.
run_ours() {
  FRAME_COUNT_FILE="$work/$1.frames" LD_PRELOAD="$work/frames.so" SDL_AUDIODRIVER=$2 \
    "$game" --zoom 2 --assets "$assets" --data-dir "$work/ours" --start GameScene --autopilot \
    >"$work/$1.log" 2>&1 &
  pid=$!
  measure "$1" "$pid" "$work/$1.frames" || { cat "$work/$1.log" >&2; kill "$pid" 2>/dev/null; return 1; }
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}
ours=$(run_ours pelvaro none) || exit 1
sounding=$(run_ours pelvaro+sound dummy) || exit 1

# The peer in a window of the same pixel count in its own 4 : 3 shape (716 x
# 537), without sound, started from its menu (Return on "New game").
mkdir -p "$work/peer"
printf 'full_screen 0\nscreenWidth 716\nscreenHeight 537\nshow_fps 0\n' >"$work/peer/.chromium-bsu"
HOME="$work/peer" FRAME_COUNT_FILE="$work/peer.frames" LD_PRELOAD="$work/frames.so" \
  "$peer" -w -na >"$work/peer.log" 2>&1 &
peer_pid=$!
window=
i=0
while [ -z "$window" ] && [ $i -lt 50 ]; do
  sleep 0.1
  window=$(xdotool search --classname chromium-bsu 2>/dev/null | head -n 1 || true)
  i=$((i + 1))
done
[ -n "$window" ] || { echo "the peer opened no window" >&2; cat "$work/peer.log" >&2; exit 1; }
sleep 1
xdotool windowfocus "$window" >/dev/null 2>&1 || true
xdotool key --window "$window" Return >/dev/null 2>&1 || true
theirs=$(measure chromium-bsu "$peer_pid" "$work/peer.frames") || { cat "$work/peer.log" >&2; exit 1; }
kill "$peer_pid" 2>/dev/null || true
wait "$peer_pid" 2>/dev/null || true

echo "$ours
$theirs
$sounding" | awk '
  { name[NR] = $1; cpu[NR] = $2; fps[NR] = $3; mib[NR] = $4
    printf "%-13s CPU %7.3f ms a frame at %5.1f frames a second, %6.1f MiB resident outside the GL driver\n", $1, $2, $3, $4 }
  END {
    r = cpu[2] > 0 ? cpu[1] / cpu[2] : 0
    m = mib[2] > 0 ? mib[1] / mib[2] : 0
    printf "CPU a frame, pelvaro / peer: %.2f (goal <= 0.50)%s\n", r, r <= 0.5 ? "" : "  OVER"
    printf "resident memory, pelvaro / peer: %.2f (goal <= 1.00)%s\n", m, m <= 1 ? "" : "  OVER"
    if (fps[1] < 59) printf "pelvaro drew %.1f frames a second, below the 60 it must hold\n", fps[1]
    if (NR >= 3 && cpu[2] > 0 && mib[2] > 0)
      printf "with its sounds (the peer plays none), pelvaro / peer: CPU %.2f, memory %.2f\n", cpu[3] / cpu[2], mib[3] / mib[2]
  }'
