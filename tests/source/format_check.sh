#!/bin/sh
# Every C and C++ source of the tree as clang-format writes it with the tree's .clang-format:
# any difference fails, naming the file and line. Without clang-format the check is skipped
# (exit 77, which ctest counts as skipped), saying so.
# Usage: format_check.sh SOURCE_DIR FOLDER...
root=$1
shift
if ! command -v clang-format >/dev/null 2>&1; then
  echo "clang-format is not installed (Debian: apt-get install clang-format): check skipped"
  exit 77
fi
cd "$root" || exit 1
files=$(find "$@" -path '*/build*' -prune -o -type f \
          \( -name '*.cpp' -o -name '*.hpp' -o -name '*.h' -o -name '*.c' \) -print | sort)
[ -n "$files" ] || { echo "no sources found under $*"; exit 1; }
# shellcheck disable=SC2086 # one word per file: the tree's names hold no blanks
if ! clang-format --style=file --dry-run -Werror $files; then
  echo "sources not formatted as .clang-format says: run clang-format -i on the files above"
  exit 1
fi
echo "$(echo "$files" | wc -l) sources formatted as .clang-format says ($(clang-format --version))"
