// What a run keeps of the names it resolves: the drive map and the directory listings. Each
// program makes one in its main (inside its run context) and hands it to everything that
// turns a DOS name into a host path, so that every look-up of the run shares one map and one
// set of listings.
#pragma once

#include "dir_listing.hpp"
#include "drive_map.hpp"

namespace dos {

struct Names {
  DriveMap drives;
  DirectoryListings listings;
};

}  // namespace dos
