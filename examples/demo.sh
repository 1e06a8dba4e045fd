#!/usr/bin/env bash
# Walks one order over the sample board: check it, split it with a DISK line and copy the
# found files onto two floppies (directories standing in for drives A: and B:; one entry with
# a wrong directory goes to KOPALO.TXT), then write the description letter for the list of
# copied files; then the special edition's order onto two floppies. Runs in a scratch
# directory; the sample board stays as it is.
set -euo pipefail
bin=$(cd "${1:-build/bin}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

export DOS_DRIVE_N="$here/board/N" DOS_DRIVE_P="$here/board/P" DOS_DRIVE_R="$here/board/R"
cp "$here/board/order.txt" "$here/board/finddsc.drs" "$work/"
cd "$work"

show() { printf '\n--- %s\n' "$1"; tr -d '\r' <"$1"; }

echo "== checkorder order.txt found.lst"
"$bin/checkorder" order.txt found.lst
show found.lst
show findfil.not

# The copier, on a pseudo-terminal of its own with its pauses skipped: order by file, the
# found list, floppy A: (a scratch directory). It reads DIRLIST. from here and starts
# COMMAND.COM from here for every copy.
mkdir floppy floppy2
export DOS_DRIVE_A="$work/floppy" DOS_DRIVE_B="$work/floppy2" TOOLKIT_PAUSE_SCALE=0
cp "$here/board/R/ARLO/DIRLIST" DIRLIST
ln -s "$bin/COMMAND.COM" COMMAND.COM
# The operator splits the order over two floppies with a DISK line after the fourth file,
# and adds one entry by hand, with the wrong directory (CHIMES.VOC is in 45, not 5).
{ head -n 8 found.lst; printf 'DISK\r\n'; tail -n +9 found.lst; printf 'CHIMES.VOC\r\n5\r\n'; } >copy.lst
show copy.lst
echo
echo "== copyorder, answers: 1 (By File), copy.lst, A:, B: (the DISK line)"
"$bin/terminal_keys" "$bin/copyorder" -- 1 copy.lst A: B:
printf '\n--- floppy A:\n'; ls floppy
printf '\n--- floppy B:\n'; ls floppy2
show files.lst
show KOPALO.TXT

echo
echo "== listdesc"
"$bin/listdesc"
show files.dsc

echo
echo "== pairpick order.txt found.lst picked.txt"
"$bin/pairpick" order.txt found.lst picked.txt
show picked.txt

echo
echo "== copyspcl, answers: 1 (By File), special.ord, A:, B: (the order's DISK line)"
rm -rf floppy/* floppy2/* && cp "$here/board/special.ord" .
"$bin/terminal_keys" "$bin/copyspcl" -- 1 special.ord A: B:
show files.lst
printf '\n--- floppy A:\n'; ls floppy
printf '\n--- floppy B:\n'; ls floppy2

cat <<EOF

== To walk the road by hand, in a directory of your own:
  export DOS_DRIVE_N=$here/board/N DOS_DRIVE_P=$here/board/P DOS_DRIVE_R=$here/board/R
  mkdir -p floppyA && export DOS_DRIVE_A=\$PWD/floppyA
  cp $here/board/order.txt $here/board/finddsc.drs .
  cp $here/board/R/ARLO/DIRLIST DIRLIST
  ln -s $bin/COMMAND.COM COMMAND.COM
  $bin/checkorder order.txt found.lst   # the found list, and findfil.not
  $bin/copyorder                        # 1, found.lst, A: (a DISK line in found.lst: one more floppy)
  $bin/listdesc                         # files.lst becomes the letter files.dsc
The special road, with FINDSPC.DRS and special.txt copied from $here/board:
  $bin/checkspecial special.txt found.spc; $bin/copyspcl (1, found.spc, A:); $bin/listdesc
TOOLKIT_PAUSE_SCALE=0 skips the copier's pauses. See man checkorder, man copyorder, man listdesc.
EOF
