#!/usr/bin/env bash
# Walks one order over the sample board: check it, split it with a DISK line and copy the
# found files onto two floppies (directories standing in for drives A: and B:; one entry with
# a wrong directory goes to KOPALO.TXT), then write the description letter for the list of
# copied files; then the special edition's order onto two floppies; then an order onto blank
# 1.44 MB floppy images, each filled in turn, read back with mtools and fsck.fat. Runs in a
# scratch directory; the sample board stays as it is.
# With a second argument it leaves there the board of the README's walk by hand: the sample
# board with one large file more, P/104/BIGGAME.ZIP, its order.txt asking for it too (so that
# the order needs two 1.44 MB floppies) and its listing describing it; and it walks that order
# onto two images.
#   demo.sh BIN_DIR [WALK_BOARD]
set -euo pipefail
bin=$(cd "${1:-build/bin}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
walk_board=${2:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The walk's board: 1,456,000 bytes (2,844 clusters of a 1.44 MB floppy, which holds 2,847)
# fit an empty disk but not one that holds the order's nine small files already.
if [ -n "$walk_board" ]; then
  rm -rf "$walk_board"
  cp -r "$here/board" "$walk_board"
  walk_board=$(cd "$walk_board" && pwd)
  awk 'BEGIN { srand(104); for (i = 0; i < 22750; i++) printf "BIGGAME %-55d\n", int(rand() * 1e9) }' \
    >"$walk_board/P/104/BIGGAME.ZIP"
  printf 'BIGGAME.ZIP\r\n' >>"$walk_board/order.txt"
  printf 'BIGGAME.ZIP 1456000  01-02-96  A large game, on a floppy of its own\r\n' \
    >>"$walk_board/P/LISTS/DIR104"
fi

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

echo
echo "== An order onto floppy images (drive A: a slot that \`floppy\` points at an image)"
if ! command -v mcopy >/dev/null || ! PATH="$PATH:/usr/sbin:/sbin" command -v fsck.fat >/dev/null; then
  echo "(skipped: install mtools and dosfstools to fill floppy images)"
else
  export PATH="$PATH:/usr/sbin:/sbin"
  # The sample order's files, and four large ones put in directory 2 of a copy of the board:
  # two fill a disk, and HUGE.ZIP is larger than a whole disk.
  cp -r "$here/board" board
  export DOS_DRIVE_N="$work/board/N" DOS_DRIVE_P="$work/board/P" DOS_DRIVE_A="$work/slotA"
  for big in BIG1:600000 BIG2:600000 BIG3:600000 HUGE:1500000; do
    awk -v n="${big%%:*}" -v size="${big##*:}" 'BEGIN { srand(length(n)); for (i = 0; i < size / 50; i++) printf "%s %-44d\n", n, int(rand() * 1e9) }' >"board/N/2/${big%%:*}.ZIP"
  done
  { head -n 16 found.lst; printf 'BIG1.ZIP\r\n2\r\nBIG2.ZIP\r\n2\r\nHUGE.ZIP\r\n2\r\nBIG3.ZIP\r\n2\r\n'; } >images.lst
  rm -f files.lst KOPALO.TXT
  "$bin/floppy" new A: disk1.img
  echo "== copyorder, answers: 1, images.lst, A:; at \"Out of space\" a new image goes in, then A:"
  "$bin/terminal_keys" "$bin/copyorder" -- 1 images.lst A: "!$bin/floppy new A: disk2.img" A:
  show files.lst
  show KOPALO.TXT
  for disk in 1 2; do
    image="disk$disk.img"
    printf '\n--- %s: fsck.fat -n\n' "$image"
    fsck.fat -n "$image" | tail -n 1
    printf -- '--- %s: mdir\n' "$image"
    MTOOLSRC=/dev/null mdir -i "$image" ::
    # Every file files.lst puts on this disk is on it, byte for byte, and nothing else is.
    listed=$(tr -d '\r' <files.lst | awk -v d="#$disk" '$NF == d { print toupper($1) }' | sort)
    on_disk=$(MTOOLSRC=/dev/null mdir -b -i "$image" :: | sed 's|^::/||' | sort)
    [ "$listed" = "$on_disk" ] || { echo "disk $disk: files.lst and the image differ"; exit 1; }
    for name in $on_disk; do
      source=$(find board -iname "$name" | head -n 1)
      MTOOLSRC=/dev/null mtype -i "$image" "::/$name" | cmp -s - "$source" ||
        { echo "$name on disk $disk differs from $source"; exit 1; }
    done
    echo "disk $disk holds exactly what files.lst lists for it, each file equal to the board's"
  done
  echo
  echo "== listdesc, from that files.lst"
  "$bin/listdesc"
  head -n 20 files.dsc | tr -d '\r'
fi

if [ -n "$walk_board" ] && command -v mcopy >/dev/null; then
  echo
  echo "== The README's walk by hand, on $walk_board: BIGGAME.ZIP needs a second floppy"
  mkdir "$work/walk" && cd "$work/walk"
  export DOS_DRIVE_R="$walk_board/R" DOS_DRIVE_N="$walk_board/N" DOS_DRIVE_P="$walk_board/P"
  export DOS_DRIVE_A="$PWD/slotA"
  cp "$walk_board/order.txt" "$walk_board/finddsc.drs" . && cp "$walk_board/R/ARLO/DIRLIST" DIRLIST
  ln -s "$bin/COMMAND.COM" COMMAND.COM
  "$bin/checkorder" order.txt found.lst >/dev/null
  "$bin/floppy" new A: disk1.img
  echo "== copyorder, answers: 1, found.lst, A:; at \"Out of space\" floppy new A: disk2.img, then A:"
  "$bin/terminal_keys" "$bin/copyorder" -- 1 found.lst A: "!$bin/floppy new A: disk2.img" A:
  show files.lst
  "$bin/floppy" show A:
  cd "$work"
fi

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
Onto floppy images instead of a directory: DOS_DRIVE_A=\$PWD/slotA; floppy new A: disk1.img;
answer A: and, at "Out of space, enter new disk.", run floppy new A: disk2.img and answer A: again.
EOF
if [ -n "$walk_board" ]; then
  cat <<EOF
The board $walk_board has the large BIGGAME.ZIP in its order: there the order needs the
second image (the walk in the README, "A walk by hand").
EOF
fi
cat <<EOF
TOOLKIT_PAUSE_SCALE=0 skips the copier's pauses. See man checkorder, man copyorder, man listdesc,
man floppy.
EOF
