// listdesc's lookup on any index and listing: "finddsc.drs" gives the path on the line after
// the last line equal to the directory (letter case ignored; the path line itself is never
// compared; "NONE" when no line matches), and one pass over a listing gives each name of a
// directory group the first line that begins with it and the lines after it that begin with
// a blank, each cut to 255, as reading the listing from its start for each name in turn with
// the byte-at-a-time model does.
//
// Input: the index, NUL, the listing, NUL, the directory, NUL, then the group's names
// separated by NUL (each cut to 12, as the customer's list gives it; at most 8).
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.hpp"
#include "files/run_context.hpp"
#include "files/text_file.hpp"
#include "fuzz_file.hpp"
#include "lookup.hpp"
#include "quiet_console.hpp"
#include "reader_model.hpp"

namespace {

const fuzzing::QuietConsole* console_output = nullptr;
std::string scratch_dir;  // the index is read from the current directory: this one, meanwhile

std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return upper;
}

std::string ModelPath(std::string_view index, std::string_view directory) {
  fuzzing::ReaderModel model(index);
  std::string path = "NONE";
  const std::string wanted = Upper(directory.substr(0, 255));
  while (model.SkipPastFoldedLine(wanted)) path = model.ReadLine();
  return path;
}

std::string ModelDescription(std::string_view listing, std::string_view name) {
  fuzzing::ReaderModel model(listing);
  std::string letter;
  if (!model.SkipToFoldedPrefix(Upper(name))) return letter;
  letter += model.ReadLine() + "\r\n";
  while (!model.Eof()) {
    const std::string line = model.ReadLine();
    if (line.empty() || line[0] != ' ') break;
    letter += line + "\r\n";
  }
  return letter;
}

void Write(files::RunContext& run, const std::string& name, std::string_view bytes) {
  files::TextFile file;
  file.Assign(run, name);
  file.Rewrite();
  file.Write(bytes);
  file.Close();
}

std::string Read(const std::string& name) {
  std::string bytes;
  const int fd = ::open(name.c_str(), O_RDONLY);
  if (fd < 0) std::abort();
  char buffer[4096];
  for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
    bytes.append(buffer, static_cast<std::size_t>(got));
  ::close(fd);
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static const fuzzing::QuietConsole quiet("fuzz_listing_lookup");
  console_output = &quiet;
  const std::string& scratch = fuzzing::ScratchFile("");
  scratch_dir = scratch.substr(0, scratch.rfind('/'));
  std::atexit([] {
    for (const char* name : {"finddsc.drs", "listing", "letter"})
      ::unlink((scratch_dir + "/" + name).c_str());
    fuzzing::RemoveScratch();
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  files::RunContext run;
  console::Console screen(run);
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  std::string_view parts[3];
  for (std::string_view& part : parts) {
    const std::size_t split = rest.find('\0');
    if (split == std::string_view::npos) return 0;
    part = rest.substr(0, split);
    rest.remove_prefix(split + 1);
  }
  const std::string_view index = parts[0], listing = parts[1], directory = parts[2];
  std::vector<listdesc::FileName> names;
  for (bool more = true; more && names.size() < 8;) {
    const std::size_t split = rest.find('\0');
    more = split != std::string_view::npos;
    std::string_view name = rest.substr(0, std::min<std::size_t>(split, 12));
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    names.emplace_back(name);
    if (more) rest.remove_prefix(split + 1);
  }

  const int home = ::open(".", O_RDONLY | O_DIRECTORY);
  if (home < 0 || ::chdir(scratch_dir.c_str()) != 0) std::abort();
  Write(run, "finddsc.drs", index);
  Write(run, "listing", listing);
  console_output->Quiet();
  const base::String255 path = listdesc::FindListingPath(run, directory);
  files::TextFile letter;
  letter.Assign(run, "letter");
  letter.Rewrite();
  listdesc::CopyDescriptions(screen, run, letter, "listing", names);
  letter.Close();
  console_output->Loud();

  if (path.view() != ModelPath(index, directory)) std::abort();
  std::string expected;
  for (const listdesc::FileName& name : names) expected += ModelDescription(listing, name.view());
  if (Read("letter") != expected) std::abort();
  if (::fchdir(home) != 0) std::abort();
  ::close(home);
  return 0;
}
