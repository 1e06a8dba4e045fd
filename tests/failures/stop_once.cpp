// Preloaded into a program's process: right before its first call of linkat (when the copy is
// given its name, after the name was looked up), the process stops itself (SIGSTOP) and goes
// on only when the test sends SIGCONT. So a test can hold one interpreter between its look-up
// and its naming while another one copies, with no timing.
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

namespace {

bool stopped_once = false;

}  // namespace

extern "C" int linkat(int from_dir, const char* from, int to_dir, const char* to, int flags) {
  static const auto real = reinterpret_cast<int (*)(int, const char*, int, const char*, int)>(
      ::dlsym(RTLD_NEXT, "linkat"));
  if (!stopped_once) {
    stopped_once = true;
    ::kill(::getpid(), SIGSTOP);
  }
  return real(from_dir, from, to_dir, to, flags);
}
