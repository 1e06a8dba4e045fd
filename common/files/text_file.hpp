// Text files with the semantics the programs rely on.
//
// Assign binds a file to a DOS name; Reset opens it for reading (read-only access), Rewrite
// creates it (replacing a file of that name), Append opens an existing file after cutting it at
// the first Ctrl-Z within its last 128 bytes. A line ends at CR LF, a lone CR, a lone LF or a
// Ctrl-Z; ReadLine keeps what fits the counted string and skips the rest of the line without
// holding it. Eof is true at the end or at a Ctrl-Z. Lines are written with CR LF.
// The empty name is the standard input when read and the standard output when written; left
// on the console's terminal, either is the console (typed lines, ended by Ctrl-Z or Ctrl-D at a
// line's start; text shown on the screen).
//
// Every failure is the run-time error stop, at the caller's source line. What is written
// reaches the file at each line end (or, for a file told to WriteInBlocks, whenever the buffer
// fills), and the rest at Close and at every stop (see stop.hpp). Bytes once handed to the
// system are never written again, whenever a stop comes. A file written line by line keeps
// no half line after a write that failed: it is cut back to its last whole line. A file told
// to WriteWhole is put in the old one's place only at Close.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>

#include <array>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "atomic_file.hpp"
#include "short_string.hpp"
#include "source_place.hpp"
#include "write_all.hpp"

namespace dos {

struct RunContext;

class TextFile {
 public:
  using Where = SourcePlace;

  TextFile() = default;
  ~TextFile();
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  // Binds the file to `dos_name`, resolved and read through `run` (which outlives the file)
  // from then on. A file never assigned is the run-time error 102 at its first open.
  void Assign(RunContext& run, std::string_view dos_name);
  const std::string& name() const { return name_; }
  bool is_open() const { return mode_ != Mode::kClosed; }

  void Reset(Where where = Where::current());
  void Rewrite(Where where = Where::current());
  void Append(Where where = Where::current());
  void Close(Where where = Where::current());
  void Erase(Where where = Where::current());

  // The next line, at most 255 bytes of it; valid until the next operation on this file.
  std::string_view ReadLineView(Where where = Where::current());
  template <std::size_t N>
  void ReadLine(ShortString<N>& line, Where where = Where::current()) {
    line = ReadLineView(where);
  }
  void SkipLine(Where where = Where::current()) { (void)ReadLineView(where); }
  bool Eof(Where where = Where::current());
  // Skips blanks, tabs and line ends, reads one word as a decimal integer: 0 at the end of the
  // file, the run-time error 106 for a word that is no number. The rest of the line stays.
  long ReadNumber(Where where = Where::current());
  // The same, but a number as written (a sign at the most, then digits) too large for any
  // long reads as `too_large` instead of stopping the run: for a caller whose range is smaller.
  long ReadNumberOr(long too_large, Where where = Where::current());

  void Write(std::string_view text, Where where = Where::current());
  void Write(char c, Where where = Where::current()) { Write(std::string_view(&c, 1), where); }
  void WriteNumber(long value, Where where = Where::current());
  void WriteLine(std::string_view text = {}, Where where = Where::current());
  // From the next Rewrite or Append on, a regular file gets what is written whenever the
  // buffer fills instead of at each line end: for output that is of use only whole, one write
  // per block rather than per line. A pipe or terminal still gets every line at once.
  void WriteInBlocks() { in_blocks_ = true; }
  // From the next Rewrite on, the file is of use only whole: written in blocks under a
  // temporary name beside it (see atomic_file.hpp) and put in the old file's place at
  // Close. A failure or a stop before that leaves the old file as it was and no temporary.
  // Standard output, pipes and devices are written as they are.
  void WriteWhole() {
    in_blocks_ = true;
    whole_ = true;
  }
  // What is written is on the disk (fsync, then the directory's entry) when the file is
  // closed, and the file's bytes at every stop.
  void SyncToDisk() { sync_ = true; }
  // For a file the program makes for itself under a fixed name: a symbolic link found under
  // the name, or a hard link (a regular file with other names too), is replaced by a file of
  // its own, never written through, by Rewrite and by Append alike (Append then starts on an
  // empty file). A regular file of that one name is appended to as ever.
  void ReplaceLink() { replace_link_ = true; }

