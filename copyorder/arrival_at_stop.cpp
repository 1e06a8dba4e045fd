#include "arrival_at_stop.hpp"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>

#include "program_start.hpp"
#include "short_string.hpp"
#include "stop.hpp"
#include "stops_held.hpp"
#include "system_calls.hpp"

namespace copier {
namespace {

// Everything the stop hook needs, prepared beforehand: it may only make system calls. The hook
// runs from SIGTERM's and SIGHUP's handler, which can reach nothing a caller holds, so this one
// value stands at file scope.
struct ExpectedCopy {
  dos::TextFile* list = nullptr;
  char line[dos::kMaxStringLength + 2] = {};  // with its CR LF
  std::size_t line_size = 0;
  char target[PATH_MAX] = {};
  bool stood_there = false;  // a file of that name was there before the copy
  dev_t device = 0;
  ino_t inode = 0;
  volatile std::sig_atomic_t expecting = 0;
  bool hook_added = false;
};

ExpectedCopy expected;

void SettleAtStop() {
  if (!expected.expecting) return;
  expected.expecting = 0;
  const int exit_code = dos::EndChildForStop();
  // A copy onto a FAT disk: the interpreter says it copied the file once the disk holds it.
  if (expected.target[0] == '\0') {
    if (exit_code == 0) expected.list->WriteForStop(std::string_view(expected.line, expected.line_size));
    return;
  }
  struct stat now {};
  const bool there = host::Lstat(expected.target, &now) == 0 && S_ISREG(now.st_mode);
  // As after every copy: arrived when the interpreter says so and the file stands there.
  if (exit_code == 0 && there) {
    expected.list->WriteForStop(std::string_view(expected.line, expected.line_size));
    return;
  }
  // What the interpreter put in place without saying it copied the file is not listed, so
  // it goes.
  const bool same_as_before =
      expected.stood_there && now.st_dev == expected.device && now.st_ino == expected.inode;
  if (there && !same_as_before) host::Unlink(expected.target);
}

}  // namespace

void ExpectArrival(dos::TextFile& list, std::string_view list_line, std::string_view target) {
  if (!expected.hook_added) {
    dos::AddStopHook(SettleAtStop);
    expected.hook_added = true;
  }
  const dos::StopsHeld held;
  expected.list = &list;
  const std::size_t line_size = std::min(list_line.size(), sizeof expected.line - 2);
  std::memcpy(expected.line, list_line.data(), line_size);
  std::memcpy(expected.line + line_size, "\r\n", 2);
  expected.line_size = line_size + 2;
  const std::size_t target_size = std::min(target.size(), sizeof expected.target - 1);
  std::memcpy(expected.target, target.data(), target_size);
  expected.target[target_size] = '\0';
  struct stat before {};
  expected.stood_there = host::Lstat(expected.target, &before) == 0;
  expected.device = before.st_dev;
  expected.inode = before.st_ino;
  expected.expecting = target_size == target.size() ? 1 : 0;
}

void ArrivalSettled() { expected.expecting = 0; }

}  // namespace copier
