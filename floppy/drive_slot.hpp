// A drive slot: the path DOS_DRIVE_X names, kept as a symbolic link to the image that is "in
// the drive". Putting another image in replaces the link in one rename, so every program that
// opens the drive finds either the old image or the new one, never neither, and an access
// that opened the old one (a copy under way) goes on with it to its end.
#pragma once

#include <string>

namespace floppy {

enum class SlotKind {
  kUnmapped,    // DOS_DRIVE_X is not set
  kEmpty,       // nothing at the path: no disk in the drive
  kLink,        // a link: the slot, holding `target` (which may be gone)
  kDirectory,   // a directory drive
  kOther,       // an image file or a device named directly, or anything else
  kUnreadable,  // the path could not be looked at (`problem` says why): no answer about a disk
};

struct Slot {
  char drive = 'A';
  std::string variable;  // "DOS_DRIVE_A"
  std::string path;      // its value
  SlotKind kind = SlotKind::kUnmapped;
  std::string target;   // for a link: what it leads to
  std::string problem;  // for kUnreadable
};

Slot ReadSlot(char drive);

// Makes the slot a link to `image` (an absolute path), in one rename; creates the slot's
// directory when it is not there. False, with `problem` set, when it cannot.
bool PutInSlot(const Slot& slot, const std::string& image, std::string& problem);

// Removes the slot's link (the image stays where it is).
bool EmptySlot(const Slot& slot, std::string& problem);

}  // namespace floppy
