#include "copy_command.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>

#include "dir_listing.hpp"
#include "dos_names.hpp"
#include "file_transfer.hpp"
#include "messages.hpp"

namespace command {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool HasWildcard(std::string_view name) { return name.find_first_of("*?") != name.npos; }

std::string BaseName(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

struct Target {
  Outcome problem = Outcome::kCopied;  // kCopied: none
  std::string path;
  bool exists = false;
};

Target Problem(Outcome outcome) {
  Target target;
  target.problem = outcome;
  return target;
}

// Where the copy goes: a file in an existing directory. An existing file that is a link is
// replaced where the link leads, as writing through it would.
Target FindTarget(std::string_view dest, const std::string& source_path) {
  Target target;
  const dos::HostName resolved = dos::ResolveDosName(dest);
  if (resolved.drive_missing) return Problem(Outcome::kInvalidDrive);
  if (HasWildcard(dest)) return Problem(Outcome::kCreationError);
  if (resolved.missing == 3) return Problem(Outcome::kPathNotFound);
  if (resolved.is_directory) {
    const std::string name = BaseName(source_path);
    const dos::DirectoryMatch match = dos::FindInDirectory(resolved.path, name);
    target.path = resolved.path;
    if (target.path.back() != '/') target.path += '/';
    target.path += match.kind == dos::EntryKind::kMissing ? name : match.name;
    target.exists = match.kind != dos::EntryKind::kMissing;
  } else if (resolved.missing == 2) {
    // "B:\ORDER\" names a directory; when there is none the copy has nowhere to go.
    if (!dest.empty() && IsSeparator(dest.back())) return Problem(Outcome::kPathNotFound);
    target.path = resolved.path;
  } else {
    target.path = resolved.path;
    target.exists = true;
  }
  if (target.exists) {
    char real[PATH_MAX];
    if (::realpath(target.path.c_str(), real) == nullptr) return Problem(Outcome::kAccessDenied);
    target.path = real;
  }
  return target;
}

// A file without its owner's write bit is read-only, for everyone: the DOS attribute.
bool WritableFile(const struct stat& st, const std::string& path) {
  if (!(st.st_mode & S_IWUSR)) return false;
  return ::geteuid() == 0 || ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

Outcome Copy(std::string_view source_name, std::string_view dest_name) {
  const dos::HostName source = dos::ResolveDosName(source_name);
  if (source.drive_missing) return Outcome::kInvalidDrive;
  if (HasWildcard(source_name)) return Outcome::kNotFound;
  if (source.missing != 0 || !source.regular_file) return Outcome::kNotFound;

  const int source_fd = ::open(source.path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (source_fd < 0)
    return errno == EACCES || errno == EPERM ? Outcome::kAccessDenied : Outcome::kNotFound;
  struct stat source_stat {};
  Outcome outcome = Outcome::kNotFound;
  if (::fstat(source_fd, &source_stat) == 0 && S_ISREG(source_stat.st_mode)) {
    const Target target = FindTarget(dest_name, source.path);
    outcome = target.problem;
    mode_t mode = NewFileMode();
    struct stat old {};
    if (outcome == Outcome::kCopied && target.exists) {
      if (::stat(target.path.c_str(), &old) != 0 || !S_ISREG(old.st_mode))
        outcome = Outcome::kAccessDenied;
      else if (old.st_dev == source_stat.st_dev && old.st_ino == source_stat.st_ino)
        outcome = Outcome::kOntoItself;
      else if (!WritableFile(old, target.path))
        outcome = Outcome::kAccessDenied;
      mode = old.st_mode & 07777;  // a replaced file keeps its modes
    }
    if (outcome == Outcome::kCopied)
      outcome = TransferFile(source_fd, source_stat, target.path, mode);
  }
  ::close(source_fd);
  return outcome;
}

}  // namespace

void SayOutcome(Outcome outcome, std::string_view source) {
  switch (outcome) {
    case Outcome::kCopied: Say(message::kOneCopied); return;
    case Outcome::kInvalidDrive: Say(message::kInvalidDrive); return;
    case Outcome::kNotFound: Say(message::kFileNotFound, source); break;
    case Outcome::kNoSpace: Say(message::kNoSpace); break;
    case Outcome::kOntoItself: Say(message::kOntoItself); break;
    case Outcome::kAccessDenied: Say(message::kAccessDenied); break;
    case Outcome::kPathNotFound: Say(message::kPathNotFound); break;
    case Outcome::kCreationError: Say(message::kFileCreation); break;
    case Outcome::kReadFault: Say(message::kReadFault); break;
  }
  Say(message::kNoneCopied);
}

bool CopyCommand(const CommandLine& line) {
  if (line.word_count < 2) {
    Say(message::kParameterMissing);
    return false;
  }
  if (line.word_count > 3) {
    Say(message::kTooManyParameters);
    return false;
  }
  const std::string_view source = line.words[1].view();
  const std::string_view dest = line.word_count == 3 ? line.words[2].view() : "";
  const Outcome outcome = Copy(source, dest);
  SayOutcome(outcome, source);
  return outcome == Outcome::kCopied;
}

}  // namespace command
