/*
 * Builds a temporary board for one copier run, starts the program in its work directory and
 * gathers what the run left behind. RunCopier lays out directories and files first, then describes
 * the process, and reads the lists, logs and floppies back into a CopierRun while the board still
 * exists. The directory list it writes by default gives drive N its numbers, and the environment
 * maps the drive letters to directories under the same board.
 */
#include "copier_board.hpp"
#include "customer_list_text.hpp"

#include <unistd.h>

#include <filesystem>

namespace copier_test {
namespace {

using testing_support::TempDir;

// Directories 1 to 20 on drive N, and 96 (N:\UP\).
std::string DirList() {
  std::string list = testing_support::CrLfLines({"Skyport 4", "", "", "", ""});
  // Each row holds two directories in fixed columns: the first number at 1 with its drive at 27,
  // the second at 40 with its drive at 66. The first row thus carries 01 and 02, the last 19 and
  // 20.
  for (int number = 1; number <= 20; number += 2) {
    std::string line(67, ' ');
    char digits[8];
    std::snprintf(digits, sizeof digits, "%02d", number);
    line.replace(1, 2, digits);
    line[27] = 'N';
    std::snprintf(digits, sizeof digits, " %02d", number + 1);
    line.replace(39, 3, digits);
    line[66] = 'N';
    list += line + "\r\n";
  }
  std::string up(28, ' ');
  up.replace(1, 2, "96");
  up[27] = 'N';
  return list + up + "\r\n";
}

// A directory that is not there gives an empty map, the same as an empty one. Subdirectories are
// not entered and stand as "<dir>".
Files Contents(const std::filesystem::path& dir) {
  Files files;
  if (!std::filesystem::is_directory(dir)) return files;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    files[entry.path().filename().string()] =
        entry.is_regular_file() ? testing_support::ReadFile(entry.path()) : "<dir>";
  return files;
}

}  // namespace

std::string Heading() { return testing_support::CrLfLines(testing_support::kCustomerListHeading); }

std::string ListOf(const std::vector<std::string>& lines) {
  return Heading() + testing_support::CrLfLines(lines);
}

CopierRun RunCopier(const CopierOptions& options) {
  TempDir board;
  std::filesystem::create_directories(board / "work");
  std::filesystem::create_directories(board / "N");
  std::filesystem::create_directories(board / "A");
  std::filesystem::create_directories(board / "B");
  // Written before options.files, so that a test can put its own work/DIRLIST in place of this
  // one.
  if (!options.no_dirlist) board.Write("work/DIRLIST", DirList());
  for (const auto& [name, bytes] : options.files) board.Write(name, bytes);
  // Permissions come after all writes, since a read-only file could not be filled.
  for (const std::string& name : options.read_only)
    std::filesystem::permissions(board / name, std::filesystem::perms::owner_read |
                                                   std::filesystem::perms::group_read |
                                                   std::filesystem::perms::others_read);
  if (!options.remove_interpreter)
    std::filesystem::create_symlink(testing_support::BinPath("COMMAND.COM"),
                                    board / "work" / "COMMAND.COM");

  testing_support::RunSpec spec;
  spec.program = options.program;
  spec.args = options.args;
  // The wrapper becomes the program, and the real one moves to its first argument, ahead of the
  // test's own.
  if (options.child_end_ignored) {
    spec.program = CHILD_END_IGNORED;
    spec.args = {testing_support::BinPath(options.program)};
    spec.args.insert(spec.args.end(), options.args.begin(), options.args.end());
  }
  spec.cwd = board / "work";
  spec.input = options.input;
  for (std::size_t at = spec.input.find(kBoardPlace); at != std::string::npos;
       at = spec.input.find(kBoardPlace, at))
    spec.input.replace(at, kBoardPlace.size(), board.path().string());
  spec.close_stdin = options.input.empty();
  for (const char drive : {'N', 'A', 'B', 'C'})
    spec.env[std::string("DOS_DRIVE_") + drive] = (board / std::string(1, drive)).string();
  // Set after the default drives, so an entry here can also redirect one of those.
  for (const auto& [drive, directory] : options.drives)
    spec.env[std::string("DOS_DRIVE_") + drive] = (board / directory).string();
  spec.env["TOOLKIT_PAUSE_SCALE"] = "0";

  CopierRun result;
  result.run = testing_support::Run(spec);
  // The flag tells a file that was never made from one that is empty.
  auto take = [&](const std::string& name, bool& has, std::string& bytes) {
    has = board.Exists("work/" + name);
    if (has) bytes = board.Read("work/" + name);
  };
  take("files.lst", result.has_list, result.list);
  take("KOPALO.TXT", result.has_log, result.log);
  take("USE.TXT", result.has_use, result.use);
  result.floppy_a = Contents(board / "A");
  result.floppy_b = Contents(board / "B");
  if (!options.inspect.empty()) result.inspected = Contents(board / options.inspect);
  return result;
}

}  // namespace copier_test
