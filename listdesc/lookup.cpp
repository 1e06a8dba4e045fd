#include "lookup.hpp"

#include "console.hpp"
#include "dos_names.hpp"
#include "line_search.hpp"
#include "run_error.hpp"
#include "text_file.hpp"
#include "upper_case.hpp"

namespace listdesc {
namespace {

constexpr std::string_view kIndexName = "finddsc.drs";
constexpr std::string_view kNoListing = "NONE";

// The board moved this one listing; the index still names its old place.
constexpr std::string_view kMovedListing = "P:\\PCB\\GEN\\DIR96";
constexpr std::string_view kMovedListingNow = "P:\\PCB\\MAIN\\DIR96";

dos::TextFile index_file;
dos::TextFile listing_file;

}  // namespace

dos::String255 FindListingPath(std::string_view directory) {
  const dos::String255 wanted = dos::UpStr(directory);
  dos::String255 path = kNoListing;
  index_file.Assign(kIndexName);
  index_file.Reset();
  while (!index_file.Eof()) {
    // The path line is taken without being compared itself; at the end it is empty.
    if (dos::EqualFolded(index_file.ReadLineView(), wanted.view()))
      path = index_file.ReadLineView();
  }
  index_file.Close();
  return path;
}

void CopyDescription(dos::TextFile& letter, std::string_view listing_path,
                     std::string_view name) {
  const std::string_view path = listing_path == kMovedListing ? kMovedListingNow : listing_path;
  console::WriteLine(path);
  // An empty path would be the keyboard; a description is never typed in, so it is a listing
  // that cannot be opened, like any other.
  if (path.empty())
    dos::RunErrorStop(dos::error::kFileNotFound,
                      {"open for reading", "", "", "empty listing path"});

  const dos::String255 wanted = dos::UpStr(name);
  listing_file.Assign(path);
  listing_file.Reset();
  // The first line that begins with the name, letter case ignored; a shorter line does not.
  const bool found = dos::SkipToFoldedPrefix(listing_file, wanted.view());
  if (found) letter.WriteLine(listing_file.ReadLineView());
  // Lines that begin with a blank go on with the entry; any other line, an empty one too,
  // ends it.
  while (found && !listing_file.Eof()) {
    const std::string_view line = listing_file.ReadLineView();
    if (line.empty() || line.front() != ' ') break;
    letter.WriteLine(line);
  }
  listing_file.Close();
}

}  // namespace listdesc
