// Letters and digits from the kernel's random source, for the temporary names a program
// makes in a directory others may write: they cannot be guessed ahead.
#pragma once

#include <sys/types.h>
#include "host/system_calls.hpp"

#include <cerrno>
#include <cstddef>
#include <string_view>

namespace host {

inline constexpr std::string_view kLettersAndDigits =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// Fills out[0..count) with characters of `alphabet`; false (errno set) where the kernel gave
// no random bytes. At most 16 characters a call.
inline bool FillRandomLetters(char* out, std::size_t count,
                              std::string_view alphabet = kLettersAndDigits) {
  unsigned char bytes[16];
  if (count > sizeof bytes || alphabet.empty()) {
    errno = EINVAL;
    return false;
  }
  std::size_t got = 0;
  while (got < count) {
    const ssize_t n = host::Getrandom(bytes + got, count - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    got += static_cast<std::size_t>(n);
  }
  for (std::size_t i = 0; i < count; ++i) out[i] = alphabet[bytes[i] % alphabet.size()];
  return true;
}

}  // namespace host
