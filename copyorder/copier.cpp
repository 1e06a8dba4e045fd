#include "copier.hpp"

#include "console.hpp"

namespace copier {
namespace {

bool color_mode = true;
dos::DirPathTable<10> dir_paths;

}  // namespace

bool ColorMode() { return color_mode; }
void SetColorMode(bool color) { color_mode = color; }

void InColor(int color) {
  if (color_mode) console::SetTextColor(color);
}

void Always(int color) { console::SetTextColor(color); }

dos::DirPathTable<10>& DirPaths() { return dir_paths; }

}  // namespace copier
