#include "console_output.hpp"

#include <unistd.h>

#include <string>

#include "cp437.hpp"

namespace console::output {
namespace {

std::string pending;  // bytes not yet written

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
}

}  // namespace

void Start(ScreenModel&) {}
bool HasTerminal() { return false; }
void Positioned(ScreenModel&) {}

void Character(const ScreenModel&, unsigned char c) { pending += dos::Cp437Glyph(c); }
void LineEnd(const ScreenModel&) { pending += '\n'; }
void Backspace(const ScreenModel&) {}

void Show(ScreenModel& model) {
  model.ResetChanges();
  WriteAll(STDERR_FILENO, pending);
  pending.clear();
}

int ReadKeyByte(bool) { return -1; }
void Suspend(ScreenModel&) {}
void Resume(ScreenModel&) {}

}  // namespace console::output
