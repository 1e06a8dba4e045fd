#include "listed_dirs.hpp"

#include "text_file.hpp"

namespace checkers {

bool LoadListedDirs(ListedDirTable& dirs, std::string_view file_name) {
  dirs.Clear();
  dos::TextFile list;
  list.Assign(file_name);
  list.Reset();
  while (!list.Eof()) {
    if (dirs.full()) return false;
    dirs.Add(list.ReadLineView());
  }
  list.Close();
  return true;
}

}  // namespace checkers
