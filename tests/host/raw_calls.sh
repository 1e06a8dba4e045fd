#!/bin/sh
# Fails when a source outside the host layer makes a system call of its own instead of going
# through host::Table(): a word-boundary match of a call's name followed by "(", bare or as
# ::name( or std::name(, in the code of a line (comments and string literals taken out first).
# A member call (file.read(), p->close()) and a host:: call are not matches.
# Usage: raw_calls.sh SOURCE_DIR
source_dir=${1:-.}
cd "$source_dir" || exit 2

# Everything the table holds, and the other calls that reach the kernel that a program here
# might reach for; the signal set helpers (sigemptyset, sigaddset) only fill a mask in memory.
calls='open openat open64 creat close read write pread pwrite readv writev lseek
fstat stat lstat fstatat statx ftruncate truncate fsync fdatasync sync syncfs fchmod chmod
fchown chown lchown futimens utimensat utime utimes fcntl flock ioctl dup dup2 dup3 pipe pipe2
poll ppoll select pselect mmap munmap mprotect msync madvise copy_file_range sendfile splice
mkstemp mkostemp mkdtemp tmpfile access faccessat rename renameat renameat2 unlink unlinkat
remove link linkat symlink symlinkat readlink readlinkat realpath getcwd chdir fchdir mkdir
mkdirat rmdir umask opendir fdopendir readdir readdir_r closedir rewinddir scandir getdents64
fork vfork execv execve execvp execvpe execl execlp execle fexecve posix_spawn posix_spawnp
system popen waitpid wait wait3 wait4 waitid kill raise signal sigaction sigprocmask
pthread_sigmask sigsuspend _exit _Exit getpid getppid getuid geteuid getgid getegid setsid
isatty tcgetattr tcsetattr tcgetsid getsid tcgetpgrp tcsetpgrp ttyname getenv setenv unsetenv
putenv secure_getenv clock_gettime gettimeofday time localtime localtime_r nanosleep usleep
sleep alarm getrandom fopen fdopen freopen'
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
