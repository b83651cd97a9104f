#!/usr/bin/env bash
# Set up, build and run Pelvaro on Debian.
#   ./build.sh play [game flags...]   build and start the game
#   ./build.sh test                   build with sanitizers and run every test
set -euo pipefail
cd "$(dirname "$0")"

# Debian packages the build, the content tools and the tests need.
PACKAGES=(
  build-essential cmake pkg-config clang-format
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsqlite3-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libcairo2-dev libfreetype-dev fonts-dejavu-core libmp3lame-dev libjpeg-dev libpng-dev
  # The translations: msgfmt checks them in the tests, msgmerge brings them up to the template.
  gettext
  default-jdk-headless xvfb xauth
  # The test command lists the tracked sources with git: for the formatting check and the package test.
  git
  # pgrep finds the sanitizer builds' processes, to raise their priority once the dev tests end.
  procps
  # The tsan and fuzz builds run on Ninja: it starts a library's files without waiting
  # for the libraries below it, which keeps both cores busy to the end of the build.
  ninja-build
  # The builds with a sanitizer link with lld, a third of the default linker's time.
  lld
  # Sends the mouse clicks of the window road test to the game's real window.
  xdotool
  # Xlib, to ask the X server whether a window manager runs (fullscreen without one).
  libx11-dev
  # The platform's checkers of the desktop entry and the metainfo; groff renders the manual page.
  desktop-file-utils appstream groff-base
  # cpack's Debian package takes its dependencies from dpkg-shlibdeps, which needs file;
  # lintian checks the packages the test command builds.
  dpkg-dev file lintian
  # The fuzz targets: clang and its runtime libraries (libFuzzer, the sanitizers).
  clang libclang-rt-dev
)

install_packages() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
}

jobs() { nproc 2>/dev/null || echo 2; }

# Configures a preset's folder, build/PRESET. CMake keeps the generator and the compiler a
# folder was first made with (it refuses another generator, and takes a new compiler only by
# dropping the cache's other settings), so a folder made before its preset named other ones
# is configured afresh (its cache and objects go, and it builds from the start).
configure() {
  local cache="build/$1/CMakeCache.txt" generator compiler cached
  generator=$(cmake -DPRESET="$1" -P cmake/preset_generator.cmake)
  compiler=$(cmake -DPRESET="$1" -DENVIRONMENT=CXX -P cmake/preset_generator.cmake)
  cached=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$cache" 2>/dev/null || true)
  if [ -n "$generator" ] && [ -f "$cache" ] &&
    ! grep -qxF "CMAKE_GENERATOR:INTERNAL=$generator" "$cache"; then
    echo "build/$1 was made by another generator than $generator: configuring it afresh"
    cmake --preset "$1" --fresh
  elif [ -n "$compiler" ] && [ -f "$cache" ] && [ "$(basename "$cached")" != "$compiler" ]; then
    echo "build/$1 was made with another compiler than $compiler: configuring it afresh"
    cmake --preset "$1" --fresh
  else
    cmake --preset "$1"
  fi
}

# Every process below PID, children first-born first.
descendants() {
  local child
  for child in $(pgrep -P "$1" 2>/dev/null); do
    echo "$child"
    descendants "$child"
  done
}

cmd="${1:-}"
[ $# -gt 0 ] && shift
case "$cmd" in
  play)
    install_packages
    configure release >/dev/null
    cmake --build --preset release -j "$(jobs)"
    exec ./build/release/game/pelvaro "$@"
    ;;
  test)
    install_packages
    configure dev
    cmake --build --preset dev -j "$(jobs)"
    # Formatting is part of the check: the formatter must not want to change a file.
    git ls-files -z '*.cpp' '*.h' | xargs -0 -r clang-format --dry-run --Werror
    # The tsan and fuzz builds run beside the dev tests at idle priority, on the CPU the
    # tests leave unused (a window test waits in real time, a settings test on the disk).
    # The two are built side by side: each leaves a core idle at its configure and links.
    mkdir -p build
    log=build/sanitizer-builds.log
    builds=()
    for preset in tsan fuzz; do
      (
        chrt --idle -p 0 "$BASHPID" >/dev/null 2>&1 || renice -n 19 -p "$BASHPID" >/dev/null
        configure "$preset" && cmake --build --preset "$preset" -j "$(jobs)"
      ) >"build/$preset-build.log" 2>&1 &
      builds+=($!)
    done
    tests=0
    ctest --preset dev -j "$(jobs)" || tests=$?
    # The tests are done: what is left of the builds goes on at the usual priority (where
    # we may raise it; elsewhere it runs idle, which on a quiet machine is as fast).
    for b in "${builds[@]}"; do
      for p in $b $(descendants "$b"); do
        chrt --other -p 0 "$p" >/dev/null 2>&1 || renice -n 0 -p "$p" >/dev/null 2>&1 || true
      done
    done
    built=0
    for b in "${builds[@]}"; do wait "$b" || built=$?; done
    cat build/tsan-build.log build/fuzz-build.log >"$log"
    echo "== the tsan and fuzz builds ($log)"
    cat "$log"
    [ "$tests" -eq 0 ] || exit "$tests"
    [ "$built" -eq 0 ] || { echo "the tsan or fuzz build failed" >&2; exit "$built"; }
    # The tests that use threads, under ThreadSanitizer.
    ctest --preset tsan -j "$(jobs)"
    # Every fuzz target, briefly: a fixed number of runs from a fixed seed.
    ctest --preset fuzz -j "$(jobs)"
    ;;
  *)
    echo "usage: ./build.sh play [game flags...] | ./build.sh test" >&2
    exit 2
    ;;
esac
