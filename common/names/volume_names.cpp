/*
 * Finds and reads files on drives that hold a FAT volume. VolumeNameOf turns a DOS name into a
 * VolumeName, which the other functions take; they search the listing of the volume it points to.
 * A null result with `problem` empty means "not there", while text in `problem` tells why nothing
 * could be looked up. ReadFromVolume goes on from the entry found to copy the file off through
 * volume::CopyOff.
 */
#include "names/volume_names.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/interrupted_call.hpp"
#include "host/system_calls.hpp"
#include "names/drive_map.hpp"
#include "names/fat_drive_of.hpp"
#include "names/names.hpp"
#include "run/run_error.hpp"
#include "volume/copy_off.hpp"

namespace names {
namespace {

using volume::VolumeDirectory;
using volume::VolumeEntry;
using volume::VolumeListing;

const VolumeListing* ListingOf(const VolumeName& name, std::string& problem) {
  if (name.place != VolumePlace::kOnVolume) {
    problem = name.problem;
    return nullptr;
  }
  return name.volume->Listing(problem);
}

}  // namespace

VolumeName VolumeNameOf(Names& names, std::string_view dos_name) {
  volume::FatDriveName found = FatDriveOf(names, dos_name);
  VolumeName name;
  // The drive letter and variable stay unset here; the default place, kNotOnVolume, leaves the
  // name to the resolver.
  if (found.kind == volume::DriveVolumeKind::kNotFat) return name;
  name.drive = found.drive;
  name.variable = std::move(found.variable);
  if (found.kind == volume::DriveVolumeKind::kNotThere) {
    name.place = VolumePlace::kNotThere;
    name.problem = std::move(found.problem);
    return name;
  }
  name.place = VolumePlace::kOnVolume;
  name.components = std::move(found.components);
  name.ends_with_separator = found.ends_with_separator;
  // The drive map keeps the volume and the name only borrows its address, so the VolumeName must
  // not outlive a later look-up.
  name.volume = &names.drives.KeptVolume(name.drive, std::move(*found.volume));
  return name;
}

const VolumeDirectory* DirectoryOnVolume(const VolumeName& name, std::string& problem) {
  const VolumeListing* listing = ListingOf(name, problem);
  if (listing == nullptr) return nullptr;
  return listing->FindDirectory(volume::JoinComponents(name.components, 0, name.components.size()));
}

namespace {

// The file the name denotes, and the directory it is in.
struct Found {
  const VolumeDirectory* directory = nullptr;
  const VolumeEntry* entry = nullptr;
};

Found FindFile(const VolumeName& name, std::string& problem) {
  // "A:" has no components and "A:\SUB\" ends with a separator: neither can denote a file, so the
  // volume is not listed for them.
  if (name.components.empty() || name.ends_with_separator) return {};
  const VolumeListing* listing = ListingOf(name, problem);
  if (listing == nullptr) return {};
  const std::size_t last = name.components.size() - 1;
  const VolumeDirectory* directory =
      listing->FindDirectory(volume::JoinComponents(name.components, 0, last));
  if (directory == nullptr) return {};
  const VolumeEntry* entry = listing->Find(*directory, name.components[last]);
  // A directory of that name counts as no file, and `problem` stays as it was.
  if (entry == nullptr || entry->directory) return {};
  return {directory, entry};
}

// Why a file the listing holds no entry for is not there, in the host's words: the first of its
// directories that is not there, or is a file; else "no such file".
std::string WhyNotOnVolume(const VolumeListing& listing, const std::vector<std::string>& parts) {
  std::string shown;
  // The last part is the file itself and is not tested. For SUB\X\F.TXT where X is a file, SUB
  // passes at i = 0; at i = 1 no directory SUB\X is found, but SUB holds an entry X, so the answer
  // is "SUB\X" is not a directory.
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    shown += (i == 0 ? "" : "\\") + parts[i];
    if (listing.FindDirectory(volume::JoinComponents(parts, 0, i + 1)) != nullptr) continue;
    const VolumeDirectory* above = listing.FindDirectory(volume::JoinComponents(parts, 0, i));
    if (above != nullptr && listing.Find(*above, parts[i]) != nullptr)
      return "\"" + shown + "\" is not a directory";
    return "directory \"" + shown + "\" does not exist";
  }
  return "no such file";
}

}  // namespace

