#!/bin/sh
# The raw-call check on a small tree of its own: it must name each raw call planted in the
# code, and none that only a comment, a string, a member call or the seam itself holds.
# Usage: raw_calls_self_test.sh CHECK
check=$1
tree=$(mktemp -d) || exit 2
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/common/files" "$tree/common/host" "$tree/command"
cat > "$tree/common/files/planted.cpp" <<'SOURCE'
int Quiet(TextFile& file) {
  // ::open( in a comment is no call, nor is "unlink(" in a string
  file.read(buffer); handle->close(); host::Open(path, O_RDONLY);
  /* a block comment with write(fd, x, 1) on one line */
  return host::Fsync(fd);
}
int Raw() {
  const int fd = ::open(path, O_RDONLY);
  if (host::Close(fd) == 0 && ::rename(a, b) == 0) return 1;
  const char* home = std::getenv("HOME");
  return fstat (fd, &st);
}
SOURCE
cat > "$tree/command/planted.hpp" <<'SOURCE'
/*
 * A comment of many lines that names ::kill(pid, 9) and waitpid(pid)
 */
inline void Raw() { sigprocmask(SIG_BLOCK, &set, nullptr); }
SOURCE
cat > "$tree/common/host/seam.cpp" <<'SOURCE'
int OpenFile(const char* p, int f, mode_t m) { return ::open(p, f, m); }
SOURCE
output=$("$check" "$tree") && { echo "the check passed a tree with raw calls:"; echo "$output"; exit 1; }
expected='common/files/planted.cpp:8:
common/files/planted.cpp:9:
common/files/planted.cpp:10:
common/files/planted.cpp:11:
command/planted.hpp:4:'
got=$(printf '%s\n' "$output" | grep -oE '^[^:]+:[0-9]+:' | sort)
if [ "$got" != "$(printf '%s\n' "$expected" | sort)" ]; then
  echo "expected the raw calls at:"; echo "$expected"; echo "the check said:"; echo "$output"
  exit 1
fi
echo "the check names every planted raw call and nothing else"
