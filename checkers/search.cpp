#include "search.hpp"

#include <array>

#include "board/copy_command_tail.hpp"
#include "board/missing_drive.hpp"
#include "board/order_names.hpp"
#include "console/console.hpp"
#include "files/run_context.hpp"
#include "names/names_in_directory.hpp"

namespace checkers {

void SearchDirectory(console::Console& screen, files::RunContext& run, Order& order,
                     std::string_view prefix, std::string_view where, files::TextFile& found_list,
                     board::MissingDriveNotes& notes) {
  // Every name on a drive that is not there is missing: the operator learns why.
  notes.Tell(screen, run.names, prefix);
  // The plain names of the order, looked up together: the directory is read once for all.
  std::array<std::string_view, kMaxOrderLines> names;
  std::array<std::size_t, kMaxOrderLines> line_of;
  std::array<bool, kMaxOrderLines> found{};
  std::size_t count = 0;
  for (std::size_t i = 1; i <= order.count(); ++i) {
    const std::string_view name = order.Slot(i)->name.view();
    // A name the copier cannot give the copy command (one holding " < > | * ? or a control
    // character) is not found there: the found list must not promise it either.
    if (!board::IsPlainName(name) || !board::IsSafeInCommandLine(name)) continue;
    names[count] = name;
    line_of[count] = i;
    ++count;
  }
  names::FilesExistIn(run.names, prefix, std::span(names.data(), count),
                      std::span(found.data(), count));
  for (std::size_t k = 0; k < count; ++k) {
    if (!found[k]) continue;
    OrderLine& line = *order.Slot(line_of[k]);
    screen.Write('F');
    line.found = true;
    found_list.WriteLine(line.name.view());
    found_list.WriteLine(where);
  }
}

}  // namespace checkers
