#include "fat_case.hpp"

#include <map>
#include <stdexcept>
#include <utility>

#include "fat_image.hpp"
#include "program_runner.hpp"

namespace fault_test {

namespace fs = std::filesystem;
using testing_support::RunResult;

namespace {

// mtools and fsck.fat for the test's own looks, with no user configuration and no preload.
RunResult Tool(const std::string& tool, std::vector<std::string> args) {
  testing_support::RunSpec spec;
  spec.program = fat_testing::Tool(tool);
  if (spec.program.empty()) throw std::runtime_error(tool + " is not installed");
  spec.args = std::move(args);
  spec.cwd = "/";
  spec.close_stdin = true;
  spec.env = {{"MTOOLSRC", "/dev/null"}, {"HOME", "/dev/null"}, {"MTOOLS_NO_VFAT", "1"}};
  return testing_support::Run(spec);
}

// One blank image for the whole test program, made by `floppy new` into a slot of its own.
const fs::path& BlankImage() {
  static const testing_support::TempDir dir;
  static const fs::path image = [] {
    testing_support::RunSpec spec;
    spec.program = "floppy";
    spec.args = {"new", "A:", (dir / "blank.img").string()};
    spec.cwd = dir.path();
    spec.close_stdin = true;
    spec.env = {{"DOS_DRIVE_A", (dir / "slot").string()}};
    const RunResult made = testing_support::Run(spec);
    if (made.exit_code != 0) throw std::runtime_error("floppy new failed: " + made.err);
    return dir / "blank.img";
  }();
  return image;
}

}  // namespace

bool IsImage(const std::string& name) {
  return name.size() > 4 && name.compare(name.size() - 4, 4, ".img") == 0;
}

void MakeImage(const fs::path& image, const Tree& files) {
  fs::copy_file(BlankImage(), image);
  for (const auto& [name, bytes] : files) {
    const fs::path staged = image.parent_path() / ".staged";
    testing_support::WriteFile(staged, bytes);
    const RunResult put = Tool("mcopy", {"-i", image.string(), staged.string(), "::/" + name});
    fs::remove(staged);
    if (put.exit_code != 0)
      throw std::runtime_error("mcopy onto " + image.string() + ": " + put.err);
  }
}

namespace {

struct ImageRead {
  std::string verdict;
  Tree files;
};

ImageRead ReadImage(const fs::path& path) {
  ImageRead read{kCleanImage, {}};
  const RunResult fsck = Tool("fsck.fat", {"-n", path.string()});
  if (fsck.exit_code != 0) {
    read.verdict =
        "fsck.fat -n (exit " + std::to_string(fsck.exit_code) + "): " + fsck.out + fsck.err;
    while (!read.verdict.empty() && read.verdict.back() == '\n') read.verdict.pop_back();
  }
  // Every file, hidden ones and those in directories too, copied off in one mcopy.
  const testing_support::TempDir out;
  const RunResult copied =
      Tool("mcopy", {"-s", "-n", "-i", path.string(), "::/*", out.path().string()});
  if (copied.exit_code != 0 && copied.err.find("not found") == std::string::npos)
    read.verdict += "; mcopy could not read it: " + copied.err;
  read.files = Snapshot(out.path());
  return read;
}

}  // namespace

void AddImage(const fs::path& path, const std::string& name, Tree& tree) {
  // Most images of a run are as the setup made them (the blank ones, the older file): the
  // same bytes are read once, known by their hash.
  static std::map<std::pair<std::size_t, std::size_t>, ImageRead> seen;
  const std::string bytes = testing_support::ReadFile(path);
  const auto key = std::pair(bytes.size(), std::hash<std::string>{}(bytes));
  auto it = seen.find(key);
  if (it == seen.end()) it = seen.emplace(key, ReadImage(path)).first;
  tree[name] = it->second.verdict;
  const std::string stem = name.substr(0, name.size() - 4) + "/";
  for (const auto& [file, content] : it->second.files) tree[stem + file] = content;
}

std::vector<std::string> CheckImages(const Tree& tree) {
  std::vector<std::string> found;
  for (const auto& [name, bytes] : tree)
    if (IsImage(name) && bytes != kCleanImage) found.push_back(name + ": " + bytes);
  return found;
}

}  // namespace fault_test
