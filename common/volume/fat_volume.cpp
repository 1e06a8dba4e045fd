#include "volume/fat_volume.hpp"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "host/interrupted_call.hpp"
#include "host/lock_holder.hpp"
#include "host/system_calls.hpp"
#include "volume/fat_tables.hpp"
#include "volume/listing_read.hpp"

namespace volume {
namespace {

// A listing read within this many seconds of the volume's last change is used once only.
constexpr std::time_t kRacySeconds = 2;
// A reader waits for a writer's hold in pauses of 10 ms, 30 seconds at most.
constexpr int kReadHoldTries = 3000;
constexpr long kReadHoldPauseNs = 10'000'000;

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

std::string Resolved(const std::string& path) {
  char buffer[PATH_MAX];
  return host::Realpath(path.c_str(), buffer) != nullptr ? std::string(buffer) : path;
}

std::string WhyReadOnly(int fd, const struct stat& st) {
  if (S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR))
    return "the image is write-protected (it has no write permission)";
  if (S_ISBLK(st.st_mode)) {
    int read_only = 0;
    if (host::Ioctl(fd, BLKROGET, &read_only) == 0 && read_only != 0)
      return "the disk in the drive is write-protected";
  }
  // Only appending is let through to an append-only file: mtools' writes in place fail.
  int attributes = 0;
  if (S_ISREG(st.st_mode) && host::Ioctl(fd, FS_IOC_GETFLAGS, &attributes) == 0 &&
      (attributes & FS_APPEND_FL) != 0)
    return "the image cannot be written: it has the append-only attribute";
  // The descriptor's own file, whatever its path leads to now.
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (host::Faccessat(AT_FDCWD, self.c_str(), W_OK, AT_EACCESS) != 0 && errno != ENOENT)
    return std::string("it cannot be written: ") + std::strerror(errno);
  return "";
}

// The link's target when `path` is a symbolic link, else nothing.
std::string LinkTarget(const std::string& path) {
  struct stat link {};
  char led_to[PATH_MAX] = {};
  if (host::Lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode) &&
      host::Readlink(path.c_str(), led_to, sizeof led_to - 1) > 0)
    return led_to;
  return "";
}

}  // namespace

std::string WhyNotThere(const std::string& path, int error) {
  // A loop is no missing disk: it never resolves, whatever is put in its place.
  if (error == ELOOP)
    return Quoted(path) + " leads into a loop of symbolic links: " + std::strerror(error);
  if (const std::string led_to = LinkTarget(path); !led_to.empty())
    return Quoted(path) + " leads to " + Quoted(led_to) + ", which is not there";
  return Quoted(path) + " is not there: " + std::strerror(error);
}

FatVolume::FatVolume(const std::string& path) : path_(path), target_(path) {
  struct stat st {};
  if (host::Stat(path.c_str(), &st) != 0) {
    const int error = errno;
    if (const std::string led_to = LinkTarget(path); !led_to.empty()) target_ = led_to;
    problem_ = WhyNotThere(path, error);
    kind_ = error == ENOENT ? VolumeKind::kMissing : VolumeKind::kNotFat;
    return;
  }
  target_ = Resolved(path);
  if (S_ISDIR(st.st_mode)) {
    kind_ = VolumeKind::kDirectory;
    problem_ = Quoted(path) + " is a directory, not a FAT volume";
    return;
  }
  kind_ = VolumeKind::kNotFat;
  // A FIFO or a terminal is never opened: its open could wait, or act on the line.
  if (!S_ISREG(st.st_mode) && !S_ISBLK(st.st_mode)) {
    problem_ = Quoted(path) + " is neither a directory, a FAT image file nor a block device";
    return;
  }
  const int opened = host::RetryInterrupted(
      [&] { return host::Open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY); });
  if (opened < 0) {
    problem_ = Quoted(path) + " cannot be read: " + std::strerror(errno);
    return;
  }
  fd_ = opened;
  if (host::Fstat(fd_, &st) != 0 || (!S_ISREG(st.st_mode) && !S_ISBLK(st.st_mode))) {
    problem_ = Quoted(path) + " changed while it was opened";
    Close();
    return;
  }
  std::array<unsigned char, kSectorSize> sector{};
  const ssize_t got =
      host::RetryInterrupted([&] { return host::Pread(fd_, sector.data(), sector.size(), 0); });
  if (got < 0) {
    problem_ = Quoted(path) + " cannot be read: " + std::strerror(errno);
    Close();
    return;
  }
  boot_ = ParseBootSector(std::span(sector.data(), static_cast<std::size_t>(got)));
  if (!boot_.fat) {
    problem_ = Quoted(path) + " holds no FAT file system: " + boot_.problem;
    Close();
    return;
  }
  if (S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) < boot_.volume_bytes) {
    problem_ = Quoted(path) + " is cut short: its FAT file system needs " +
               std::to_string(boot_.volume_bytes) + " bytes, the file has " +
               std::to_string(st.st_size);
    Close();
    return;
  }
  if (const std::string why = FatTablesProblem(fd_, boot_); !why.empty()) {
    problem_ = Quoted(path) + " holds a damaged FAT file system: " + why +
               "; nothing is read or written there until it is mended (fsck.fat)";
    Close();
    return;
  }
  kind_ = S_ISREG(st.st_mode) ? VolumeKind::kFatImage : VolumeKind::kFatDevice;
  problem_.clear();
  read_only_reason_ = WhyReadOnly(fd_, st);
}

FatVolume::~FatVolume() { Close(); }

