// A FAT volume opened for one access: an image file or a block device, reached through
// mtools. Opening follows a drive slot's link once; from then on every command of the access
// works on what was opened (the descriptor is handed to mtools), so putting another image in
// the slot meanwhile changes nothing for this access and is seen at the next one.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

#include "volume/boot_sector.hpp"
#include "volume/mtools_runner.hpp"
#include "volume/volume_listing.hpp"

namespace volume {

enum class VolumeKind {
  kMissing,    // nothing there (for a slot: a link to a file that is gone)
  kDirectory,  // a host directory: a drive as ever, not for this module
  kFatImage,   // a regular file holding a FAT file system
  kFatDevice,  // a block device holding one
  kNotFat,     // anything else, or unreadable: `problem` says which
};

// What tells one state of a volume from another: a listing is taken again when this changes.
struct VolumeStamp {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  long long modified_ns = 0;
  bool operator==(const VolumeStamp&) const = default;
};

// The stamp of the file `st` describes.
VolumeStamp StampOf(const struct stat& st);

// Why nothing can be reached at `path`, whose stat failed with `error`, naming the path: not
// there, a link to what is not there, or a loop of symbolic links on the way.
std::string WhyNotThere(const std::string& path, int error);

class FatVolume {
 public:
  explicit FatVolume(const std::string& path);
  ~FatVolume();
  FatVolume(FatVolume&& other) noexcept;
  FatVolume& operator=(FatVolume&& other) noexcept;
  FatVolume(const FatVolume&) = delete;
  FatVolume& operator=(const FatVolume&) = delete;

  VolumeKind kind() const { return kind_; }
  bool ok() const { return kind_ == VolumeKind::kFatImage || kind_ == VolumeKind::kFatDevice; }
  // Why it is not a FAT volume (or cannot be read), naming the path: for a message.
  const std::string& problem() const { return problem_; }
  const std::string& path() const { return path_; }      // as given
  const std::string& target() const { return target_; }  // what it led to when opened
  const BootSector& boot() const { return boot_; }
  int fd() const { return fd_; }
  VolumeStamp stamp() const;

  // A write-protected medium: an image without its owner's write bit (for root too, like a
  // disk's tab), one the user may not write, or a read-only device. Why, when it is.
  bool read_only() const { return !read_only_reason_.empty(); }
  const std::string& read_only_reason() const { return read_only_reason_; }

  // The volume's listing: read in-process (mdir for a volume beyond the bounds of that read)
  // under a hold for reading, and read again only when the volume changed since (by its
  // stamp), was changed so recently that a change in the same instant could hide, or is a
  // device. nullptr, with `problem` set, when it cannot be listed.
  const VolumeListing* Listing(std::string& problem);
  // After a change made through this access: the next Listing() is taken anew.
  void Changed() { listing_.reset(); }

  // mtools on this volume.
  ToolRun Run(std::string_view tool, std::initializer_list<std::string_view> args,
              int host_fd = -1) const {
    return RunTool(tool, fd_, args, host_fd);
  }

  // Everything written to the volume reaches the medium; false (errno set) when it did not.
  bool Sync() const;

  // One writer per volume: an advisory lock on the image or device, taken for the whole of
  // one change (mtools takes none of its own on an image). The mtools commands run meanwhile
  // share it, so a command that outlives this program still holds it until it ends. True when
  // taken; false with errno EWOULDBLOCK while another program holds it, or another errno where
  // the file cannot be locked at all.
  bool TryHoldForWriting();
  void EndHold();
  // Who holds it ("COMMAND.COM (process 4321)"), "" when that cannot be told.
  std::string Holder() const;

  // A hold for reading, for as long as it lives: shared with other readers, and taken only
  // while no other program holds the volume for writing, so that nothing is read half
  // written. It waits for a writer (at most 30 seconds); within this access's own hold for
  // writing it takes nothing more. A file that takes no locks is read without one.
  class ReadHold {
   public:
    explicit ReadHold(const FatVolume& volume);
    ~ReadHold();
    ReadHold(const ReadHold&) = delete;
    ReadHold& operator=(const ReadHold&) = delete;
    // Why the volume may not be read now ("it is in use by ..."); "" when it may.
    const std::string& problem() const { return problem_; }

   private:
    int fd_ = -1;  // the descriptor holding the shared lock, -1 when none is held
    std::string problem_;
  };

 private:
  void Close();

  std::string path_;
  std::string target_;
  VolumeKind kind_ = VolumeKind::kMissing;
  std::string problem_;
  int fd_ = -1;
  BootSector boot_;
  std::string read_only_reason_;
  std::optional<VolumeListing> listing_;
  VolumeStamp listing_stamp_;
  bool writing_ = false;  // this access holds the volume for writing
};

// What "mdir -/ -a" lists of the volume, as `listing`: for a volume the read in-process leaves
// to mdir. "" when it was listed, else why not, to follow the volume's quoted path.
std::string ListWithMdir(const FatVolume& volume, VolumeListing& listing);

}  // namespace volume
