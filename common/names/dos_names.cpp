#include "names/dos_names.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "host/interrupted_call.hpp"
#include "host/system_calls.hpp"
#include "names/dir_listing.hpp"
#include "names/drive_map.hpp"
#include "names/names.hpp"
#include "run/run_error.hpp"
#include "run/stoppable_wait.hpp"

namespace names {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool AllDots(std::string_view s) { return s.find_first_not_of('.') == std::string_view::npos; }

void AppendComponent(std::string& path, std::string_view component) {
  if (!path.empty() && path.back() != '/') path += '/';
  path += component;
}

// The components of a name: at most one per two of its 79 characters, plus one.
struct Components {
  std::array<std::string_view, kMaxNameLength / 2 + 1> part;
  std::size_t count = 0;
  std::size_t size() const { return count; }
  bool empty() const { return count == 0; }
  std::string_view operator[](std::size_t i) const { return part[i]; }
  void push_back(std::string_view p) { part[count++] = p; }
};

std::string Joined(std::string base, const Components& parts, std::size_t from, std::size_t to) {
  for (std::size_t i = from; i < to; ++i) AppendComponent(base, parts[i]);
  return base;
}

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return host::Stat(path.empty() ? "." : path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Exists(const std::string& path) {
  struct stat st {};
  return host::Lstat(path.c_str(), &st) == 0;
}

void FillKind(HostName& result, EntryKind kind) {
  if (kind == EntryKind::kUnknown) {
    struct stat st {};
    if (host::Stat(result.path.c_str(), &st) != 0) return;
    kind = S_ISREG(st.st_mode)   ? EntryKind::kRegular
           : S_ISDIR(st.st_mode) ? EntryKind::kDirectory
                                 : EntryKind::kOther;
  }
  result.regular_file = kind == EntryKind::kRegular;
  result.is_directory = kind == EntryKind::kDirectory;
}

}  // namespace

namespace {

// One name on its way to a host path: the steps below fill `result`, and the first that
// settles the answer ends the way.
class Resolution {
 public:
  Resolution(Names& names, std::string_view dos_name, bool open_for_reading)
      : names_(names),
        name_(dos_name.substr(0, std::min(dos_name.size(), kMaxNameLength))),
        open_for_reading_(open_for_reading) {}

  HostName Run() {
    if (!SplitDrive()) return std::move(result_);
    SplitComponents();
    // No host file name holds a NUL, and the host would cut the name there: it matches
    // nothing, and nothing is created under it.
    if (name_.find('\0') != std::string_view::npos) {
      Fail(Joined(std::string(base_), parts_, 0, parts_.size()),
           "the name holds a NUL byte, which no file name can", false);
      return std::move(result_);
    }
    if (parts_.empty())
      ResolveDriveOrDirectory();
    else
      ResolveComponents();
    return std::move(result_);
  }

 private:
  // "X:" takes drive X's directory as the base; a leading separator the host's root. False
  // when the drive is not mapped: that is the answer.
  bool SplitDrive() {
    const char letter = DriveLetterOf(name_);
    if (letter != '\0') {
      drive_ = letter;
      const Drive& drive = names_.drives.DriveOf(letter);
      if (drive.absence == DriveAbsence::kUnset) {
        Fail(std::string(name_), std::string("drive ") + drive_ + ": is not mapped; set " +
                                     DriveVariable(drive_) +
                                     " to the host directory that stands for it");
        return false;
      }
      base_ = drive.path;
      name_.remove_prefix(2);
    } else if (!name_.empty() && IsSeparator(name_[0])) {
      base_ = "/";
    }
    return true;
  }

  void SplitComponents() {
    std::size_t start = 0;
    while (start <= name_.size()) {
      std::size_t end = start;
      while (end < name_.size() && !IsSeparator(name_[end])) ++end;
      std::string_view part = name_.substr(start, end - start);
      if (!part.empty() && part.back() == '.' && !AllDots(part)) part.remove_suffix(1);
      start = end + 1;
      if (part.empty()) continue;
      // On a drive "." and ".." are taken here, as DOS takes them: ".." at the drive's root
      // stays there, so no name on a drive ever leads out of its directory. Without a drive
      // the host's own meaning holds.
      if (on_drive() && part == ".") continue;
      if (on_drive() && part == "..") {
        if (!parts_.empty()) --parts_.count;
        continue;
      }
      parts_.push_back(part);
    }
  }

  // The name is a drive or a directory itself.
  void ResolveDriveOrDirectory() {
    const std::string path = base_.empty() ? std::string(".") : std::string(base_);
    struct stat st {};
    if (host::Stat(path.c_str(), &st) != 0) return Fail(path, "directory does not exist");
    // A drive is a directory: one whose variable names a file or a device is not there, so
    // that nothing takes the drive's name for a file to replace.
    if (on_drive() && !S_ISDIR(st.st_mode))
      return Fail(path, std::string("drive ") + drive_ + ": is not there; " +
                            DriveVariable(drive_) + " names no directory");
    result_.path = path;
    result_.is_directory = S_ISDIR(st.st_mode);
    result_.regular_file = S_ISREG(st.st_mode);
  }

