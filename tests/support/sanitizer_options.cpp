// Linked into every program, test and preloaded library of the sanitizer build (make sanitize),
// whatever environment its starter gave it (the tests start the programs with a few chosen
// variables only). A finding is reported on standard error as usual and ends the process with
// exit code 66, which no program uses; and every sanitizer run time loaded, the address
// sanitizer's and the undefined behaviour sanitizer's each with its own end, leaves a note of
// the process in the build's report folder as it ends it, so that `make sanitize` fails on a
// finding even in a program a test expected to fail, or whose standard error it kept.
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

extern "C" {
const char* __asan_default_options() {
  // A preloaded library (the fault sweep's) comes ahead of the run time, which is allowed.
  return "exitcode=66:detect_leaks=0:verify_asan_link_order=0";
}
const char* __ubsan_default_options() { return "halt_on_error=1:exitcode=66:print_stacktrace=1"; }
}

namespace {

void NoteFinding() {
  char note[256];
  std::snprintf(note, sizeof note, "%s/finding.%d", TOOLKIT_SANITIZER_REPORTS,
                static_cast<int>(::getpid()));
  const int fd = ::open(note, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  char program[4096];
  const ssize_t length = ::readlink("/proc/self/exe", program, sizeof program - 1);
  if (length > 0) {
    program[length] = '\n';
    [[maybe_unused]] const ssize_t put = ::write(fd, program, static_cast<std::size_t>(length) + 1);
  }
  ::close(fd);
}

using SetDeathCallback = void (*)(void (*)());

// Each run time keeps its own end: the callback is given to every loaded object that has one.
int GiveCallback(dl_phdr_info* info, std::size_t, void*) {
  if (info->dlpi_name == nullptr || info->dlpi_name[0] == '\0') return 0;
  void* object = ::dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD);
  if (object == nullptr) return 0;
  if (void* set = ::dlsym(object, "__sanitizer_set_death_callback"))
    reinterpret_cast<SetDeathCallback>(set)(NoteFinding);
  ::dlclose(object);
  return 0;
}

[[gnu::constructor]] void WatchForFindings() { ::dl_iterate_phdr(GiveCallback, nullptr); }

}  // namespace
