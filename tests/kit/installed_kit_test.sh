#!/usr/bin/env bash
# The toolkit as it is installed: by "make install" (PREFIX and DESTDIR) or from the Debian
# package unpacked with dpkg -x into a scratch root. Either way the installed files are all
# there, the installed checkorder checks the installed sample board's order byte for byte, the
# installed interpreter copies a file, and every man page renders without a warning; after
# "make install", "make uninstall" takes away exactly what it put there. "lintian" checks the
# package with lintian: no error.
#
#   installed_kit_test.sh install|package|lintian BUILD_DIR
# Exit 77 (skipped) when a tool the check needs is missing.
set -euo pipefail
mode=$1
build=$(cd "$2" && pwd)
source=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
need() { command -v "$1" >/dev/null || { echo "skipped: $1 is not installed ($2)"; exit 77; }; }

case $mode in
  install)
    prefix=/opt/order-toolkit
    root=$scratch/stage
    DESTDIR=$root cmake --install "$build" --prefix "$prefix" >/dev/null
    ;;
  package|lintian)
    [ "$mode" = package ] || need lintian "Debian package lintian"
    need dpkg-deb "Debian package dpkg"
    need dpkg-shlibdeps "Debian package dpkg-dev"
    prefix=/usr
    (cd "$scratch" && cpack -G DEB -B "$scratch/out" --config "$build/CPackConfig.cmake" >/dev/null) ||
      fail "cpack could not build the package"
    deb=$(ls "$scratch"/out/order-toolkit_*.deb)
    [ "$(dpkg-deb -f "$deb" Package)" = order-toolkit ] || fail "package name"
    dpkg-deb -f "$deb" Depends | grep -q libc6 || fail "the package does not depend on libc6"
    if [ "$mode" = lintian ]; then
      # Errors fail the check, and so do a sample file named .ZIP that is no archive, a
      # program built without the hardening Debian expects and an override lintian no longer
      # needs (informational tags); other warnings are shown only.
      lintian --display-info --fail-on error --tag-display-limit 0 "$deb" >"$scratch/lintian" 2>&1 ||
        fail "lintian: $(grep -v '^W: ' "$scratch/lintian")"
      ! grep -q '^E: ' "$scratch/lintian" || fail "lintian: $(grep '^E: ' "$scratch/lintian")"
      ! grep -q 'broken-zip' "$scratch/lintian" ||
        fail "lintian: $(grep 'broken-zip' "$scratch/lintian")"
      if [ -n "${TOOLKIT_KIT_UNHARDENED:-}" ]; then
        echo "not checked: hardening and overrides (this build is not the hardened one shipped)"
      else
        ! grep -q -e ' hardening-' -e ' unused-override ' "$scratch/lintian" ||
          fail "lintian: $(grep -e ' hardening-' -e ' unused-override ' "$scratch/lintian")"
      fi
      grep '^W: ' "$scratch/lintian" || true
      echo "ok: lintian reports no error"
      exit 0
    fi
    root=$scratch/root
    dpkg -x "$deb" "$root"
    ;;
  *) fail "mode: install, package or lintian" ;;
esac
top=$root$prefix

# Exactly the programs, the interpreter and the pages: no test or benchmark program.
programs="checkorder checkspecial copyorder copyspcl listdesc pairpick floppy"
[ "$(ls "$top/bin" | sort | tr '\n' ' ')" = "$(echo $programs | tr ' ' '\n' | sort | tr '\n' ' ')" ] ||
  fail "bin holds: $(ls "$top/bin" | tr '\n' ' ')"
interpreter=$top/libexec/order-toolkit/COMMAND.COM
[ -x "$interpreter" ] || fail "no $interpreter"
for page in $programs COMMAND.COM; do
  [ -f "$top/share/man/man1/$page.1.gz" ] || fail "no man page $page.1.gz"
