#!/usr/bin/env bash
# Walks one order over the sample board: check it, then write the description letter for the
# list of copied files. Runs in a scratch directory; the sample board stays as it is.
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

# The copier writes files.lst as it copies; this is the list it writes for the found files,
# all on the first floppy.
{
  printf '%s\r\n' "These are the files you ordered from the Skyport 4 BBS" \
    "that we could find with the names and directory numbers" \
    "that you supplied us with. In some cases we may have sub-" \
    "stituted files of one kind with another of the same kind " \
    "if we could not find the one you mentioned. Enjoy and thanks!" "" "" \
    "$(printf -- '-%.0s' $(seq 64))"
  tr -d '\r' <found.lst | paste - - | while IFS=$'\t' read -r name dir; do
    printf '%-20s [Dir %s]  is on disk #1\r\n' "${name^^}" "$dir"
  done
  printf '%s\r\n' "$(printf -- '-%.0s' $(seq 64))"
} >files.lst
show files.lst

echo
echo "== listdesc"
"$bin/listdesc"
show files.dsc

echo
echo "== pairpick order.txt found.lst picked.txt"
"$bin/pairpick" order.txt found.lst picked.txt
show picked.txt
