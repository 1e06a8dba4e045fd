/*
 * Path operations shared by every output mode, showing changes only when nothing is held.
 */
#include "console/console_output.hpp"

#include "console/console_session.hpp"

namespace console::output {

void Path::SetCursor(CursorShape shape) {
  model_.SetCursorShape(shape);
  Show();
}

void Path::WriteLine(std::string_view text) {
  // Holds nest, so under an outer hold this Release shows nothing.
  session_.Hold();
  Write(text);
  LineEnd();
  session_.Release();
}

void Path::Show() {
  if (!session_.held()) ShowNow();
}

}  // namespace console::output
