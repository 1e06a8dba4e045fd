// Standard input shared by the readers that take it in turn: a text file opened on the empty
// name, and the keyboard when there is no terminal. A text file reads ahead in blocks; what it
// read and did not use is handed back when it is closed, and the next reader takes it first,
// so that the answers after an order given on standard input are not lost.
#pragma once

#include <cstddef>
#include <string_view>

namespace dos {

void ReturnStandardInput(std::string_view bytes);
// Moves up to `size` handed-back bytes into `into`; 0 when none are left.
std::size_t TakeReturnedStandardInput(char* into, std::size_t size);

}  // namespace dos
