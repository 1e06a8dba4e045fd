#include "arrival_at_stop.hpp"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <string>

#include "base/short_string.hpp"
#include "host/system_calls.hpp"
#include "run/program_start.hpp"
#include "run/stop.hpp"
#include "run/stops_held.hpp"

namespace copier {
namespace {

enum class Settling : int {
  kNothing,   // no copy under way
  kUnderWay,  // the interpreter copies, or is about to
  kLineOwed,  // the copy arrived; its line is being written
};

// Everything the stop hook needs, prepared beforehand: for a directory drive it may only make
// system calls. The hook runs from SIGTERM's and SIGHUP's handler, which can reach nothing a
// caller holds, so this one value stands at file scope.
struct ExpectedCopy {
  files::TextFile* list = nullptr;
  char line[base::kMaxStringLength + 2] = {};  // with its CR LF
  std::size_t line_size = 0;
  char target[PATH_MAX] = {};
  bool stood_there = false;  // a file of that name was there before the copy
  off_t list_end = 0;        // files.lst's whole lines before the copy's line
  dev_t device = 0;
  ino_t inode = 0;
  // A copy onto a FAT disk: the disk and the copy's path there. Only a stop of the run's own
  // (the copier holds the signals back meanwhile) sees these.
  volume::FatVolume* disk = nullptr;
  std::string path_on_disk;
  volatile std::sig_atomic_t settling = static_cast<int>(Settling::kNothing);
  bool hook_added = false;
};

ExpectedCopy expected;

Settling State() { return static_cast<Settling>(static_cast<int>(expected.settling)); }

// Takes a copy onto a FAT disk off it again: its line could not be written.
void RemoveFromDisk() {
  if (expected.disk == nullptr || expected.path_on_disk.empty()) return;
  expected.disk->Run("mdel", {"--", expected.path_on_disk});
  expected.disk->Changed();
  expected.disk->Sync();
}

bool WriteLine() {
  return expected.list->WriteForStop(std::string_view(expected.line, expected.line_size));
}

// What the interpreter put in place is not listed, so it goes; a file that stood there
// before the copy stays.
void RemoveCopyFromDirectory() {
  struct stat now {};
  const bool there = host::Lstat(expected.target, &now) == 0 && S_ISREG(now.st_mode);
  const bool same_as_before =
      expected.stood_there && now.st_dev == expected.device && now.st_ino == expected.inode;
  if (there && !same_as_before) host::Unlink(expected.target);
}

// The copy's line was on its way: a stop before it was handed over (a Ctrl-C noted just
// then) still writes it, one after a write that failed does not.
bool LineWritten() {
  expected.list->FlushForStop();
  return expected.list->WholeLinesEnd() > expected.list_end;
}

void SettleOnVolume(int exit_code) {
  if (State() == Settling::kLineOwed) {
    if (!LineWritten()) RemoveFromDisk();
    return;
  }
  // The interpreter says it copied the file only once the disk holds it.
  if (exit_code == 0 && !WriteLine()) RemoveFromDisk();
}

void SettleInDirectory(int exit_code) {
  if (State() == Settling::kLineOwed) {
    if (!LineWritten()) RemoveCopyFromDirectory();
    return;
  }
  struct stat now {};
  const bool there = host::Lstat(expected.target, &now) == 0 && S_ISREG(now.st_mode);
  // As after every copy: arrived when the interpreter says so and the file stands there.
  if (exit_code == 0 && there && WriteLine()) return;
  RemoveCopyFromDirectory();
}

void SettleAtStop() {
  if (State() == Settling::kNothing) return;
  const int exit_code = run::EndChildForStop();
  if (expected.target[0] == '\0')
    SettleOnVolume(exit_code);
  else
    SettleInDirectory(exit_code);
  expected.settling = static_cast<int>(Settling::kNothing);
}

// The common start of both kinds of copy: the hook, the line, and no exit code yet.
void Expect(files::TextFile& list, std::string_view list_line) {
  if (!expected.hook_added) {
    run::AddStopHook(SettleAtStop);
    expected.hook_added = true;
  }
  expected.list = &list;
  const std::size_t line_size = std::min(list_line.size(), sizeof expected.line - 2);
  std::copy_n(list_line.data(), line_size, expected.line);
  std::copy_n("\r\n", 2, expected.line + line_size);
  expected.line_size = line_size + 2;
  // The previous copy's exit code says nothing of this one, which has not started yet.
  run::ForgetLatestChild();
}

}  // namespace

void ExpectArrival(files::TextFile& list, std::string_view list_line, std::string_view target) {
  const run::StopsHeld held;
  Expect(list, list_line);
  expected.disk = nullptr;
  expected.path_on_disk.clear();
  const std::size_t target_size = std::min(target.size(), sizeof expected.target - 1);
  std::copy_n(target.data(), target_size, expected.target);
  expected.target[target_size] = '\0';
  struct stat before {};
  expected.stood_there = host::Lstat(expected.target, &before) == 0;
  expected.device = before.st_dev;
  expected.inode = before.st_ino;
  // A path too long to keep is never settled here: nothing could be looked up under it.
  const bool kept = target_size == target.size() && target_size > 0;
  expected.settling = static_cast<int>(kept ? Settling::kUnderWay : Settling::kNothing);
}

void ExpectArrivalOnVolume(files::TextFile& list, std::string_view list_line,
                           volume::FatVolume* disk, std::string_view path_on_disk) {
  const run::StopsHeld held;
  Expect(list, list_line);
  expected.target[0] = '\0';
  expected.stood_there = false;
  expected.disk = disk;
  expected.path_on_disk.assign(path_on_disk);
  expected.settling = static_cast<int>(Settling::kUnderWay);
}

void LineOwed() {
  expected.list_end = expected.list->WholeLinesEnd();
  if (State() == Settling::kUnderWay) expected.settling = static_cast<int>(Settling::kLineOwed);
}

void LineOwedOnVolume(volume::FatVolume& disk, std::string_view path_on_disk) {
  expected.list_end = expected.list->WholeLinesEnd();
  expected.disk = &disk;
  expected.path_on_disk.assign(path_on_disk);
  expected.settling = static_cast<int>(Settling::kLineOwed);
}

void ArrivalSettled() { expected.settling = static_cast<int>(Settling::kNothing); }

}  // namespace copier