done
board=$top/share/doc/order-toolkit/examples/board
[ -f "$top/share/man/man7/order-toolkit.7.gz" ] || fail "no man page order-toolkit.7.gz"
[ -f "$top/share/doc/order-toolkit/README.md" ] || fail "no README"
[ -f "$top/share/doc/order-toolkit/HACKING.md" ] || fail "no HACKING.md"
grep -q '^Files: \*' "$top/share/doc/order-toolkit/copyright" || fail "no copyright file"
zcat "$top/share/doc/order-toolkit/changelog.gz" | grep -q '^order-toolkit (' || fail "no changelog"
[ -f "$board/R/ARLO/DIRLIST" ] && [ -f "$board/N/2/SpaceGam.zip" ] || fail "no sample board"

# The installed checkorder on the installed sample board, as an operator runs it.
work=$scratch/work
mkdir "$work"
cp "$board/order.txt" "$work/"
(cd "$work" && DOS_DRIVE_R=$board/R DOS_DRIVE_N=$board/N DOS_DRIVE_P=$board/P \
   setsid "$top/bin/checkorder" order.txt found.ord </dev/null >out.txt 2>console.txt) ||
  fail "checkorder failed: $(cat "$work/out.txt" "$work/console.txt")"
printf '%s\r\n' ARCHIVR.ZIP 1 SPACEGAM.ZIP 2 BLOCKS.ZIP 2 README.TXT 3 SUNSET.GIF 5 COMET.GIF 5 \
  termprog.zip 12 NEWGAME.ZIP 96 OLDBBS.ZIP 104 >"$scratch/expected.ord"
cmp "$scratch/expected.ord" "$work/found.ord" || fail "found list: $(cat -A "$work/found.ord")"
today=$(date +'%m - %d - %Y')
printf '%s\r\n' -------------- "$today" -------------- '"ORDER.TXT FOUND.ORD"' \
  'NOTE:   NOSUCH.ZIP was not found.' >"$scratch/expected.not"
cmp "$scratch/expected.not" "$work/findfil.not" || fail "findfil.not: $(cat -A "$work/findfil.not")"

# The installed interpreter, linked into the working directory as the copier wants it.
mkdir "$scratch/floppy"
ln -s "$interpreter" "$work/COMMAND.COM"
(cd "$work" && DOS_DRIVE_N=$board/N DOS_DRIVE_A=$scratch/floppy \
   ./COMMAND.COM '/c copy N:\2\SPACEGAM.ZIP A: > USE.TXT') || fail "COMMAND.COM: $(cat "$work/USE.TXT")"
printf '        1 file(s) copied\r\n' | cmp - "$work/USE.TXT" || fail "USE.TXT: $(cat -A "$work/USE.TXT")"
copied=$(ls "$scratch/floppy")
[ "${copied^^}" = SPACEGAM.ZIP ] || fail "on the floppy: $copied"
cmp "$board/N/2/SpaceGam.zip" "$scratch/floppy/$copied" || fail "the copy differs"

# Every installed program answers --help, and every page renders without a warning and has
# the sections an operator looks for.
for program in $programs; do
  "$top/bin/$program" --help | grep -q "^Usage: $program" || fail "$program --help"
done
"$interpreter" --help | grep -q "^Usage: COMMAND.COM" || fail "COMMAND.COM --help"
need man "Debian package man-db"
for page in $programs COMMAND.COM; do
  file=$top/share/man/man1/$page.1.gz
  text=$(MANWIDTH=80 man --warnings=w -l "$file" 2>"$scratch/warnings") || fail "man -l $page.1"
  [ ! -s "$scratch/warnings" ] || fail "$page.1: $(cat "$scratch/warnings")"
  for section in NAME SYNOPSIS DESCRIPTION FILES ENVIRONMENT "EXIT STATUS" DIFFERENCES EXAMPLES; do
    grep -q "^$section" <<<"$text" || fail "$page.1 has no $section section"
  done
  grep -q TOOLKIT_PAUSE_SCALE <<<"$text" || fail "$page.1 does not name TOOLKIT_PAUSE_SCALE"
  grep -q DOS_DRIVE_ <<<"$text" || fail "$page.1 does not name the drive variables"
