// What a case directory holds, file by file, so that a run's leftovers can be compared with
// what was there before it and with what a clean run left.
#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace fault_test {

// Relative path ("work/found.ord") to the file's bytes; a symbolic link is "-> target" (a
// target inside the case "-> (case)/floppyA.img"); a FAT image is what it holds (fat_case.hpp).
using Tree = std::map<std::string, std::string>;

Tree Snapshot(const std::filesystem::path& root);

// The part of a tree under one directory ("work/"), with that directory taken off the names.
Tree Under(const Tree& tree, const std::string& directory);

// Lower-case copy: the floppies' and the board's names are compared without letter case.
std::string Folded(std::string text);

}  // namespace fault_test
