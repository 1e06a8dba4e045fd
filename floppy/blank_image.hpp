// A blank 1.44 MB floppy image, formatted FAT12 by mtools' mformat.
#pragma once

#include <string>

namespace floppy {

inline constexpr long kFloppyBytes = 1474560;  // 80 tracks, 2 sides, 18 sectors of 512 bytes

// Makes the image `path`, which must not exist: a file that is there is never written over.
// `label` is the volume label (already checked; "" for none). Nothing is left at `path` when
// it fails; the image is on the disk when it succeeds, and stays this run's own (own_image.hpp:
// a stop removes it) until the caller keeps it.
bool MakeBlankImage(const std::string& path, const std::string& label, std::string& problem);

}  // namespace floppy
