#include "fat_transfer.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "base/case_fold.hpp"
#include "base/printable_text.hpp"
#include "copy_source.hpp"
#include "host/interrupted_call.hpp"
#include "host/random_letters.hpp"
#include "host/system_calls.hpp"
#include "host/write_all.hpp"
#include "messages.hpp"
#include "names/fat_drive_of.hpp"
#include "run/run_error.hpp"
#include "run/stop.hpp"
#include "volume/copy_check.hpp"
#include "volume/copy_off.hpp"
#include "volume/fat_metadata.hpp"
#include "volume/root_directory.hpp"
#include "volume/short_name.hpp"
#include "volume_write.hpp"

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

  const volume::CopiedOff copied = volume::CopyOff(volume, OnVolume(place.path), entry->size, true);
  if (copied.failure != volume::CopiedOff::Failure::kStaging) run::CheckCtrlBreak();
  if (copied.failure != volume::CopiedOff::Failure::kNone) {
    // mcopy's own words as it gave them; ours as a sentence.
    const std::string why = copied.Problem(entry->size);
    if (copied.failure == volume::CopiedOff::Failure::kTool && !copied.run.ok())
      Say(why);
    else
      Say(std::string(1, base::FoldCase(why[0])) + why.substr(1) + "; nothing was copied.");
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

// Whether the file at `path` is read-only, by the attribute letters mattrib shows before its
// name ("  A    R     ::/GAME.ZIP"); std::nullopt, said why, when mattrib does not show them:
// mren replaces a read-only file as any other, so one not known to be writable stays.
std::optional<bool> ReadOnlyEntry(const FatVolume& volume, const std::string& path) {
  const ToolRun run = volume.Run("mattrib", {"--", OnVolume(path)});
  const auto name_at = run.out.find(OnVolume(path));
  if (run.ok() && run.err.empty() && name_at != std::string::npos)
    return run.out.substr(0, name_at).find('R') != std::string::npos;
  Say("The attributes of " + path + " cannot be read (" +
      (run.ok() ? "mattrib did not show them" : run.Problem("mattrib")) + "); nothing was copied.");
  return std::nullopt;
}

// "~CP" and five letters or digits, ".$$$": an 8.3 name no copy is asked to make, and not
// in `directory` yet.
std::string TemporaryName(const VolumeListing& listing, const VolumeDirectory& directory) {
  static constexpr std::string_view kDigits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  for (unsigned tried = 0;; ++tried) {
    char letters[5];
    if (!host::FillRandomLetters(letters, sizeof letters, kDigits)) {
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

// The entry at `path` ("NAME" or "DIR/NAME") in `listing`; nullptr when it is not there.
const VolumeEntry* EntryIn(const VolumeListing& listing, const std::string& path) {
  const auto slash = path.rfind('/');
  const VolumeDirectory* directory =
      listing.FindDirectory(slash == std::string::npos ? "" : path.substr(0, slash));
  if (directory == nullptr) return nullptr;
  return listing.Find(*directory, slash == std::string::npos ? path : path.substr(slash + 1));
}

// The entry at `path` in the volume's listing as it is now; nullptr when it is not there or
// the volume cannot be listed.
const VolumeEntry* EntryNow(FatVolume& volume, const std::string& path) {
  std::string problem;
  const VolumeListing* listing = volume.Listing(problem);
  return listing == nullptr ? nullptr : EntryIn(*listing, path);
}

bool OnVolumeNow(FatVolume& volume, const std::string& path) {
  return EntryNow(volume, path) != nullptr;
}

// mcopy exits 0 after a short write, and warns with the listed size right over data that is
// not: a copy is whole only when mcopy said nothing but success and a fresh listing gives the
// file the source's size. `free_bytes`: the room that listing shows left.
bool Arrived(const ToolRun& run, FatVolume& volume, const std::string& path,
             const CopySource& source, std::uint64_t& free_bytes) {
  if (!run.ok() || !run.err.empty()) return false;
  std::string problem;
  const VolumeListing* listing = volume.Listing(problem);
  if (listing == nullptr) return false;
  free_bytes = listing->free_bytes();
  const VolumeEntry* entry = EntryIn(*listing, path);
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
  const volume::CopyCheck check = volume::CheckCopy(volume.fd(), volume.boot(), path, bytes,
                                                    static_cast<std::uint64_t>(source.st.st_size));
  if (check.whole()) return true;
  damaged = check.result == volume::CopyCheck::Result::kDamaged;
  const std::string on_drive = " drive " + std::string(1, drive) + ": ";
  const std::string why =
      damaged
          ? "The disk in" + on_drive + "is damaged: " + check.problem + "; fsck.fat can tell more."
      : check.result == volume::CopyCheck::Result::kUnreadable
          ? "The copy on" + on_drive + "cannot be checked: " + check.problem + "."
          : "The copy on" + on_drive + "is not whole: " + check.problem + ".";
  Say(why);
  // Where the output goes to a file (the copier's USE.TXT), the operator is told too.
  if (!host::Isatty(STDOUT_FILENO))
    host::WriteAll(STDERR_FILENO,
                   std::string(run::ProgramName()) + ": " + base::PrintableText(why) + "\n");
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
    Say(std::string(tool) +
        " said it copied the file, but the disk does not hold it whole; "
        "nothing was copied.");
  else if (run.ok())  // it warned and exited 0: its first line tells what the system said
    Say(std::string(tool) + " could not write the whole file: " +
        run.err.substr(0, run.err.find('\n')) + "; nothing was copied.");
  else
    Say(run.Problem(tool));
  return Outcome::kCreationError;
}

std::string DriveName(const FatDriveName& drive) { return "Drive " + std::string(1, drive.drive); }

// A stop (Ctrl-C, SIGTERM, SIGHUP) came during the copy, and what it must not leave is gone:
// Ctrl-C stops here, the signals when the volume's hold ends.
Outcome Stopped() {
  run::CheckCtrlBreak();
  return Outcome::kCreationError;
}

// A copy whole under its temporary name, to be renamed to `target`.
struct RenamePlan {
  std::string directory;  // where both names are, "" the root
  std::string temporary;
  std::string target;
  std::uint64_t size = 0;                 // the copy's
  std::optional<std::uint64_t> replaced;  // the size of the file it replaces, if any
  std::uint64_t free_before = 0;          // the volume's free bytes before the rename
};

// mren exits 0 when a write of the image failed or was lost (it warns, or says nothing), having
// written all, some or none of what it meant to: a rename is made only when the disk itself
// holds the copy whole under its name, the volume consistent (WholeOnDisk, which sets `damaged`
// and says what is wrong), mren said nothing but success, and a fresh listing shows no
// temporary and the room of a file it replaced free again.
bool Renamed(const ToolRun& run, FatVolume& volume, const FatDriveName& drive,
             const CopySource& source, const RenamePlan& plan, bool& damaged) {
  if (!run.ok() || !WholeOnDisk(volume, drive.drive, plan.target, source, damaged) ||
      !run.err.empty())
    return false;
  std::string problem;
  const VolumeListing* listing = volume.Listing(problem);
  if (listing == nullptr || EntryIn(*listing, plan.temporary) != nullptr) return false;
  const std::uint64_t cluster = volume.boot().cluster_bytes;
  const std::uint64_t freed = (plan.replaced.value_or(0) + cluster - 1) / cluster * cluster;
  return listing->free_bytes() >= plan.free_before + freed;
}

// What went wrong with mren, in one line; `as_before` when nothing is changed on the disk.
std::string RenameProblem(const ToolRun& renamed, bool as_before) {
  if (!renamed.ok()) return renamed.Problem("mren");
  if (!renamed.err.empty())
    return "mren could not rename the copy: " + renamed.err.substr(0, renamed.err.find('\n'));
  return std::string("mren said it renamed the copy, but did not") +
         (as_before ? "; nothing was copied." : "");
}

// Without the directory kept with the tables (FAT32, or its clusters not learnt): the
// temporary file goes where the rename did not happen, and so does a new name whose rename's
// end is not known; the tables are put back only where the directory then holds what it held
// before the copy. False when the name holds the new copy.
bool UndoInDirectory(const volume::FatMetadata& tables, FatVolume& volume, char drive,
                     const RenamePlan& plan, bool temporary_there) {
  if (temporary_there)
    RemoveFromVolume(volume, plan.temporary);
  else if (plan.replaced)
    return false;  // the rename was made in the directory
  else
    RemoveFromVolume(volume, plan.target);
  if (!OnVolumeNow(volume, plan.temporary) && (plan.replaced || !OnVolumeNow(volume, plan.target)))
    PutBack(tables, volume, drive);
  return true;
}

// After a copy that failed: the temporary file taken off the volume, and the tables put back.
// Where the directory was not kept with them, they go back unless the listing still shows the
// temporary: an entry left over clusters marked free would hand them to the next file.
void TakeBackCopy(const volume::FatMetadata& tables, FatVolume& volume, char drive,
                  const RenamePlan& plan) {
  RemoveFromVolume(volume, plan.temporary);  // mtools leaves none after a full disk; other ends may
  if (tables.Holds(plan.directory) || !OnVolumeNow(volume, plan.temporary))
    PutBack(tables, volume, drive);
  else
    Say("The copy's temporary file " + plan.temporary + " could not be taken off the disk.");
}

// The rename is not known to be made. Where mren took the older file away and the new copy is
// still under its temporary name, that is the only copy left, and it stays. Otherwise the
// volume is put back as it was before the copy: the older file whole under its name (mren may
// have freed its clusters, or written one FAT and not the other), no temporary, no new name.
// What is left is said; the copy has failed.
Outcome RenameFailed(const ToolRun& renamed, const volume::FatMetadata& tables, FatVolume& volume,
                     const FatDriveName& drive, const RenamePlan& plan, bool damaged) {
  std::string problem;
  const VolumeListing* listing = volume.Listing(problem);
  const bool target_there = listing != nullptr && EntryIn(*listing, plan.target) != nullptr;
  const bool temporary_there = listing != nullptr && EntryIn(*listing, plan.temporary) != nullptr;
  if (!target_there && temporary_there && plan.replaced) {
    Say(RenameProblem(renamed, false));
    Say("The copy stays on the disk as " + plan.temporary + "; " + plan.target + " is gone.");
    return Outcome::kCreationError;
  }
  bool undone = true;
  if (tables.Holds(plan.directory))
    PutBack(tables, volume, drive.drive);
  else if (!damaged)
    undone = UndoInDirectory(tables, volume, drive.drive, plan, temporary_there);
  volume.Sync();
  if (VolumeWrite::StopAsked()) return Stopped();
  const bool no_space = SaysNoSpace(renamed);
  const bool left_as_is = damaged && !tables.Holds(plan.directory);
  if (!no_space) Say(RenameProblem(renamed, undone && !left_as_is));
  if (left_as_is)  // a removal could follow chains into other files
    Say("What mren left on the disk stays as it is, for fsck.fat to mend.");
  else if (!undone)
    Say(plan.target + " is the new copy; the room of the older file may stay taken on the " +
        "disk: fsck.fat can give it back.");
  else if (plan.replaced && OnVolumeNow(volume, plan.target))
    Say(plan.target + " is the older file, as it was.");
  else if (plan.replaced)
    Say(plan.target + " is gone: neither the older file nor the copy could be kept.");
  return no_space ? Outcome::kNoSpace : Outcome::kCreationError;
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
  if (volume::FindInRoot(volume.fd(), volume.boot(), name).kind != Kind::kNone) return std::nullopt;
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
  if (copied.ok() && copied.err.empty() && !VolumeWrite::StopAsked() && now.kind == Kind::kFile &&
      now.size == static_cast<std::uint64_t>(source.st.st_size) &&
      WholeOnDisk(volume, drive.drive, name, source, damaged))
    return KeptOnlyWhenSynced(volume, drive, name);
  if ((copied.ok() || (!SaysNoSpace(copied) && volume.stamp() != before)) && (!damaged || undoable))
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

// The copy written under a temporary name in `directory`, then renamed to `target`. A file it
// replaces (of `replaced` bytes) goes only once the copy is whole and on the medium, so that a
// failed flush or a stop before the rename leaves the old file as it was; after the rename the
// new one stays.
Outcome CopyThroughTemporary(const CopySource& source, const FatDriveName& drive, FatVolume& volume,
                             const VolumeListing& listing, const VolumeDirectory& directory,
                             const std::string& target, std::optional<std::uint64_t> replaced) {
  if (VolumeWrite::StopAsked()) return Stopped();
  RenamePlan plan{directory.path, InDirectory(directory, TemporaryName(listing, directory)),
                  target,         static_cast<std::uint64_t>(source.st.st_size),
                  replaced,       0};
  volume::FatMetadata tables;
  const bool undoable = tables.Take(volume);
  // A directory's own clusters too: mcopy may write the entry and fail on the FAT, and mren
  // leave the new copy under the name with the older file's clusters taken. Putting back the
  // directory with the tables undoes either, whatever mdel then does.
  if (undoable && !directory.path.empty()) tables.KeepDirectory(volume, directory.path);
  const ToolRun copied = volume.Run(
      "mcopy", {"-m", "-D", "o", "--", volume::kHostFileName, OnVolume(plan.temporary)}, source.fd);
  volume.Changed();
  bool damaged = false;
  const bool whole = copied.ok() && !VolumeWrite::StopAsked() &&
                     Arrived(copied, volume, plan.temporary, source, plan.free_before) &&
                     WholeOnDisk(volume, drive.drive, plan.temporary, source, damaged);
  const bool synced = whole && (!replaced || volume.Sync());
  const int sync_error = errno;
  if (!synced || VolumeWrite::StopAsked()) {
    if (!damaged || undoable)
      TakeBackCopy(tables, volume, drive.drive, plan);
    else
      Say(plan.temporary + " is left on the disk as it is, for fsck.fat to mend.");
    volume.Sync();
    if (VolumeWrite::StopAsked()) return Stopped();
    if (!whole) return WriteProblem(copied, "mcopy");
    Say(DriveName(drive) + ": the copy may not have reached the disk: " +
        std::strerror(sync_error) + "; nothing was copied.");
    return Outcome::kCreationError;
  }
  const ToolRun renamed =
      volume.Run("mren", {"-D", "o", "--", OnVolume(plan.temporary), OnVolume(target)});
  volume.Changed();
  if (!Renamed(renamed, volume, drive, source, plan, damaged))
    return RenameFailed(renamed, tables, volume, drive, plan, damaged);
  if (!replaced) return KeptOnlyWhenSynced(volume, drive, target);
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
      SameVolume(*source_place.volume, volume) && base::EqualFolded(source_place.path, target))
    return Outcome::kOntoItself;
  if (volume.read_only()) {
    Say("Drive " + std::string(1, drive.drive) + ": " + volume.read_only_reason() +
        "; nothing was copied.");
    return Outcome::kAccessDenied;
  }
  if (existing != nullptr) {
    const std::optional<bool> read_only = ReadOnlyEntry(volume, target);
    if (!read_only) return Outcome::kCreationError;
    if (*read_only) return Outcome::kAccessDenied;
  }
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
                              existing != nullptr ? std::optional(existing->size) : std::nullopt);
}

}  // namespace

std::optional<Outcome> CopyIfOnFatVolume(names::Names& names, std::string_view source_name,
                                         std::string_view dest_name) {
  FatDriveName source_drive = names::FatDriveOf(names, source_name);
  FatDriveName dest_drive = names::FatDriveOf(names, dest_name);
  using volume::DriveVolumeKind;
  if (source_drive.kind == DriveVolumeKind::kNotFat && dest_drive.kind == DriveVolumeKind::kNotFat)
    return std::nullopt;
  // USE.TXT says what it says of any drive that is not there; the reason goes where the
  // operator sees it.
  for (const FatDriveName* drive : {&source_drive, &dest_drive})
    if (drive->kind == DriveVolumeKind::kNotThere) {
      const std::string note =
          std::string(run::ProgramName()) + ": " + base::PrintableText(drive->problem) + "\n";
      host::WriteAll(STDERR_FILENO, note);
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
  FatVolume& dest_volume =
      source_drive.kind == DriveVolumeKind::kFat && source_drive.drive == dest_drive.drive
          ? *source_drive.volume
          : *dest_drive.volume;
  return CopyOntoVolume(source, dest_drive, dest_volume, dest_name, source_place);
}

}  // namespace command
