#include "fat_arrival.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include "host/system_calls.hpp"
#include "names/dos_names.hpp"
#include "names/volume_names.hpp"
#include "run/run_error.hpp"
#include "volume/copy_check.hpp"
#include "volume/fat_drive.hpp"

namespace copier {
namespace {

[[noreturn]] void CannotLook(std::string_view copy_name, std::string_view disk_path,
                             std::string_view problem,
                             base::SourcePlace where = base::SourcePlace::current()) {
  run::RunErrorStop(
      run::error::kDiskReadError,
      {"look for the copy on the disk", copy_name, disk_path,
       problem.empty() ? std::string_view("the drive holds no FAT disk now") : problem},
      where);
}

std::string PathOnDisk(const volume::VolumeDirectory& directory, const volume::VolumeEntry& entry) {
  return "::/" + (directory.path.empty() ? entry.name : directory.path + "/" + entry.name);
}

}  // namespace

bool WholeOnItsDisk(const CopyOnDisk& copy, const std::string& source_host) {
  if (!copy.arrived()) return false;
  const int source = host::Open(source_host.c_str(), O_RDONLY | O_CLOEXEC);
  if (source < 0) return false;  // nothing to hold the copy against: it is not taken as whole
  struct stat st {};
  bool whole = false;
  // Read as the listing is, never while another program writes the disk.
  const volume::FatVolume::ReadHold hold(*copy.disk);
  if (hold.problem().empty() && host::Fstat(source, &st) == 0 && S_ISREG(st.st_mode)) {
    const std::string_view path = std::string_view(copy.path).substr(3);  // after "::/"
    whole = volume::CheckCopy(copy.disk->fd(), copy.disk->boot(), path, source,
                              static_cast<std::uint64_t>(st.st_size))
                .whole();
  }
  host::Close(source);
  return whole;
}

std::optional<DiskIdentity> IdentityOf(const volume::FatVolume& disk) {
  const volume::VolumeStamp stamp = disk.stamp();
  if (stamp == volume::VolumeStamp{}) return std::nullopt;  // its status could not be had
  return DiskIdentity{stamp.device, stamp.inode, disk.boot().serial, disk.boot().capacity};
}

void OpenDiskOfCopy(files::RunContext& run, std::string_view destination, DiskOfCopy& disk) {
  disk = {};
  const names::VolumeName on_volume = names::VolumeNameOf(run.names, destination);
  if (on_volume.place != names::VolumePlace::kOnVolume) return;
  // The image or device the drive's slot led to, opened for this copy alone: the drive's own
  // volume is opened anew on the next look when the slot has changed meanwhile.
  disk.volume.emplace(on_volume.volume->target());
  if (!disk.volume->ok()) {
    disk.volume.reset();
    return;
  }
  disk.identity = IdentityOf(*disk.volume);
  // Without it a disk changed later could not be told from this one.
  if (!disk.identity) CannotLook(destination, disk.volume->target(), "its status cannot be read");
  disk.directory = on_volume.components;
}

CopyOnDisk FindCopy(files::RunContext& run, std::string_view destination, std::string_view name,
                    DiskOfCopy& disk) {
  const base::String255 copy_name = base::Join(destination, "\\", name);
  if (disk.identity) {
    std::string problem;
    const volume::VolumeListing* listing = disk.volume->Listing(problem);
    if (listing == nullptr) CannotLook(copy_name.view(), disk.volume->target(), problem);
    const volume::VolumeDirectory* directory =
        listing->FindDirectory(volume::JoinComponents(disk.directory, 0, disk.directory.size()));
    const volume::VolumeEntry* entry =
        directory == nullptr ? nullptr : listing->Find(*directory, name);
    if (entry != nullptr && !entry->directory)
      return {&*disk.volume, PathOnDisk(*directory, *entry), *disk.identity};
  }
  // The interpreter found another disk in the drive than the copier had looked at.
  const names::VolumeName now = names::VolumeNameOf(run.names, copy_name.view());
  if (now.place != names::VolumePlace::kOnVolume)
    CannotLook(copy_name.view(), now.variable, now.problem);
  const std::optional<DiskIdentity> identity = IdentityOf(*now.volume);
  if (!identity) CannotLook(copy_name.view(), now.volume->target(), "its status cannot be read");
  if (disk.identity && *identity == *disk.identity) return {};  // looked at already
  std::string problem;
  const volume::VolumeEntry* entry = names::FileOnVolume(now, problem);
  if (!problem.empty()) CannotLook(copy_name.view(), now.volume->target(), problem);
  if (entry == nullptr) return {};
  const std::vector<std::string>& parts = now.components;
  const std::string directory = volume::JoinComponents(parts, 0, parts.size() - 1);
  return {now.volume, "::/" + (directory.empty() ? entry->name : directory + "/" + entry->name),
          *identity};
}

}  // namespace copier
