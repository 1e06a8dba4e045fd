/*
 * Answers case-blind name look-ups in a host directory from an in-memory copy of its entries,
 * indexed by a hash of the folded name. A look-up first stats the directory, then takes a kept
 * listing whose path, identity and times still match that stat, or reads the directory anew. The
 * fresh listing replaces a kept one only if the directory's last change is old enough; otherwise
 * it serves that one answer. The stat has to come before the read: a change made during the read
 * then leaves the listing with outdated times, so it fails to match next time.
 */
#include "names/dir_listing.hpp"

#include <dirent.h>
#include <sys/stat.h>
#include <cerrno>
#include <cstring>
#include <ctime>

#include <array>
#include <cstdint>
#include <vector>

#include "host/system_calls.hpp"
#include "names/dos_names.hpp"
#include "run/run_error.hpp"

namespace names {
namespace {

constexpr std::size_t kKeptListings = 8;

// FNV-1a over the folded bytes, so spellings that differ only in letter case get the same hash and
// share one probe chain.
std::uint32_t FoldedHash(std::string_view name) {
  std::uint32_t hash = 2166136261u;
  for (char c : name) {
    hash ^= static_cast<unsigned char>(base::FoldCase(c));
    hash *= 16777619u;
  }
  return hash;
}

bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// A directory that cannot be read is never taken for an empty one: what it holds is not known,
// and a name looked for there is not "not found". The stop names the directory.
[[noreturn]] void CannotRead(const char* directory, int errno_value,
                             base::SourcePlace where = base::SourcePlace::current()) {
  run::RunErrorStop(errno_value == EACCES || errno_value == EPERM ? run::error::kAccessDenied
                                                                  : run::error::kDiskReadError,
                    {"read the directory", directory, "", std::strerror(errno_value)}, where);
}

struct Listing {
  struct Entry {
    std::uint32_t offset;
    std::uint32_t hash;
    std::uint16_t length;
    EntryKind kind;
  };

  std::string directory;
  dev_t device = 0;
  ino_t inode = 0;
  timespec modified{};
  timespec changed{};
  std::uint64_t last_use = 0;
  bool valid = false;
  std::string names;  // every entry's name, back to back
  std::vector<Entry> entries;
  std::vector<std::uint32_t> slots;  // open addressing by folded hash: entry index + 1, 0 empty

  // The change time is compared too, since a program can set the modification time back but not
  // that one. The path is compared as spelled, so one directory reached by two spellings takes two
  // listings.
  bool Matches(const std::string& dir, const struct stat& st) const {
    return valid && st.st_dev == device && st.st_ino == inode && SameTime(st.st_mtim, modified) &&
           SameTime(st.st_ctim, changed) && dir == directory;
  }

  std::string_view NameOf(const Entry& e) const { return {names.data() + e.offset, e.length}; }

  void Read(const std::string& dir, const struct stat& st) {
    // Cleared before anything else, so that a read that stops halfway leaves no listing that could
    // match.
    valid = false;
    names.clear();
    entries.clear();
    const char* path = dir.empty() ? "." : dir.c_str();
    DIR* handle = host::Opendir(path);
    if (handle == nullptr) CannotRead(path, errno);
    for (;;) {
      // readdir returns null both at the end and on failure; only an errno cleared beforehand
      // tells them apart.
      errno = 0;
      const dirent* d = host::Readdir(handle);
      if (d == nullptr) {
        if (errno == 0) break;
        // Saved first because closedir may overwrite errno.
        const int failure = errno;
        host::Closedir(handle);
        CannotRead(path, failure);
      }
      std::string_view name(d->d_name);
      if (name == "." || name == "..") continue;
      EntryKind kind = EntryKind::kOther;
      switch (d->d_type) {
        case DT_REG: kind = EntryKind::kRegular; break;
        case DT_DIR: kind = EntryKind::kDirectory; break;
        // The entry alone does not say what a link leads to; kUnknown makes the caller stat the
        // path.
        case DT_LNK:
        case DT_UNKNOWN: kind = EntryKind::kUnknown; break;
        default: break;
      }
      // An offset and not a pointer, since `names` may move as it grows.
      entries.push_back({static_cast<std::uint32_t>(names.size()), FoldedHash(name),
                         static_cast<std::uint16_t>(name.size()), kind});
      names.append(name);
    }
    host::Closedir(handle);
    // A power of two at least twice the entry count: 8 entries get 16 slots, 9 get 32. The mask
    // can then stand for a modulo, and an empty slot always remains to end a probe.
    std::size_t size = 16;
    while (size < entries.size() * 2) size *= 2;
    slots.assign(size, 0);
    for (std::uint32_t i = 0; i < entries.size(); ++i) {
      std::size_t slot = entries[i].hash & (size - 1);
      while (slots[slot] != 0) slot = (slot + 1) & (size - 1);
      slots[slot] = i + 1;
    }
    directory = dir;
    device = st.st_dev;
    inode = st.st_ino;
    modified = st.st_mtim;
    changed = st.st_ctim;
    valid = true;
  }

