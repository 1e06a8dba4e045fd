// FAT images for the tests: made by mkfs.fat in a test's temporary directory, filled, listed
// and checked with mtools and fsck.fat, as an operator's tools would. No mount, no root.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "program_runner.hpp"

namespace fat_testing {

// "" when mtools, mkfs.fat and fsck.fat are all here; else why not, for GTEST_SKIP.
std::string WhyNoFatTools();

// A tool's full path: PATH first, then the system directories an ordinary user's PATH may lack.
std::string Tool(const std::string& name);

// Runs a host tool (mtools with no user configuration) and gives back what it did.
testing_support::RunResult RunTool(const std::string& tool, std::vector<std::string> args,
                                   const std::filesystem::path& cwd = "/");

// mkfs.fat -C IMAGE KILOBYTES, with `options` before the image; fails the test when it fails.
void MakeImage(const std::filesystem::path& image, int kilobytes = 1440,
               std::vector<std::string> options = {});
// Puts `bytes` on the image as `name` ("::/SUB/GAME.ZIP"), with mcopy.
void PutOnImage(const std::filesystem::path& image, const std::string& name,
                const std::string& bytes);
void MakeDirectoryOnImage(const std::filesystem::path& image, const std::string& name);
// The file's bytes from the image; "" and a failure when it is not there.
std::string ReadFromImage(const std::filesystem::path& image, const std::string& name);
// The short names in one directory of the image ("::/"), sorted, "." and ".." left out.
std::vector<std::string> NamesOnImage(const std::filesystem::path& image,
                                      const std::string& directory = "::/");
// fsck.fat -n: true when it finds nothing to mend; `report` gets what it said.
bool CleanImage(const std::filesystem::path& image, std::string* report = nullptr);

// Deterministic bytes of any length.
std::string Bytes(std::size_t size, unsigned seed = 1);

// What COMMAND.COM says after a copy that arrived, and after the lines of one that did not.
inline const std::string kCopied = testing_support::CrLfLines({"        1 file(s) copied"});
inline std::string Failed(const std::vector<std::string>& lines) {
  std::vector<std::string> all = lines;
  all.push_back("        0 file(s) copied");
  return testing_support::CrLfLines(all);
}

}  // namespace fat_testing