  void ResolveComponents() {
    const std::size_t last = parts_.size() - 1;
    // Usually the directories exist as spelled: one look-up in the parent settles it.
    std::string parent;
    parent.reserve(base_.size() + name_.size() + 1);
    parent.append(base_);
    for (std::size_t i = 0; i < last; ++i) AppendComponent(parent, parts_[i]);
    bool parent_ok = false;
    DirectoryMatch match;
    if (AllDots(parts_[last])) {
      parent_ok = IsDirectory(parent);  // else the walk below matches the directories
    } else {
      // The exact spelling first: when it exists, that is the answer, and a directory whose
      // listing is not kept yet need not be read for it.
      if (!names_.listings.HasKeptListing(parent) && FoundAsSpelled(parent, parts_[last])) return;
      match = names_.listings.FindInDirectory(parent, parts_[last], &parent_ok);
    }
    if (!parent_ok) {
      if (!WalkDirectories(parent)) return;
      if (AllDots(parts_[last]))
        parent_ok = IsDirectory(parent);
      else
        match = names_.listings.FindInDirectory(parent, parts_[last], &parent_ok);
      if (!parent_ok)
        return Fail(Joined(parent, parts_, last, parts_.size()),
                    "\"" + (parent.empty() ? std::string(".") : parent) + "\" is not a directory");
    }
    Finish(parent, match);
  }

  // The last component as spelled in `parent`: true when it is there (then it is the
  // answer, opened when asked for reading, and `parent` is moved into it).
  bool FoundAsSpelled(std::string& parent, std::string_view last) {
    const std::size_t parent_length = parent.size();
    AppendComponent(parent, last);
    if (open_for_reading_) {
      // A FIFO's open waits for its writer: Ctrl-C ends that wait.
      const int fd = run::WaitUnlessStopped(
          [&] { return host::Open(parent.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY); });
      if (fd >= 0) {
        result_.path = std::move(parent);
        result_.fd = fd;
        return true;
      }
      // Not there as spelled is looked for case-blind; one that may not be opened is told
      // apart by the look-up, and the caller's own open says why.
    }
    struct stat st {};
    if ((!open_for_reading_ || (errno != ENOENT && errno != ENOTDIR)) &&
        host::Stat(parent.c_str(), &st) == 0) {
      result_.path = std::move(parent);
      result_.regular_file = S_ISREG(st.st_mode);
      result_.is_directory = S_ISDIR(st.st_mode);
      return true;
    }
    parent.resize(parent_length);
    return false;
  }

  // The directories of the name one by one from the base, each matched case-blind, into
  // `parent`. False when one is not there: that is the answer.
  bool WalkDirectories(std::string& parent) {
    parent.assign(base_);
    const std::size_t last = parts_.size() - 1;
    for (std::size_t i = 0; i < last; ++i) {
      if (AllDots(parts_[i])) {
        AppendComponent(parent, parts_[i]);
        continue;
      }
      const DirectoryMatch step = names_.listings.FindInDirectory(parent, parts_[i]);
      if (step.kind == EntryKind::kMissing) {
        Fail(Joined(parent, parts_, i, parts_.size()),
             "directory \"" + Joined(parent, parts_, i, i + 1) + "\" does not exist");
        return false;
      }
      AppendComponent(parent, step.name);
    }
    return true;
  }

  // The last component in its directory `parent`, which is there.
  void Finish(const std::string& parent, const DirectoryMatch& match) {
    const std::size_t last = parts_.size() - 1;
    if (AllDots(parts_[last])) {
      result_.path = Joined(parent, parts_, last, parts_.size());
      FillKind(result_, EntryKind::kUnknown);
      // "." and ".." are always there; "..." is a name like any other.
      if (!result_.regular_file && !result_.is_directory && !Exists(result_.path))
        result_.missing = Missing::kFile;
      return;
    }
    if (match.kind == EntryKind::kMissing) {
      result_.path = Joined(parent, parts_, last, parts_.size());
      result_.missing = Missing::kFile;
      return;
    }
    result_.path = parent;
    AppendComponent(result_.path, match.name);
    FillKind(result_, match.kind);
  }

  // A directory on the way (or the drive) is not there. Only a name that failed asks whether
  // its drive is there at all; `ask_drive` false keeps the drive out of it.
  void Fail(std::string path, std::string reason, bool ask_drive = true) {
    result_.path = std::move(path);
    result_.missing = Missing::kPath;
    result_.reason = std::move(reason);
    result_.drive_missing =
        ask_drive && on_drive() && !names_.drives.RecheckedDrive(drive_).is_directory();
  }

  bool on_drive() const { return drive_ != '\0'; }

  Names& names_;
  std::string_view name_;
  const bool open_for_reading_;
  char drive_ = '\0';  // the name's drive letter, upper case
  // The drive's directory (the map's own copy, which no step here changes), "/" or nothing.
  std::string_view base_;
  Components parts_;
  HostName result_;
};

}  // namespace

HostName ResolveDosName(Names& names, std::string_view dos_name) {
  return Resolution(names, dos_name, false).Run();
}

HostName ResolveDosNameForReading(Names& names, std::string_view dos_name) {
  return Resolution(names, dos_name, true).Run();
}

bool IsReadableRegularFile(const HostName& name) {
  if (name.missing != Missing::kNone || !name.regular_file) return false;
  // The kernel is asked each time: whether the process may read the file is its answer
  // (root without the capability to pass over permissions may not), never a guess from who
  // the process is.
  if (host::RetryInterrupted(
          [&] { return host::Faccessat(AT_FDCWD, name.path.c_str(), R_OK, AT_EACCESS); }) == 0)
    return true;
  // Not readable, or gone since it was looked up: not there for the program. Any other failure
  // (an I/O error, no memory) says nothing of the file, and taking it for "not there" would
  // report a file not found that is there, or create a report anew over the old one.
  if (errno == EACCES || errno == EPERM || errno == ENOENT || errno == ENOTDIR) return false;
  const int failure = errno;
  run::RunErrorStop(run::error::kDiskReadError,
                    {"look at the file", name.path, name.path, std::strerror(failure)});
}

}  // namespace names
