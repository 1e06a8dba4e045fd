#!/usr/bin/env bash
# Walks one order over the sample board: check it, copy the found files onto a floppy (a
# directory standing in for drive A:), then write the description letter for the list of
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
echo
echo "== copyorder, answers: 1 (By File), found.lst, A:"
"$bin/terminal_keys" "$bin/copyorder" -- 1 found.lst A:
printf '\n--- floppy A:\n'; ls floppy
show files.lst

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
rm -rf floppy/* && cp "$here/board/special.ord" .
"$bin/terminal_keys" "$bin/copyspcl" -- 1 special.ord A: B:
show files.lst
printf '\n--- floppy A:\n'; ls floppy
printf '\n--- floppy B:\n'; ls floppy2
