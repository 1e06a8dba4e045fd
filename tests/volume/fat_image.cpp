/*
 * Runs the mtools and dosfstools commands as child processes to build, fill, list and check FAT
 * images for the tests. The helpers that touch an image go through RunTool, which finds the
 * program with Tool and returns its exit code and output. Nothing is kept between calls: the image
 * file is the only state, so it must be made before it is filled or read. A failed step is
 * reported to GoogleTest, but an ASSERT here returns only from the helper, and the calling test
 * runs on.
 */
#include "fat_image.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace fat_testing {

namespace fs = std::filesystem;
using testing_support::RunResult;
using testing_support::RunSpec;

std::string Tool(const std::string& name) {
  std::string dirs = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  dirs += ":/usr/sbin:/sbin:/usr/bin:/bin";
  std::stringstream stream(dirs);
  for (std::string dir; std::getline(stream, dir, ':');) {
    // An empty PATH entry would mean the current directory to a shell; here it is passed over, so
    // "/bin::/sbin" gives just two directories.
    if (dir.empty()) continue;
    const std::string candidate = dir + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

std::string WhyNoFatTools() {
  for (const char* tool : {"mcopy", "mdir", "mdel", "mren", "mattrib", "mformat", "mmd"})
    if (Tool(tool).empty()) return std::string(tool) + " is not installed (Debian package mtools)";
  for (const char* tool : {"mkfs.fat", "fsck.fat"})
    if (Tool(tool).empty())
      return std::string(tool) + " is not installed (Debian package dosfstools)";
  if (::access("/proc/self/fd", X_OK) != 0) return "/proc is not mounted";
  return "";
}

RunResult RunTool(const std::string& tool, std::vector<std::string> args, const fs::path& cwd) {
  RunSpec spec;
  spec.program = Tool(tool);
  spec.args = std::move(args);
  spec.cwd = cwd;
  spec.close_stdin = true;
  // An operator's own mtools settings cannot change a result, and a mixed-case name that is
  // otherwise a legal DOS name gets no long-name entry.
  spec.env = {{"MTOOLSRC", "/dev/null"}, {"HOME", "/dev/null"}, {"MTOOLS_NO_VFAT", "1"}};
  return testing_support::Run(spec);
}

void MakeImage(const fs::path& image, int kilobytes, std::vector<std::string> options) {
  options.push_back("-C");
  options.push_back(image.string());
  options.push_back(std::to_string(kilobytes));
  const RunResult made = RunTool("mkfs.fat", options);
  ASSERT_EQ(made.exit_code, 0) << made.err;
}

void PutOnImage(const fs::path& image, const std::string& name, const std::string& bytes) {
  const fs::path staged = image.parent_path() / ".staged";
  testing_support::WriteFile(staged, bytes);
  // "-D o" overwrites a file already under that name without asking, as stdin is closed.
  const RunResult put = RunTool("mcopy", {"-i", image.string(), "-D", "o", staged.string(), name});
  // Removed before the check, since a failing ASSERT returns at once and would leave the staged
  // file behind.
  fs::remove(staged);
  ASSERT_EQ(put.exit_code, 0) << put.err;
}

void MakeDirectoryOnImage(const fs::path& image, const std::string& name) {
  const RunResult made = RunTool("mmd", {"-i", image.string(), name});
  ASSERT_EQ(made.exit_code, 0) << made.err;
}

std::string ReadFromImage(const fs::path& image, const std::string& name) {
  const RunResult read = RunTool("mtype", {"-i", image.string(), name});
  EXPECT_EQ(read.exit_code, 0) << name << ": " << read.err;
  return read.out;
}

std::vector<std::string> NamesOnImage(const fs::path& image, const std::string& directory) {
  // "-b" prints one "::/NAME" a line; an empty directory makes mdir fail, with no lines.
  const RunResult listed = RunTool("mdir", {"-i", image.string(), "-a", "-b", directory});
  std::vector<std::string> names;
  std::stringstream lines(listed.out);
  for (std::string line; std::getline(lines, line);) {
    // A directory is listed with a slash at its end: "::/SUB/" becomes "::/SUB", then "SUB";
    // otherwise the name would come out empty and be dropped.
    if (!line.empty() && line.back() == '/') line.pop_back();
    const auto slash = line.rfind('/');
    const std::string name = slash == std::string::npos ? line : line.substr(slash + 1);
    if (!name.empty() && name != "." && name != "..") names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool CleanImage(const fs::path& image, std::string* report) {
  const RunResult checked = RunTool("fsck.fat", {"-n", image.string()});
  if (report != nullptr) *report = checked.out + checked.err;
  // fsck.fat -n says more than its banner and the one summary line only when it finds a fault.
  std::size_t lines = 0;
  for (const char c : checked.out) lines += c == '\n';
  return checked.exit_code == 0 && lines <= 2;
}

std::string Bytes(std::size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  unsigned value = seed * 2654435761u;
  for (std::size_t i = 0; i < size; ++i) {
    value = value * 1103515245u + 12345u;
    // Takes bits 16 to 23, as the low bits of such a generator repeat quickly; the lowest merely
    // alternates.
    bytes[i] = static_cast<char>(value >> 16);
  }
  return bytes;
}

}  // namespace fat_testing
