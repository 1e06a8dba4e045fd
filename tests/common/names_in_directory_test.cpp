// Many names looked up in one directory in one pass: every answer is the one the resolver
// gives the name alone (exact spelling first, then the first case-blind match in byte order,
// and only a readable regular file counts).
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/short_string.hpp"
#include "host/system_calls.hpp"
#include "names/dir_listing.hpp"
#include "names/file_exists.hpp"
#include "names/names.hpp"
#include "names/names_in_directory.hpp"
#include "program_runner.hpp"
#include "scoped_environment.hpp"
#include "unprivileged.hpp"

namespace {

using testing_support::TempDir;

class NamesInDirectory : public ::testing::Test {
 protected:
  void SetUp() override {
    env.Set("DOS_DRIVE_T", board.path());
    env.Unset("DOS_DRIVE_Q");
    for (const char* name : {"12/GAME.ZIP", "12/Game.zip", "12/game.ZIP", "12/README.TXT",
                             "12/subdir", "12/dangle", "12/...", "12/Sub/F.TXT", "ROOT.TXT"})
      board.Write(name, "x");
    ASSERT_EQ(::mkdir(At("12/SUBDIR").c_str(), 0755), 0);  // first in byte order, and no file
    ASSERT_EQ(::symlink("README.TXT", At("12/LINK.TXT").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere", At("12/DANGLE").c_str()), 0);
    run_names_.listings.ForgetDirectoryListings();
  }
  std::string At(const std::string& relative) const { return (board / relative).string(); }

  struct Case {
    std::string name;
    bool found;
  };
  // Looks every name up in one call, and checks each against its expected answer and
  // against the resolver's own answer for the name alone.
  void Check(const std::string& prefix, const std::vector<Case>& cases) {
    std::vector<std::string_view> names;
    for (const Case& c : cases) names.push_back(c.name);
    bool flags[256];
    ASSERT_LE(cases.size(), sizeof flags);
    names::FilesExistIn(run_names_, prefix, names, std::span(flags, cases.size()));
    for (std::size_t i = 0; i < cases.size(); ++i) {
      EXPECT_EQ(flags[i], cases[i].found) << prefix << " + " << cases[i].name;
      EXPECT_EQ(flags[i], names::FileExists(run_names_, base::Join(prefix, cases[i].name).view()))
          << prefix << " + " << cases[i].name;
    }
  }
  // Check's look-ups, made as the unprivileged user; each answer that differs is told on
  // standard error.
  void ExpectAsUnprivilegedUser(const std::string& prefix, const std::vector<Case>& cases) {
    const testing_support::UnprivilegedCheck run = testing_support::AsUnprivilegedUser([&] {
      std::vector<std::string_view> names;
      for (const Case& c : cases) names.push_back(c.name);
      const std::unique_ptr<bool[]> flags(new bool[cases.size()]());
      names::FilesExistIn(run_names_, prefix, names, std::span(flags.get(), cases.size()));
      bool all = true;
      for (std::size_t i = 0; i < cases.size(); ++i) {
        const bool alone = names::FileExists(run_names_, base::Join(prefix, cases[i].name).view());
        if (flags[i] != cases[i].found || alone != cases[i].found) {
          std::fprintf(stderr, "%s + %s: in one pass %d, alone %d, expected %d\n", prefix.c_str(),
                       cases[i].name.c_str(), flags[i], alone, cases[i].found);
          all = false;
        }
      }
      return all;
    });
    if (!run.ran) GTEST_SKIP() << run.why_not;
    EXPECT_TRUE(run.passed) << "see the answers told above";
  }
  TempDir board;
  testing_support::ScopedEnvironment env;
  names::Names run_names_;  // the drive map and listings of the test's run
};

TEST_F(NamesInDirectory, EachNameIsAnsweredAsTheResolverAnswersItAlone) {
  const std::string long_name(73, 'L');  // cut to 73 characters after the 6 of "T:\12\"
  board.Write("12/" + long_name, "x");
  std::vector<Case> cases = {
      {"GAME.ZIP", true},
      {"gAmE.zIp", true},
      {"GAME.ZIP", true},  // twice in an order
      {"game.ZIP", true},
      {"README.TXT.", true},  // the trailing dot is dropped
      {"subdir", true},       // the exact spelling, a file
      {"SUBDIR", false},      // the exact spelling, a directory
      {"SubDir", false},      // the first case-blind match in byte order is the directory
      {"link.txt", true},     // a link to a file
      {"dangle", true},
      {"DANGLE", false},
      {"Dangle", false},  // a dangling link first
      {"...", true},      // dots only: a name like any other on the host
      {"NEW.TXT", false},
      {"", false},
      {std::string("GAME\0ZIP", 8), false},
      {"Sub\\F.TXT", true},
      {"sub/f.txt", true},        // more than one component
      {long_name + "XYZ", true},  // what is left of it after the cut is there
      {"GAME.ZI", false},
      {"GAME.ZIPP", false},
  };
  for (int i = 0; i < 40; ++i) cases.push_back({"ABSENT" + std::to_string(i) + ".ZIP", false});
  Check("T:\\12\\", cases);
  Check("t:/12/", {{"game.zip", true}, {"SubDir", false}, {"Readme.Txt", true}});
  Check(At("12") + "/", {{"game.zip", true}, {"readme.txt", true}, {"NEW.TXT", false}});
}

TEST_F(NamesInDirectory, PrefixesOfEveryKind) {
  Check("T:", {{"root.txt", true}, {"ROOT.TXT", true}, {"GAME.ZIP", false}});
  Check("T:\\", {{"Root.Txt", true}, {"12", false}});
  Check("T:\\1", {{"2\\GAME.ZIP", true}, {"GAME.ZIP", false}});  // no separator: one name
  Check("T:\\13\\", {{"GAME.ZIP", false}});                      // no such directory
  Check("T:\\12\\README.TXT\\", {{"GAME.ZIP", false}});          // a file, not a directory
  Check("Q:\\12\\", {{"GAME.ZIP", false}});                      // a drive not mapped
}

// Root reads and lists everything: these two look as the unprivileged user.
TEST_F(NamesInDirectory, AFileThatMayNotBeReadIsNotThere) {
  ASSERT_EQ(::chmod(At("12/README.TXT").c_str(), 0), 0);
  ExpectAsUnprivilegedUser("T:\\12\\",
                           {{"README.TXT", false}, {"readme.txt", false}, {"GAME.ZIP", true}});
}

// Whether a file may be read is the kernel's answer at each look-up, whoever runs it and
// whatever was looked up before (root without the capability to pass over permissions is
// refused too): a file the seam says may not be read is not there, in one pass or alone.
TEST_F(NamesInDirectory, TheKernelIsAskedAtEachLookUpWhetherAFileMayBeRead) {
  Check("T:\\12\\", {{"README.TXT", true}, {"GAME.ZIP", true}});
  host::ScopedOverride seam;
  seam.calls().faccessat = [](int dir, const char* path, int mode, int flags) {
    if (std::string_view(path).ends_with("/README.TXT")) {
      errno = EACCES;
      return -1;
    }
    return host::Libc().faccessat(dir, path, mode, flags);
  };
  Check("T:\\12\\", {{"README.TXT", false}, {"readme.txt", false}, {"GAME.ZIP", true}});
}

// A directory whose read fails says nothing of what it holds: the look-up stops with the read
// error naming it, never answers that its files are not there.
TEST_F(NamesInDirectory, ADirectoryThatCannotBeReadStopsTheRunNotFindingNothing) {
  const auto look_up = [&] {
    host::ScopedOverride seam;
    seam.calls().getdents64 = [](int, void*, std::size_t) -> ssize_t {
      errno = EIO;
      return -1;
    };
    seam.calls().readdir = [](DIR*) -> dirent* {
      errno = EIO;
      return nullptr;
    };
    std::vector<std::string_view> names = {"GAME.ZIP", "NEW.TXT"};
    bool flags[2] = {};
    names::FilesExistIn(run_names_, "T:\\12\\", names, std::span(flags, 2));
    std::fprintf(stderr, "answered %d %d\n", flags[0], flags[1]);
    std::exit(0);
  };
  EXPECT_EXIT(look_up(), testing::ExitedWithCode(100), "read the directory.*12");
}

// The exact spelling comes first even when it may not be read: a sibling in another letter
// case is never taken in its place, the first in byte order ("GAME.ZIP") nor any other.
TEST_F(NamesInDirectory, AnUnreadableExactSpellingIsNotReplacedByASibling) {
  ASSERT_EQ(::chmod(At("12/GAME.ZIP").c_str(), 0), 0);
  ExpectAsUnprivilegedUser("T:\\12\\",
                           {{"GAME.ZIP", false}, {"Game.zip", true}, {"game.ZIP", true}});
  ASSERT_EQ(::chmod(At("12/GAME.ZIP").c_str(), 0644), 0);
  ASSERT_EQ(::chmod(At("12/game.ZIP").c_str(), 0), 0);
  ExpectAsUnprivilegedUser(
      "T:\\12\\",
      {{"game.ZIP", false}, {"GAME.ZIP", true}, {"Game.zip", true}, {"gAmE.zIp", true}});
}

TEST_F(NamesInDirectory, ADirectoryThatMayNotBeListedStillHasItsNamesAsSpelled) {
  ASSERT_EQ(::chmod(At("12").c_str(), 0311), 0);
  ExpectAsUnprivilegedUser("T:\\12\\", {{"GAME.ZIP", true}, {"README.TXT", true}});
  ::chmod(At("12").c_str(), 0755);
}

// One name alone: the same match as the kept listings give it, for a directory that changes
// between look-ups.
TEST_F(NamesInDirectory, OneNameIsMatchedAsTheListingMatchesIt) {
  const struct {
    const char* name;
    const char* match;  // "" for none
    names::EntryKind kind;
  } cases[] = {
      {"GAME.ZIP", "GAME.ZIP", names::EntryKind::kRegular},  // its own spelling first
      {"game.ZIP", "game.ZIP", names::EntryKind::kRegular},
      {"gAmE.zIp", "GAME.ZIP", names::EntryKind::kRegular},  // else the first in byte order
      {"SubDir", "SUBDIR", names::EntryKind::kDirectory},
      {"DANGLE", "DANGLE", names::EntryKind::kUnknown},  // a link, dangling or not
      {"Dangle", "DANGLE", names::EntryKind::kUnknown},
      {"GAME.ZI", "", names::EntryKind::kMissing},    // neither shorter
      {"GAME.ZIPX", "", names::EntryKind::kMissing},  // nor longer
      {"NEW.TXT", "", names::EntryKind::kMissing},
  };
  for (const auto& c : cases) {
    const names::DirectoryMatch alone = names::FindEntry(run_names_, At("12"), c.name);
    EXPECT_EQ(alone.name, c.match) << c.name;
    EXPECT_EQ(alone.kind, c.kind) << c.name;
    const names::DirectoryMatch listed = run_names_.listings.FindInDirectory(At("12"), c.name);
    EXPECT_EQ(alone.name, listed.name) << c.name;
  }
  EXPECT_EQ(names::FindEntry(run_names_, At("13"), "GAME.ZIP").kind, names::EntryKind::kMissing);
}

// A file removed by another program after it was looked up and before the look at whether it
// may be read: it is not there, and that is no reason to stop. The look is made as the
// unprivileged user, whose every look asks the kernel.
TEST_F(NamesInDirectory, AFileGoneBeforeItsAccessCheckIsNotThere) {
  for (const char* directory : {"12", "12/Sub"})  // the user may remove their files
    ASSERT_EQ(::chmod(At(directory).c_str(), 0777), 0);
  const testing_support::UnprivilegedCheck run = testing_support::AsUnprivilegedUser([&] {
    host::ScopedOverride seam;
    seam.calls().faccessat = [](int at, const char* path, int mode, int flags) {
      host::Libc().unlink(path);
      return host::Libc().faccessat(at, path, mode, flags);
    };
    // Each name once, in one pass or alone (the alone ones matched case-blind or through a
    // directory), each file taken away at its check.
    const struct {
      const char* name;
      bool one_pass;
    } cases[] = {
        {"README.TXT", true}, {"game.ZIP", true}, {"gAmE.zIp", false}, {"sub\\F.TXT", false}};
    bool all = true;
    for (const auto& c : cases) {
      const std::string_view names[] = {c.name};
      bool found = true;
      if (c.one_pass)
        names::FilesExistIn(run_names_, "T:\\12\\", names, std::span(&found, 1));
      else
        found = names::FileExists(run_names_, base::Join("T:\\12\\", c.name).view());
      if (found) {
        std::fprintf(stderr, "%s: found, expected not there\n", c.name);
        all = false;
      }
    }
    return all;
  });
  if (!run.ran) GTEST_SKIP() << run.why_not;
  EXPECT_TRUE(run.passed) << "see the answers told above";
  for (const char* taken : {"12/README.TXT", "12/game.ZIP", "12/GAME.ZIP", "12/Sub/F.TXT"})
    EXPECT_FALSE(board.Exists(taken)) << taken << ": its check was never made";
}

}  // namespace
