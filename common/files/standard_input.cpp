#include "standard_input.hpp"

#include <algorithm>
#include <cstring>
#include <string>

namespace dos {
namespace {

std::string returned;  // the bytes not taken yet, in input order
std::size_t taken = 0;

}  // namespace

void ReturnStandardInput(std::string_view bytes) {
  if (bytes.empty()) return;
  returned = std::string(bytes) + returned.substr(taken);
  taken = 0;
}

std::size_t TakeReturnedStandardInput(char* into, std::size_t size) {
  const std::size_t count = std::min(size, returned.size() - taken);
  std::memcpy(into, returned.data() + taken, count);
  taken += count;
  if (taken == returned.size()) {
    returned.clear();
    taken = 0;
  }
  return count;
}

}  // namespace dos
