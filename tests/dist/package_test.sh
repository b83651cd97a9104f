#!/usr/bin/env bash
# Builds the Debian packages from a clean copy of the source tree, checks them with lintian,
# installs them into an empty root with its own dpkg database, plays headless from there and
# removes them again.
#   package_test.sh SOURCE_DIR WORK_DIR VERSION CONTENT_BUILD
# The copy takes the generated content from CONTENT_BUILD (the calling build's), so that the
# test command generates it once; everything else is built from the copy. Nothing of the
# copy's build is left when the installed game runs, and the data package must hold every
# content file, so the game can only play with what it was installed with. The empty root
# has none of the libraries the program depends on (that is what the Depends check is for);
# the installed program uses the host's.
set -euo pipefail
src=$1 work=$2 version=$3 content=$4

step() { echo "== $*"; }
fail() { echo "package test: $*" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work/src"
[ -d "$content/assets" ] || fail "no generated content in $content/assets"

step "a clean copy of the tracked sources"
git -C "$src" rev-parse --git-dir >/dev/null 2>&1 || fail "$src is not a git checkout"
# Tracked files and new ones not ignored: what a clone would hold once they are committed.
git -C "$src" ls-files -z --cached --others --exclude-standard |
  (cd "$src" && xargs -0 -r sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' sh) |
  tar -C "$src" --null -T - -cf - | tar -C "$work/src" -xf -

step "release build and packages"
# Line tables only, not full debugging information: the packaged program is stripped of
# both (which the test checks below), and they are a fifth of what the build costs.
# Each library's files in batches, on Ninja, the shared headers precompiled: less than half
# the CPU of file by file. The tsan build compiles every file alone, which catches a file
# that only compiles with its batch's. Warnings are errors: the dev and tsan builds compile
# with clang, so this is the test command's one build by g++, the compiler Debian builds
# the package with, and g++ warns of things clang does not.
cmake --preset release -S "$work/src" -G Ninja -DPELVARO_UNITY=ON -DPELVARO_PCH=ON -DPELVARO_WERROR=ON \
  -DPELVARO_CONTENT_FROM="$content" \
  "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" \
  >"$work/configure.log" 2>&1 ||
  { cat "$work/configure.log"; fail "configure failed"; }
cmake --build "$work/src/build/release" -j "$(nproc)" >"$work/build.log" 2>&1 ||
  { tail -40 "$work/build.log"; fail "build failed"; }
(cd "$work/src/build/release" && cpack -G DEB) >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack failed"; }
mv "$work"/src/build/release/pelvaro*.deb "$work"/ 2>/dev/null || true
deb=$(ls "$work"/pelvaro_"$version"_*.deb 2>/dev/null | head -1)
data=$(ls "$work"/pelvaro-data_"$version"_all.deb 2>/dev/null | head -1)
[ -n "$deb" ] || fail "cpack made no pelvaro_${version}_*.deb"
[ -n "$data" ] || fail "cpack made no pelvaro-data_${version}_all.deb"

step "what the packages declare and hold"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for lib in libsdl2-2.0-0 libpng16-16 libjpeg62-turbo libsdl2-mixer-2.0-0 libsqlite3-0 libc6; do
  grep -q "\b$lib\b" <<<"$depends" || fail "Depends lacks $lib"
done
# Pictures are decoded with libpng and libjpeg; SDL_image is for the tests alone.
! grep -q "\blibsdl2-image" <<<"$depends" || fail "Depends names SDL_image, which the game does not use"
grep -qF "pelvaro-data (= $version)" <<<"$depends" || fail "Depends lacks pelvaro-data (= $version)"
for p in "$deb" "$data"; do
  [ "$(dpkg-deb -f "$p" Version)" = "$version" ] || fail "$(basename "$p"): the version is not $version"
done
[ "$(dpkg-deb -f "$data" Architecture)" = all ] || fail "pelvaro-data is not for every architecture"
[ -z "$(dpkg-deb -f "$data" Depends)" ] || fail "pelvaro-data depends on something"
listing() { dpkg-deb -c "$1" | awk '$1 !~ /^d/ {print $NF}' | sort; }
program_files=$(listing "$deb")
data_files=$(listing "$data")
for f in ./usr/games/pelvaro ./usr/share/applications/pelvaro.desktop \
  ./usr/share/metainfo/org.tavik.pelvaro.metainfo.xml ./usr/share/man/man6/pelvaro.6.gz \
  ./usr/share/icons/hicolor/16x16/apps/pelvaro.png \
  ./usr/share/icons/hicolor/512x512/apps/pelvaro.png \
  ./usr/share/doc/pelvaro/copyright ./usr/share/doc/pelvaro/changelog.gz; do
  grep -qxF "$f" <<<"$program_files" || fail "pelvaro lacks $f"
done
for f in ./usr/share/doc/pelvaro-data/copyright ./usr/share/doc/pelvaro-data/changelog.gz; do
  grep -qxF "$f" <<<"$data_files" || fail "pelvaro-data lacks $f"
done
! grep -q '^\./usr/share/games/' <<<"$program_files" || fail "pelvaro holds content files"
expected=$(cd "$content/assets" && find . -type f | sed 's|^\./|./usr/share/games/pelvaro/|' | sort)
missing=$(comm -23 <(echo "$expected") <(echo "$data_files"))
[ -z "$missing" ] || fail "pelvaro-data lacks content files: $(head -5 <<<"$missing" | tr '\n' ' ')"
extra=$(comm -13 <(echo "$expected") <(echo "$data_files") | grep '^\./usr/share/games/' || true)
[ -z "$extra" ] || fail "pelvaro-data holds files the build did not make: $(head -5 <<<"$extra" | tr '\n' ' ')"

step "the program: stripped and hardened"
exe_copy=$work/pelvaro.bin
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/games/pelvaro >"$exe_copy"
sections=$(readelf -SW "$exe_copy")
for s in .symtab .debug_info .comment; do
  ! grep -qF " $s " <<<"$sections" || fail "the program keeps its $s section"
done
dynamic=$(readelf -dW "$exe_copy")
grep -q 'BIND_NOW' <<<"$dynamic" || fail "the program is not bound at start-up (-z now)"
grep -q 'Flags:.*PIE' <<<"$dynamic" || fail "the program is not position-independent"
readelf -lW "$exe_copy" | grep -q GNU_RELRO || fail "the program has no RELRO segment"
symbols=$(readelf --dyn-syms -W "$exe_copy")
grep -q '__stack_chk_fail' <<<"$symbols" || fail "the program has no stack protector"
grep -q '__[a-z]*_chk@' <<<"$(grep -v __stack_chk_fail <<<"$symbols")" ||
  fail "the program calls no fortified function"

step "lintian"
if command -v lintian >/dev/null; then
  # Root is warned about on stderr, which is all it says of that.
  lintian --fail-on error,warning --display-info "$deb" "$data" >"$work/lintian.log" 2>&1 ||
    { cat "$work/lintian.log"; fail "lintian found errors or warnings"; }
  cat "$work/lintian.log"
else
  echo "package test: lintian is not installed; its check is skipped"
fi

step "install into an empty root"
root=$work/root
mkdir -p "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/info"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
force=--force-depends
[ "$(id -u)" -eq 0 ] || force="$force,not-root"
run_dpkg() { dpkg --root="$root" "$force" --log=/dev/null "$@" >>"$work/dpkg.log" 2>&1; }
run_dpkg -i "$data" "$deb" || { cat "$work/dpkg.log"; fail "dpkg -i failed"; }
for p in pelvaro pelvaro-data; do
  dpkg --root="$root" -s "$p" | grep -q "^Status: install ok installed" ||
    fail "dpkg does not list $p as installed"
done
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

step "remove"
run_dpkg --purge pelvaro pelvaro-data || { cat "$work/dpkg.log"; fail "dpkg --purge failed"; }
left=$(cd "$root" && find . -path ./var -prune -o ! -type d -print)
[ -z "$left" ] || fail "files left after the purge: $(head -5 <<<"$left" | tr '\n' ' ')"
echo "package test: ok ($(basename "$deb"), $(basename "$data"))"
