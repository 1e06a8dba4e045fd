/*
 * Appends a run's block to the checker's log and leaves the missing names on the screen.
 * WriteNotFoundReport has WriteHeader put the date and arguments first, then walks the order for
 * lines whose found flag is still unset, so the directories must have been searched before the
 * call. For checkspecial that same walk also shows each missing name; for checkorder a second walk
 * does, once the report is closed.
 */
#include "report.hpp"

#include <string>

#include "base/upper_case.hpp"
#include "board/missing_drive.hpp"
#include "console/console.hpp"
#include "files/append_or_create.hpp"
#include "files/text_file.hpp"

namespace checkers {
namespace {

constexpr std::string_view kRule = "--------------";

// Two digits, a leading zero below 10.
void AppendTwoDigits(base::ShortString<16>& line, unsigned value) {
  if (value < 10) line.push_back('0');
  line.append(run::IntToText(value));
}

void WriteHeader(files::TextFile& report, const run::Date& date, const run::Arguments& args) {
  report.WriteLine(kRule);
  report.WriteLine(DateLine(date));
  report.WriteLine(kRule);

  // Arguments order.txt and found.txt give the line "ORDER.TXT FOUND.TXT", quotes included; the
  // blank between them stays even when both are empty.
  base::String255 arguments("\"");
  arguments.append(base::UpStr(args.ParamStr(1)));
  arguments.push_back(' ');
  arguments.append(base::UpStr(args.ParamStr(2)));
  arguments.push_back('"');
  report.WriteLine(arguments);
}

void ShowNote(console::Console& screen, std::string_view name) {
  // One piece, so the screen gets the line in one write.
  std::string note = "NOTE:   ";
  note.append(name).append(" was not found.");
  screen.Write(note);
  screen.LineEnd();
}

}  // namespace

base::ShortString<16> DateLine(const run::Date& date) {
  // With a four-digit year the text takes 2 + 3 + 2 + 3 + 4 = 14 of the 16 characters.
  base::ShortString<16> line;
  AppendTwoDigits(line, date.month);
  line.append(" - ");
  AppendTwoDigits(line, date.day);
  line.append(" - ");
  line.append(run::IntToText(date.year));
  return line;
}

void WriteNotFoundReport(console::Console& screen, files::RunContext& run, const Order& order,
                         const run::Date& date, Checker checker, const run::Arguments& args,
                         const board::MissingDriveNotes& notes) {
  const bool listed = checker == Checker::kListed;
  const std::string_view file_name = listed ? kListedReport : kNumberedReport;
  if (listed) screen.Clear();

  files::TextFile report;
  files::AppendOrCreate(run, report, file_name);
  WriteHeader(report, date, args);
  bool any_missing = false;
  for (std::size_t i = 1; i <= order.count(); ++i) {
    const OrderLine& line = order.At(i);
    if (line.found) continue;
    any_missing = true;
    if (listed) ShowNote(screen, line.name);
    report.Write("NOTE:   ");
    report.Write(line.name);
    report.WriteLine(" was not found.");
  }
  // An order with no kept lines ends here too, since the loop never ran.
  if (!any_missing) report.WriteLine("Everything was found.");
  report.Close();

  if (!listed) {
    screen.Clear();
    for (std::size_t i = 1; i <= order.count(); ++i)
      if (!order.At(i).found) ShowNote(screen, order.At(i).name);
  }
  // The progress that told of missing drives is gone from the screen: they come again here.
  notes.Retell(screen);
  screen.LineEnd();
}

}  // namespace checkers
