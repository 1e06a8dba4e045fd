// The directory a host path names its last component in: "a/b/NAME" is in "a/b", "/NAME" in
// "/", and a bare "NAME" in ".", so that the result can always be opened.
#pragma once

#include <string>
#include <string_view>

namespace names {

inline std::string DirectoryOf(std::string_view path) {
  const auto slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  return std::string(slash == 0 ? path.substr(0, 1) : path.substr(0, slash));
}

}  // namespace names