  // Needs a listing that Read has filled, as the mask comes from the table's size. An exact
  // spelling returns at once; a folded match is only remembered, because the exact one may sit
  // later in the chain. With "README" and "ReadMe" present, "readme" gives "README", the lower in
  // byte order.
  DirectoryMatch Find(std::string_view name) const {
    const std::uint32_t hash = FoldedHash(name);
    const std::size_t mask = slots.size() - 1;
    const Entry* best = nullptr;
    for (std::size_t slot = hash & mask; slots[slot] != 0; slot = (slot + 1) & mask) {
      const Entry& e = entries[slots[slot] - 1];
      if (e.hash != hash || e.length != name.size()) continue;
      const std::string_view candidate = NameOf(e);
      if (candidate == name) return {std::string(candidate), e.kind};
      if (base::EqualFolded(candidate, name) && (best == nullptr || candidate < NameOf(*best)))
        best = &e;
    }
    if (best == nullptr) return {};
    return {std::string(NameOf(*best)), best->kind};
  }
};

}  // namespace

// The listings kept, and the one read for a single look-up.
class ListingCache {
 public:
  DirectoryMatch Find(const std::string& directory, const struct stat& st, std::string_view name) {
    for (Listing& listing : kept_) {
      if (listing.Matches(directory, st)) {
        listing.last_use = ++use_clock_;
        return listing.Find(name);
      }
    }
    timespec now{};
    host::ClockGettime(CLOCK_REALTIME, &now);
    if (!OldEnough(st, now.tv_sec)) {
      racy_.Read(directory, st);
      racy_.valid = false;  // never reused
      return racy_.Find(name);
    }
    // The first unused listing is taken, else the one with the smallest use stamp.
    Listing* victim = kept_.data();
    for (Listing& listing : kept_) {
      if (!listing.valid) {
        victim = &listing;
        break;
      }
      if (listing.last_use < victim->last_use) victim = &listing;
    }
    victim->Read(directory, st);
    victim->last_use = ++use_clock_;
    return victim->Find(name);
  }

  bool HasKept(const std::string& directory) const {
    for (const Listing& listing : kept_)
      if (listing.valid && listing.directory == directory) return true;
    return false;
  }

  int SetRacySeconds(int seconds) {
    const int before = static_cast<int>(racy_seconds_);
    racy_seconds_ = seconds < 0 ? 0 : seconds;
    return before;
  }

  void Forget() {
    // Only the flags are cleared; the buffers stay for the next Read to refill.
    for (Listing& listing : kept_) listing.valid = false;
  }

 private:
  bool OldEnough(const struct stat& st, std::time_t now) const {
    // Zero needs its own case: the strict comparison below would still refuse a change made in the
    // current second.
    if (racy_seconds_ == 0) return true;
    // With a margin of 2 and now at 100, a change at 97 is old enough (99 < 100), one at 98 is
    // not.
    return st.st_mtim.tv_sec + racy_seconds_ < now && st.st_ctim.tv_sec + racy_seconds_ < now;
  }

  std::array<Listing, kKeptListings> kept_;
  Listing racy_;  // read for one look-up only
  std::uint64_t use_clock_ = 0;
  // A listing read within this many seconds of the directory's last change is not kept.
  std::time_t racy_seconds_ = 2;
};

DirectoryListings::DirectoryListings() : cache_(std::make_unique<ListingCache>()) {}
// Defined here, where ListingCache is complete, as unique_ptr needs for deleting it.
DirectoryListings::~DirectoryListings() = default;

DirectoryMatch DirectoryListings::FindInDirectory(const std::string& directory,
                                                  std::string_view name, bool* directory_ok) {
  struct stat st {};
  const bool is_dir =
      host::Stat(directory.empty() ? "." : directory.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  if (directory_ok != nullptr) *directory_ok = is_dir;
  if (!is_dir) return {};
  return cache_->Find(directory, st, name);
}

bool DirectoryListings::HasKeptListing(const std::string& directory) const {
  return cache_->HasKept(directory);
}

int DirectoryListings::SetRacyListingSeconds(int seconds) {
  return cache_->SetRacySeconds(seconds);
}

void DirectoryListings::ForgetDirectoryListings() { cache_->Forget(); }

}  // namespace names
