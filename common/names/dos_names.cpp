#include "dos_names.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <array>

#include "dir_listing.hpp"
#include "stoppable_wait.hpp"

namespace dos {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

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

std::string Joined(std::string base, const Components& parts,
                   std::size_t from, std::size_t to) {
  for (std::size_t i = from; i < to; ++i) AppendComponent(base, parts[i]);
  return base;
}

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.empty() ? "." : path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

void FillKind(HostName& result, EntryKind kind) {
  if (kind == EntryKind::kUnknown) {
    struct stat st {};
    if (::stat(result.path.c_str(), &st) != 0) return;
    kind = S_ISREG(st.st_mode) ? EntryKind::kRegular
           : S_ISDIR(st.st_mode) ? EntryKind::kDirectory : EntryKind::kOther;
  }
  result.regular_file = kind == EntryKind::kRegular;
  result.is_directory = kind == EntryKind::kDirectory;
}

}  // namespace

namespace {

HostName Resolve(std::string_view dos_name, bool open_for_reading) {
  std::string_view name = dos_name.substr(0, std::min(dos_name.size(), kMaxNameLength));
  HostName result;
  std::string_view base;  // the drive's directory, "/" or nothing
  bool on_drive = false;
  char drive = 0;
  // Only a name that failed asks whether its drive's directory is there at all.
  auto note_missing_drive = [&] {
    struct stat st {};
    result.drive_missing = on_drive && (::stat(std::string(base).c_str(), &st) != 0 ||
                                        !S_ISDIR(st.st_mode));
  };
  if (name.size() >= 2 && IsLetter(name[0]) && name[1] == ':') {
    drive = FoldCase(name[0]);
    char variable[] = "DOS_DRIVE_X";
    variable[sizeof variable - 2] = drive;
    const char* mapped = std::getenv(variable);
    if (mapped == nullptr || *mapped == '\0') {
      result.path.assign(name);
      result.missing = 3;
      result.drive_missing = true;
      result.reason = std::string("drive ") + drive + ": is not mapped; set " + variable +
                      " to the host directory that stands for it";
      return result;
    }
    base = mapped;
    on_drive = true;
    name.remove_prefix(2);
  } else if (!name.empty() && IsSeparator(name[0])) {
    base = "/";
  }

  Components parts;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = start;
    while (end < name.size() && !IsSeparator(name[end])) ++end;
    std::string_view part = name.substr(start, end - start);
    if (!part.empty() && part.back() == '.' && !AllDots(part)) part.remove_suffix(1);
    start = end + 1;
    if (part.empty()) continue;
    // On a drive "." and ".." are taken here, as DOS takes them: ".." at the drive's root
    // stays there, so no name on a drive ever leads out of its directory. Without a drive
    // the host's own meaning holds.
    if (on_drive && part == ".") continue;
    if (on_drive && part == "..") {
      if (!parts.empty()) --parts.count;
      continue;
    }
    parts.push_back(part);
  }

  // No host file name holds a NUL, and the host would cut the name there: it matches nothing,
  // and nothing is created under it.
  if (name.find('\0') != std::string_view::npos) {
    result.path = Joined(std::string(base), parts, 0, parts.size());
    result.missing = 3;
    result.reason = "the name holds a NUL byte, which no file name can";
    return result;
  }

  if (parts.empty()) {  // a drive or directory itself
    result.path = base.empty() ? std::string_view(".") : base;
    struct stat st {};
    if (::stat(result.path.c_str(), &st) != 0) {
      result.missing = 3;
      result.reason = "directory does not exist";
      note_missing_drive();
    } else if (on_drive && !S_ISDIR(st.st_mode)) {
      // A drive is a directory: one whose variable names a file or a device is not there,
      // so that nothing takes the drive's name for a file to replace.
      result.missing = 3;
      result.drive_missing = true;
      result.reason = std::string("drive ") + drive + ": is not there; DOS_DRIVE_" + drive +
                      " names no directory";
    } else {
      result.is_directory = S_ISDIR(st.st_mode);
      result.regular_file = S_ISREG(st.st_mode);
    }
    return result;
  }

