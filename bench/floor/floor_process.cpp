// The floors of the program benchmarks, as a process of its own built like the programs, so
// that a program and its floor both pay for a process start:
//
//   floor_process read COUNT PATH [COUNT PATH]...  opens each PATH and reads it with a 64 KiB
//                                                   buffer, COUNT times, in the order given
//   floor_process scan DIR... -- NAME...           reads each directory once, then stats
//                                                   DIR/NAME for every directory and name
//   floor_process copy SOURCE DEST                  copies a file with a 64 KiB buffer and
//                                                   syncs it and its directory
//
// It exits 1 when a file cannot be read or a directory listed (or none is given), so that a
// floor that did not do its work cannot pass for a fast one.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

char buffer[64 * 1024];

bool ReadWhole(const char* path) {
  const int fd = ::open(path, O_RDONLY);
  if (fd < 0) return false;
  ssize_t got;
  while ((got = ::read(fd, buffer, sizeof buffer)) > 0) {}
  ::close(fd);
  return got == 0;
}

bool ListOnce(const std::string& dir) {
  DIR* handle = ::opendir(dir.c_str());
  if (handle == nullptr) return false;
  while (::readdir(handle) != nullptr) {}
  ::closedir(handle);
  return true;
}

int DirectoriesAndNames(int argc, char** argv) {
  std::vector<std::string> dirs;
  int i = 2;
  for (; i < argc && std::string_view(argv[i]) != "--"; ++i) dirs.emplace_back(argv[i]);
  for (const std::string& dir : dirs)
    if (!ListOnce(dir)) return 1;
  // A name in another case than on disk is not found as spelled: the stats may all miss.
  struct stat st {};
  std::string path;
  for (const std::string& dir : dirs)
    for (int n = i + 1; n < argc; ++n) {
      path.assign(dir).append("/").append(argv[n]);
      (void)::stat(path.c_str(), &st);
    }
  return dirs.empty() ? 1 : 0;
}

// The destination's directory synced, as COMMAND.COM syncs the copy's entry.
bool SyncDirectoryOf(const char* path) {
  const std::string_view whole = path;
  const auto slash = whole.rfind('/');
  const std::string directory =
      slash == std::string_view::npos ? "." : std::string(whole.substr(0, slash ? slash : 1));
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  return synced;
}

// The bytes and then the entry on the disk before it counts as copied, as COMMAND.COM does.
int Copy(const char* source, const char* dest) {
  const int in = ::open(source, O_RDONLY);
  const int out = ::open(dest, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (in < 0 || out < 0) return 1;
  ssize_t got;
  while ((got = ::read(in, buffer, sizeof buffer)) > 0)
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = ::write(out, buffer + done, static_cast<std::size_t>(got - done));
      if (put <= 0) return 1;
      done += put;
    }
  ::close(in);
  const bool synced = ::fsync(out) == 0;
  return ::close(out) == 0 && got == 0 && synced && SyncDirectoryOf(dest) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view mode = argc > 1 ? argv[1] : "";
  if (mode == "read") {
    for (int i = 2; i + 1 < argc; i += 2)
      for (long times = std::atol(argv[i]); times > 0; --times)
        if (!ReadWhole(argv[i + 1])) return 1;
    return 0;
  }
  if (mode == "copy" && argc == 4) return Copy(argv[2], argv[3]);
  if (mode == "scan") return DirectoriesAndNames(argc, argv);
  std::fprintf(
      stderr,
      "usage: floor_process read COUNT PATH... | scan DIR... -- NAME... | copy SOURCE DEST\n");
  return 2;
}
