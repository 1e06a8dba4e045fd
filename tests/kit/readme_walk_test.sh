#!/usr/bin/env bash
# The README's walk by hand, typed as it reads: its first block in one terminal (the demo
# making the walk's board, the check, the first disk, the copier on a pseudo-terminal with
# the answers the README gives), its second block from another terminal at "Out of space",
# then its third block. The order must fill two floppy images, as the README says: nine files
# on disk #1, BIGGAME.ZIP on disk #2, each image holding what files.lst lists for it; the
# letter describes the large file too.
#
#   readme_walk_test.sh SOURCE_DIR BUILD_DIR
# Exit 77 (skipped) when mtools is missing.
set -euo pipefail
source=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
scratch=$(mktemp -d)
trap '[ -n "${KEEP:-}" ] || rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
command -v mcopy >/dev/null || { echo "skipped: mcopy is not installed (Debian package mtools)"; exit 77; }

# Fenced block $1 (from 1) of the README's "A walk by hand".
block() {
  sed -n '/^## A walk by hand/,/^## /p' "$source/README.md" |
    awk -v want="$1" '/^```/ { n += inside ? 0 : 1; inside = !inside; next } inside && n == want'
}
[ -n "$(block 3)" ] || fail "the README has no walk by hand of three blocks"

# The tree the walk starts at: the source's demo script, the build's programs. make demo is
# the demo script itself, leaving the walk's board where make would.
tree=$scratch/tree
mkdir -p "$tree/build" "$tree/examples"
ln -s "$build/bin" "$tree/build/bin"
# Copies, not links: the demo copies the board, and a link copied would lead back here.
cp "$source/examples/demo.sh" "$tree/examples/"
cp -r "$source/examples/board" "$tree/examples/"
export HOME=$scratch/home TOOLKIT_PAUSE_SCALE=0
mkdir "$HOME"

# The copier's answers, as the README gives them, with the second terminal's block at the
# question for a new disk; terminal_keys types them on a pseudo-terminal.
grep -q '^copyorder  *# answer 1 (By File), found.lst, A:$' <<<"$(block 1)" ||
  fail "the walk does not answer the copier with 1, found.lst, A:"
second=$(block 2)
first=$(block 1 | sed -e 's|^make demo$|./examples/demo.sh build/bin build/demo-board >/dev/null|' \
  -e "s|^copyorder .*|\"$build/bin/terminal_keys\" \"\$(command -v copyorder)\" -- 1 found.lst A: \"!cd $tree \&\& $second\" A: >$scratch/copier.out|")
{ echo 'set -e'; echo "$first"; block 3 | sed 's/^less /cat /'; } >"$scratch/walk.sh"
(cd "$tree" && setsid bash "$scratch/walk.sh" >"$scratch/walk.out" 2>&1 </dev/null) ||
  fail "the walk failed: $(cat "$scratch/walk.out" "$scratch/copier.out" 2>/dev/null)"

orders=$HOME/orders
grep -q 'finished\.\.' "$scratch/copier.out" || fail "the copier did not finish: $(cat "$scratch/copier.out")"
grep -q 'Out of space, enter new disk\.' "$scratch/copier.out" || fail "no second disk was asked for"
grep -q 'BIGGAME.ZIP  1,456,000' "$scratch/walk.out" || fail "floppy show A: $(cat "$scratch/walk.out")"
for disk in 1 2; do
  on_disk=$(MTOOLS_SKIP_CHECK=1 mdir -b -i "$orders/disk$disk.img" :: | sed 's|^::/||' | sort | tr '\n' ' ')
  case $disk in
    1) expected="ARCHIVR.ZIP BLOCKS.ZIP COMET.GIF NEWGAME.ZIP OLDBBS.ZIP README.TXT SPACEGAM.ZIP SUNSET.GIF TERMPROG.ZIP " ;;
    2) expected="BIGGAME.ZIP " ;;
  esac
  [ "$on_disk" = "$expected" ] || fail "disk $disk holds $on_disk"
done
grep -q '^BIGGAME.ZIP' "$orders/files.dsc" || fail "the letter does not describe BIGGAME.ZIP"
echo "ok: the README's walk by hand, two floppies"
