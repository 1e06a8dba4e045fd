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
// reaches the file at each line end (or, for a file written in blocks, whenever the buffer
// fills), and the rest at Close and at every stop (see stop.hpp). Bytes once handed to the
// system are never written again, whenever a stop comes. A file written line by line keeps
// no half line after a write that failed: it is cut back to its last whole line. A file
// written whole is put in the old one's place only at Close.
//
// The lines are read by a LineReader (line_reader.hpp) whose source is this file (standard
// input's is the run's, shared with the keyboard), and written by a LineWriter
// (line_writer.hpp); this is their front: names, opening, closing.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/short_string.hpp"
#include "base/source_place.hpp"
#include "files/atomic_file.hpp"
#include "files/line_reader.hpp"
#include "files/line_writer.hpp"

struct stat;

namespace files {

struct RunContext;

// How Rewrite and Append open a file for writing.
struct WriteOptions {
  // A regular file gets what is written whenever the buffer fills instead of at each line
  // end: for output that is of use only whole, one write per block rather than per line. A
  // pipe or terminal still gets every line at once.
  bool in_blocks = false;
  // For Rewrite: the file is of use only whole: written in blocks under a temporary name
  // beside it (see atomic_file.hpp) and put in the old file's place at Close. A failure
  // or a stop before that leaves the old file as it was and no temporary. Standard output,
  // pipes and devices are written as they are. Append writes such a file in blocks.
  bool whole = false;
  // What is written is on the disk (fsync, then the directory's entry) when the file is
  // closed, and the file's bytes at every stop.
  bool sync = false;
  // For a file the program makes for itself under a fixed name: a symbolic link found under
  // the name, or a hard link (a regular file with other names too), is replaced by a file of
  // its own, never written through (Append then starts on an empty file). A regular file of
  // that one name is appended to as ever.
  bool replace_link = false;
};

class TextFile : private ByteSource {
 public:
  using Where = base::SourcePlace;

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
  void Rewrite(WriteOptions options = {}, Where where = Where::current());
  void Append(WriteOptions options = {}, Where where = Where::current());
  void Close(Where where = Where::current());
  void Erase(Where where = Where::current());

  // The next line, at most 255 bytes of it; valid until the next operation on this file.
  std::string_view ReadLineView(Where where = Where::current());
  template <std::size_t N>
  void ReadLine(base::ShortString<N>& line, Where where = Where::current()) {
    line = ReadLineView(where);
  }
  void SkipLine(Where where = Where::current()) { (void)ReadLineView(where); }
  // The next line, or nothing where Eof is true: for the programs that take every line of a
  // large file once (ForEachLine below). Valid until the next operation on this file.
  std::optional<std::string_view> NextLine(Where where = Where::current()) {
    if (mode_ != Mode::kInput) RequireInput(where);
    return reader_->NextLine(*this, where);
  }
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

  // Writes out what is buffered; called at line ends and from the stop hooks.
  void Flush(Where where = Where::current());
  // Where the last whole line that reached the file ends, for a file written line by line in
  // place (0 for any other): a stop hook tells by it whether a line was written.
  off_t WholeLinesEnd() const noexcept { return writer_.WholeLinesEnd(); }
  // Async-signal-safe variant for the stop hooks: no error stop, plain write(2). A file
  // written whole loses its temporary instead: the old file stays.
  void FlushForStop() noexcept;
  // For a stop hook that has one more line to give a file open for writing (a copy that
  // arrived while the stop came): what is buffered, then `text`, with plain write(2). False
  // when `text` did not reach the file whole (a file written line by line is then cut back to
  // its last whole line).
  bool WriteForStop(std::string_view text) noexcept;

 private:
  enum class Mode { kClosed, kInput, kOutput };
  enum class Direction { kReading, kWriting };  // what an open or failure was for

  [[noreturn]] void Fail(int code, std::string_view operation, std::string_view reason,
                         const Where& where) const;
  [[noreturn]] void FailErrno(int errno_value, std::string_view operation, Direction direction,
                              const Where& where) const;
  // A write that did not reach the file whole: the run-time error stop; nothing otherwise.
  void RequireWritten(const host::WriteOutcome& outcome, const Where& where) const;
  // ReadNumber, with `too_large` (where given) for a number past the range of a long.
  long ReadNumberWord(std::optional<long> too_large, const Where& where);

