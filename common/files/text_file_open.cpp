// TextFile's opening and closing: the name resolved on a host drive, a FAT drive, standard
// input or output, or the console; a file written whole through its replacement; the files
// open, for the stops and for the readers of a file this program cuts.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/line_scanner.hpp"
#include "files/console_terminal.hpp"
#include "files/directory_sync.hpp"
#include "files/replace_link.hpp"
#include "files/run_context.hpp"
#include "files/standard_input.hpp"
#include "files/text_file.hpp"
#include "host/system_calls.hpp"
#include "names/dos_names.hpp"
#include "names/volume_names.hpp"
#include "run/run_error.hpp"
#include "run/stop.hpp"
#include "run/stoppable_wait.hpp"
#include "run/stops_held.hpp"

namespace files {
namespace {

// The files open, for the stops: every stop writes out what the output files hold, from
// SIGTERM's and SIGHUP's handler too. So they stand at file scope. They grow and shrink
// outside any handler, with the stop signals held, so that a handler never sees them half
// moved.
struct OpenFiles {
  std::vector<TextFile*> output;
  std::vector<TextFile*> input;  // so that a file this program cuts short ends for its readers
  bool stop_hook_added = false;
};
OpenFiles open_files;

void FlushAllForStop() {
  for (TextFile* file : open_files.output) file->FlushForStop();
}

void Add(std::vector<TextFile*>& files, TextFile* file) {
  if (std::find(files.begin(), files.end(), file) != files.end()) return;
  const run::StopsHeld held;
  files.push_back(file);
}

void Remove(std::vector<TextFile*>& files, TextFile* file) {
  const auto found = std::find(files.begin(), files.end(), file);
  if (found == files.end()) return;
  const run::StopsHeld held;
  files.erase(found);
}

void RegisterOutput(TextFile* file) {
  if (!open_files.stop_hook_added) {
    run::AddStopHook(FlushAllForStop);
    open_files.stop_hook_added = true;
  }
  Add(open_files.output, file);
}

void Unregister(TextFile* file) {
  Remove(open_files.output, file);
  Remove(open_files.input, file);
}

}  // namespace

TextFile::~TextFile() {
  if (mode_ == Mode::kOutput) FlushForStop();
  if (owns_fd_ && fd_ >= 0) host::Close(fd_);
  Unregister(this);
}

void TextFile::Assign(RunContext& run, std::string_view dos_name) {
  run_ = &run;
  name_.assign(dos_name);
  host_path_.clear();
}

void TextFile::OpenResolved(int flags, std::string_view operation, const WriteOptions& options,
                            struct stat& st, const Where& where) {
  run::CheckCtrlBreak();
  if (is_open()) Close(where);
  console_ = false;
  st = {};
  RequireAssigned(operation, where);
  const Direction direction =
      (flags & O_ACCMODE) == O_RDONLY ? Direction::kReading : Direction::kWriting;
  if (name_.empty()) {
    host_path_ = direction == Direction::kReading ? "standard input" : "standard output";
    fd_ = direction == Direction::kReading ? STDIN_FILENO : STDOUT_FILENO;
    owns_fd_ = false;
    // Left on the console's terminal, it is the console: typed with line editing, shown on
    // the screen.
    ConsoleTerminal* console = run_->console_terminal;
    console_ = console != nullptr && console->IsConsoleTerminal(fd_);
    (void)host::Fstat(fd_, &st);
    return;
  }
  if (OpenOnVolume(direction, operation, st, where)) return;
  // A file to be read is opened by the resolver where it is there as spelled.
  const names::HostName resolved = direction == Direction::kReading
                                       ? names::ResolveDosNameForReading(run_->names, name_)
                                       : names::ResolveDosName(run_->names, name_);
  host_path_ = resolved.path;
  if (resolved.missing == names::Missing::kPath)
    Fail(run::error::kPathNotFound, operation, resolved.reason, where);
  if (resolved.missing == names::Missing::kFile && !(flags & O_CREAT))
    Fail(run::error::kFileNotFound, operation, "no such file", where);
  // A FIFO's open waits for the program at its other end: Ctrl-C ends that wait.
  const auto open_file = [&] {
    // A link taken away is made anew as a file of its own: O_CREAT for appending too.
    if (options.replace_link)
      return OpenReplacingLink(host_path_.c_str(), flags | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
    return run::WaitUnlessStopped(
        [&] { return host::Open(host_path_.c_str(), flags | O_CLOEXEC | O_NOCTTY, 0666); });
  };
  int fd = resolved.fd;
  if (fd < 0) fd = open_file();
  if (fd < 0 && errno == EACCES && (flags & O_ACCMODE) == O_RDWR) {
    flags = (flags & ~O_ACCMODE) | O_WRONLY;  // appending without read access: no cut
    fd = open_file();
  }
  if (fd < 0) FailErrno(errno, operation, direction, where);
  // The one look at the open file: a directory is refused, and a regular file's size says
  // where it must end.
  if (host::Fstat(fd, &st) != 0) st = {};
  if (S_ISDIR(st.st_mode)) {
    host::Close(fd);
    Fail(run::error::kAccessDenied, operation, "is a directory", where);
  }
  fd_ = fd;
  owns_fd_ = true;
}

bool TextFile::OpenOnVolume(Direction direction, std::string_view operation, struct stat& st,
                            const Where& where) {
  const names::VolumeName on_volume = names::VolumeNameOf(run_->names, name_);
  if (on_volume.place == names::VolumePlace::kNotOnVolume) return false;
  host_path_ =
      on_volume.place == names::VolumePlace::kOnVolume
          ? on_volume.volume->path() + "::/" +
                volume::JoinComponents(on_volume.components, 0, on_volume.components.size())
          : name_;
  if (on_volume.place == names::VolumePlace::kNotThere)
    Fail(run::error::kPathNotFound, operation, on_volume.problem, where);
  // A FAT drive is read through its volume's tools, a copy at a time; nothing is written
  // there but the interpreter's copies.
  if (direction == Direction::kWriting)
    Fail(run::error::kAccessDenied, operation, names::WhatWorksOnVolume(on_volume), where);
  std::string problem;
  bool read_fault = false;
  const int fd = names::ReadFromVolume(on_volume, problem, read_fault);
  if (fd < 0 && problem == "no such file")
    Fail(run::error::kFileNotFound, operation, problem, where);
  if (fd < 0 && read_fault) Fail(run::error::kDiskReadError, operation, problem, where);
  if (fd < 0) Fail(run::error::kPathNotFound, operation, problem, where);
  if (host::Fstat(fd, &st) != 0) st = {};
  fd_ = fd;
  owns_fd_ = true;
  return true;
}

void TextFile::Reset(Where where) {
  struct stat st {};
  OpenResolved(O_RDONLY, "open for reading", {}, st, where);
  mode_ = Mode::kInput;
  readable_ = kNoLimit;
  expected_end_ = S_ISREG(st.st_mode) ? st.st_size : -1;
  device_ = st.st_dev;
  inode_ = st.st_ino;
  // Standard input is read on where its last reader stopped.
  if (owns_fd_) {
    reader_ = &own_reader_;
    reader_->Start();
  } else {
    reader_ = &run_->standard_input.Lines();
  }
  Add(open_files.input, this);
}

void TextFile::CutShortEverywhere(dev_t device, ino_t inode, off_t size) noexcept {
  for (TextFile* file : open_files.input)
    if (file->mode_ == Mode::kInput && file->device_ == device && file->inode_ == inode)
      file->CutShort(size);
}

void TextFile::CutShort(off_t size) noexcept {
  const auto cut = static_cast<std::uint64_t>(std::max<off_t>(size, 0));
  expected_end_ = std::min(expected_end_, std::max<off_t>(size, 0));
  // The buffer holds the bytes just before the file's offset; none past the cut is read.
  const off_t offset = host::Lseek(fd_, 0, SEEK_CUR);
  if (offset < 0) return;  // a pipe or terminal: nothing to cut
  const std::uint64_t held = reader_->Held();
  const std::uint64_t buffer_start = static_cast<std::uint64_t>(offset) - held;
  if (buffer_start + held > cut)
    reader_->DropFrom(cut > buffer_start ? static_cast<std::size_t>(cut - buffer_start) : 0);
  readable_ =
      cut > static_cast<std::uint64_t>(offset) ? cut - static_cast<std::uint64_t>(offset) : 0;
}

void TextFile::Rewrite(WriteOptions options, Where where) {
  struct stat st {};
  if (!options.whole || !OpenReplacement(options, st, where)) {
    OpenResolved(O_WRONLY | O_CREAT, "create", options, st, where);
    // Emptied only after its readers in this program are told, so that reading the file that
    // is being replaced (pairpick's names as its output) simply ends.
    if (owns_fd_ && S_ISREG(st.st_mode)) {
      CutShortEverywhere(st.st_dev, st.st_ino, 0);
      if (host::Ftruncate(fd_, 0) != 0) FailErrno(errno, "create", Direction::kWriting, where);
    }
  }
  StartOutput(options, st, 0);
}

bool TextFile::OpenReplacement(const WriteOptions& options, struct stat& st, const Where& where) {
  if (name_.empty() || run_ == nullptr) return false;  // OpenResolved stops with the reason
  // A FAT drive refuses it in OpenResolved.
  if (names::VolumeNameOf(run_->names, name_).place != names::VolumePlace::kNotOnVolume)
    return false;
  run::CheckCtrlBreak();
  if (is_open()) Close(where);
  const names::HostName resolved = names::ResolveDosName(run_->names, name_);
  host_path_ = resolved.path;
  if (resolved.missing == names::Missing::kPath)
    Fail(run::error::kPathNotFound, "create", resolved.reason, where);
  std::string target = resolved.path;
  struct stat old {};
  bool exists = host::Lstat(target.c_str(), &old) == 0;
  // A link planted under a name the program makes for itself is replaced, name and all, by
  // the rename at Close, as if no file were there: neither what it leads to nor its other
  // names are touched.
  if (exists && options.replace_link && (S_ISLNK(old.st_mode) || old.st_nlink > 1)) exists = false;
  if (exists && S_ISLNK(old.st_mode)) {
    // What the link leads to is replaced; the link stays. A dangling one is written through.
    char* real = host::Realpath(target.c_str(), nullptr);
    if (real == nullptr) return false;
    target = real;
    std::free(real);
    if (host::Stat(target.c_str(), &old) != 0) return false;
  }
  // A file this program may not write stays refused, as it is when opened in place.
  if (exists &&
      (!S_ISREG(old.st_mode) || host::Faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0))
    return false;
  // A replaced file keeps its permission bits and, where this program may give it, its owner.
  const mode_t mode = exists ? old.st_mode & (0777 | S_ISVTX) : NewFileMode();
  const int fd = replacement_.Open(target, mode);
  if (fd < 0) {
    if (errno == EACCES || errno == EPERM || errno == EROFS) return false;
    FailErrno(errno, "create", Direction::kWriting, where);
  }
  if (exists && (old.st_uid != host::Geteuid() || old.st_gid != host::Getegid()) &&
      host::Fchown(fd, old.st_uid, old.st_gid) == 0)
    host::Fchmod(fd, mode);
  // Its readers in this program see it emptied, as a file rewritten in place would be: reading
  // the file that is being replaced (pairpick's names as its output) simply ends.
  if (exists) CutShortEverywhere(old.st_dev, old.st_ino, 0);
  if (host::Fstat(fd, &st) != 0) st = {};
  console_ = false;
  fd_ = fd;
  owns_fd_ = true;
  return true;
}

void TextFile::StartOutput(const WriteOptions& options, const struct stat& st, off_t offset) {
  const bool regular = S_ISREG(st.st_mode);
  sync_ = options.sync;
  const bool blocks = (options.in_blocks || options.whole) && regular;
  writer_.Start({.fd = fd_,
                 .regular = regular,
                 .cut_back = owns_fd_ && regular && !replacement_.active(),
                 .sync_at_stop = options.sync,
                 .at = offset},
                blocks ? LineWriter::Pace::kInBlocks : LineWriter::Pace::kEachLine);
  mode_ = Mode::kOutput;
  RegisterOutput(this);
}

void TextFile::Append(WriteOptions options, Where where) {
  struct stat st {};
  OpenResolved(O_RDWR, "open for appending", options, st, where);
  const off_t end_of_file = owns_fd_ ? CutAtCtrlZ(st, where) : 0;
  StartOutput(options, st, end_of_file);
}

off_t TextFile::CutAtCtrlZ(const struct stat& st, const Where& where) {
  constexpr off_t kCtrlZWindow = 128;
  const off_t size = host::Lseek(fd_, 0, SEEK_END);
  if (size < 0) FailErrno(errno, "open for appending", Direction::kWriting, where);
  const off_t tail = std::min<off_t>(size, kCtrlZWindow);
  char last[kCtrlZWindow];
  const ssize_t got = host::Pread(fd_, last, static_cast<std::size_t>(tail), size - tail);
  if (got > 0) {
    if (const void* z = std::memchr(last, base::kCtrlZ, static_cast<std::size_t>(got))) {
      const off_t cut = size - tail + (static_cast<const char*>(z) - last);
      CutShortEverywhere(st.st_dev, st.st_ino, cut);
      if (host::Ftruncate(fd_, cut) != 0)
        FailErrno(errno, "open for appending", Direction::kWriting, where);
    }
  }
  const off_t end_of_file = host::Lseek(fd_, 0, SEEK_END);
  if (end_of_file < 0) FailErrno(errno, "open for appending", Direction::kWriting, where);
  return end_of_file;
}

void TextFile::Close(Where where) {
  if (mode_ == Mode::kClosed) Fail(run::error::kFileNotOpen, "close", "file not open", where);
  if (mode_ == Mode::kInput && !owns_fd_) run_->standard_input.EndText();
  const Mode was = mode_;
  if (was == Mode::kOutput) {
    Flush(where);
    if (sync_ && owns_fd_) SyncFile(where);
    // Put in the old file's place while the stops still know it, so that a failure or a stop
    // on the way takes the temporary away.
    if (replacement_.active()) {
      const int fd = fd_;
      fd_ = -1;
      owns_fd_ = false;
      writer_.Stop();
      if (const int failed = replacement_.Commit(fd).error; failed != 0)
        FailErrno(failed, "close", Direction::kWriting, where);
    }
  }
  const int failed = Release();
  if (failed != 0 && was == Mode::kOutput) FailErrno(failed, "close", Direction::kWriting, where);
  if (sync_ && was == Mode::kOutput && !name_.empty()) SyncDirectory();
}

int TextFile::Release() noexcept {
  mode_ = Mode::kClosed;
  Unregister(this);
  writer_.Stop();
  int failed = 0;
  if (owns_fd_) {
    const int fd = fd_;
    fd_ = -1;
    owns_fd_ = false;
    if (host::Close(fd) != 0 && errno != EINTR) failed = errno;
  }
  fd_ = -1;
  return failed;
}

void TextFile::SyncFile(const Where& where) {
  // A file system that cannot sync (some pipes' and devices' drivers) has nothing to lose.
  if (host::Fsync(fd_) != 0 && errno != EINVAL && errno != EROFS)
    FailErrno(errno, "write", Direction::kWriting, where);
}

void TextFile::SyncDirectory() noexcept {
  // The file's entry, new or renamed, is on the disk too: without it a file made anew may not
  // be there after a power loss. Where a directory cannot be synced, the file's bytes are.
  DirectorySynced(host_path_);
}

void TextFile::Erase(Where where) {
  run::CheckCtrlBreak();
  RequireAssigned("erase", where);
  struct stat unused {};
  // Stops: nothing is erased there.
  if (OpenOnVolume(Direction::kWriting, "erase", unused, where)) return;
  const names::HostName resolved = names::ResolveDosName(run_->names, name_);
  host_path_ = resolved.path;
  if (resolved.missing == names::Missing::kPath)
    Fail(run::error::kPathNotFound, "erase", resolved.reason, where);
  if (resolved.missing == names::Missing::kFile)
    Fail(run::error::kFileNotFound, "erase", "no such file", where);
  if (resolved.is_directory) Fail(run::error::kAccessDenied, "erase", "is a directory", where);
  if (host::Unlink(host_path_.c_str()) != 0) FailErrno(errno, "erase", Direction::kWriting, where);
}

}  // namespace files
