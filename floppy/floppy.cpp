// floppy new|insert|show|eject X: ...
//
// Puts FAT floppy images "in a drive" for the toolkit: DOS_DRIVE_X names a drive slot, a link
// that floppy points at the image in the drive. "floppy new A: FILE [LABEL]" makes a blank
// 1.44 MB FAT12 image and puts it in, "floppy insert A: FILE" puts an existing FAT image (or
// device) in, "floppy show A:" tells what is in the drive and how full it is, and "floppy eject
// A:" takes the image out (the file stays). A copy under way when the image changes finishes
// on the image it started on; the next copy goes onto the new one.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/case_fold.hpp"
#include "blank_image.hpp"
#include "drive_slot.hpp"
#include "host/system_calls.hpp"
#include "own_image.hpp"
#include "run/dos_system.hpp"
#include "run/stop.hpp"
#include "run/stops_held.hpp"
#include "volume/fat_volume.hpp"
#include "volume/short_name.hpp"

namespace {

constexpr std::string_view kHelp =
    "Usage: floppy new X: FILE [LABEL] | insert X: FILE | show X: | eject X:\n"
    "Puts FAT floppy images in drive X: for the order toolkit. DOS_DRIVE_X names the drive's\n"
    "slot, a link floppy keeps pointing at the image in the drive:\n"
    "  new X: FILE [LABEL]  make FILE a blank 1.44 MB FAT12 image (label: FILE's name) and\n"
    "                       put it in\n"
    "  insert X: FILE       put an existing FAT image (or a floppy device) in\n"
    "  show X:              tell what is in the drive and how full it is\n"
    "  eject X:             take the image out of the drive (the file stays)\n"
    "Needs mtools. See floppy(1).\n";

[[noreturn]] void Fail(const std::string& problem) {
  std::fprintf(stderr, "floppy: %s\n", problem.c_str());
  run::EndProgram(1);
}

void Print(const std::string& line) { std::printf("%s\n", line.c_str()); }

// 1457664 as "1,457,664".
std::string Grouped(std::uint64_t n) {
  const std::string digits = std::to_string(n);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

char DriveLetter(std::string_view word) {
  if ((word.size() == 2 && word[1] == ':') || word.size() == 1) {
    const char letter = base::FoldCase(word[0]);
    if (letter >= 'A' && letter <= 'Z') return letter;
  }
  Fail("\"" + std::string(word) + "\" is not a drive: give a letter and a colon, like A:");
}

std::string NotMapped(const floppy::Slot& slot) {
  return "drive " + std::string(1, slot.drive) + ": is not mapped. Set " + slot.variable +
         " to a drive slot, a path that floppy keeps as a link to the image in the drive, e.g.\n"
         "  export " +
         slot.variable + "=\"$HOME/floppy/" + std::string(1, slot.drive) + "\"";
}

// The slot, when images can be put in it.
floppy::Slot SlotForImages(char drive) {
  floppy::Slot slot = floppy::ReadSlot(drive);
  switch (slot.kind) {
    case floppy::SlotKind::kUnmapped: Fail(NotMapped(slot));
    case floppy::SlotKind::kUnreadable: Fail(slot.problem);
    case floppy::SlotKind::kEmpty:
    case floppy::SlotKind::kLink: return slot;
    case floppy::SlotKind::kDirectory:
      Fail(slot.variable + " names the directory \"" + slot.path +
           "\", a directory drive, which floppy leaves alone. To use images, set " + slot.variable +
           " to a path that is not there yet: floppy makes it the drive's slot");
    case floppy::SlotKind::kOther: break;
  }
  Fail(slot.variable + " names \"" + slot.path + "\", which is no slot floppy made: an image " +
       "or device named directly stays in the drive. To change images, set " + slot.variable +
       " to a path that is not there yet");
}

std::string Absolute(const std::string& path) {
  std::filesystem::path absolute(path);
  if (absolute.is_relative()) {
    char here[PATH_MAX];
    if (host::Getcwd(here, sizeof here) == nullptr)
      Fail("cannot tell where \"" + path + "\" is: " + std::strerror(errno));
    absolute = std::filesystem::path(here) / absolute;
  }
  return absolute.lexically_normal().string();
}

void TellHolding(const floppy::Slot& slot, const volume::FatVolume& volume,
                 volume::VolumeListing const* listing) {
  const std::string drive = std::string(1, slot.drive) + ":";
  const volume::BootSector& boot = volume.boot();
  const std::string what = volume.kind() == volume::VolumeKind::kFatDevice ? "device" : "image";
  Print("Drive " + drive + " holds " + volume.target() + ", a " +
        std::string(volume::FatTypeName(boot.type)) + " " + what +
        (volume.read_only() ? " (write-protected)" : ""));
  if (listing == nullptr) return;
  Print("  label: " + (listing->label().empty() ? std::string("none") : listing->label()));
  const std::uint64_t free = listing->free_bytes();
  const std::uint64_t used = boot.capacity > free ? boot.capacity - free : 0;
  const std::uint64_t percent =
      boot.capacity == 0 ? 0 : (used * 100 + boot.capacity / 2) / boot.capacity;
  Print("  " + Grouped(boot.capacity) + " bytes in all, " + Grouped(used) + " used (" +
        std::to_string(percent) + "% full), " + Grouped(free) + " free");
  Print("  " + std::to_string(listing->file_count()) + " file(s), " +
        Grouped(listing->used_bytes()) + " bytes");
  for (const volume::VolumeDirectory& directory : listing->directories())
    for (const volume::VolumeEntry& entry : directory.entries) {
      std::string name = directory.path.empty() ? entry.name : directory.path + "\\" + entry.name;
      for (char& c : name) c = c == '/' ? '\\' : c;
      Print("  " + name + (entry.directory ? "  <DIR>" : "  " + Grouped(entry.size)));
    }
}

void PutIn(const floppy::Slot& slot, const std::string& image) {
  run::CheckCtrlBreak();  // the last moment before the drive changes
  std::string problem;
  if (!floppy::PutInSlot(slot, image, problem)) Fail(problem);
}

int New(char drive, const std::string& file, std::string_view label_word, bool label_given) {
  const floppy::Slot slot = SlotForImages(drive);
  std::string label;
  if (label_given) {
    const volume::ShortName checked = volume::ToVolumeLabel(label_word);
    if (!checked.ok()) Fail(checked.problem);
    label = checked.name;
  } else {
    // The file's name before its extension, in capitals, as far as a label can hold it.
    for (const char c : std::filesystem::path(file).stem().string()) {
      if (label.size() == 11) break;
      if (volume::ToVolumeLabel(std::string_view(&c, 1)).ok()) label += base::FoldCase(c);
    }
  }
  const std::string image = Absolute(file);
  std::string problem;
  if (!floppy::MakeBlankImage(image, label, problem)) Fail(problem);
  // A Ctrl-C typed while the image was made stops the run here, before the drive changes: the
  // stop removes the image, as SIGTERM's or SIGHUP's would have.
  run::CheckCtrlBreak();
  bool in_slot = false;
  {
    // The image stops being this run's own in the hold of the rename that puts it in: a stop
    // then leaves it in the drive, never takes it from under the slot.
    const run::StopsHeld held;
    in_slot = floppy::PutInSlot(slot, image, problem);
    if (in_slot) floppy::KeepOwnImage();
  }
  if (!in_slot) {
    // The image is this run's own, made a moment ago: it goes again, so that nothing was
    // changed and the same command can be given once the slot is mended.
    if (!floppy::RemoveOwnImage())
      problem += "; the blank image " + image + " stays (" + std::strerror(errno) +
                 "): floppy insert puts it in";
    Fail(problem);
  }
  Print("Drive " + std::string(1, drive) + ": now holds the blank image " + image +
        (label.empty() ? std::string() : " (label " + label + ")"));
  return 0;
}

int Insert(char drive, const std::string& file) {
  const floppy::Slot slot = SlotForImages(drive);
  const std::string image = Absolute(file);
  const volume::FatVolume volume(image);
  if (!volume.ok()) Fail(volume.problem());
  PutIn(slot, image);
  Print("Drive " + std::string(1, drive) + ": now holds " + image);
  return 0;
}

int Show(char drive) {
  const floppy::Slot slot = floppy::ReadSlot(drive);
  const std::string name = std::string(1, drive) + ":";
  switch (slot.kind) {
    case floppy::SlotKind::kUnmapped: Fail(NotMapped(slot));
    case floppy::SlotKind::kUnreadable: Fail(slot.problem);
    case floppy::SlotKind::kEmpty:
      Print("Drive " + name + " holds no disk (" + slot.variable + "=" + slot.path + ").");
      return 0;
    case floppy::SlotKind::kDirectory:
      Print("Drive " + name + " is the directory " + slot.path + ".");
      return 0;
    case floppy::SlotKind::kLink:
    case floppy::SlotKind::kOther: break;
  }
  volume::FatVolume volume(slot.path);
  if (volume.kind() == volume::VolumeKind::kMissing) {
    Print("Drive " + name + " holds no disk: " + volume.problem() + ".");
    return 0;
  }
  if (!volume.ok()) Fail("drive " + name + " " + volume.problem());
  std::string problem;
  const volume::VolumeListing* listing = volume.Listing(problem);
  TellHolding(slot, volume, listing);
  if (listing == nullptr) Fail(problem);
  return 0;
}

int Eject(char drive) {
  const floppy::Slot slot = floppy::ReadSlot(drive);
  const std::string name = std::string(1, drive) + ":";
  if (slot.kind == floppy::SlotKind::kUnmapped) Fail(NotMapped(slot));
  if (slot.kind == floppy::SlotKind::kUnreadable) Fail(slot.problem);
  if (slot.kind == floppy::SlotKind::kEmpty) {
    Print("Drive " + name + " holds no disk.");
    return 0;
  }
  if (slot.kind != floppy::SlotKind::kLink)
    Fail(slot.variable + " names \"" + slot.path +
         "\", which is no slot floppy made: "
         "nothing was taken out");
  run::CheckCtrlBreak();  // the last moment before the drive changes
  std::string problem;
  if (!floppy::EmptySlot(slot, problem)) Fail(problem);
  Print("Drive " + name + " is empty now; " + slot.target + " stays where it is.");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const run::Arguments args = run::StartProgram(argc, argv, kHelp);
  const int count = args.ParamCount();
  const std::string_view command = args.ParamStr(1);
  const auto words = [&](int least, int most) {
    if (count < least || count > most)
      Fail("wrong number of arguments for \"" + std::string(command) + "\"; see floppy --help");
  };
  if (command == "new") {
    words(3, 4);
    run::EndProgram(New(DriveLetter(args.ParamStr(2)), std::string(args.ParamStr(3)),
                        args.ParamStr(4), count == 4));
  }
  if (command == "insert") {
    words(3, 3);
    run::EndProgram(Insert(DriveLetter(args.ParamStr(2)), std::string(args.ParamStr(3))));
  }
  if (command == "show") {
    words(2, 2);
    run::EndProgram(Show(DriveLetter(args.ParamStr(2))));
  }
  if (command == "eject") {
    words(2, 2);
    run::EndProgram(Eject(DriveLetter(args.ParamStr(2))));
  }
  Fail(count == 0 ? std::string("no command given; see floppy --help")
                  : "unknown command \"" + std::string(command) + "\"; see floppy --help");
}
