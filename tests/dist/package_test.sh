#!/usr/bin/env bash
# Builds the Debian package from a clean copy of the source tree, installs it into an empty
# root with its own dpkg database and plays headless from there.
#   package_test.sh SOURCE_DIR WORK_DIR VERSION
# Nothing of the copy's build is left when the installed game runs, so it can only find the
# content it was installed with. The empty root has none of the libraries the package
# depends on (that is what the Depends check is for); the installed program uses the host's.
set -euo pipefail
src=$1 work=$2 version=$3

step() { echo "== $*"; }
fail() { echo "package test: $*" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work/src"

step "a clean copy of the tracked sources"
git -C "$src" rev-parse --git-dir >/dev/null 2>&1 || fail "$src is not a git checkout"
# Tracked files and new ones not ignored: what a clone would hold once they are committed.
git -C "$src" ls-files -z --cached --others --exclude-standard |
  (cd "$src" && xargs -0 -r sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' sh) |
  tar -C "$src" --null -T - -cf - | tar -C "$work/src" -xf -

step "release build and package"
cmake --preset release -S "$work/src" >"$work/configure.log" 2>&1 ||
  { cat "$work/configure.log"; fail "configure failed"; }
cmake --build "$work/src/build/release" -j "$(nproc)" >"$work/build.log" 2>&1 ||
  { tail -40 "$work/build.log"; fail "build failed"; }
(cd "$work/src/build/release" && cpack -G DEB) >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack failed"; }
deb=$(ls "$work"/src/build/release/pelvaro_*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || fail "cpack made no pelvaro_*.deb"

step "what the package declares and holds"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for lib in libsdl2-2.0-0 libsdl2-image-2.0-0 libsdl2-mixer-2.0-0 libsqlite3-0 libc6; do
  grep -q "\b$lib\b" <<<"$depends" || fail "Depends lacks $lib"
done
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package version is not $version"
contents=$(dpkg-deb -c "$deb" | awk '{print $NF}')
for f in ./usr/games/pelvaro ./usr/share/games/pelvaro/Ku1.png \
  ./usr/share/games/pelvaro/fontNumber.fnt ./usr/share/applications/pelvaro.desktop \
  ./usr/share/metainfo/org.tavik.pelvaro.metainfo.xml ./usr/share/man/man6/pelvaro.6.gz \
  ./usr/share/icons/hicolor/16x16/apps/pelvaro.png \
  ./usr/share/icons/hicolor/512x512/apps/pelvaro.png; do
  grep -qxF "$f" <<<"$contents" || fail "the package lacks $f"
done

step "install into an empty root"
root=$work/root
mkdir -p "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/info"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
force=--force-depends
[ "$(id -u)" -eq 0 ] || force="$force,not-root"
dpkg --root="$root" "$force" --log=/dev/null -i "$deb" >"$work/dpkg.log" 2>&1 ||
  { cat "$work/dpkg.log"; fail "dpkg -i failed"; }
dpkg --root="$root" -s pelvaro | grep -q "^Status: install ok installed" ||
  fail "dpkg does not list pelvaro as installed"
rm -rf "$work/src"

step "run the installed game"
exe=$root/usr/games/pelvaro
out=$("$exe" --version)
[ "$out" = "pelvaro $version" ] || fail "--version said '$out'"
mkdir -p "$work/data"
printf 'wait 5\ndump\nquit\n' | "$exe" --headless --data-dir "$work/data" >"$work/run.out" 2>"$work/run.err" ||
  { cat "$work/run.err"; fail "the headless run failed"; }
grep -q '"scene":"HomeScene"' "$work/run.out" ||
  { head -c 400 "$work/run.out"; cat "$work/run.err"; fail "the headless run did not reach the home screen"; }
[ -f "$work/data/settings.sqlite3" ] || fail "the run kept no settings"
echo "package test: ok ($(basename "$deb"))"
