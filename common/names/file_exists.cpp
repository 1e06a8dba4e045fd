#include "file_exists.hpp"

#include "dos_names.hpp"
#include "volume_names.hpp"

namespace dos {

bool FileExists(Names& names, std::string_view dos_name) {
  if (dos_name.empty()) return true;
  const VolumeName on_volume = VolumeNameOf(names, dos_name);
  if (on_volume.place == VolumePlace::kOnVolume) {
    std::string problem;
    return FileOnVolume(on_volume, problem) != nullptr;
  }
  if (on_volume.place == VolumePlace::kNotThere) return false;
  return IsReadableRegularFile(ResolveDosName(names, dos_name));
}

}  // namespace dos
