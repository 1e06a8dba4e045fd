#include "order_entry.hpp"

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/upper_case.hpp"
#include "console/box_and_cursor.hpp"
#include "console/console.hpp"
#include "console/screen_model.hpp"
#include "copier.hpp"
#include "files/text_file.hpp"
#include "names/file_exists.hpp"
#include "run/dos_system.hpp"

namespace copier {
namespace {

// The pauses of a typed entry's echo: after each of its lines, and after the window is cleared
// for the next entry.
constexpr unsigned kEchoLinePauseMs = 25;
constexpr unsigned kNextEntryPauseMs = 50;
// A typed entry names a directory from 1 to this.
constexpr long kLastTypedDirectory = 96;

// Echo of an entry read from the file: three lines in the colour the question left, no pauses.
void EchoFileEntry(console::Console& screen, const OrderEntry& entry) {
  screen.WriteLine(base::Join("Path->: ", DirectoryPath(entry)));
  screen.WriteLine(base::Join("Directory: ", DirectoryText(entry)));
  screen.WriteLine(base::Join("File Name: ", entry.name));
}

// Echo of a typed entry: labels light blue, values yellow, a short pause after each line.
void EchoTypedEntry(console::Console& screen, const OrderEntry& entry) {
  const std::string_view labels[] = {"Drive/Path: ", "Directory: ", "File Name: "};
  const base::ShortString<40> directory = DirectoryText(entry);
  const std::string_view values[] = {DirectoryPath(entry), directory.view(), entry.name.view()};
  for (int line = 0; line < 3; ++line) {
    InColor(screen, color::kLightBlue);
    screen.Write(labels[line]);
    InColor(screen, color::kYellow);
    screen.Write(values[line]);
    screen.LineEnd();
    screen.Pause(kEchoLinePauseMs);
  }
}

// The directory of a typed name: a number from 1 to 96, asked again for any other, and for a
// typo that is no number (the order typed so far stays); in the special edition one line,
// whatever it holds.
[[maybe_unused]] void AskDirectory(console::Console& screen, std::uint16_t& number) {
  for (;;) {
    InColor(screen, color::kLightBlue);
    screen.Write("Directory #: ");
    InColor(screen, color::kLightGreen);
    const std::optional<long> typed = screen.ReadNumberOrNothing();
    if (typed && *typed >= 1 && *typed <= kLastTypedDirectory) {
      number = static_cast<std::uint16_t>(*typed);
      return;
    }
  }
}

[[maybe_unused]] void AskDirectory(console::Console& screen, DirectoryPathText& path) {
  InColor(screen, color::kLightBlue);
  screen.Write("Directory: ");
  InColor(screen, color::kLightGreen);
  path = screen.ReadLine();
}

// The line after a name line: its number (blanks and line ends before it passed over, 0 at
// the end of the file, the rest of its line skipped), or in the special edition the whole
// line as the path (empty at the end of the file).
// A directory number is a 16-bit word: a number that does not fit (a negative one included,
// or one too long for any integer) is no directory, 0, never the directory it would wrap
// round to.
[[maybe_unused]] void ReadDirectory(files::TextFile& order_file, std::uint16_t& number) {
  const long read = order_file.ReadNumberOr(-1);
  number = read >= 0 && read <= 0xFFFF ? static_cast<std::uint16_t>(read) : 0;
  order_file.SkipLine();
}

[[maybe_unused]] void ReadDirectory(files::TextFile& order_file, DirectoryPathText& path) {
  path = order_file.ReadLineView();
}

// The heading: Enter "DONE" when finished entering files, "DONE" light red.
constexpr Piece kKeyboardHeading[] = {
    {"Enter \"", color::kLightRed},
    {"DONE", color::kWhite, Change::kAlways},
    {"\" when finished entering files", 0, Change::kNone},
};

}  // namespace

EntryResult TakeOrder(console::Console& screen, files::RunContext& run, OrderSource source,
                      OrderTable& order) {
  return source == OrderSource::kFile ? TakeOrderFromFile(screen, run, order)
                                      : TakeOrderFromKeyboard(screen, order);
}

EntryResult TakeOrderFromFile(console::Console& screen, files::RunContext& run, OrderTable& order) {
  base::String255 file_name;
  do {
    // Asked again on a cleared window: the old answer does not stay behind the new one.
    screen.Clear();
    InColor(screen, color::kLightRed);
    screen.GoTo(1, 1);
    screen.Write("File name: ");
    InColor(screen, color::kLightGreen);
    file_name = screen.ReadLine();
  } while (!names::FileExists(run.names, file_name));

  files::TextFile order_file;
  order_file.Assign(run, file_name);
  order_file.Reset();
  order.Clear();
  order.Add(DiskMarker());
  while (!order_file.Eof()) {
    if (order.full()) return EntryResult::kTooLarge;
    OrderEntry entry;
    entry.name = order_file.ReadLineView();
    if (IsDiskMarker(entry.name)) {
      order.Add(DiskMarker());
      continue;
    }
    ReadDirectory(order_file, entry.directory);
    order.Add(entry);
    EchoFileEntry(screen, entry);
  }
  order_file.Close();
  return EntryResult::kTaken;
}

EntryResult TakeOrderFromKeyboard(console::Console& screen, OrderTable& order) {
  order.Clear();
  order.Add(DiskMarker());
  base::String255 typed = " ";
  screen.Clear();
  Always(screen, color::kWhite);
  WritePieces(screen, kKeyboardHeading);
  screen.LineEnd();
  screen.LineEnd();
  while (typed.view() != "DONE") {
    InColor(screen, color::kLightRed);
    screen.Write("File Name: ");
    InColor(screen, color::kLightGreen);
    typed = screen.ReadLine();
    // "done" in any other case adds nothing and does not end the entry either.
    if (base::UpStr(typed).view() == "DONE") continue;
    if (order.full()) return EntryResult::kTooLarge;
    OrderEntry entry = DiskMarker();
    if (!IsDiskMarker(typed)) {
      entry.name = typed;
      AskDirectory(screen, entry.directory);
    }
    order.Add(entry);
    EchoTypedEntry(screen, entry);
    screen.Clear();
    screen.Pause(kNextEntryPauseMs);
  }
  return EntryResult::kTaken;
}

void ShowOrderTooLarge(console::Console& screen) {
  screen.Clear();
  Always(screen, color::kWhite);
  screen.WriteLine(base::Join("The order can not have more than ",
                              run::IntToText(static_cast<long>(kOrderCapacity)), " entries"));
  screen.WriteLine("(the first disk counts as one).");
  screen.WriteLine("Please split it up into several smaller orders");
  screen.WriteLine("and copy each one in turn. Nothing was copied.");
  screen.SetWindow(1, 1, console::kColumns, console::kRows);
  console::CursorOn(screen);
}

}  // namespace copier
