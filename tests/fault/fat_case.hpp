// FAT floppy images in a case directory: made blank by `floppy new` as an operator makes one,
// filled and read back with mtools, checked by fsck.fat, so that a case's tree holds what is
// on each image rather than its raw bytes (which carry times and serial numbers).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "case_tree.hpp"

namespace fault_test {

// Puts a blank 1.44 MB image at `image` (a copy of one made by `floppy new`), with `files`
// ("NAME" -> bytes) copied onto its root.
void MakeImage(const std::filesystem::path& image, const Tree& files = {});

// Adds what the image file at `path` holds to `tree`, under `name` (its path in the case,
// "floppyA.img"): "floppyA/NAME" for each file on it, and `name` itself with fsck.fat -n's
// verdict, kCleanImage or what it found.
void AddImage(const std::filesystem::path& path, const std::string& name, Tree& tree);
inline const std::string kCleanImage = "a FAT image, fsck.fat -n finds nothing to mend";

bool IsImage(const std::string& name);

// Every image of the tree that fsck.fat -n does not find clean, in plain words.
std::vector<std::string> CheckImages(const Tree& tree);

}  // namespace fault_test