  // Opens the bound file; `st` is what fstat says of it (empty when it cannot say).
  void OpenResolved(int flags, std::string_view operation, const WriteOptions& options,
                    struct stat& st, const Where& where);
  // A name on a FAT drive: opened for reading as a copy taken off the volume, stopped with
  // what works there for anything else. False for a name on no FAT drive.
  bool OpenOnVolume(Direction direction, std::string_view operation, struct stat& st,
                    const Where& where);
  // For a file written whole: opens the file that is to replace the bound one. False where
  // the file is written in place (standard output, a device or pipe, a file this program may
  // not write, a directory closed to new names), which OpenResolved then opens as before.
  bool OpenReplacement(const WriteOptions& options, struct stat& st, const Where& where);
  // The common end of Rewrite and Append: `offset` is where the writing starts in the file.
  void StartOutput(const WriteOptions& options, const struct stat& st, off_t offset);
  // Append's cut at the first Ctrl-Z within the last 128 bytes; the end of the file after it.
  off_t CutAtCtrlZ(const struct stat& st, const Where& where);
  void SyncFile(const Where& where);
  void SyncDirectory() noexcept;
  void RequireAssigned(std::string_view operation, const Where& where) const;
  void RequireInput(const Where& where);
  void RequireOutput(const Where& where);
  // Ends what is open (output already written out), closing the descriptor: the error of a
  // close that failed, 0 otherwise.
  int Release() noexcept;

  // The reader's source: what the file holds (no more than is left of a file cut short), or
  // for standard input, a typed line from the console or what descriptor 0 holds; 0 at the
  // end.
  std::size_t Read(char* at, std::size_t room, const Where& where) override;
  std::size_t ReadFromFd(char* at, std::size_t room, const Where& where);  // one read(2)
  // At the end of a regular file: a file that another program cut short while it was read
  // ends before the size it had when opened, or is shorter now, and that is the read error
  // stop, never the end of the file.
  void RequireWhole(const Where& where);
  // One typed line with its CR LF into `at` (at least 257 bytes of room): 0 at Ctrl-Z or
  // Ctrl-D.
  std::size_t ReadTypedLine(char* at, std::size_t room, const Where& where);
  // This program is about to cut the file (device, inode) to `size` bytes: every file open for
  // reading on it ends there, as a file that had been that long, instead of reading what was
  // cut.
  static void CutShortEverywhere(dev_t device, ino_t inode, off_t size) noexcept;
  void CutShort(off_t size) noexcept;

  RunContext* run_ = nullptr;  // what the file was assigned with
  std::string name_;
  std::string host_path_;
  Mode mode_ = Mode::kClosed;
  int fd_ = -1;
  bool owns_fd_ = false;
  bool console_ = false;  // standard input or output on the console's terminal
  bool sync_ = false;     // asked for by the open for writing
  LineReader own_reader_;
  // What reads the open file: its own, or for standard input the run's (standard_input.hpp).
  LineReader* reader_ = &own_reader_;
  LineWriter writer_;
  AtomicFile replacement_;  // the open file that is to replace the bound one
  dev_t device_ = 0;        // the open file's identity, for CutShort
  ino_t inode_ = 0;
  static constexpr std::uint64_t kNoLimit = ~std::uint64_t{0};
  std::uint64_t readable_ = kNoLimit;  // what may still be read, once the file was cut short
  off_t expected_end_ = -1;  // a regular file's size when opened, or where this program cut it
};

// Calls `take(line)` for each line from where the file stands until its end (or a Ctrl-Z,
// which stays), or until `take` returns false; the file then stands after that line. A line
// is valid only during its call, which must not read this file.
template <typename Take>
void ForEachLine(TextFile& file, Take&& take,
                 base::SourcePlace where = base::SourcePlace::current()) {
  while (const std::optional<std::string_view> line = file.NextLine(where))
    if (!take(*line)) return;
}

}  // namespace files
