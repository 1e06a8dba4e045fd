/*
 * Turns a directory into a map from relative path to contents, so that two states compare as plain
 * values. Snapshot builds the map, Under cuts out one directory's part. Directories get no entry,
 * so an empty one leaves no trace.
 */
#include "case_tree.hpp"

#include <algorithm>

#include "fat_case.hpp"
#include "program_runner.hpp"

namespace fault_test {

namespace fs = std::filesystem;

Tree Snapshot(const fs::path& root) {
  Tree tree;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    const std::string name = it->path().lexically_relative(root).string();
    // Asked first, since is_regular_file follows links.
    if (it->is_symlink()) {
      // A link to a file of the case (a drive's slot) is told by its place in the case.
      const fs::path target = fs::read_symlink(it->path());
      // A target outside the case starts with ".." here and is kept as it stands.
      const fs::path inside = target.lexically_relative(root);
      tree[name] = "-> " + (target.is_absolute() && !inside.empty() && *inside.begin() != ".."
                                ? "(case)/" + inside.string()
                                : target.string());
    } else if (it->is_regular_file() && IsImage(name)) {
      AddImage(it->path(), name, tree);
    } else if (it->is_regular_file())
      tree[name] = testing_support::ReadFile(it->path());
  }
  return tree;
}

Tree Under(const Tree& tree, const std::string& directory) {
  Tree part;
  // The closing slash matters: "work" would also match "workshop/a".
  for (const auto& [name, bytes] : tree)
    if (name.rfind(directory, 0) == 0) part[name.substr(directory.size())] = bytes;
  return part;
}

std::string Folded(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace fault_test