FatVolume::FatVolume(FatVolume&& other) noexcept { *this = std::move(other); }

FatVolume& FatVolume::operator=(FatVolume&& other) noexcept {
  if (this == &other) return *this;
  Close();
  path_ = std::move(other.path_);
  target_ = std::move(other.target_);
  kind_ = other.kind_;
  problem_ = std::move(other.problem_);
  fd_ = other.fd_;
  other.fd_ = -1;
  boot_ = std::move(other.boot_);
  read_only_reason_ = std::move(other.read_only_reason_);
  listing_ = std::move(other.listing_);
  listing_stamp_ = other.listing_stamp_;
  writing_ = other.writing_;
  other.writing_ = false;
  return *this;
}

void FatVolume::Close() {
  if (fd_ >= 0) host::Close(fd_);
  fd_ = -1;
}

VolumeStamp StampOf(const struct stat& st) {
  return {st.st_dev, st.st_ino, st.st_size,
          static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
}

VolumeStamp FatVolume::stamp() const {
  struct stat st {};
  if (fd_ < 0 || host::Fstat(fd_, &st) != 0) return {};
  return StampOf(st);
}

std::string ListWithMdir(const FatVolume& volume, VolumeListing& listing) {
  const ToolRun recursive = volume.Run("mdir", {"-/", "-a", "--", "::"});
  // A recursive listing of an empty root fails; the plain one says "No files". It stands for
  // the whole volume only then: after a run that failed otherwise (its output not read whole,
  // its end not learnt) or a root that holds anything, it would leave out what is below.
  const bool plain = !recursive.ok() && recursive.started && recursive.output_error == 0 &&
                     recursive.wait_error == 0 && recursive.exit_code > 0;
  const ToolRun run = plain ? volume.Run("mdir", {"-a", "--", "::"}) : recursive;
  std::string why;
  if (!run.ok()) return " cannot be listed: " + run.Problem("mdir");
  if (!listing.Parse(run.out, why)) return ": " + why;
  if (const VolumeDirectory* root = listing.FindDirectory("");
      plain && (root == nullptr || !root->entries.empty()))
    return " cannot be listed: " + recursive.Problem("mdir");
  return "";
}

const VolumeListing* FatVolume::Listing(std::string& problem) {
  if (!ok()) {
    problem = problem_;
    return nullptr;
  }
  const ReadHold hold(*this);
  if (!hold.problem().empty()) {
    problem = Quoted(path_) + " cannot be listed: " + hold.problem();
    return nullptr;
  }
  // A device's times do not follow what is written on its medium: it is listed every time.
  const VolumeStamp now_stamp = stamp();
  if (listing_ && kind_ == VolumeKind::kFatImage && now_stamp == listing_stamp_) return &*listing_;
  const std::time_t started = host::Time();
  VolumeListing listing;
  std::string why;
  switch (ReadListing(fd_, boot_, listing, why)) {
    case ListingRead::kRead: why.clear(); break;
    case ListingRead::kLeftToMdir: why = ListWithMdir(*this, listing); break;
    case ListingRead::kFailed: why = " cannot be listed: " + why; break;
  }
  if (!why.empty()) {
    problem = Quoted(path_) + why;
    listing_.reset();
    return nullptr;
  }
  listing_ = std::move(listing);
  // Kept only when the last change was well before the listing began; otherwise the stamp
  // can never match, and the next look-up lists the volume again.
  listing_stamp_ = now_stamp;
  if (now_stamp.modified_ns / 1000000000LL + kRacySeconds >= started) listing_stamp_ = {};
  return &*listing_;
}

// fdatasync writes what the volume's content needs, its blocks and the image's size among
// it, and leaves out the image's times: on an image whose blocks are all written (floppy new
// makes them so) a copy then costs no commit of the host's journal.
bool FatVolume::Sync() const {
  return fd_ >= 0 && host::RetryInterrupted([&] { return host::Fdatasync(fd_); }) == 0;
}

bool FatVolume::TryHoldForWriting() {
  if (fd_ < 0) {
    errno = EBADF;
    return false;
  }
  writing_ = host::RetryInterrupted([&] { return host::Flock(fd_, LOCK_EX | LOCK_NB); }) == 0;
  return writing_;
}

void FatVolume::EndHold() {
  if (fd_ >= 0) host::Flock(fd_, LOCK_UN);
  writing_ = false;
}

FatVolume::ReadHold::ReadHold(const FatVolume& volume) {
  // A shared lock on the descriptor that holds the exclusive one would take its place.
  if (volume.writing_ || volume.fd_ < 0) return;
  for (int attempt = 0; attempt < kReadHoldTries; ++attempt) {
    if (host::RetryInterrupted([&] { return host::Flock(volume.fd_, LOCK_SH | LOCK_NB); }) == 0) {
      fd_ = volume.fd_;
      return;
    }
    if (errno != EWOULDBLOCK) return;  // no locks on this file: read as it is
    const struct timespec pause = {0, kReadHoldPauseNs};
    host::Nanosleep(&pause, nullptr);
  }
  const std::string holder = volume.Holder();
  problem_ = "it is in use by " + (holder.empty() ? std::string("another program") : holder);
}

FatVolume::ReadHold::~ReadHold() {
  if (fd_ >= 0) host::Flock(fd_, LOCK_UN);
}

std::string FatVolume::Holder() const {
  struct stat st {};
  return fd_ >= 0 && host::Fstat(fd_, &st) == 0 ? host::FlockHolder(st) : std::string();
}

}  // namespace volume
