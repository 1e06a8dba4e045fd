/*
 * Guards that record a piece of process-wide state before changing it and put it back in their
 * destructors.
 */
#include "scoped_environment.hpp"

#include <cstdlib>
#include <system_error>

namespace testing_support {

ScopedEnvironment::~ScopedEnvironment() {
  // An empty optional means the variable did not exist, which differs from one set to an empty
  // string.
  for (const auto& [name, value] : originals_) {
    if (value)
      ::setenv(name.c_str(), value->c_str(), 1);
    else
      ::unsetenv(name.c_str());
  }
}

void ScopedEnvironment::KeepOriginal(const std::string& name) {
  // The first value kept wins; a second Set of the same name must not record the first one's value
  // as the original.
  if (originals_.contains(name)) return;
  const char* value = std::getenv(name.c_str());
  originals_.emplace(name, value ? std::optional<std::string>(value) : std::nullopt);
}

void ScopedEnvironment::Set(const std::string& name, const std::string& value) {
  KeepOriginal(name);
  ::setenv(name.c_str(), value.c_str(), 1);
}

void ScopedEnvironment::Unset(const std::string& name) {
  KeepOriginal(name);
  ::unsetenv(name.c_str());
}

ScopedWorkingDirectory::ScopedWorkingDirectory(const std::filesystem::path& directory)
    : original_(std::filesystem::current_path()) {
  std::filesystem::current_path(directory);
}

ScopedWorkingDirectory::~ScopedWorkingDirectory() {
  std::error_code ignored;  // a destructor cannot report; the directory was there at the start
  std::filesystem::current_path(original_, ignored);
}

}  // namespace testing_support
