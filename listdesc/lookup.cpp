#include "lookup.hpp"

#include "base/case_fold.hpp"
#include "base/upper_case.hpp"
#include "console/console.hpp"
#include "description_table.hpp"
#include "files/text_file.hpp"
#include "names/dos_names.hpp"
#include "names/one_file.hpp"
#include "run/run_error.hpp"

namespace listdesc {
namespace {

constexpr std::string_view kIndexName = "finddsc.drs";
constexpr std::string_view kNoListing = "NONE";

// The board moved this one listing; the index still names its old place.
constexpr std::string_view kMovedListing = "P:\\PCB\\GEN\\DIR96";
constexpr std::string_view kMovedListingNow = "P:\\PCB\\MAIN\\DIR96";

// Writes the entries of the names from `next` on whose entries are settled, each after the
// listing path on the screen, as a lookup of one name after another shows it; the path of the
// first name still to come is shown already, since its search is under way.
void WriteSettled(console::Console& screen, files::TextFile& letter, std::string_view path,
                  const DescriptionTable& table, std::size_t& next) {
  while (next < table.name_count() && table.Settled(next)) {
    table.ForEachLine(next, [&](std::string_view line) { letter.WriteLine(line); });
    if (++next < table.name_count()) screen.WriteLine(path);
  }
}

}  // namespace

base::String255 FindListingPath(files::RunContext& run, std::string_view directory) {
  const base::String255 wanted = base::UpStr(directory);
  base::String255 path = kNoListing;
  files::TextFile index_file;
  index_file.Assign(run, kIndexName);
  index_file.Reset();
  while (!index_file.Eof()) {
    // The path line is taken without being compared itself; at the end it is empty.
    if (base::EqualFolded(index_file.ReadLineView(), wanted.view()))
      path = index_file.ReadLineView();
  }
  index_file.Close();
  return path;
}

void CopyDescriptions(console::Console& screen, files::RunContext& run, files::TextFile& letter,
                      std::string_view listing_path, const std::vector<FileName>& names) {
  if (names.empty()) return;
  const std::string_view path = listing_path == kMovedListing ? kMovedListingNow : listing_path;
  screen.WriteLine(path);
  // An empty path would be the keyboard; a description is never typed in, so it is a listing
  // that cannot be opened, like any other.
  if (path.empty())
    run::RunErrorStop(run::error::kFileNotFound,
                      {"open for reading", "", "", "empty listing path"});

  DescriptionTable table(names);
  std::size_t next = 0;  // the first name whose entry is not written yet
  // The letter was made new before any listing is read: read as a listing it holds no
  // entry yet (and an old letter in its place is not the one being written).
  if (names::OneFile(run.names, path, kLetterName)) {
    table.EndOfListing();
    WriteSettled(screen, letter, path, table, next);
    return;
  }
  files::TextFile listing_file;
  listing_file.Assign(run, path);
  listing_file.Reset();
  files::ForEachLine(listing_file, [&](std::string_view line) {
    if (table.TakeLine(line)) WriteSettled(screen, letter, path, table, next);
    return !table.AllSettled();
  });
  table.EndOfListing();
  WriteSettled(screen, letter, path, table, next);
  listing_file.Close();
}

}  // namespace listdesc
