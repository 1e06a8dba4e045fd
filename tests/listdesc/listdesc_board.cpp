/*
 * Builds the files that a run of listdesc starts from, runs the program on them in a temporary
 * directory and gathers what it left behind. The text builders work on lists of lines, and line
 * ends are added only when a whole file is put together, so the parts can be joined freely.
 * Heading and Lines make the body of a letter, LetterWith puts the fixed text around it, and
 * CustomerList makes the input. RunListdesc reads the letter and splits standard error into lines
 * only after the program has ended.
 */
#include "listdesc_board.hpp"
#include "customer_list_text.hpp"

namespace listdesc_test {

const std::vector<std::string> kLetter = {
    "Dear Customer:",
    "",
    "    This text-file contains the listing of files and",
    "their descriptions of the files that are on the disks/tapes",
    "which you have recieved.",
    "",
    "    In some cases we may have had to omitt one or more",
    "of the requested files because of problems finding it",
    "or space limitations on the disks, and in some cases",
    "where we could not find a file we may have replaced it",
    "with a different one. But there should not be many (if any)",
    "cases where we have had to do one of these things.",
    "",
    "    Thanks for choosing Skyport 4 for your",
    "         telecommunications needs!",
    "",
    "        Mira Vandt and Corin Tavish,",
    "           Main System Operators",
    "",
    "--------------------------------------------------------------------------------",
};

std::string Dashes(std::size_t count) { return std::string(count, '-'); }

std::string ListLine(const std::string& name, const std::string& directory, int disk) {
  return testing_support::CustomerListLine(name, directory, disk);
}

std::string CustomerList(const std::vector<std::string>& lines, bool closed) {
  std::vector<std::string> all = testing_support::kCustomerListHeading;
  // This separator is the eighth line, the last that the program skips, so the caller's lines
  // begin at line nine.
  all.push_back(Dashes(64));
  all.insert(all.end(), lines.begin(), lines.end());
  if (closed) all.push_back(Dashes(64));
  return testing_support::CrLfLines(all);
}

std::string LetterWith(const std::vector<std::string>& body) {
  std::vector<std::string> all = kLetter;
  all.insert(all.end(), body.begin(), body.end());
  all.push_back("");
  all.push_back(Dashes(80));
  return testing_support::CrLfLines(all);
}

std::vector<std::string> Heading(std::size_t blanks, const std::string& shown) {
  // The caller works out the blanks and the shown text; nothing is derived here, so the helper
  // cannot hide a wrong count.
  return {"", std::string(blanks, ' ') + "FILES FROM DIRECTORY (" + shown + ") ->", ""};
}

std::vector<std::string> Lines(std::initializer_list<std::vector<std::string>> groups) {
  std::vector<std::string> all;
  for (const auto& group : groups) all.insert(all.end(), group.begin(), group.end());
  return all;
}

Outcome RunListdesc(const std::map<std::string, std::string>& files, const std::string& input,
                    bool as_nobody) {
  testing_support::TempDir dir;
  for (const auto& [name, bytes] : files) dir.Write(name, bytes);
  // The drive's directory has to exist even when no file lies in it: a listing path such as
  // P\..\Files.Dsc passes through it.
  std::filesystem::create_directories(dir / "P");
  testing_support::RunSpec spec;
  spec.program = "listdesc";
  spec.cwd = dir.path();
  spec.env = {{"DOS_DRIVE_P", (dir / "P").string()}};
  spec.input = input;
  spec.close_stdin = input.empty();
  // Rights change only after the files are written. An old letter becomes writable for all users,
  // but only the owner may write to the directory, so the unprivileged run can rewrite that letter
  // but can neither create a new one nor erase "files.lst".
  if (as_nobody) {
    namespace fs = std::filesystem;
    if (dir.Exists("files.dsc"))
      fs::permissions(dir / "files.dsc", fs::perms::all & ~fs::perms::owner_exec &
                                             ~fs::perms::group_exec & ~fs::perms::others_exec);
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read |
                                    fs::perms::others_exec);
    testing_support::RunAsUnprivileged(spec);
  }

  Outcome outcome;
  outcome.run = testing_support::Run(spec);
  outcome.list_kept = dir.Exists("files.lst");
  outcome.letter_made = dir.Exists("files.dsc");
  if (outcome.letter_made) outcome.letter = dir.Read("files.dsc");
  std::string line;
  for (char c : outcome.run.err) {
    if (c == '\n') {
      outcome.screen.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  // Text after the last line end still counts as a line, while output that ends with a line end
  // adds no empty one.
  if (!line.empty()) outcome.screen.push_back(line);
  return outcome;
}

std::string Fixture(const std::string& name) {
  return testing_support::ReadFile(std::string(LISTDESC_FIXTURES) + "/" + name);
}

}  // namespace listdesc_test
