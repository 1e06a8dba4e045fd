/*
 * Tells whether two names lead to one file by reducing each to a Place and comparing the two.
 * PlaceOf fills either the file's identity, or the identity of its directory plus the entry name,
 * or nothing at all. A Place left empty equals no other, which is how names that cannot be
 * compared answer false.
 */
#include "names/one_file.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "base/case_fold.hpp"
#include "host/system_calls.hpp"
#include "names/directory_of.hpp"
#include "names/dos_names.hpp"
#include "names/volume_names.hpp"

namespace names {
namespace {

struct Identity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const Identity&) const = default;
};

// What a name stands for: the regular file there now, or where nothing is there, the
// directory the file would be made in and its name there.
struct Place {
  std::optional<Identity> file;
  std::optional<Identity> directory;
  std::string entry;
};

// With `regular_only`, a terminal, pipe or device gets no identity, so sharing one is not a clash.
std::optional<Identity> IdentityOf(const struct stat& st, bool regular_only) {
  if (regular_only && !S_ISREG(st.st_mode)) return std::nullopt;
  return Identity{st.st_dev, st.st_ino};
}

Place PlaceOf(Names& names, std::string_view name, int standard_fd) {
  Place place;
  struct stat st {};
  if (name.empty()) {
    if (host::Fstat(standard_fd, &st) == 0) place.file = IdentityOf(st, true);
    return place;
  }
  // Returns the empty Place: a name on a FAT volume has no host inode to compare.
  if (VolumeNameOf(names, name).place != VolumePlace::kNotOnVolume) return place;
  const HostName resolved = ResolveDosName(names, name);
  if (resolved.missing == Missing::kNone) {
    if (host::Stat(resolved.path.c_str(), &st) == 0) place.file = IdentityOf(st, true);
    return place;
  }
  if (resolved.missing != Missing::kFile) return place;
  const std::string& path = resolved.path;
  if (host::Stat(DirectoryOf(path).c_str(), &st) == 0) place.directory = IdentityOf(st, false);
  const auto slash = path.rfind('/');
  place.entry = slash == std::string::npos ? path : path.substr(slash + 1);
  return place;
}

}  // namespace

bool OneFile(Names& names, std::string_view read_name, std::string_view written_name) {
  const Place read = PlaceOf(names, read_name, STDIN_FILENO);
  const Place written = PlaceOf(names, written_name, STDOUT_FILENO);
  // When just one of the two exists the answer is false, without looking at directories.
  if (read.file || written.file) return read.file && written.file && *read.file == *written.file;
  return read.directory && written.directory && *read.directory == *written.directory &&
         base::EqualFolded(read.entry, written.entry);
}

}  // namespace names
