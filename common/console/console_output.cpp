#include "console_output.hpp"

#include "console_session.hpp"
#include "terminal_device.hpp"

namespace console::output {

Path& Current() { return TheSession().Current(); }

bool HasTerminal() { return TheSession().HasTerminal(); }

void PlainLineEndAfterRead() { TheSession().PlainLineEndAfterRead(); }

bool IsOwnTerminal(int fd) { return TheSession().IsOwnTerminal(fd); }

void Path::SetCursor(CursorShape shape) {
  model_.SetCursorShape(shape);
  Show();
}

void Path::WriteLine(std::string_view text) {
  Hold();
  Write(text);
  LineEnd();
  Release();
}

void Path::Show() {
  if (!TheSession().held()) ShowNow();
}

void Hold() { TheSession().Hold(); }

void Release() { TheSession().Release(); }

int ReadKeyByte(bool short_wait) {
  const int byte = device::ReadByte(short_wait, TheSession().typed_ahead());
  return byte == device::kNoByteYet ? kNoKeyYet : byte;
}

}  // namespace console::output