  // The unread bytes, lent to the one-pass line reader (line_search.hpp) so that it can take
  // many lines at once: valid until the next operation on this file. Empty only at the end of
  // the file; a regular file that is mapped lends all the rest of it, other files what the
  // buffer holds.
  std::string_view Peek(Where where = Where::current());
  // The first `count` lent bytes are read.
  void Consume(std::size_t count) { begin_ += count; }
  // The lent bytes up to the line break at offset `at` are read, and the break with them: CR LF
  // as one, a Ctrl-Z stays (the file ends there).
  void ConsumeLine(std::size_t at);

  // Regular files are read through a mapping unless this is turned off (the tests read each
  // file both ways).
  static void AllowMapping(bool allowed);

  // Writes out what is buffered; called at line ends and from the stop hooks.
  void Flush(Where where = Where::current());
  // Where the last whole line that reached the file ends, for a file written line by line in
  // place (0 for any other): a stop hook tells by it whether a line was written.
  off_t WholeLinesEnd() const noexcept { return whole_lines_end_; }
  // Async-signal-safe variant for the stop hooks: no error stop, plain write(2). A file
  // written whole loses its temporary instead: the old file stays.
  void FlushForStop() noexcept;
  // For a stop hook that has one more line to give a file open for writing (a copy that
  // arrived while the stop came): what is buffered, then `text`, with plain write(2). False
  // when `text` did not reach the file whole (a file written line by line is then cut back to
  // its last whole line).
  bool WriteForStop(std::string_view text) noexcept;

  // For the handler of a fault on a mapped file's lost pages (the file was cut short by
  // another program while it is read): the read error stop of the file mapped at `address`,
  // at the place of its latest read. Returns only when no file is mapped there. Safe in a
  // signal handler.
  static void StopIfCutShort(const void* address) noexcept;

 private:
  enum class Mode { kClosed, kInput, kOutput };
  static constexpr std::size_t kInputBuffer = 64 * 1024;
  // A file written line by line needs room for a line or so; one written in blocks gets few
  // large writes, each under one hold of the stop signals.
  static constexpr std::size_t kLineOutputBuffer = 4 * 1024;
  static constexpr std::size_t kBlockOutputBuffer = 256 * 1024;

  [[noreturn]] void Fail(int code, std::string_view operation, std::string_view reason,
                         const Where& where) const;
  // ReadNumber, with `too_large` (where given) for a number past the range of a long.
  long ReadNumberWord(std::optional<long> too_large, const Where& where);
  [[noreturn]] void FailErrno(int errno_value, std::string_view operation, bool writing,
                              const Where& where) const;
  // Opens the bound file; `st` is what fstat says of it (empty when it cannot say).
  void OpenResolved(int flags, std::string_view operation, struct stat& st, const Where& where);
  // A name on a FAT drive: opened for reading as a copy taken off the volume, stopped with
  // what works there for anything else. False for a name on no FAT drive.
  bool OpenOnVolume(bool reading, std::string_view operation, struct stat& st,
                    const Where& where);
  // For WriteWhole: opens the file that is to replace the bound one. False where the file is
  // written in place (standard output, a device or pipe, a file this program may not write,
  // a directory closed to new names), which OpenResolved then opens as before.
  bool OpenReplacement(struct stat& st, const Where& where);
  // The common end of Rewrite and Append: `offset` is where the writing starts in the file.
  void StartOutput(const struct stat& st, off_t offset);
  // Writes out the buffer and empties it, so that no stop can write any of it again.
  WriteOutcome HandOver() noexcept;
  // Notes what reached the file; after a failed write, cuts it back to its last whole line.
  void Account(std::string_view bytes, const WriteOutcome& outcome) noexcept;
  void SyncFile(const Where& where);
  void SyncDirectory() noexcept;
  void RequireAssigned(std::string_view operation, const Where& where) const;
  void RequireInput(const Where& where);
  void RequireOutput(const Where& where);
  // Reads at most `room` bytes to `at`: standard input given back first, a typed line from the
  // console, or what the file holds (no more than is left of a file cut short); 0 at the end.
  std::size_t ReadInto(char* at, std::size_t room, const Where& where);
  std::size_t ReadFromFd(char* at, std::size_t room, const Where& where);  // one read(2)
  bool Fill(const Where& where);  // false at the end of the file
  // At the end of a regular file, `ended_at` its end as found (-1: not known): a file that
  // another program cut short while it was read ends before the size it had when opened, and
  // that is the read error stop, never the end of the file.
  void RequireWhole(off_t ended_at, const Where& where);
  // One typed line with its CR LF into `at` (at least 257 bytes of room): 0 at Ctrl-Z or
  // Ctrl-D.
  std::size_t ReadTypedLine(char* at, std::size_t room, const Where& where);
  // A regular file is read through a read-only shared mapping of all of it: no copy. The
  // mapping is kept when the file is closed and used again when the same file, unchanged in
  // device, inode, size and modification time, is opened again, so a lookup file read from
  // its start for every name costs only its scan. A shared mapping shows the file's bytes as
  // they are now, as a fresh read would. False when the file cannot be mapped.
  bool MapForReading(const struct stat& st);
  void Unmap() noexcept;
  // This program is about to cut the file (device, inode) to `size` bytes: every file open for
  // reading on it ends there, as a file that had been that long, instead of faulting on the
  // lost pages of its mapping or reading what was cut.
  static void CutShortEverywhere(dev_t device, ino_t inode, off_t size) noexcept;
  void CutShort(off_t size) noexcept;
  void SettlePendingLf(const Where& where);
  // Standard input read ahead and not used goes back for the next reader of it.
  void ReturnUnread();
  void UseBuffer(std::size_t size);
  int PeekByte(const Where& where);  // -1 at the end

