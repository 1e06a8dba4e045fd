// The file layer under failing system calls, in the process itself, as any user: each case
// runs once for every call it makes, that call failing (an I/O error, a full disk, access
// denied), cut short (a read or write that takes half) or interrupted by a signal (EINTR), in
// a forked child. Whatever call fails, the child either ends as if nothing had happened or
// takes the run-time error stop naming the file; a file is never left half replaced, a
// temporary never stays, a line read is never lost without a stop, and a call cut short or
// interrupted costs nothing at all.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "call_faults.hpp"
#include "files/run_context.hpp"
#include "files/text_file.hpp"
#include "names/dir_listing.hpp"
#include "program_runner.hpp"

namespace {

using call_faults::Kind;
using testing_support::TempDir;

// The exit code of a child whose work found a wrong result without a stop: never a code the
// run-time error stop uses.
constexpr int kSilentlyWrong = 77;

struct ChildEnd {
  int exit_code = -1;  // -1: ended by a signal
  std::string errors;  // what it wrote to its standard error
};

// Runs `work` in a forked child with the file calls counted, the call numbered `fail_at`
// failing as `kind` with `error`. The child ends with 0 when `work` returns true.
template <typename Work>
ChildEnd InChild(long fail_at, Kind kind, int error, Work work) {
  call_faults::Plan& plan = call_faults::Current();
  plan = call_faults::Plan{};
  plan.fail_at = fail_at;
  plan.kind = kind;
  plan.error = error;
  std::fflush(nullptr);
  int errors[2];
  if (pipe(errors) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    dup2(errors[1], STDERR_FILENO);
    close(errors[0]);
    close(errors[1]);
    call_faults::CountFileCalls();
    const bool right = work();
    std::fflush(nullptr);
    _exit(right ? 0 : kSilentlyWrong);
  }
  close(errors[1]);
  ChildEnd end;
  char chunk[512];
  for (ssize_t got; (got = read(errors[0], chunk, sizeof chunk)) > 0;)
    end.errors.append(chunk, static_cast<std::size_t>(got));
  close(errors[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFEXITED(status)) end.exit_code = WEXITSTATUS(status);
  return end;
}

// The names in a directory, sorted.
std::vector<std::string> Entries(const std::filesystem::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string Lines(int count, const std::string& stem) {
  std::string text;
  for (int i = 0; i < count; ++i) text += stem + " " + std::to_string(i) + "\r\n";
  return text;
}

// What a sweep asks of the cases: the fault, and whether it must cost nothing.
struct Fault {
  const char* what;
  Kind kind;
  int error;
  bool harmless;  // in a read or write, retried or completed by the layer: the work succeeds
};

const Fault kFaults[] = {
    {"I/O error", Kind::kError, EIO, false},        {"disk full", Kind::kError, ENOSPC, false},
    {"access denied", Kind::kError, EACCES, false}, {"interrupted", Kind::kError, EINTR, true},
    {"cut short", Kind::kShort, 0, true},
};

// The calls that move a file's bytes, where a signal or a full pipe may come in the middle.
bool MovesBytes(std::string_view call) {
  return call == "read" || call == "write" || call == "pread" || call == "getdents64";
}

// Calls `check(end, where)` for the work run with each of its calls failing in turn, for
// every kind of fault; `where` names the case for a failing expectation.
template <typename Work, typename Check>
void Sweep(const char* name, Work work, Check check) {
  const ChildEnd clean = InChild(0, Kind::kError, 0, work);
  ASSERT_EQ(clean.exit_code, 0) << name << " fails with no fault: " << clean.errors;
  const long calls = call_faults::Current().calls;
  ASSERT_GT(calls, 0) << name << ": no call went through the seam";
  for (const Fault& fault : kFaults) {
    for (long n = 1; n <= calls; ++n) {
      const ChildEnd end = InChild(n, fault.kind, fault.error, work);
      const call_faults::Plan& plan = call_faults::Current();
      if (!plan.fired) continue;  // a call that only a read or write can be cut short in
      const std::string where = std::string(name) + ", " + fault.what + " at call " +
                                std::to_string(n) + " (" + plan.fired_in + ")";
      ASSERT_NE(end.exit_code, -1) << where << ": ended by a signal";
      EXPECT_NE(end.exit_code, kSilentlyWrong) << where << ": a wrong result without a stop";
      if (fault.harmless && MovesBytes(plan.fired_in)) {
        EXPECT_EQ(end.exit_code, 0) << where << ": " << end.errors;
      }
      check(end, where);
    }
  }
}

// A stop names the file, or the directory it was looked up in; a clean end says nothing.
void ExpectStopNames(const ChildEnd& end, const std::filesystem::path& file,
                     const std::string& where) {
  if (end.exit_code == 0) {
    EXPECT_EQ(end.errors, "") << where;
    return;
  }
  const bool named =
      end.errors.find(file.string()) != std::string::npos ||
      end.errors.find("\"" + file.parent_path().string() + "\"") != std::string::npos;
  EXPECT_TRUE(named) << where << ": " << end.errors;
}

TEST(FileFaultsRead, AFileReadGivesEveryLineOrStopsNamingIt) {
  TempDir dir;
  const std::string bytes = Lines(6000, "a line of the list");  // several buffers
  const std::filesystem::path path = dir.Write("FILES.LST", bytes);
  files::RunContext run;
  Sweep(
      "reading",
      [&] {
        files::TextFile file;
        file.Assign(run, path.string());
        file.Reset();
        std::string read;
        while (!file.Eof()) read += std::string(file.ReadLineView()) + "\r\n";
        file.Close();
        return read == bytes;
      },
      [&](const ChildEnd& end, const std::string& where) { ExpectStopNames(end, path, where); });
}

TEST(FileFaults, AFileWrittenWholeIsNewOrOldAndLeavesNoTemporary) {
  TempDir dir;
  const std::string old_bytes = "the old list\r\n";
  const std::string new_bytes = Lines(800, "a new line of the list");  // several blocks
  const std::filesystem::path path = dir / "ORDER.LST";
  files::RunContext run;
  Sweep(
      "writing whole",
      [&] {
        testing_support::WriteFile(path, old_bytes);
        files::TextFile file;
        file.Assign(run, path.string());
        file.Rewrite({.whole = true});
        for (int i = 0; i < 800; ++i) file.WriteLine("a new line of the list " + std::to_string(i));
        file.Close();
        return testing_support::ReadFile(path) == new_bytes;
      },
      [&](const ChildEnd& end, const std::string& where) {
        ExpectStopNames(end, path, where);
        const std::string now = testing_support::ReadFile(path);
        EXPECT_TRUE(end.exit_code == 0 ? now == new_bytes : now == old_bytes)
            << where << ": the file holds " << now.size() << " bytes";
        EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"ORDER.LST"}) << where;
      });
}

TEST(FileFaults, AFileWrittenByLinesKeepsOnlyWholeLines) {
  TempDir dir;
  const std::string all = Lines(400, "an order line");
  const std::filesystem::path path = dir / "REPORT.TXT";
  files::RunContext run;
  Sweep(
      "writing lines",
      [&] {
        std::filesystem::remove(path);
        files::TextFile file;
        file.Assign(run, path.string());
        file.Rewrite({.in_blocks = true});
        for (int i = 0; i < 400; ++i) file.WriteLine("an order line " + std::to_string(i));
        file.Close();
        return testing_support::ReadFile(path) == all;
      },
      [&](const ChildEnd& end, const std::string& where) {
        ExpectStopNames(end, path, where);
        if (!std::filesystem::exists(path)) {
          EXPECT_NE(end.exit_code, 0) << where << ": no file, and no stop";
          return;
        }
        const std::string now = testing_support::ReadFile(path);
        if (end.exit_code == 0) {
          EXPECT_EQ(now, all) << where;
        } else {
          EXPECT_EQ(all.compare(0, now.size(), now), 0) << where << ": not what was written";
          EXPECT_TRUE(now.empty() || now.back() == '\n') << where << ": a half line is left";
        }
        EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"REPORT.TXT"}) << where;
      });
}

TEST(FileFaults, AListingFindsTheNameOrStopsNamingTheDirectory) {
  TempDir dir;
  // Enough names for more than one read of the directory.
  for (int i = 0; i < 300; ++i) dir.Write("LISTED/file" + std::to_string(i) + ".txt", "");
  dir.Write("LISTED/Wanted.Txt", "");
  const std::filesystem::path listed = dir / "LISTED";
  names::Names names;
  Sweep(
      "listing",
      [&] {
        names.listings.ForgetDirectoryListings();
        bool directory_ok = false;
        const names::DirectoryMatch match =
            names.listings.FindInDirectory(listed.string(), "WANTED.TXT", &directory_ok);
        // A directory that cannot be looked at is told to the caller as no directory.
        if (!directory_ok) return call_faults::Current().fired;
        return match.name == "Wanted.Txt";
      },
      [&](const ChildEnd& end, const std::string& where) { ExpectStopNames(end, listed, where); });
}

}  // namespace
