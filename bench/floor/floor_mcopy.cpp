// The floor of an order copied onto a FAT image: mcopy started once for every file, straight
// onto the image under the file's name, with the environment COMMAND.COM gives mtools, and
// nothing else (no listing, no check, no sync); with --sync, the image is synced after each
// copy as well (fdatasync), as COMMAND.COM does before it tells a copy copied.
//
//   floor_mcopy [--sync] IMAGE FILE...
//
// Exits 1 when a copy failed, so that a floor that failed cannot pass for a fast one.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

int main(int argc, char** argv) {
  const bool sync = argc > 1 && std::strcmp(argv[1], "--sync") == 0;
  if (sync) {
    --argc;
    ++argv;
  }
  if (argc < 3) return 2;
  const int image = ::open(argv[1], O_RDWR | O_CLOEXEC);
  if (image < 0) return 1;
  const char* path = std::getenv("PATH");
  const std::string path_entry = std::string("PATH=") + (path != nullptr ? path : "/usr/bin:/bin");
  std::vector<const char*> env = {path_entry.c_str(), "HOME=/dev/null",   "MTOOLSRC=/dev/null",
                                  "LC_ALL=C",         "MTOOLS_NO_VFAT=1", nullptr};
  for (int i = 2; i < argc; ++i) {
    const char* slash = std::strrchr(argv[i], '/');
    const std::string target = std::string("::/") + (slash != nullptr ? slash + 1 : argv[i]);
    const char* args[] = {"mcopy", "-i", argv[1], "-m",           "-D",
                          "o",     "--", argv[i], target.c_str(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "mcopy", nullptr, nullptr, const_cast<char**>(args),
                     const_cast<char**>(env.data())) != 0)
      return 1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return 1;
    if (sync && ::fdatasync(image) != 0) return 1;
  }
  return 0;
}
