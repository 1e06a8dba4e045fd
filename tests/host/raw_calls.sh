#!/bin/sh
# Fails when a source outside the host layer makes a system call of its own instead of going
# through host::Table(): a word-boundary match of a call's name followed by "(", bare or as
# ::name( or std::name(, in the code of a line (comments and string literals taken out first).
# A member call (file.read(), p->close()) and a host:: call are not matches.
# Usage: raw_calls.sh SOURCE_DIR
source_dir=${1:-.}
here=$(cd "$(dirname "$0")" && pwd) || exit 2
cd "$source_dir" || exit 2

# Everything the table holds, read off its list (the first word of each HOST_CALL), with the
# C library calls behind the two entries named otherwise (clone, _exit); and the other calls
# that reach the kernel that a program here might reach for, which the table does not hold.
# The signal set helpers (sigemptyset, sigaddset) only fill a mask in memory.
list=$here/../../common/host/system_call_list.hpp
table=$(sed -nE 's/^[[:space:]]*HOST_CALL\(([a-z_0-9]+),.*/\1/p' "$list")
[ -n "$table" ] || { echo "no calls read from $list"; exit 2; }
calls="$table clone _exit"' openat open64 creat pwrite readv writev fstatat statx truncate sync
syncfs chmod chown lchown utimensat utime utimes dup dup3 pipe select pselect mprotect msync
madvise sendfile splice mkstemp mkdtemp tmpfile renameat renameat2 unlinkat remove link
symlinkat readlinkat chdir fchdir mkdirat rmdir fdopendir readdir_r rewinddir scandir fork
vfork execv execvp execvpe execl execlp execle fexecve posix_spawn system popen wait wait3
wait4 signal pthread_sigmask sigsuspend _Exit getuid getgid setsid tcgetpgrp tcsetpgrp ttyname
setenv unsetenv putenv secure_getenv gettimeofday localtime usleep sleep alarm syscall fopen
fdopen freopen'
pattern=$(printf '%s\n' $calls | paste -sd'|')

# The code part of each line: string and character literals emptied, // and one-line /* */
# comments dropped, then the lines inside a block comment dropped.
code_of() {
  sed -E -e 's/"([^"\\]|\\.)*"/""/g' -e "s/'([^'\\\\]|\\\\.)*'/''/g" \
         -e 's://.*$::' -e 's:/\*.*\*/::g' "$1" |
    awk '/\/\*/ { inside = 1; sub(/\/\*.*$/, ""); print; next }
         inside && /\*\// { inside = 0; sub(/^.*\*\//, "") }
         inside { print ""; next }
         { print }'
}

# The sources of a clone (what git tracks), or of any other tree: every C++ source but the
# seam itself and the tests, benchmarks and fuzz targets, which set up and watch from outside.
sources() {
  if [ "$(git rev-parse --show-toplevel 2>/dev/null)" = "$(pwd -P)" ]; then
    git ls-files '*.cpp' '*.hpp' '*.h' '*.cc'
  else
    find . -type f \( -name '*.cpp' -o -name '*.hpp' -o -name '*.h' -o -name '*.cc' \) |
      sed 's:^\./::'
  fi | grep -vE '^(common/host|tests|bench|fuzz|build[^/]*)/'
}

found=0
for file in $(sources); do
  hits=$(code_of "$file" |
         grep -nE "(^|[^A-Za-z0-9_.>:]|[^A-Za-z0-9_:]::|std::)($pattern)[[:space:]]*\(")
  if [ -n "$hits" ]; then
    printf '%s\n' "$hits" | sed "s|^|$file:|"
    found=1
  fi
done
if [ $found -ne 0 ]; then
  echo "raw system calls outside common/host/: call them through host:: (system_calls.hpp)"
  exit 1
fi
echo "no raw system call outside common/host/"
