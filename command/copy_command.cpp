#include "copy_command.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>

#include "board/interpreter_messages.hpp"
#include "copy_source.hpp"
#include "fat_transfer.hpp"
#include "file_transfer.hpp"
#include "host/system_calls.hpp"
#include "messages.hpp"
#include "names/dos_names.hpp"
#include "names/names_in_directory.hpp"
#include "reasons.hpp"
#include "run/stoppable_wait.hpp"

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

// Where the copy goes: a file in an existing directory. An existing entry there is replaced
// as an entry: a link is never followed, so what it leads to stays as it was.
Target FindTarget(names::Names& names, std::string_view dest, const std::string& name) {
  Target target;
  const names::HostName resolved = names::ResolveDosName(names, dest);
  if (resolved.drive_missing) {
    TellMissingDrive(names, dest, resolved);
    return Problem(Outcome::kInvalidDrive);
  }
  if (HasWildcard(dest)) return Problem(Outcome::kCreationError);
  if (resolved.missing == names::Missing::kPath) {
    TellLoop(dest, resolved);
    return Problem(Outcome::kPathNotFound);
  }
  if (resolved.is_directory) {
    // A floppy being filled changes with every copy: the name is looked up alone, the
    // directory read only when the name is not there as spelled.
    const names::DirectoryMatch match = names::FindEntry(names, resolved.path, name);
    target.path = resolved.path;
    if (target.path.back() != '/') target.path += '/';
    target.path += match.kind == names::EntryKind::kMissing ? name : match.name;
    target.exists = match.kind != names::EntryKind::kMissing;
  } else if (resolved.missing == names::Missing::kFile) {
    // "B:\ORDER\" names a directory; when there is none the copy has nowhere to go.
    if (!dest.empty() && IsSeparator(dest.back())) return Problem(Outcome::kPathNotFound);
    target.path = resolved.path;
  } else {
    // "B:\ORDER\" names a directory: a file (or a link that leads nowhere) of that name is
    // no place to copy into, and is never replaced by the copy.
    if (!dest.empty() && IsSeparator(dest.back())) {
      TellLoop(dest, resolved);
      return Problem(Outcome::kPathNotFound);
    }
    target.path = resolved.path;
    target.exists = true;
  }
  return target;
}

// A file without its owner's write bit is read-only, for everyone: the DOS attribute.
bool WritableFile(const struct stat& st, const std::string& path) {
  if (!(st.st_mode & S_IWUSR)) return false;
  return host::Geteuid() == 0 || host::Faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

// A new file gets the source's permission bits under the umask, as the host's own copy
// gives them; set-user and set-group bits never pass to a copy.
mode_t NewFileMode(const struct stat& source) {
  const mode_t mask = host::Umask(0);
  host::Umask(mask);
  return source.st_mode & (0777 | S_ISVTX) & ~mask;
}

}  // namespace

Outcome OpenHostSource(names::Names& names, std::string_view source_name, CopySource& source) {
  const names::HostName resolved = names::ResolveDosName(names, source_name);
  if (resolved.drive_missing) {
    TellMissingDrive(names, source_name, resolved);
    return Outcome::kInvalidDrive;
  }
  if (HasWildcard(source_name)) return Outcome::kNotFound;
  if (resolved.missing != names::Missing::kNone || !resolved.regular_file) {
    TellLoop(source_name, resolved);
    return Outcome::kNotFound;
  }

  source.fd = run::WaitUnlessStopped(
      [&] { return host::Open(resolved.path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY); });
  if (source.fd < 0)
    return errno == EACCES || errno == EPERM ? Outcome::kAccessDenied : Outcome::kNotFound;
  if (host::Fstat(source.fd, &source.st) != 0 || !S_ISREG(source.st.st_mode))
    return Outcome::kNotFound;
  source.name = BaseName(resolved.path);
  return Outcome::kCopied;
}

namespace {

// Where the copy goes and with which modes, as the destination stands now.
Placement PlaceCopy(names::Names& names, const CopySource& source, std::string_view dest_name) {
  const Target target = FindTarget(names, dest_name, source.name);
  Placement place{target.problem, target.path, NewFileMode(source.st)};
  struct stat old {};
  const bool there = target.exists && host::Lstat(target.path.c_str(), &old) == 0;
  // A link in the destination's place, dangling or not, is replaced like a missing file.
  if (place.problem == Outcome::kCopied && target.exists && !(there && S_ISLNK(old.st_mode))) {
    if (!there || !S_ISREG(old.st_mode))
      place.problem = Outcome::kAccessDenied;
    else if (old.st_dev == source.st.st_dev && old.st_ino == source.st.st_ino)
      place.problem = Outcome::kOntoItself;
    else if (!WritableFile(old, target.path))
      place.problem = Outcome::kAccessDenied;
    // A replaced file keeps its modes, less the set-user and set-group bits, which are not
    // the new content's to have.
    place.mode = old.st_mode & (0777 | S_ISVTX);
  }
  return place;
}

}  // namespace

Outcome CopyOntoHost(names::Names& names, const CopySource& source, std::string_view dest_name) {
  const Placement first = PlaceCopy(names, source, dest_name);
  if (first.problem != Outcome::kCopied) return first.problem;
  // Looked at again just before the copy takes its name, with the directory held: another
  // interpreter may have copied a file of that name meanwhile, in another letter case, and
  // that file is then the one replaced.
  return TransferFile(source.fd, source.st, first,
                      [&] { return PlaceCopy(names, source, dest_name); });
}

namespace {

Outcome Copy(names::Names& names, std::string_view source_name, std::string_view dest_name) {
  if (const std::optional<Outcome> on_fat = CopyIfOnFatVolume(names, source_name, dest_name))
    return *on_fat;
  CopySource source;
  const Outcome opened = OpenHostSource(names, source_name, source);
  if (opened != Outcome::kCopied) return opened;
  return CopyOntoHost(names, source, dest_name);
}

}  // namespace

void SayOutcome(Outcome outcome, std::string_view source) {
  switch (outcome) {
    case Outcome::kCopied: Say(board::message::kOneCopied); return;
    case Outcome::kInvalidDrive: Say(board::message::kInvalidDrive); return;
    case Outcome::kNotFound: Say(board::message::kFileNotFound, source); break;
    case Outcome::kNoSpace: Say(board::message::kNoSpace); break;
    case Outcome::kOntoItself: Say(board::message::kOntoItself); break;
    case Outcome::kAccessDenied: Say(board::message::kAccessDenied); break;
    case Outcome::kPathNotFound: Say(board::message::kPathNotFound); break;
    case Outcome::kCreationError: Say(board::message::kFileCreation); break;
    case Outcome::kReadFault: Say(board::message::kReadFault); break;
  }
  Say(board::message::kNoneCopied);
}

bool CopyCommand(names::Names& names, const CommandLine& line) {
  if (line.word_count < 2) {
    Say(board::message::kParameterMissing);
    return false;
  }
  if (line.word_count > 3) {
    Say(board::message::kTooManyParameters);
    return false;
  }
  const std::string_view source = line.words[1].view();
  const std::string_view dest = line.word_count == 3 ? line.words[2].view() : "";
  const Outcome outcome = Copy(names, source, dest);
  SayOutcome(outcome, source);
  return outcome == Outcome::kCopied;
}

}  // namespace command
