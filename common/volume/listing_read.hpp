// A whole volume's listing read in-process, from its FAT and directories, as mtools lists it
// (directories depth first, each one's entries in the order they are stored, names as
// listed_name.hpp gives them, the label of the root's label entry, the free clusters' bytes).
// Nothing is written. Bounded as the tree read is (volume_tree.hpp): a volume beyond those
// bounds, or one whose boot record mtools refuses (no geometry), is left to mdir, which lists
// it or says in its own words why not.
#pragma once

#include <string>

#include "volume/boot_sector.hpp"
#include "volume/volume_listing.hpp"

namespace volume {

enum class ListingRead { kRead, kLeftToMdir, kFailed };

// Reads the listing of the volume open as `fd`, laid out as `boot` says, into `listing`. For
// anything but kRead, `problem` says why it was not read.
ListingRead ReadListing(int fd, const BootSector& boot, VolumeListing& listing,
                        std::string& problem);

}  // namespace volume
