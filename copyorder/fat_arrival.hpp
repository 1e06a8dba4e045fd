// Where a copy onto a FAT drive went. The interpreter follows the drive's slot once, when it
// starts; the disk in the drive may have been changed since the copier last looked (a new
// image put in, `floppy new`), so the copy is looked for on the disk the copier opened just
// before it started the interpreter, and then on the disk in the drive now.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "disk_in_drive.hpp"
#include "files/run_context.hpp"
#include "volume/fat_volume.hpp"

namespace copier {

// The disk a copy onto a FAT drive starts on, opened by the copier itself for the copy.
struct DiskOfCopy {
  std::optional<volume::FatVolume> volume;
  std::optional<DiskIdentity> identity;  // nothing where the drive held no FAT disk
  std::vector<std::string> directory;    // the destination's directory on the disk
};

// Opens the disk `destination` (a DOS name on a FAT drive) leads to now into `disk`; a disk
// there whose status cannot be read is the run-time error stop.
void OpenDiskOfCopy(files::RunContext& run, std::string_view destination, DiskOfCopy& disk);

// Where the copy named `name` stands, once the interpreter said it copied it.
struct CopyOnDisk {
  volume::FatVolume* disk = nullptr;  // nullptr: it did not arrive
  std::string path;                   // "::/DIR/NAME", the entry's own short name
  DiskIdentity identity;
  bool arrived() const { return disk != nullptr; }
};

// Looks on the disk of the copy, then on the disk in the drive now where that is another
// one. A look that cannot be made (the disk cannot be opened, read or listed) is the run-time
// error stop: it tells nothing of where the copy is.
CopyOnDisk FindCopy(files::RunContext& run, std::string_view destination, std::string_view name,
                    DiskOfCopy& disk);

// Whether the copy found on its disk is whole there against the board file `source_host`
// (its size and its bytes, read back from the disk): what tells an interpreter's copy that
// arrived from one it left half-way when a signal ended it before it could say.
bool WholeOnItsDisk(const CopyOnDisk& copy, const std::string& source_host);

// The disk's identity; nothing when its status cannot be had.
std::optional<DiskIdentity> IdentityOf(const volume::FatVolume& disk);

}  // namespace copier