  RunContext* run_ = nullptr;  // what the file was assigned with
  std::string name_;
  std::string host_path_;
  Mode mode_ = Mode::kClosed;
  int fd_ = -1;
  bool owns_fd_ = false;
  bool console_ = false;  // standard input or output on the console's terminal
  bool pending_lf_ = false;  // a CR ended the last line: a LF right after it belongs to it
  std::unique_ptr<char[]> buffer_;
  const char* data_ = nullptr;     // what is read: buffer_, or the mapping
  struct Mapping {
    void* area = nullptr;
    std::size_t size = 0;
    dev_t device = 0;
    ino_t inode = 0;
    struct timespec modified {};
    std::string cut_short_report;  // ReportHead of the read error its lost pages make
  } mapping_;  // kept while the file is closed, for the next Reset
  bool mapped_ = false;            // data_ is the mapping
  dev_t device_ = 0;               // the open file's identity, for CutShort
  ino_t inode_ = 0;
  std::size_t buffer_size_ = 0;
  std::size_t begin_ = 0;    // next unread byte (input) / first not yet written (output)
  std::size_t end_ = 0;      // bytes in the buffer
  bool at_end_ = false;
  bool in_blocks_ = false;      // asked for by the program
  bool whole_ = false;          // asked for by the program
  bool sync_ = false;           // asked for by the program
  AtomicFile replacement_;      // the open file that is to replace the bound one
  bool regular_ = false;        // the open output is a regular file
  bool cut_back_ = false;       // written line by line in place: no half line after a failure
  off_t written_end_ = 0;       // where the next write lands in the file
  off_t whole_lines_end_ = 0;   // just after the last line end that reached the file
  // A write to a pipe or terminal is under way: a stop meanwhile cannot know what it took,
  // and writes none of it again.
  volatile std::sig_atomic_t in_flight_ = 0;
  bool replace_link_ = false;   // asked for by the program
  bool flush_lines_ = true;     // this open file gets each line at its end
  static constexpr std::uint64_t kNoLimit = ~std::uint64_t{0};
  std::uint64_t readable_ = kNoLimit;  // what may still be read, once the file was cut short
  off_t expected_end_ = -1;  // a regular file's size when opened, or where this program cut it
  std::array<char, kMaxStringLength> line_{};  // a line that crosses a buffer refill
  Where read_place_{};  // the caller of the latest read, for a fault on a mapped page
};

}  // namespace dos
