#!/usr/bin/env bash
# The EXAMPLES of every manual page, run as an operator would type them: each page's example
# block is taken from the page itself (so a page that changes is run as it now reads), its
# paths moved into a scratch root where the toolkit is installed (PREFIX /usr/local, the
# package's /usr paths standing for the same files) and /srv, /media and ~ are scratch
# directories; the answers the page tells the operator to type go in on standard input. Then
# what each example is for is checked: the found list, the floppies, the letter, the copy.
# Last, the forms of checkorder's "Not searched" line that its page shows are the program's.
#
#   man_examples_test.sh SOURCE_DIR BUILD_DIR
# Exit 77 (skipped) when mtools or fsck.fat, which floppy's example needs, is missing.
set -euo pipefail
source=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in mcopy fsck.fat; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

stage=$scratch/stage
DESTDIR=$stage cmake --install "$build" --prefix /usr/local >/dev/null
prefix=$stage/usr/local
board=$prefix/share/doc/order-toolkit/examples/board
export HOME=$scratch/home PATH="$prefix/bin:$PATH" TOOLKIT_PAUSE_SCALE=0
mkdir -p "$HOME" "$scratch/srv/orders" "$scratch/media/floppy"

# The example block of a page, as the shell gets it: roff escapes undone, paths moved.
example() {
  sed -n '/^\.SH EXAMPLES/,/^\.SH /p' "$source/man/$1.1" | sed -n '/^\.EX/,/^\.EE/p' |
    sed -e '/^\.E[XE]/d' -e 's/^\\&//' -e 's/\\(aq/'"'"'/g' -e 's/\\(dq/"/g' \
        -e 's/\\-/-/g' -e 's/\\e/\\/g' \
        -e "s|/usr/share/doc/order-toolkit|$prefix/share/doc/order-toolkit|g" \
        -e "s|/usr/local/libexec|$prefix/libexec|g" -e "s|/usr/libexec|$prefix/libexec|g" \
        -e "s|/srv/|$scratch/srv/|g" -e "s|/media/|$scratch/media/|g" -e "s|~/|$HOME/|g"
}

# Runs page $1's example in directory $2 with the answers $3 on standard input.
run_example() {
  local script=$scratch/$1.sh
  { echo 'set -e'; echo 'less() { cat "$@"; }'; example "$1"; } >"$script"
  [ "$(wc -l <"$script")" -gt 2 ] || fail "$1.1 has no example"
  (cd "$2" && printf "${3-}" | setsid bash "$script" >"$scratch/$1.out" 2>&1) ||
    fail "the example of $1.1 failed: $(cat "$scratch/$1.out")"
}

# A copy of the sample board to work in, the installed one being read-only to its users.
fresh_board() {
  rm -rf "$1" && cp -r "$board" "$1"
  (cd "$1" && DOS_DRIVE_R=$1/R DOS_DRIVE_N=$1/N DOS_DRIVE_P=$1/P \
     setsid checkorder order.txt found.ord </dev/null >/dev/null 2>&1) || fail "checkorder"
}

run_example checkorder "$scratch"
grep -q '^termprog.zip' "$HOME/board/found.ord" && grep -q 'NOSUCH.ZIP was not found' \
  "$HOME/board/findfil.not" || fail "checkorder's example: $(cat "$scratch/checkorder.out")"

rm -rf "$HOME/board"
run_example checkspecial "$scratch"
grep -q 'MISSING.ZIP was not found' "$HOME/board/findspc.not" ||
  fail "checkspecial's example: $(cat "$scratch/checkspecial.out")"

fresh_board "$scratch/work"
run_example copyorder "$scratch/work" '1\nfound.ord\nA:\n'
[ -f "$scratch/media/floppy/ARCHIVR.ZIP" ] && grep -q 'is on disk #1' "$scratch/work/files.lst" ||
  fail "copyorder's example: $(ls "$scratch/media/floppy"; cat "$scratch/copyorder.out")"

cp "$scratch/work/files.lst" "$scratch/srv/orders/"
run_example listdesc "$scratch/work"
grep -q '^ARCHIVR.ZIP' "$scratch/srv/orders/files.dsc" ||
  fail "listdesc's example: $(cat "$scratch/listdesc.out")"

run_example pairpick "$scratch/work"
[ -s "$scratch/work/picked.txt" ] || fail "pairpick's example: $(cat "$scratch/pairpick.out")"

fresh_board "$scratch/work"
mkdir "$scratch/one" "$scratch/two"
run_example copyspcl "$scratch/work" "1\nspecial.ord\n$scratch/one\n$scratch/two\n"
[ -n "$(ls "$scratch/one")" ] && [ -n "$(ls "$scratch/two")" ] ||
  fail "copyspcl's example, two floppies: $(cat "$scratch/copyspcl.out")"

# A board of the operator's own, with the file the interpreter's and floppy's examples copy.
mkdir -p "$scratch/srv/board/N/12"
printf 'a game\r\n' >"$scratch/srv/board/N/12/GAME.ZIP"
rm -rf "$scratch/media/floppy"/*
run_example COMMAND.COM "$scratch"
grep -q '1 file(s) copied' "$scratch/srv/orders/USE.TXT" &&
  cmp -s "$scratch/srv/board/N/12/GAME.ZIP" "$scratch/media/floppy/GAME.ZIP" ||
  fail "COMMAND.COM's example: $(cat "$scratch/COMMAND.COM.out")"

mkdir "$scratch/disks"
run_example floppy "$scratch/disks"
MTOOLS_SKIP_CHECK=1 mdir -b -i "$scratch/disks/order17-disk1.img" :: | grep -q GAME.ZIP ||
  fail "floppy's example: $(cat "$scratch/floppy.out")"

# checkorder.1's forms of the "Not searched" line, against the program on lists that leave
# out the same directories (a last line with a lower number).
dirlist() {  # pairs of number and drive, one or two a line
  printf 'header\r\n\r\n\r\n\r\n\r\n'
  while [ $# -ge 4 ]; do printf ' %02d%24s%s%11s %02d%24s%s\r\n' "$1" '' "$2" '' "$3" '' "$4"; shift 4; done
  [ $# -eq 0 ] || printf ' %02d%24s%s%39s\r\n' "$1" '' "$2" ''
}
page=$(sed -e 's/\\-/-/g' -e 's/\\e/\\/g' "$source/man/checkorder.1")
for lines in "8 N 9 N 10 N 11 N 20 N 3 N" "5 N 3 N"; do
  mkdir -p "$scratch/list/R/ARLO" "$scratch/list/N" && rm -f "$scratch/list"/*.not
  # shellcheck disable=SC2086
  dirlist $lines >"$scratch/list/R/ARLO/DIRLIST"
  printf 'GAME.ZIP\r\n' >"$scratch/list/order.txt"
  said=$(cd "$scratch/list" && DOS_DRIVE_R=$scratch/list/R DOS_DRIVE_N=$scratch/list/N \
           setsid checkorder order.txt found.ord </dev/null 2>&1 >/dev/null | grep 'Not searched')
  grep -qF "$said" <<<"$page" || fail "checkorder.1 does not show the form \"$said\""
done
echo "ok: the examples of every manual page"