done

shared=$(MANWIDTH=80 man --warnings=w -l "$top/share/man/man7/order-toolkit.7.gz" 2>"$scratch/warnings") ||
  fail "man -l order-toolkit.7"
[ ! -s "$scratch/warnings" ] || fail "order-toolkit.7: $(cat "$scratch/warnings")"
for section in NAME DESCRIPTION "NAMES, DRIVES AND FILES" "THE CONSOLE" "FLOPPY IMAGES AND DEVICES"; do
  grep -q "^$section" <<<"$shared" || fail "order-toolkit.7 has no $section section"
done

# make uninstall with the same PREFIX and DESTDIR: the toolkit's files go, and nothing else
# does (a file of another package in each directory it shares stays).
if [ "$mode" = install ]; then
  need make "Debian package make"
  touch "$top/bin/other" "$top/share/man/man1/other.1.gz"
  mkdir -p "$top/share/doc/other" && touch "$top/share/doc/other/README"
  make -s -C "$source" uninstall DESTDIR="$root" PREFIX="$prefix" >/dev/null ||
    fail "make uninstall failed"
  left=$(cd "$root" && find . ! -type d | sort | tr '\n' ' ')
  expected=".$prefix/bin/other .$prefix/share/doc/other/README .$prefix/share/man/man1/other.1.gz "
  [ "$left" = "$expected" ] || fail "after make uninstall: $left"
  [ ! -e "$top/libexec/order-toolkit" ] && [ ! -e "$top/share/doc/order-toolkit" ] ||
    fail "make uninstall left the toolkit's directories"
  # Under a staging root every directory is the install's own: those left empty go too, and
  # those holding another's file stay.
  dirs=$(cd "$root" && find . -type d | sort | tr '\n' ' ')
  expected=". ./opt .$prefix .$prefix/bin .$prefix/share .$prefix/share/doc"
  expected="$expected .$prefix/share/doc/other .$prefix/share/man .$prefix/share/man/man1 "
  [ "$dirs" = "$expected" ] || fail "after make uninstall, the directories: $dirs"
  rm -rf "$root"
  DESTDIR=$root cmake --install "$build" --prefix "$prefix" >/dev/null
  make -s -C "$source" uninstall DESTDIR="$root" PREFIX="$prefix" >/dev/null ||
    fail "make uninstall failed"
  [ -z "$(ls -A "$root")" ] || fail "make uninstall left: $(cd "$root" && find . | tr '\n' ' ')"

  # Without a staging root the directories around the toolkit's own are the system's: an empty
  # one that was there before stays, as do any the install made (another package may come to
  # use them); the toolkit's own go unless they hold another's file, which stays.
  system=$scratch/system
  mkdir -p "$system/share/lintian/overrides" "$system/share/man/man1"
  touch "$system/share/man/man1/other.1.gz"
  cmake --install "$build" --prefix "$system" >/dev/null
  touch "$system/share/doc/order-toolkit/examples/board/NOTES"
  make -s -C "$source" uninstall PREFIX="$system" >/dev/null || fail "make uninstall failed"
  left=$(cd "$system" && find . | sort | tr '\n' ' ')
  expected=". ./bin ./libexec ./share ./share/doc ./share/doc/order-toolkit"
  expected="$expected ./share/doc/order-toolkit/examples ./share/doc/order-toolkit/examples/board"
  expected="$expected ./share/doc/order-toolkit/examples/board/NOTES ./share/lintian"
  expected="$expected ./share/lintian/overrides ./share/man ./share/man/man1"
  expected="$expected ./share/man/man1/other.1.gz ./share/man/man7 "
  [ "$left" = "$expected" ] || fail "after make uninstall under a system prefix: $left"
fi
echo "ok: $mode under $prefix"
