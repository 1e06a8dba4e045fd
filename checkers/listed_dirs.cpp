/*
 * Fills the directory table from a list file, testing for room before each read, so a list of
 * exactly 171 lines still loads.
 */
#include "listed_dirs.hpp"

#include "files/text_file.hpp"

namespace checkers {

bool LoadListedDirs(files::RunContext& run, ListedDirTable& dirs, std::string_view file_name) {
  dirs.Clear();
  files::TextFile list;
  list.Assign(run, file_name);
  list.Reset();
  while (!list.Eof()) {
    if (dirs.full()) return false;
    dirs.Add(list.ReadLineView());
  }
  list.Close();
  return true;
}

}  // namespace checkers