const VolumeEntry* FileOnVolume(const VolumeName& name, std::string& problem) {
  return FindFile(name, problem).entry;
}

void CannotListVolume(const VolumeName& name, std::string_view dos_name, std::string_view problem,
                      base::SourcePlace where) {
  // A name without a volume has no target to show, so its drive variable stands for the disk.
  const std::string_view disk =
      name.volume != nullptr ? std::string_view(name.volume->target()) : name.variable;
  run::RunErrorStop(run::error::kDiskReadError, {"list the disk", dos_name, disk, problem}, where);
}

const VolumeEntry* FileInDirectoryOnVolume(const VolumeName& directory, std::string_view name) {
  std::string problem;
  const VolumeListing* listing = ListingOf(directory, problem);
  // A null listing has two meanings: on a volume the listing failed and the run stops; at any
  // other place there is simply no file to find.
  if (listing == nullptr && directory.place == VolumePlace::kOnVolume) {
    std::string dos_name = std::string(1, directory.drive) + ":";
    for (const std::string& component : directory.components) dos_name += "\\" + component;
    CannotListVolume(directory, dos_name, problem);
  }
  const VolumeDirectory* found = DirectoryOnVolume(directory, problem);
  if (listing == nullptr || found == nullptr) return nullptr;
  const VolumeEntry* entry = listing->Find(*found, name);
  return entry == nullptr || entry->directory ? nullptr : entry;
}

int ReadFromVolume(const VolumeName& name, std::string& problem, bool& read_fault) {
  read_fault = false;
  const Found found = FindFile(name, problem);
  if (found.entry == nullptr) {
    // With `problem` still empty no listing failure was told, so the listing is asked which part
    // of the path is absent.
    const VolumeListing* listing = problem.empty() ? ListingOf(name, problem) : nullptr;
    if (listing != nullptr) problem = WhyNotOnVolume(*listing, name.components);
    // Reached by a name on no volume, whose own `problem` is empty: a failure must not go back
    // without a reason.
    if (problem.empty()) problem = "no such file";
    return -1;
  }
  // The path by the entries' own short names, as mtools takes it.
  const std::string on_volume =
      "::/" + (found.directory->path.empty() ? found.entry->name
                                             : found.directory->path + "/" + found.entry->name);
  // The path is "::/A.TXT" for an entry in the root, whose directory path is empty, and
  // "::/SUB/A.TXT" for one in SUB.
  const volume::CopiedOff copied =
      volume::CopyOff(*name.volume, on_volume, found.entry->size, false);
  if (copied.failure == volume::CopiedOff::Failure::kStaging)
    problem = "cannot make a file in " + copied.staging_directory +
              " to read it into: " + std::strerror(copied.error);
  else if (copied.failure != volume::CopiedOff::Failure::kNone)
    problem = copied.Problem(found.entry->size);
  // A staging failure is the host's trouble in making the file to copy into, so it sets `problem`
  // but does not count as a read fault of the disk.
  read_fault = copied.failure == volume::CopiedOff::Failure::kShort ||
               copied.failure == volume::CopiedOff::Failure::kTool;
  return copied.fd;
}

std::string WhatWorksOnVolume(const VolumeName& name) {
  return std::string("drive ") + name.drive + ": (" + name.variable +
         ") holds a FAT disk: there, files are only copied on and off with COMMAND.COM's copy, "
         "found and read; write this file to a directory drive";
}

}  // namespace names
