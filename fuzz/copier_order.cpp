// The copier's order file, in the edition this target is built for, read by the copier's own
// order entry against the byte-at-a-time model: name lines cut to 15, "DISK" in any letter
// case a marker with no number line after it, then the directory number (blanks and line ends
// before it passed over, the rest of its line skipped; 0 at the end of the file) or, in the
// special edition, the whole next line as the path, cut to 40. Entry 1 is always a marker.
//
// A number line that is no number stops the copier (invalid number, 106); one too large for
// any integer is directory 0. The model finds the first line that stops it and the file is
// cut just before it, so that the run reads to the end.
//
// The order entry asks for the file's name at the keyboard: with no terminal that is standard
// input, so run the target without a controlling terminal (make fuzz starts it with setsid).
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.hpp"
#include "edition.hpp"
#include "files/run_context.hpp"
#include "fuzz_file.hpp"
#include "order_entry.hpp"
#include "order_table.hpp"
#include "quiet_console.hpp"
#include "reader_model.hpp"

namespace {

struct ModelEntry {
  std::string name;
  std::string directory;  // the number in decimal, or the path
};

std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return text;
}

// The entries the model reads, and how much of the input the copier can read without a stop.
std::vector<ModelEntry> ModelOrder(std::string_view bytes, std::size_t& usable) {
  std::vector<ModelEntry> entries{{"DISK", "0"}};
  fuzzing::ReaderModel model(bytes);
  usable = bytes.size();
  while (!model.Eof() && entries.size() < copier::kOrderCapacity) {
    ModelEntry entry{model.ReadLine().substr(0, 15), ""};
    if (Upper(entry.name) == "DISK") {
      entries.push_back({"DISK", "0"});
      continue;
    }
    if constexpr (copier::kSpecialEdition) {
      entry.directory = model.ReadLine().substr(0, 40);
    } else {
      const std::size_t before = model.Offset();
      long number = 0;
      bool too_large = false;  // no directory, as any number that does not fit a word
      if (!model.ReadNumber(&number, &too_large) && !too_large) {
        usable = before;  // cut here: the number line is then missing, which reads as 0
        entry.directory = "0";
        entries.push_back(entry);
        break;
      }
      model.ReadLine();
      // A number that does not fit a 16-bit word is no directory.
      entry.directory = std::to_string(number >= 0 && number <= 0xFFFF ? number : 0);
    }
    entries.push_back(entry);
  }
  return entries;
}

const fuzzing::QuietConsole* console_output = nullptr;
copier::OrderTable order;

// Standard input holds the answer to "File name: ".
void TypeAnswer(const std::string& line) {
  int ends[2];
  if (::pipe(ends) != 0) std::abort();
  const std::string typed = line + "\n";
  if (::write(ends[1], typed.data(), typed.size()) != static_cast<ssize_t>(typed.size()))
    std::abort();
  ::close(ends[1]);
  if (::dup2(ends[0], STDIN_FILENO) != STDIN_FILENO) std::abort();
  ::close(ends[0]);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static const fuzzing::QuietConsole quiet(copier::kSpecialEdition ? "fuzz_copier_order_special"
                                                                   : "fuzz_copier_order_standard");
  console_output = &quiet;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  files::RunContext run;
  console::Console screen(run);
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::size_t usable = 0;
  const std::vector<ModelEntry> expected = ModelOrder(bytes, usable);

  const std::string name = fuzzing::ScratchFile(bytes.substr(0, usable));
  TypeAnswer(name);
  console_output->Quiet();
  const copier::EntryResult result = copier::TakeOrderFromFile(screen, run, order);
  console_output->Loud();
  fuzzing::RemoveScratch();

  if (result != copier::EntryResult::kTaken) {
    if (expected.size() < copier::kOrderCapacity) std::abort();
    return 0;
  }
  if (order.count() != expected.size()) std::abort();
  for (std::size_t i = 1; i <= order.count(); ++i) {
    const copier::OrderEntry& entry = order.At(i);
    if (entry.name.view() != expected[i - 1].name) std::abort();
    if (copier::DirectoryText(entry).view() != expected[i - 1].directory) std::abort();
  }
  return 0;
}
