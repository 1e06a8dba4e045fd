/*
 * Answers from the volume's listing for a name on a FAT volume, and through the resolver for a
 * host path.
 */
#include "names/file_exists.hpp"

#include "names/dos_names.hpp"
#include "names/volume_names.hpp"

namespace names {

bool FileExists(Names& names, std::string_view dos_name) {
  if (dos_name.empty()) return true;
  const VolumeName on_volume = VolumeNameOf(names, dos_name);
  if (on_volume.place == VolumePlace::kOnVolume) {
    std::string problem;
    const volume::VolumeEntry* entry = FileOnVolume(on_volume, problem);
    // A null entry alone means no such file; a filled `problem` means the listing failed.
    if (!problem.empty()) CannotListVolume(on_volume, dos_name, problem);
    return entry != nullptr;
  }
  if (on_volume.place == VolumePlace::kNotThere) return false;
  return IsReadableRegularFile(ResolveDosName(names, dos_name));
}

}  // namespace names
