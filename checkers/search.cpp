#include "search.hpp"

#include "console.hpp"
#include "helpers.hpp"

namespace checkers {

void SearchDirectory(Order& order, std::string_view prefix, std::string_view where,
                     dos::TextFile& found_list) {
  for (std::size_t i = 1; i <= order.count; ++i) {
    const std::string_view name = order.line[i].view();
    if (!IsPlainName(name) || !dos::FileExists(dos::Join(prefix, name).view())) continue;
    console::Write('F');
    order.found[i] = true;
    found_list.WriteLine(name);
    found_list.WriteLine(where);
  }
}

}  // namespace checkers
