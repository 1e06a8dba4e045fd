#include "fat_transfer.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "case_fold.hpp"
#include "copy_check.hpp"
#include "copy_off.hpp"
#include "copy_source.hpp"
#include "fat_drive_of.hpp"
#include "fat_metadata.hpp"
#include "interrupted_call.hpp"
#include "messages.hpp"
#include "printable_text.hpp"
#include "random_letters.hpp"
#include "root_directory.hpp"
#include "run_error.hpp"
#include "short_name.hpp"
#include "stop.hpp"
#include "volume_write.hpp"
#include "write_all.hpp"
#include "system_calls.hpp"

namespace command {
namespace {

using volume::FatDriveName;
using volume::FatVolume;
using volume::ToolRun;
using volume::VolumeDirectory;
using volume::VolumeEntry;
using volume::VolumeListing;

bool HasWildcard(std::string_view name) { return name.find_first_of("*?") != name.npos; }

std::string OnVolume(std::string_view path) { return "::/" + std::string(path); }

std::string InDirectory(const VolumeDirectory& directory, std::string_view name) {
  return directory.path.empty() ? std::string(name) : directory.path + "/" + std::string(name);
}

// Where the source lies on its volume, to tell a copy onto itself.
struct VolumePlace {
  const FatVolume* volume = nullptr;
  std::string path;  // short names, "ORDER/GAME.ZIP"
};

bool SameVolume(const FatVolume& a, const FatVolume& b) {
  const volume::VolumeStamp x = a.stamp(), y = b.stamp();
  return x.device == y.device && x.inode == y.inode;
}

const VolumeListing* ListingOrSay(FatVolume& volume) {
  std::string problem;
  const VolumeListing* listing = volume.Listing(problem);
  if (listing == nullptr) Say(problem);
  return listing;
}

// The source on its volume, copied whole into a file without a name on the host (the
// temporary directory): from there it goes wherever a host file goes, with its time.
Outcome StageFromVolume(FatDriveName& drive, std::string_view dos_name, CopySource& source,
                        VolumePlace& place) {
  if (HasWildcard(dos_name)) return Outcome::kNotFound;
  FatVolume& volume = *drive.volume;
  const VolumeListing* listing = ListingOrSay(volume);
  if (listing == nullptr) return Outcome::kInvalidDrive;
  if (drive.components.empty()) return Outcome::kNotFound;
  const std::size_t last = drive.components.size() - 1;
  const VolumeDirectory* directory =
      listing->FindDirectory(volume::JoinComponents(drive.components, 0, last));
  const VolumeEntry* entry =
      directory == nullptr ? nullptr : listing->Find(*directory, drive.components[last]);
  if (entry == nullptr || entry->directory) return Outcome::kNotFound;
  place.volume = &volume;
  place.path = InDirectory(*directory, entry->name);

  const volume::CopiedOff copied =
      volume::CopyOff(volume, OnVolume(place.path), entry->size, true);
  if (copied.failure != volume::CopiedOff::Failure::kStaging) dos::CheckCtrlBreak();
  if (copied.failure != volume::CopiedOff::Failure::kNone) {
    // mcopy's own words as it gave them; ours as a sentence.
    const std::string why = copied.Problem(entry->size);
    if (copied.failure == volume::CopiedOff::Failure::kTool && !copied.run.ok())
      Say(why);
    else
      Say(std::string(1, dos::FoldCase(why[0])) + why.substr(1) + "; nothing was copied.");
    return Outcome::kReadFault;
  }
  source.fd = copied.fd;
  // A DOS file has no permission bits: the copy gets a new file's, under the umask.
  host::Fchmod(source.fd, 0666);
  if (host::Fstat(source.fd, &source.st) != 0) return Outcome::kReadFault;
  source.name = entry->name;
  return Outcome::kCopied;
}

// The name a copy gets on the volume: 8.3 in capitals, or, when the operator asked for long
// names, the name as given where it is no 8.3 name. "" (and said why) when it cannot have one.
std::string NameOnVolume(std::string_view name) {
  const volume::ShortName short_name = volume::ToShortName(name);
  if (short_name.ok()) return short_name.name;
  if (volume::LongNamesAsked() && name.find_first_of("\"*/:<>?\\|") == name.npos)
    return std::string(name);
  Say(short_name.problem + "; nothing was copied.");
  return "";
}

bool ReadOnlyEntry(const FatVolume& volume, const std::string& path) {
  const ToolRun run = volume.Run("mattrib", {"--", OnVolume(path)});
  // "  A    R     ::/GAME.ZIP": the attribute letters come before the name.
  const auto name_at = run.out.find("::/");
  return run.ok() && run.out.substr(0, name_at).find('R') != std::string::npos;
}

// "~CP" and five letters or digits, ".$$$": an 8.3 name no copy is asked to make, and not
// in `directory` yet.
std::string TemporaryName(const VolumeListing& listing, const VolumeDirectory& directory) {
  static constexpr std::string_view kDigits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  for (unsigned tried = 0;; ++tried) {
    char letters[5];
    if (!dos::FillRandomLetters(letters, sizeof letters, kDigits)) {
      // No random bytes to be had: the next name in order that is not there yet.
      unsigned count = tried;
      for (char& letter : letters) letter = kDigits[count % 36], count /= 36;
    }
    std::string name = "~CP";
    name.append(letters, sizeof letters);
    name += ".$$$";
    if (listing.Find(directory, name) == nullptr) return name;
  }
}

enum class Room { kEnough, kNoSpace, kDirectoryFull };

// Whether a file of `size` bytes fits in `directory`: its clusters, and a directory entry.
// Deleted entries do not show in a listing, so a directory may have more room than counted
// here, never less. mtools itself, out of clusters for a directory that must grow, writes the
// data and no entry, and reports success: such a copy is never started.
Room RoomFor(const FatVolume& volume, const VolumeListing& listing,
             const VolumeDirectory& directory, std::uint64_t size) {
  const volume::BootSector& boot = volume.boot();
  const std::uint64_t cluster = boot.cluster_bytes;
  if (size > 0xFFFFFFFFu) return Room::kNoSpace;  // no FAT file is larger
  // The label's entry in the root, "." and ".." in any other directory.
  std::uint64_t slots = directory.path.empty() ? (listing.label().empty() ? 0 : 1) : 2;
  for (const VolumeEntry& entry : directory.entries)
    slots += 1 + (entry.long_name.size() + 12) / 13;
  std::uint64_t needed = (size + cluster - 1) / cluster * cluster;
  const bool fixed_root = directory.path.empty() && boot.type != volume::FatType::kFat32;
  if (fixed_root && slots >= boot.root_entries) return Room::kDirectoryFull;
  if (!fixed_root && slots % (cluster / 32) == 0) needed += cluster;
  return needed > listing.free_bytes() ? Room::kNoSpace : Room::kEnough;
}

// The entry at `path` ("NAME" or "DIR/NAME") in the volume's listing as it is now; nullptr
// when it is not there or the volume cannot be listed.
const VolumeEntry* EntryNow(FatVolume& volume, const std::string& path) {
  std::string problem;
  const VolumeListing* listing = volume.Listing(problem);
  if (listing == nullptr) return nullptr;
  const auto slash = path.rfind('/');
  const VolumeDirectory* directory =
      listing->FindDirectory(slash == std::string::npos ? "" : path.substr(0, slash));
  if (directory == nullptr) return nullptr;
  return listing->Find(*directory, slash == std::string::npos ? path : path.substr(slash + 1));
}

// mcopy exits 0 after a short write, and warns with the listed size right over data that is
// not: a copy is whole only when mcopy said nothing but success and a fresh listing gives the
// file the source's size.
bool Arrived(const ToolRun& run, FatVolume& volume, const std::string& path,
             const CopySource& source) {
  if (!run.ok() || !run.err.empty()) return false;
  const VolumeEntry* entry = EntryNow(volume, path);
  return entry != nullptr && !entry->directory &&
         entry->size == static_cast<std::uint64_t>(source.st.st_size);
}

// mtools exits 0 after writes of the image that failed or never reached it: the copy at `path`
// is judged from the disk itself (copy_check.hpp), and where it is not whole there, why is said.
// `damaged` is set when the volume itself is not consistent: a removal there follows chains
// that may run into other files, so it is made only where the tables are put back after it.
bool WholeOnDisk(const FatVolume& volume, char drive, const std::string& path,
                 const CopySource& source, bool& damaged) {
  const int bytes = S_ISREG(source.st.st_mode) ? source.fd : -1;  // a device's are not read again
  const volume::CopyCheck check = volume::CheckCopy(
      volume.fd(), volume.boot(), path, bytes, static_cast<std::uint64_t>(source.st.st_size));
  if (check.whole()) return true;
  damaged = check.result == volume::CopyCheck::Result::kDamaged;
  const std::string on_drive = " drive " + std::string(1, drive) + ": ";
  const std::string why =
      damaged ? "The disk in" + on_drive + "is damaged: " + check.problem +
                    "; fsck.fat can tell more."
      : check.result == volume::CopyCheck::Result::kUnreadable
          ? "The copy on" + on_drive + "cannot be checked: " + check.problem + "."
          : "The copy on" + on_drive + "is not whole: " + check.problem + ".";
  Say(why);
  // Where the output goes to a file (the copier's USE.TXT), the operator is told too.
  if (!host::Isatty(STDOUT_FILENO))
    dos::WriteAll(STDERR_FILENO,
                  std::string(dos::ProgramName()) + ": " + dos::PrintableText(why) + "\n");
  return false;
}

// Removes a temporary file from the volume; whatever fails there, the copy has failed already.
void RemoveFromVolume(FatVolume& volume, const std::string& path) {
  volume.Run("mdel", {"--", OnVolume(path)});
  volume.Changed();
}

// After a copy that failed: the tables of the disk as they were before it, so that no cluster
// stays taken by a file that is not there.
void PutBack(const volume::FatMetadata& before, FatVolume& volume, char drive) {
  if (!before.PutBack(volume))
    Say("Drive " + std::string(1, drive) + ": the disk could not be put back as it was before " +
        "the copy: " + std::strerror(errno) + "; fsck.fat can mend it.");
  volume.Changed();
}

bool SaysNoSpace(const ToolRun& run) {
  for (const std::string_view words : {"Disk full", "No free cluster", "No space left"})
    if (run.err.find(words) != std::string::npos) return true;
  return false;
}

Outcome WriteProblem(const ToolRun& run, std::string_view tool) {
  if (SaysNoSpace(run)) return Outcome::kNoSpace;
  if (run.ok() && run.err.empty())
    Say(std::string(tool) + " said it copied the file, but the disk does not hold it whole; "
                            "nothing was copied.");
  else if (run.ok())  // it warned and exited 0: its first line tells what the system said
    Say(std::string(tool) + " could not write the whole file: " +
        run.err.substr(0, run.err.find('\n')) + "; nothing was copied.");
  else
    Say(run.Problem(tool));
  return Outcome::kCreationError;
}

bool OnVolumeNow(FatVolume& volume, const std::string& path) {
  return EntryNow(volume, path) != nullptr;
}

std::string DriveName(const FatDriveName& drive) { return "Drive " + std::string(1, drive.drive); }

// A stop (Ctrl-C, SIGTERM, SIGHUP) came during the copy, and what it must not leave is gone:
// Ctrl-C stops here, the signals when the volume's hold ends.
Outcome Stopped() {
  dos::CheckCtrlBreak();
  return Outcome::kCreationError;
}

// The copy is whole under its temporary name and the rename failed. Where the old file is
// still there, the temporary one goes and nothing has changed; where mren took the old one
// away first, the new copy is the only one left, and it stays under its temporary name. Where
// mren's end is not known and the temporary name is gone, a new name goes too; a file it was
// to replace may be the old or the new one, which is said.
Outcome RenameFailed(const ToolRun& renamed, FatVolume& volume, const std::string& temporary,
                     const std::string& target, bool replacing) {
  const bool target_there = OnVolumeNow(volume, target);
  if (!target_there && OnVolumeNow(volume, temporary)) {
    Say(renamed.Problem("mren"));
    Say("The copy stays on the disk as " + temporary + "; " + target + " is gone.");
    return Outcome::kCreationError;
  }
  RemoveFromVolume(volume, temporary);
  if (target_there && renamed.wait_error != 0) {
    if (!replacing) RemoveFromVolume(volume, target);
    volume.Sync();
    if (VolumeWrite::StopAsked()) return Stopped();
    Say(renamed.Problem("mren"));
    if (replacing) Say(target + " may be the old file or the new copy.");
    return Outcome::kCreationError;
  }
  if (VolumeWrite::StopAsked()) return Stopped();
  return WriteProblem(renamed, "mren");
}

// A copy under a name the disk did not hold, flushed to the medium. One whose flush failed is
// not known to be on the disk, and one a stop cut short was never told of: neither stays under
// the name.
Outcome KeptOnlyWhenSynced(FatVolume& volume, const FatDriveName& drive, const std::string& name) {
  const bool synced = volume.Sync();
  const int error = errno;
  if (synced && !VolumeWrite::StopAsked()) return Outcome::kCopied;
  RemoveFromVolume(volume, name);
  volume.Sync();
  if (VolumeWrite::StopAsked()) return Stopped();
  Say(DriveName(drive) + ": the copy may not have reached the disk: " + std::strerror(error) +
      (OnVolumeNow(volume, name) ? "; " + name + " stays on it, not known to be whole."
                                 : "; it was removed."));
  return Outcome::kCreationError;
}

// A copy into the root of a FAT12 or FAT16 image, from outside the volume, under a name that
// is not there yet: one mcopy straight under the name, which skips (writing nothing) when the
// name is there, in any letter case; then the listing's road below takes it. The root's slots
// are fixed, so a full disk cannot cost a directory cluster: mcopy then removes what it wrote
// and says so, and where it fails otherwise, a change of the image shows that the name was
// free and what stands there is this copy's, which goes. std::nullopt for the listing's road.
std::optional<Outcome> CopyIntoRootAtOnce(const CopySource& source, const FatDriveName& drive,
                                          FatVolume& volume, const VolumePlace& source_place) {
  if (!drive.components.empty() || source_place.volume != nullptr || volume.read_only() ||
      volume.kind() != volume::VolumeKind::kFatImage ||
      volume.boot().type == volume::FatType::kFat32 ||
      static_cast<std::uint64_t>(source.st.st_size) > 0xFFFFFFFFu)
    return std::nullopt;
  const std::string name = NameOnVolume(source.name);
  if (name.empty()) return Outcome::kCreationError;
  // A name that is there takes the listing's road: a file is replaced there, and a directory
  // (which mcopy would copy into) refused.
  using Kind = volume::RootEntry::Kind;
  if (volume::FindInRoot(volume.fd(), volume.boot(), name).kind != Kind::kNone)
    return std::nullopt;
  volume::FatMetadata tables;
  const bool undoable = tables.Take(volume);
  const volume::VolumeStamp before = volume.stamp();
  const ToolRun copied = volume.Run(
      "mcopy", {"-m", "-D", "s", "--", volume::kHostFileName, OnVolume(name)}, source.fd);
  volume.Changed();
  if (!copied.ok() && copied.started && copied.wait_error == 0 && copied.err.empty())
    return std::nullopt;  // there
  // Whole: mcopy said nothing but success, and the root holds the file at its full size.
  bool damaged = false;
  const volume::RootEntry now = volume::FindInRoot(volume.fd(), volume.boot(), name);
  if (copied.ok() && copied.err.empty() && !VolumeWrite::StopAsked() &&
      now.kind == Kind::kFile && now.size == static_cast<std::uint64_t>(source.st.st_size) &&
      WholeOnDisk(volume, drive.drive, name, source, damaged))
    return KeptOnlyWhenSynced(volume, drive, name);
  if ((copied.ok() || (!SaysNoSpace(copied) && volume.stamp() != before)) &&
      (!damaged || undoable))
    RemoveFromVolume(volume, name);
  else if (damaged)
    Say(name + " is left on the disk as it is, for fsck.fat to mend.");
  PutBack(tables, volume, drive.drive);
  if (VolumeWrite::StopAsked()) {
    volume.Sync();
    return Stopped();
  }
  if (copied.err.find("No directory slots") != std::string::npos) {
    Say("The root directory of drive " + std::string(1, drive.drive) +
        ": is full; nothing was copied.");
    return Outcome::kCreationError;
  }
  return WriteProblem(copied, "mcopy");
}

// mren exited 0 and said nothing, yet the disk does not hold the copy whole under its name: a
// write of mren's that failed or was lost. Where the copy is still under its temporary name
// and the name holds the old file (or never held one), the temporary file goes and nothing has
// changed; where the old file went, the copy stays under its temporary name, which is said.
Outcome NotRenamed(FatVolume& volume, const std::string& temporary, const std::string& target,
                   bool replacing, bool damaged) {
  if (damaged) {
    Say("What mren left on the disk stays as it is, for fsck.fat to mend.");
    return Outcome::kCreationError;
  }
  const bool temporary_there = OnVolumeNow(volume, temporary);
  if (temporary_there && (!replacing || OnVolumeNow(volume, target))) {
    RemoveFromVolume(volume, temporary);
    volume.Sync();
    Say("mren said it renamed the copy, but did not; nothing was copied.");
  } else if (temporary_there) {
    Say("The copy stays on the disk as " + temporary + "; " + target + " is gone.");
  } else {
    Say("mren said it renamed the copy, but the disk does not hold it whole as " + target + ".");
  }
  if (VolumeWrite::StopAsked()) return Stopped();
  return Outcome::kCreationError;
}

// The copy written under a temporary name in `directory`, then renamed to `target`. A file it
// replaces goes only once the copy is whole and on the medium, so that a failed flush or a
// stop before the rename leaves the old file as it was; after the rename the new one stays.
Outcome CopyThroughTemporary(const CopySource& source, const FatDriveName& drive,
                             FatVolume& volume, const VolumeListing& listing,
                             const VolumeDirectory& directory, const std::string& target,
                             bool replacing) {
  if (VolumeWrite::StopAsked()) return Stopped();
  const std::string temporary = InDirectory(directory, TemporaryName(listing, directory));
  volume::FatMetadata tables;
  const bool undoable = tables.Take(volume);
  const ToolRun copied = volume.Run(
      "mcopy", {"-m", "-D", "o", "--", volume::kHostFileName, OnVolume(temporary)}, source.fd);
  volume.Changed();
  bool damaged = false;
  const bool whole = copied.ok() && !VolumeWrite::StopAsked() &&
                     Arrived(copied, volume, temporary, source) &&
                     WholeOnDisk(volume, drive.drive, temporary, source, damaged);
  const bool synced = whole && (!replacing || volume.Sync());
  const int sync_error = errno;
  if (!synced || VolumeWrite::StopAsked()) {
    // mtools leaves none after a full disk; other ends may
    if (!damaged || undoable)
      RemoveFromVolume(volume, temporary);
    else
      Say(temporary + " is left on the disk as it is, for fsck.fat to mend.");
    PutBack(tables, volume, drive.drive);
    volume.Sync();
    if (VolumeWrite::StopAsked()) return Stopped();
    if (!whole) return WriteProblem(copied, "mcopy");
    Say(DriveName(drive) + ": the copy may not have reached the disk: " +
        std::strerror(sync_error) + "; nothing was copied.");
    return Outcome::kCreationError;
  }
  const ToolRun renamed =
      volume.Run("mren", {"-D", "o", "--", OnVolume(temporary), OnVolume(target)});
  volume.Changed();
  if (!renamed.ok()) return RenameFailed(renamed, volume, temporary, target, replacing);
  // mren too exits 0 after a write of the image that failed: the copy is judged again there.
  if (!WholeOnDisk(volume, drive.drive, target, source, damaged))
    return NotRenamed(volume, temporary, target, replacing, damaged);
  if (!replacing) return KeptOnlyWhenSynced(volume, drive, target);
  if (!volume.Sync()) {
    Say(DriveName(drive) + ": the copy may not have reached the disk: " + std::strerror(errno) +
        "; " + target + " is the new copy, which may not be whole on it.");
    return Outcome::kCreationError;
  }
  return Outcome::kCopied;
}

Outcome CopyOntoVolume(const CopySource& source, FatDriveName& drive, FatVolume& volume,
                       std::string_view dest_name, const VolumePlace& source_place) {
  if (HasWildcard(dest_name)) return Outcome::kCreationError;
  const VolumeWrite hold(volume, drive.drive);
  if (!hold.held()) return Outcome::kAccessDenied;
  if (VolumeWrite::StopAsked()) return Stopped();
  if (const std::optional<Outcome> done = CopyIntoRootAtOnce(source, drive, volume, source_place))
    return *done;
  const VolumeListing* listing = ListingOrSay(volume);
  if (listing == nullptr) return Outcome::kInvalidDrive;

  // A drive or directory keeps the source's name; anything else names the file.
  const std::vector<std::string>& parts = drive.components;
  const VolumeDirectory* directory =
      listing->FindDirectory(volume::JoinComponents(parts, 0, parts.size()));
  std::string name = source.name;
  if (directory == nullptr) {
    if (drive.ends_with_separator) return Outcome::kPathNotFound;
    directory = listing->FindDirectory(volume::JoinComponents(parts, 0, parts.size() - 1));
    if (directory == nullptr) return Outcome::kPathNotFound;
    name = parts.back();
  }
  name = NameOnVolume(name);
  if (name.empty()) return Outcome::kCreationError;

  const VolumeEntry* existing = listing->Find(*directory, name);
  if (existing != nullptr && existing->directory) return Outcome::kAccessDenied;
  const std::string target = InDirectory(*directory, existing ? existing->name : name);
  if (existing != nullptr && source_place.volume != nullptr &&
      SameVolume(*source_place.volume, volume) && dos::EqualFolded(source_place.path, target))
    return Outcome::kOntoItself;
  if (volume.read_only()) {
    Say("Drive " + std::string(1, drive.drive) + ": " + volume.read_only_reason() +
        "; nothing was copied.");
    return Outcome::kAccessDenied;
  }
  if (existing != nullptr && ReadOnlyEntry(volume, target)) return Outcome::kAccessDenied;
  // Room for the whole copy beside what is there, the file it replaces included: the old
  // file goes only once the new one is whole.
  switch (RoomFor(volume, *listing, *directory, static_cast<std::uint64_t>(source.st.st_size))) {
    case Room::kEnough: break;
    case Room::kNoSpace: return Outcome::kNoSpace;
    case Room::kDirectoryFull:
      Say("The root directory of drive " + std::string(1, drive.drive) +
          ": is full; nothing was copied.");
      return Outcome::kCreationError;
  }

  return CopyThroughTemporary(source, drive, volume, *listing, *directory, target,
                              existing != nullptr);
}

}  // namespace

std::optional<Outcome> CopyIfOnFatVolume(dos::Names& names, std::string_view source_name,
                                         std::string_view dest_name) {
  FatDriveName source_drive = dos::FatDriveOf(names, source_name);
  FatDriveName dest_drive = dos::FatDriveOf(names, dest_name);
  using volume::DriveVolumeKind;
  if (source_drive.kind == DriveVolumeKind::kNotFat && dest_drive.kind == DriveVolumeKind::kNotFat)
    return std::nullopt;
  // USE.TXT says what it says of any drive that is not there; the reason goes where the
  // operator sees it.
  for (const FatDriveName* drive : {&source_drive, &dest_drive})
    if (drive->kind == DriveVolumeKind::kNotThere) {
      const std::string note =
          std::string(dos::ProgramName()) + ": " + dos::PrintableText(drive->problem) + "\n";
      dos::WriteAll(STDERR_FILENO, note);
      return Outcome::kInvalidDrive;
    }

  CopySource source;
  VolumePlace source_place;
  const Outcome opened = source_drive.kind == DriveVolumeKind::kFat
                             ? StageFromVolume(source_drive, source_name, source, source_place)
                             : OpenHostSource(names, source_name, source);
  if (opened != Outcome::kCopied) return opened;
  if (dest_drive.kind != DriveVolumeKind::kFat) return CopyOntoHost(names, source, dest_name);
  // One drive, one volume: the slot is followed once, even when both names are on it.
  FatVolume& dest_volume = source_drive.kind == DriveVolumeKind::kFat &&
                                   source_drive.drive == dest_drive.drive
                               ? *source_drive.volume
                               : *dest_drive.volume;
  return CopyOntoVolume(source, dest_drive, dest_volume, dest_name, source_place);
}

}  // namespace command
