// DOS names on a drive that holds a FAT volume (an image file, a floppy device, or a slot
// leading to one): what the programs may do there besides the interpreter's copy, which is
// to find files and to read them.
//
// Each drive's volume is kept open for the run with its one listing, which the volume takes
// again whenever its image changed; a slot that leads to another image since is opened anew,
// so a disk put in is seen at the next access.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/source_place.hpp"
#include "volume/fat_drive.hpp"
#include "volume/fat_volume.hpp"
#include "volume/volume_listing.hpp"

namespace names {

enum class VolumePlace {
  kNotOnVolume,  // no drive, or a drive that is a directory or not mapped: the resolver's
  kOnVolume,     // on a FAT volume: `volume` is it
  kNotThere,     // the drive names a file, device or slot that holds no FAT volume now
};

struct VolumeName {
  VolumePlace place = VolumePlace::kNotOnVolume;
  char drive = '\0';
  std::string variable;                 // "DOS_DRIVE_A"
  std::vector<std::string> components;  // the path on the volume
  bool ends_with_separator = false;
  volume::FatVolume* volume = nullptr;  // kept for the run; valid until the next look-up
  std::string problem;                  // for kNotThere
};

struct Names;
VolumeName VolumeNameOf(Names& names, std::string_view dos_name);

// The directory the whole name denotes on its volume ("A:", "A:\SUB"), or nullptr; `problem`
// is set when the volume could not be listed.
const volume::VolumeDirectory* DirectoryOnVolume(const VolumeName& name, std::string& problem);

// A volume that could not be listed (`problem`) when `dos_name` was looked for on it: what it
// holds is not known, so the run stops with the read error naming the disk, never a "not there".
[[noreturn]] void CannotListVolume(const VolumeName& name, std::string_view dos_name,
                                   std::string_view problem,
                                   base::SourcePlace where = base::SourcePlace::current());

// The file `name` of the directory `directory` denotes, case-blind by short name, then by long
// name; nullptr when there is none (or it is a directory, or the drive holds no FAT disk now).
// A volume that cannot be listed stops the run (CannotListVolume).
const volume::VolumeEntry* FileInDirectoryOnVolume(const VolumeName& directory,
                                                   std::string_view name);

// The file the name denotes on its volume, case-blind; nullptr when there is none (or it is a
// directory); `problem` is set when the volume could not be listed.
const volume::VolumeEntry* FileOnVolume(const VolumeName& name, std::string& problem);

// The file's bytes copied whole off the volume into a file without a name: a descriptor open
// for reading at its start, or -1 with `problem` set; `read_fault` when the file is there and
// could not be read whole (a copy cut short, mcopy's warnings).
int ReadFromVolume(const VolumeName& name, std::string& problem, bool& read_fault);

// What works on a FAT drive, for the message that stops anything else there.
std::string WhatWorksOnVolume(const VolumeName& name);

}  // namespace names
