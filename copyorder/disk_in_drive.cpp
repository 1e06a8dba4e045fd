/*
 * Tells where a copy can go and why it failed: which FAT disk a destination leads to, how many
 * bytes a named file has, and whether the interpreter's output reports a full disk. The first two
 * resolve the DOS name afresh on each call, so an answer holds for that moment. An empty result
 * means unknown, not zero.
 */
#include "disk_in_drive.hpp"

#include <sys/stat.h>

#include <string>

#include "board/copy_command_tail.hpp"
#include "board/interpreter_messages.hpp"
#include "fat_arrival.hpp"
#include "files/run_context.hpp"
#include "files/text_file.hpp"
#include "host/system_calls.hpp"
#include "names/dos_names.hpp"
#include "names/file_exists.hpp"
#include "names/volume_names.hpp"

namespace copier {

std::optional<DiskIdentity> DiskAt(files::RunContext& run, std::string_view destination) {
  const names::VolumeName on_volume = names::VolumeNameOf(run.names, destination);
  if (on_volume.place != names::VolumePlace::kOnVolume) return std::nullopt;
  return IdentityOf(*on_volume.volume);
}

std::optional<std::uint64_t> FileSizeOf(files::RunContext& run, std::string_view dos_name) {
  const names::VolumeName on_volume = names::VolumeNameOf(run.names, dos_name);
  if (on_volume.place == names::VolumePlace::kOnVolume) {
    std::string problem;
    const volume::VolumeEntry* entry = names::FileOnVolume(on_volume, problem);
    if (entry == nullptr) return std::nullopt;
    return entry->size;
  }
  // Settled before the host lookup below, which is left for names outside a FAT volume.
  if (on_volume.place == names::VolumePlace::kNotThere) return std::nullopt;
  const names::HostName host = names::ResolveDosName(run.names, dos_name);
  struct stat st {};
  if (!host.regular_file || host::Stat(host.path.c_str(), &st) != 0) return std::nullopt;
  return static_cast<std::uint64_t>(st.st_size);
}

bool CopyFailedForSpace(files::RunContext& run) {
  if (!names::FileExists(run.names, board::kCopyOutputFile)) return false;
  files::TextFile output;
  output.Assign(run, board::kCopyOutputFile);
  output.Reset();
  bool no_space = false;
  // A line must equal the message in full, and one match anywhere is enough.
  while (!output.Eof())
    if (output.ReadLineView() == board::message::kNoSpace) no_space = true;
  output.Close();
  return no_space;
}

}  // namespace copier
