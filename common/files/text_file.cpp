#include "text_file.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "console_terminal.hpp"
#include "directory_sync.hpp"
#include "dos_names.hpp"
#include "stoppable_wait.hpp"
#include "line_breaks.hpp"
#include "run_context.hpp"
#include "number_reader.hpp"
#include "replace_link.hpp"
#include "run_error.hpp"
#include "standard_input.hpp"
#include "stop.hpp"
#include "stops_held.hpp"
#include "volume_names.hpp"
#include "write_all.hpp"
#include "system_calls.hpp"

namespace dos {
namespace {

// The files open, for the stops: every stop writes out what the output files hold, from
// SIGTERM's and SIGHUP's handler too, and a fault on a mapped page is told as a read error of
// its file from SIGBUS's handler. So they stand at file scope. They grow and shrink outside
// any handler, with the stop signals held, so that a handler never sees them half moved.
struct OpenFiles {
  std::vector<TextFile*> output;
  std::vector<TextFile*> input;  // so that a file this program cuts short ends for its readers
  bool stop_hook_added = false;
  bool mapping_allowed = true;  // read through the buffer instead, where a test says so
  bool bus_handler_installed = false;
};
OpenFiles open_files;

void FlushAllForStop() {
  for (TextFile* file : open_files.output) file->FlushForStop();
}

void Add(std::vector<TextFile*>& files, TextFile* file) {
  if (std::find(files.begin(), files.end(), file) != files.end()) return;
  const StopsHeld held;
  files.push_back(file);
}

void Remove(std::vector<TextFile*>& files, TextFile* file) {
  const auto found = std::find(files.begin(), files.end(), file);
  if (found == files.end()) return;
  const StopsHeld held;
  files.erase(found);
}

void Register(TextFile* file) {
  if (!open_files.stop_hook_added) {
    AddStopHook(FlushAllForStop);
    open_files.stop_hook_added = true;
  }
  Add(open_files.output, file);
}

void Unregister(TextFile* file) { Remove(open_files.output, file); }
void RegisterInput(TextFile* file) { Add(open_files.input, file); }
void UnregisterInput(TextFile* file) { Remove(open_files.input, file); }

bool IsBlank(int c) { return c == ' ' || c == '\t'; }

}  // namespace

TextFile::~TextFile() {
  Unmap();
  if (mode_ == Mode::kOutput) FlushForStop();
  if (owns_fd_ && fd_ >= 0) host::Close(fd_);
  Unregister(this);
  UnregisterInput(this);
}

void TextFile::Assign(RunContext& run, std::string_view dos_name) {
  run_ = &run;
  name_.assign(dos_name);
  host_path_.clear();
}

void TextFile::Fail(int code, std::string_view operation, std::string_view reason,
                    const Where& where) const {
  RunErrorStop(code, {operation, name_, host_path_, reason}, where);
}

void TextFile::FailErrno(int errno_value, std::string_view operation, bool writing,
                         const Where& where) const {
  Fail(ErrorCodeFromErrno(errno_value, false, writing), operation, std::strerror(errno_value),
       where);
}

void TextFile::OpenResolved(int flags, std::string_view operation, struct stat& st,
                            const Where& where) {
  CheckCtrlBreak();
  if (is_open()) Close(where);
  console_ = false;
  st = {};
  RequireAssigned(operation, where);
  if (name_.empty()) {
    host_path_ = (flags & O_ACCMODE) == O_RDONLY ? "standard input" : "standard output";
    fd_ = (flags & O_ACCMODE) == O_RDONLY ? STDIN_FILENO : STDOUT_FILENO;
    owns_fd_ = false;
    // Left on the console's terminal, it is the console: typed with line editing, shown on
    // the screen.
    ConsoleTerminal* console = run_->console_terminal;
    console_ = console != nullptr && console->IsConsoleTerminal(fd_);
    (void)host::Fstat(fd_, &st);
    return;
  }
  const bool reading = flags == O_RDONLY;
  if (OpenOnVolume(reading, operation, st, where)) return;
  // A file to be read is opened by the resolver where it is there as spelled.
  const HostName resolved = reading ? ResolveDosNameForReading(run_->names, name_)
                                    : ResolveDosName(run_->names, name_);
  host_path_ = resolved.path;
  if (resolved.missing == Missing::kPath)
    Fail(error::kPathNotFound, operation, resolved.reason, where);
  if (resolved.missing == Missing::kFile && !(flags & O_CREAT))
    Fail(error::kFileNotFound, operation, "no such file", where);
  // A FIFO's open waits for the program at its other end: Ctrl-C ends that wait.
  const auto open_file = [&] {
    // A link taken away is made anew as a file of its own: O_CREAT for appending too.
    if (replace_link_)
      return OpenReplacingLink(host_path_.c_str(), flags | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
    return WaitUnlessStopped(
        [&] { return host::Open(host_path_.c_str(), flags | O_CLOEXEC | O_NOCTTY, 0666); });
  };
  int fd = resolved.fd;
  if (fd < 0) fd = open_file();
  if (fd < 0 && errno == EACCES && (flags & O_ACCMODE) == O_RDWR) {
    flags = (flags & ~O_ACCMODE) | O_WRONLY;  // appending without read access: no cut
    fd = open_file();
  }
  if (fd < 0) FailErrno(errno, operation, (flags & O_ACCMODE) != O_RDONLY, where);
  // The one look at the open file: a directory is refused, and a regular file's identity
  // decides whether a kept mapping still shows it.
  if (host::Fstat(fd, &st) != 0) st = {};
  if (S_ISDIR(st.st_mode)) {
    host::Close(fd);
    Fail(error::kAccessDenied, operation, "is a directory", where);
  }
  fd_ = fd;
  owns_fd_ = true;
}

bool TextFile::OpenOnVolume(bool reading, std::string_view operation, struct stat& st,
                            const Where& where) {
  const VolumeName on_volume = VolumeNameOf(run_->names, name_);
  if (on_volume.place == VolumePlace::kNotOnVolume) return false;
  host_path_ = on_volume.place == VolumePlace::kOnVolume
                   ? on_volume.volume->path() + "::/" +
                         volume::JoinComponents(on_volume.components, 0,
                                                on_volume.components.size())
                   : name_;
  if (on_volume.place == VolumePlace::kNotThere)
    Fail(error::kPathNotFound, operation, on_volume.problem, where);
  // A FAT drive is read through its volume's tools, a copy at a time; nothing is written
  // there but the interpreter's copies.
  if (!reading) Fail(error::kAccessDenied, operation, WhatWorksOnVolume(on_volume), where);
  std::string problem;
  bool read_fault = false;
  const int fd = ReadFromVolume(on_volume, problem, read_fault);
  if (fd < 0 && problem == "no such file") Fail(error::kFileNotFound, operation, problem, where);
  if (fd < 0 && read_fault) Fail(error::kDiskReadError, operation, problem, where);
  if (fd < 0) Fail(error::kPathNotFound, operation, problem, where);
  if (host::Fstat(fd, &st) != 0) st = {};
  fd_ = fd;
  owns_fd_ = true;
  return true;
}

void TextFile::UseBuffer(std::size_t size) {
  if (buffer_size_ == size) return;
  // Not cleared: only the pages that bytes are put in are ever touched.
  buffer_ = std::make_unique_for_overwrite<char[]>(size);
  buffer_size_ = size;
}

void TextFile::Reset(Where where) {
  struct stat st {};
  OpenResolved(O_RDONLY, "open for reading", st, where);
  UseBuffer(kInputBuffer);
  mode_ = Mode::kInput;
  data_ = buffer_.get();
  begin_ = end_ = 0;
  at_end_ = false;
  pending_lf_ = false;
  mapped_ = false;
  readable_ = kNoLimit;
  expected_end_ = S_ISREG(st.st_mode) ? st.st_size : -1;
  device_ = st.st_dev;
  inode_ = st.st_ino;
  RegisterInput(this);
  if (owns_fd_) MapForReading(st);
}

namespace {

// A mapped file that another program cuts short while it is read faults on its lost pages:
// that is a read error like any other, with the file's name and the place of the read. The
// handler does only what a handler may: the stop hooks and write(2) of a report made when the
// file was mapped. A fault anywhere else is left to the system.
void OnBusError(int, siginfo_t* info, void*) {
  TextFile::StopIfCutShort(info->si_addr);
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  host::Sigaction(SIGBUS, &action, nullptr);  // the fault comes again, and ends the program
}

void InstallBusHandler() {
  if (open_files.bus_handler_installed) return;
  open_files.bus_handler_installed = true;
  struct sigaction action {};
  action.sa_sigaction = OnBusError;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  host::Sigaction(SIGBUS, &action, nullptr);
}
}  // namespace

void TextFile::StopIfCutShort(const void* address) noexcept {
  const char* at = static_cast<const char*>(address);
  for (const TextFile* file : open_files.input) {
    if (!file->mapped_) continue;
    const char* start = static_cast<const char*>(file->mapping_.area);
    if (at >= start && at < start + file->mapping_.size)
      RunErrorStopFromSignal(error::kDiskReadError, file->mapping_.cut_short_report,
                             file->read_place_);
  }
}

void TextFile::AllowMapping(bool allowed) { open_files.mapping_allowed = allowed; }

bool TextFile::MapForReading(const struct stat& st) {
  constexpr off_t kLargestMapped = off_t{256} << 20;
  if (!open_files.mapping_allowed || !S_ISREG(st.st_mode) || st.st_size <= 0 ||
      st.st_size > kLargestMapped)
    return false;
  const auto size = static_cast<std::size_t>(st.st_size);
  const bool same = mapping_.area != nullptr && mapping_.device == st.st_dev &&
                    mapping_.inode == st.st_ino && mapping_.size == size &&
                    mapping_.modified.tv_sec == st.st_mtim.tv_sec &&
                    mapping_.modified.tv_nsec == st.st_mtim.tv_nsec;
  if (!same) {
    Unmap();
    void* area = host::Mmap(nullptr, size, PROT_READ, MAP_SHARED, fd_, 0);
    if (area == MAP_FAILED) return false;
    mapping_ = {area, size, st.st_dev, st.st_ino, st.st_mtim, {}};
  }
  // Made now, for the handler of a fault on its pages, which may make nothing.
  mapping_.cut_short_report =
      ReportHead({"read", name_, host_path_, "the file was cut short while it was being read"});
  InstallBusHandler();
  mapped_ = true;
  data_ = static_cast<const char*>(mapping_.area);
  begin_ = 0;
  end_ = size;
  at_end_ = true;  // all of it is there
  return true;
}

void TextFile::Unmap() noexcept {
  if (mapping_.area == nullptr) return;
  host::Munmap(mapping_.area, mapping_.size);
  mapping_ = {};
  if (mapped_) {
    mapped_ = false;
    data_ = buffer_.get();
    begin_ = end_ = 0;
  }
}

void TextFile::CutShortEverywhere(dev_t device, ino_t inode, off_t size) noexcept {
  for (TextFile* file : open_files.input)
    if (file->mode_ == Mode::kInput && file->device_ == device &&
        file->inode_ == inode)
      file->CutShort(size);
}

void TextFile::CutShort(off_t size) noexcept {
  const auto cut = static_cast<std::uint64_t>(std::max<off_t>(size, 0));
  expected_end_ = std::min(expected_end_, std::max<off_t>(size, 0));
  if (mapped_) {
    end_ = std::min<std::size_t>(end_, cut);
  } else {
    // The buffer holds the bytes just before the file's offset; none past the cut is read.
    const off_t offset = host::Lseek(fd_, 0, SEEK_CUR);
    if (offset < 0) return;  // a pipe or terminal: nothing to cut
    const std::uint64_t buffer_start = static_cast<std::uint64_t>(offset) - end_;
    if (buffer_start + end_ > cut)
      end_ = cut > buffer_start ? static_cast<std::size_t>(cut - buffer_start) : 0;
    readable_ = cut > static_cast<std::uint64_t>(offset) ? cut - static_cast<std::uint64_t>(offset) : 0;
  }
  begin_ = std::min(begin_, end_);
}

void TextFile::Rewrite(Where where) {
  Unmap();
  struct stat st {};
  if (!whole_ || !OpenReplacement(st, where)) {
    OpenResolved(O_WRONLY | O_CREAT, "create", st, where);
    // Emptied only after its readers in this program are told, so that reading the file that
    // is being replaced (pairpick's names as its output) simply ends.
    if (owns_fd_ && S_ISREG(st.st_mode)) {
      CutShortEverywhere(st.st_dev, st.st_ino, 0);
      if (host::Ftruncate(fd_, 0) != 0)
        FailErrno(errno, "create", true, where);
    }
  }
  StartOutput(st, 0);
}

bool TextFile::OpenReplacement(struct stat& st, const Where& where) {
  if (name_.empty() || run_ == nullptr) return false;  // OpenResolved stops with the reason
  // A FAT drive refuses it in OpenResolved.
  if (VolumeNameOf(run_->names, name_).place != VolumePlace::kNotOnVolume) return false;
  CheckCtrlBreak();
  if (is_open()) Close(where);
  const HostName resolved = ResolveDosName(run_->names, name_);
  host_path_ = resolved.path;
  if (resolved.missing == Missing::kPath)
    Fail(error::kPathNotFound, "create", resolved.reason, where);
  std::string target = resolved.path;
  struct stat old {};
  bool exists = host::Lstat(target.c_str(), &old) == 0;
  // A link planted under a name the program makes for itself is replaced, name and all, by
  // the rename at Close, as if no file were there: neither what it leads to nor its other
  // names are touched.
  if (exists && replace_link_ && (S_ISLNK(old.st_mode) || old.st_nlink > 1)) exists = false;
  if (exists && S_ISLNK(old.st_mode)) {
    // What the link leads to is replaced; the link stays. A dangling one is written through.
    char* real = host::Realpath(target.c_str(), nullptr);
    if (real == nullptr) return false;
    target = real;
    std::free(real);
    if (host::Stat(target.c_str(), &old) != 0) return false;
  }
  // A file this program may not write stays refused, as it is when opened in place.
  if (exists && (!S_ISREG(old.st_mode) || host::Faccessat(AT_FDCWD, target.c_str(), W_OK,
                                                          AT_EACCESS) != 0))
    return false;
  // A replaced file keeps its permission bits and, where this program may give it, its owner.
  const mode_t mode = exists ? old.st_mode & (0777 | S_ISVTX) : NewFileMode();
  const int fd = replacement_.Open(target, mode);
  if (fd < 0) {
    if (errno == EACCES || errno == EPERM || errno == EROFS) return false;
    FailErrno(errno, "create", true, where);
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

void TextFile::StartOutput(const struct stat& st, off_t offset) {
  regular_ = S_ISREG(st.st_mode);
  flush_lines_ = !(in_blocks_ && regular_);
  cut_back_ = owns_fd_ && regular_ && !replacement_.active();
  written_end_ = whole_lines_end_ = offset;
  in_flight_ = 0;
  UseBuffer(flush_lines_ ? kLineOutputBuffer : kBlockOutputBuffer);
  mode_ = Mode::kOutput;
  begin_ = end_ = 0;
  Register(this);
}

void TextFile::Append(Where where) {
  Unmap();
  struct stat st {};
  OpenResolved(O_RDWR, "open for appending", st, where);
  off_t end_of_file = 0;
  if (owns_fd_) {
    // Cut at the first Ctrl-Z within the last 128 bytes, then write after the end.
    constexpr off_t kCtrlZWindow = 128;
    const off_t size = host::Lseek(fd_, 0, SEEK_END);
    if (size < 0) FailErrno(errno, "open for appending", true, where);
    const off_t tail = std::min<off_t>(size, kCtrlZWindow);
    char last[kCtrlZWindow];
    const ssize_t got =
        host::Pread(fd_, last, static_cast<std::size_t>(tail), size - tail);
    if (got > 0) {
      if (const void* z = std::memchr(last, kCtrlZ, static_cast<std::size_t>(got))) {
        const off_t cut = size - tail + (static_cast<const char*>(z) - last);
        CutShortEverywhere(st.st_dev, st.st_ino, cut);
        if (host::Ftruncate(fd_, cut) != 0)
          FailErrno(errno, "open for appending", true, where);
      }
    }
    end_of_file = host::Lseek(fd_, 0, SEEK_END);
    if (end_of_file < 0) FailErrno(errno, "open for appending", true, where);
  }
  StartOutput(st, end_of_file);
}

void TextFile::Close(Where where) {
  if (mode_ == Mode::kClosed) Fail(error::kFileNotOpen, "close", "file not open", where);
  if (mode_ == Mode::kInput && !owns_fd_) ReturnUnread();
  if (mode_ == Mode::kOutput) {
    Flush(where);
    if (sync_ && owns_fd_) SyncFile(where);
    // Put in the old file's place while the stops still know it, so that a failure or a stop
    // on the way takes the temporary away.
    if (replacement_.active()) {
      const int fd = fd_;
      fd_ = -1;
      owns_fd_ = false;
      if (const int failed = replacement_.Commit(fd).error; failed != 0)
        FailErrno(failed, "close", true, where);
    }
  }
  const Mode was = mode_;
  mode_ = Mode::kClosed;
  Unregister(this);
  UnregisterInput(this);
  mapped_ = false;  // the mapping itself is kept for the next Reset
  data_ = buffer_.get();
  begin_ = end_ = 0;
  if (owns_fd_) {
    const int fd = fd_;
    fd_ = -1;
    owns_fd_ = false;
    if (host::Close(fd) != 0 && errno != EINTR && was == Mode::kOutput)
      FailErrno(errno, "close", true, where);
  }
  fd_ = -1;
  if (sync_ && was == Mode::kOutput && !name_.empty()) SyncDirectory();
}

void TextFile::SyncFile(const Where& where) {
  // A file system that cannot sync (some pipes' and devices' drivers) has nothing to lose.
  if (host::Fsync(fd_) != 0 && errno != EINVAL && errno != EROFS)
    FailErrno(errno, "write", true, where);
}

void TextFile::SyncDirectory() noexcept {
  // The file's entry, new or renamed, is on the disk too: without it a file made anew may not
  // be there after a power loss. Where a directory cannot be synced, the file's bytes are.
  DirectorySynced(host_path_);
}

void TextFile::ReturnUnread() {
  StandardInput& input = run_->standard_input;
  std::string_view rest(data_ + begin_, end_ - begin_);
  if (pending_lf_) {
    if (rest.empty()) input.LeaveLineOpen(LineLeftOpen::kLfAfterCr);
    else if (rest.front() == '\n') rest.remove_prefix(1);
  }
  pending_lf_ = false;
  // The text ended at a Ctrl-Z: that line is the end mark, and what follows it is the next
  // reader's. Its line end may not have arrived yet; then it is passed over when it does.
  if (!rest.empty() && rest.front() == kCtrlZ) {
    const std::size_t line_end = rest.find_first_of("\r\n");
    if (line_end == std::string_view::npos) {
      input.LeaveLineOpen(LineLeftOpen::kRestOfLine);
      rest = {};
    } else {
      const bool cr = rest[line_end] == '\r';
      const bool cr_lf = cr && line_end + 1 < rest.size() && rest[line_end + 1] == '\n';
      rest.remove_prefix(line_end + (cr_lf ? 2 : 1));
      if (cr && !cr_lf && rest.empty()) input.LeaveLineOpen(LineLeftOpen::kLfAfterCr);
    }
  }
  input.ReturnStandardInput(rest);
  begin_ = end_;
}

void TextFile::Erase(Where where) {
  CheckCtrlBreak();
  if (!is_open()) Unmap();
  RequireAssigned("erase", where);
  struct stat unused {};
  if (OpenOnVolume(false, "erase", unused, where)) return;  // stops: nothing is erased there
  const HostName resolved = ResolveDosName(run_->names, name_);
  host_path_ = resolved.path;
  if (resolved.missing == Missing::kPath)
    Fail(error::kPathNotFound, "erase", resolved.reason, where);
  if (resolved.missing == Missing::kFile)
    Fail(error::kFileNotFound, "erase", "no such file", where);
  if (resolved.is_directory) Fail(error::kAccessDenied, "erase", "is a directory", where);
  if (host::Unlink(host_path_.c_str()) != 0) FailErrno(errno, "erase", true, where);
}

void TextFile::RequireAssigned(std::string_view operation, const Where& where) const {
  if (run_ == nullptr) Fail(error::kFileNotAssigned, operation, "file not assigned", where);
}

void TextFile::RequireInput(const Where& where) {
  read_place_ = where;
  if (mode_ == Mode::kClosed) Fail(error::kFileNotOpen, "read", "file not open", where);
  if (mode_ != Mode::kInput)
    Fail(error::kFileNotOpenForInput, "read", "file not open for reading", where);
}

void TextFile::RequireOutput(const Where& where) {
  if (mode_ == Mode::kClosed) Fail(error::kFileNotOpen, "write", "file not open", where);
  if (mode_ != Mode::kOutput)
    Fail(error::kFileNotOpenForOutput, "write", "file not open for writing", where);
}

std::size_t TextFile::ReadInto(char* at, std::size_t room, const Where& where) {
  if (!owns_fd_) {
    // Standard input: what the last reader handed back comes first, and what finishes the
    // line it left open is not this file's.
    for (;;) {
      std::size_t got = run_->standard_input.TakeReturnedStandardInput(at, room);
      if (got == 0) got = console_ ? ReadTypedLine(at, room, where) : ReadFromFd(at, room, where);
      if (got == 0) return 0;
      got = run_->standard_input.FinishOpenLine(at, got);
      if (got > 0) return got;
    }
  }
  return ReadFromFd(at, room, where);
}

std::size_t TextFile::ReadFromFd(char* at, std::size_t room, const Where& where) {
  room = static_cast<std::size_t>(std::min<std::uint64_t>(room, readable_));
  if (room == 0) return 0;
  // A pipe or FIFO waits for its writer: Ctrl-C ends that wait.
  const ssize_t got = WaitUnlessStopped([&] { return host::Read(fd_, at, room); });
  if (got < 0) FailErrno(errno, "read", false, where);
  if (got == 0) RequireWhole(host::Lseek(fd_, 0, SEEK_CUR), where);
  if (readable_ != kNoLimit) readable_ -= static_cast<std::uint64_t>(got);
  return static_cast<std::size_t>(got);
}

void TextFile::RequireWhole(off_t ended_at, const Where& where) {
  // A pipe or device has no size to end before; a file this program cut ends at the cut.
  if (expected_end_ < 0 || ended_at < 0) return;
  const off_t expected = expected_end_;
  expected_end_ = -1;  // told once
  if (ended_at < expected)
    Fail(error::kDiskReadError, "read", "the file was cut short while it was being read", where);
}

bool TextFile::Fill(const Where& where) {
  if (at_end_) {
    // A mapping shows a file cut short within its last page as zeros, not as a fault: its
    // size at the end says whether all of it was there.
    if (mapped_ && expected_end_ >= 0) {
      struct stat st {};
      if (host::Fstat(fd_, &st) == 0) RequireWhole(st.st_size, where);
    }
    return false;
  }
  data_ = buffer_.get();
  begin_ = 0;
  end_ = ReadInto(buffer_.get(), buffer_size_, where);
  if (end_ == 0) at_end_ = true;
  return end_ > 0;
}

std::string_view TextFile::Peek(Where where) {
  read_place_ = where;
  if (mode_ != Mode::kInput) RequireInput(where);
  CheckCtrlBreak();
  if (pending_lf_) SettlePendingLf(where);
  if (begin_ == end_ && !Fill(where)) return {};
  return {data_ + begin_, end_ - begin_};
}

void TextFile::ConsumeLine(std::size_t at) {
  const std::size_t stop = begin_ + at;
  if (data_[stop] == kCtrlZ) {
    begin_ = stop;  // stays: the file ends here
  } else if (data_[stop] == '\r' && stop + 1 < end_) {
    begin_ = stop + (data_[stop + 1] == '\n' ? 2 : 1);
  } else {
    pending_lf_ = data_[stop] == '\r';  // its LF, if any, comes with the next read
    begin_ = stop + 1;
  }
}

std::size_t TextFile::ReadTypedLine(char* at, std::size_t room, const Where& where) {
  String255 typed;
  if (room < String255::capacity + 2 || !run_->console_terminal->ReadConsoleLine(typed, where)) return 0;
  // A line of the file's buffer, whose length is returned: no C string.
  // NOLINTBEGIN(bugprone-not-null-terminated-result)
  std::memcpy(at, typed.data(), typed.size());
  std::memcpy(at + typed.size(), "\r\n", 2);
  // NOLINTEND(bugprone-not-null-terminated-result)
  return typed.size() + 2;
}

void TextFile::SettlePendingLf(const Where& where) {
  if (!pending_lf_) return;
  pending_lf_ = false;
  if (begin_ == end_ && !Fill(where)) return;
  if (data_[begin_] == '\n') ++begin_;
}

int TextFile::PeekByte(const Where& where) {
  SettlePendingLf(where);
  if (begin_ == end_ && !Fill(where)) return -1;
  return static_cast<unsigned char>(data_[begin_]);
}

std::string_view TextFile::ReadLineView(Where where) {
  // Runs once a line over whole listings: the checks stay out of the way of the usual case.
  read_place_ = where;
  if (mode_ != Mode::kInput) RequireInput(where);
  CheckCtrlBreak();
  if (pending_lf_) SettlePendingLf(where);
  if (begin_ == end_ && !Fill(where)) return {};

  const char* start = data_ + begin_;
  const char* stop = FindLineBreak(start, data_ + end_);
  if (stop < data_ + end_) {  // the whole line is in the buffer
    ConsumeLine(static_cast<std::size_t>(stop - start));
    return {start, std::min<std::size_t>(static_cast<std::size_t>(stop - start),
                                         kMaxStringLength)};
  }
  // The line goes on past the buffer: keep what fits, skip the rest.
  std::size_t kept = std::min<std::size_t>(static_cast<std::size_t>(stop - start),
                                           kMaxStringLength);
  std::memcpy(line_.data(), start, kept);
  begin_ = end_;
  while (Fill(where)) {
    start = data_ + begin_;
    stop = FindLineBreak(start, data_ + end_);
    const std::size_t take =
        std::min(static_cast<std::size_t>(stop - start), kMaxStringLength - kept);
    std::memcpy(line_.data() + kept, start, take);
    kept += take;
    if (stop < data_ + end_) {
      ConsumeLine(static_cast<std::size_t>(stop - start));
      break;
    }
    begin_ = end_;
  }
  return {line_.data(), kept};
}

bool TextFile::Eof(Where where) {
  read_place_ = where;
  if (mode_ == Mode::kInput && !pending_lf_ && begin_ < end_) return data_[begin_] == kCtrlZ;
  RequireInput(where);
  const int next = PeekByte(where);
  return next < 0 || next == kCtrlZ;
}

long TextFile::ReadNumber(Where where) { return ReadNumberWord(std::nullopt, where); }

long TextFile::ReadNumberOr(long too_large, Where where) {
  return ReadNumberWord(too_large, where);
}

long TextFile::ReadNumberWord(std::optional<long> too_large, const Where& where) {
  RequireInput(where);
  CheckCtrlBreak();
  int c = PeekByte(where);
  while (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
    ++begin_;
    c = PeekByte(where);
  }
  if (c < 0 || c == kCtrlZ) return 0;
  // The word up to the next blank or line end; any long value.
  NumberReader number(std::numeric_limits<long>::min(), std::numeric_limits<long>::max());
  while (c >= 0 && !IsBlank(c) && !IsLineBreak(static_cast<char>(c))) {
    number.Take(static_cast<char>(c));
    ++begin_;
    c = PeekByte(where);
  }
  if (too_large && number.out_of_range()) return *too_large;
  if (!number.valid()) Fail(error::kInvalidNumber, "read a number", "invalid numeric format", where);
  return number.value();
}

void TextFile::Write(std::string_view text, Where where) {
  RequireOutput(where);
  if (console_) {
    run_->console_terminal->WriteConsoleText(text);
    return;
  }
  while (!text.empty()) {
    if (end_ == buffer_size_) Flush(where);
    const std::size_t take = std::min(text.size(), buffer_size_ - end_);
    std::memcpy(buffer_.get() + end_, text.data(), take);
    end_ += take;
    text.remove_prefix(take);
  }
}

void TextFile::WriteNumber(long value, Where where) {
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  Write(std::string_view(digits, static_cast<std::size_t>(result.ptr - digits)), where);
}

void TextFile::WriteLine(std::string_view text, Where where) {
  if (mode_ == Mode::kOutput && !console_ && buffer_size_ - end_ >= text.size() + 2) {
    // The usual case: the line and its end fit what the buffer has left.
    char* const at = buffer_.get() + end_;
    if (!text.empty()) std::memcpy(at, text.data(), text.size());
    at[text.size()] = '\r';
    at[text.size() + 1] = '\n';
    end_ += text.size() + 2;
  } else {
    Write(text, where);
    Write("\r\n", where);
  }
  if (flush_lines_) Flush(where);
  else CheckCtrlBreak();
}

void TextFile::Flush(Where where) {
  RequireOutput(where);
  CheckCtrlBreak();
  const WriteOutcome outcome = HandOver();
  if (outcome.complete) return;
  if (outcome.error != 0) FailErrno(outcome.error, "write", true, where);
  Fail(error::kDiskWriteError, "write", "write incomplete", where);
}

WriteOutcome TextFile::HandOver() noexcept {
  const std::string_view bytes(buffer_.get(), end_);
  WriteOutcome outcome;
  if (regular_) {
    // A regular file takes its write at once: the stops wait for it and its count, so that
    // none of what it took is written twice. Emptied also after a failure: the stop hooks
    // must not try it again.
    const StopsHeld held;
    outcome = WriteAll(fd_, bytes);
    end_ = 0;
    Account(bytes, outcome);
  } else {
    // A pipe or FIFO whose reader does not read makes the write wait: Ctrl-C ends that wait.
    // What it took is counted off as it goes (begin_), so a stop writes only the rest; a stop
    // that comes before a write's count is kept cannot know what it took, and writes none of
    // the rest.
    while (begin_ < end_) {
      in_flight_ = 1;
      const ssize_t put = WaitUnlessStopped(
          [&] { return host::Write(fd_, buffer_.get() + begin_, end_ - begin_); });
      if (put > 0) begin_ += static_cast<std::size_t>(put);
      in_flight_ = 0;
      if (put > 0) continue;
      outcome.error = put < 0 ? errno : 0;
      outcome.complete = false;
      break;
    }
    outcome.written = begin_;
    begin_ = end_ = 0;  // also after a failure: the stop hooks must not try it again
  }
  return outcome;
}

void TextFile::Account(std::string_view bytes, const WriteOutcome& outcome) noexcept {
  if (!cut_back_) return;
  const std::string_view went = bytes.substr(0, outcome.written);
  if (const void* lf = ::memrchr(went.data(), '\n', went.size()))
    whole_lines_end_ = written_end_ + (static_cast<const char*>(lf) - went.data()) + 1;
  written_end_ += static_cast<off_t>(outcome.written);
  if (outcome.complete || written_end_ == whole_lines_end_) return;
  if (host::Ftruncate(fd_, whole_lines_end_) == 0 &&
      host::Lseek(fd_, whole_lines_end_, SEEK_SET) == whole_lines_end_)
    written_end_ = whole_lines_end_;
}

void TextFile::FlushForStop() noexcept {
  if (replacement_.active()) {
    replacement_.Abandon();  // never half of it in the old file's place
    return;
  }
  if (mode_ != Mode::kOutput || fd_ < 0 || in_flight_) return;
  // A stop never waits for a reader that does not read.
  const std::string_view bytes(buffer_.get() + begin_, end_ - begin_);
  begin_ = end_ = 0;
  Account(bytes, WriteWithoutWaiting(fd_, bytes));
  if (sync_) host::Fsync(fd_);
}

bool TextFile::WriteForStop(std::string_view text) noexcept {
  if (mode_ != Mode::kOutput || fd_ < 0) return false;
  FlushForStop();
  const WriteOutcome outcome = WriteAll(fd_, text);
  Account(text, outcome);
  return outcome.complete;
}

}  // namespace dos