  const std::size_t last = parts.size() - 1;
  // Usually the directories exist as spelled: one look-up in the parent settles it.
  const std::size_t base_length = base.size();
  std::string parent;
  parent.reserve(base.size() + name.size() + 1);
  parent.append(base);
  for (std::size_t i = 0; i < last; ++i) AppendComponent(parent, parts[i]);
  bool parent_ok = false;
  DirectoryMatch match;
  if (AllDots(parts[last])) {
    parent_ok = IsDirectory(parent);  // else the walk below matches the directories
  } else {
    // The exact spelling first: when it exists, that is the answer, and a directory whose
    // listing is not kept yet need not be read for it.
    if (!HasKeptListing(parent)) {
      const std::size_t parent_length = parent.size();
      AppendComponent(parent, parts[last]);
      if (open_for_reading) {
        // A FIFO's open waits for its writer: Ctrl-C ends that wait.
        const int fd = WaitUnlessStopped(
            [&] { return ::open(parent.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY); });
        if (fd >= 0) {
          result.path = std::move(parent);
          result.fd = fd;
          return result;
        }
        // Not there as spelled is looked for case-blind below; one that may not be opened
        // is told apart by the look-up, and the caller's own open says why.
      }
      struct stat st {};
      if ((!open_for_reading || (errno != ENOENT && errno != ENOTDIR)) &&
          ::stat(parent.c_str(), &st) == 0) {
        result.path = std::move(parent);
        result.regular_file = S_ISREG(st.st_mode);
        result.is_directory = S_ISDIR(st.st_mode);
        return result;
      }
      parent.resize(parent_length);
    }
    match = FindInDirectory(parent, parts[last], &parent_ok);
  }
  if (!parent_ok) {
    // Walk the directories one by one, each matched case-blind.
    parent.resize(base_length);
    for (std::size_t i = 0; i < last; ++i) {
      if (AllDots(parts[i])) {
        AppendComponent(parent, parts[i]);
        continue;
      }
      DirectoryMatch step = FindInDirectory(parent, parts[i]);
      if (step.kind == EntryKind::kMissing) {
        result.path = Joined(parent, parts, i, parts.size());
        result.missing = 3;
        result.reason = "directory \"" + Joined(parent, parts, i, i + 1) + "\" does not exist";
        note_missing_drive();
        return result;
      }
      AppendComponent(parent, step.name);
    }
    if (AllDots(parts[last]))
      parent_ok = IsDirectory(parent);
    else
      match = FindInDirectory(parent, parts[last], &parent_ok);
    if (!parent_ok) {
      result.path = Joined(parent, parts, last, parts.size());
      result.missing = 3;
      result.reason = "\"" + (parent.empty() ? std::string(".") : parent) + "\" is not a directory";
      note_missing_drive();
      return result;
    }
  }
  if (AllDots(parts[last])) {
    result.path = Joined(parent, parts, last, parts.size());
    FillKind(result, EntryKind::kUnknown);
    // "." and ".." are always there; "..." is a name like any other.
    if (!result.regular_file && !result.is_directory && !Exists(result.path)) result.missing = 2;
    return result;
  }
  if (match.kind == EntryKind::kMissing) {
    result.path = Joined(parent, parts, last, parts.size());
    result.missing = 2;
    return result;
  }
  result.path = parent;
  AppendComponent(result.path, match.name);
  FillKind(result, match.kind);
  return result;
}

}  // namespace

HostName ResolveDosName(std::string_view dos_name) { return Resolve(dos_name, false); }

HostName ResolveDosNameForReading(std::string_view dos_name) { return Resolve(dos_name, true); }

bool IsReadableRegularFile(const HostName& name) {
  if (name.missing != 0 || !name.regular_file) return false;
  static const bool privileged = ::geteuid() == 0;
  if (privileged) return true;
  return ::faccessat(AT_FDCWD, name.path.c_str(), R_OK, AT_EACCESS) == 0;
}

}  // namespace dos
