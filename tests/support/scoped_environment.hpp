// What a test changes in its own process, undone when the guard goes: environment variables
// and the working directory. A test that leaves them changed would hand its drives or its
// directory to whichever test the runner happens to start next.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace testing_support {

// Sets and unsets variables; each one's value from before its first change comes back at the
// end, set or unset as it was.
class ScopedEnvironment {
 public:
  ScopedEnvironment() = default;
  ~ScopedEnvironment();
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  void Set(const std::string& name, const std::string& value);
  void Unset(const std::string& name);

 private:
  void KeepOriginal(const std::string& name);
  std::map<std::string, std::optional<std::string>> originals_;
};

// Changes to `directory` (throwing, as std::filesystem does, when it cannot) and changes back
// at the end.
class ScopedWorkingDirectory {
 public:
  explicit ScopedWorkingDirectory(const std::filesystem::path& directory);
  ~ScopedWorkingDirectory();
  ScopedWorkingDirectory(const ScopedWorkingDirectory&) = delete;
  ScopedWorkingDirectory& operator=(const ScopedWorkingDirectory&) = delete;

 private:
  std::filesystem::path original_;
};

}  // namespace testing_support
