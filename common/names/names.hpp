// What a run keeps of the names it resolves: the drive map, the directory listings and the
// buffer the one-pass look-ups read entries into. Each program makes one in its main (inside
// its run context) and hands it to everything that turns a DOS name into a host path, so that
// every look-up of the run shares one map and one set of listings.
#pragma once

#include "names/dir_listing.hpp"
#include "names/drive_map.hpp"
#include "names/names_in_directory.hpp"

namespace names {

struct Names {
  DriveMap drives;
  DirectoryListings listings;
  EntryBuffer entry_buffer;  // for the passes over a directory's entries
};

}  // namespace names
