#include "search.hpp"

#include "console.hpp"
#include "helpers.hpp"
#include "missing_drive.hpp"
#include "order_names.hpp"

namespace checkers {

void SearchDirectory(Order& order, std::string_view prefix, std::string_view where,
                     dos::TextFile& found_list) {
  // Every name on a drive that is not there is missing: the operator learns why.
  dos::TellMissingDrive(prefix);
  for (std::size_t i = 1; i <= order.count(); ++i) {
    OrderLine& line = *order.Slot(i);
    const std::string_view name = line.name.view();
    if (!dos::IsPlainName(name) || !dos::FileExists(dos::Join(prefix, name).view())) continue;
    console::Write('F');
    line.found = true;
    found_list.WriteLine(name);
    found_list.WriteLine(where);
  }
}

}  // namespace checkers
