#include "console/terminal_capabilities.hpp"
#include "host/system_calls.hpp"

#include <langinfo.h>
#include <locale.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

// The description library's header defines many short macros: it comes last, and nothing
// below uses a name of its.
#include <term.h>

namespace console {
namespace {

// A string capability of the description loaded now; empty when it has none.
std::string Capability(const char* name) {
  const char* value = tigetstr(name);
  // (char*)-1 is how terminfo tells a name that is no string capability.
  // NOLINTNEXTLINE(performance-no-int-to-ptr)
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
  return value;
}

// The bytes a capability sends with these parameters, its padding ("$<5>") left out, since
// the renderer writes to terminals that need none.
template <typename... Numbers>
std::string Expanded(const std::string& capability, Numbers... numbers) {
  if (capability.empty()) return {};
  const char* expanded = tiparm(capability.c_str(), numbers...);
  std::string out = expanded == nullptr ? std::string() : std::string(expanded);
  for (std::size_t at; (at = out.find("$<")) != std::string::npos;) {
    const std::size_t end = out.find('>', at);
    out.erase(at, end == std::string::npos ? std::string::npos : end - at + 1);
  }
  return out;
}

bool Contains(const std::string& text, std::string_view part) {
  return !text.empty() && text.find(part) != std::string::npos;
}

// The ECMA-48 attribute reset, whatever the description adds (a character set choice).
bool ResetsAttributes(const std::string& sgr0) {
  return Contains(sgr0, "\x1b[m") || Contains(sgr0, "\x1b[0m") || Contains(sgr0, "\x1b[0;");
}

ColorSupport Colors(int count, const std::string& setaf, const std::string& setab) {
  if (count < 8 || Expanded(setaf, 1) != "\x1b[31m" || Expanded(setaf, 6) != "\x1b[36m" ||
      Expanded(setab, 4) != "\x1b[44m")
    return ColorSupport::kNone;
  if (count >= 16 && Expanded(setaf, 9) == "\x1b[91m") return ColorSupport::kSixteen;
  return ColorSupport::kEight;
}

TerminalCapabilities FromDescription() {
  TerminalCapabilities caps;
  caps.addressable = Expanded(Capability("cup"), 4, 9) == "\x1b[5;10H";
  caps.relative_moves = Expanded(Capability("cuf"), 3) == "\x1b[3C" &&
                        Expanded(Capability("cub"), 3) == "\x1b[3D" &&
                        Expanded(Capability("cud"), 3) == "\x1b[3B";
  const bool reset = ResetsAttributes(Capability("sgr0"));
  caps.colors = reset ? Colors(tigetnum("colors"), Capability("setaf"), Capability("setab"))
                      : ColorSupport::kNone;
  caps.blink = reset && Expanded(Capability("blink")) == "\x1b[5m";
  const std::string clear = Expanded(Capability("clear"));
  caps.erase_display = clear == "\x1b[H\x1b[2J" || clear == "\x1b[H\x1b[J";
  caps.erase_characters = Expanded(Capability("ech"), 7) == "\x1b[7X";
  caps.background_erase = tigetflag("bce") > 0;
  caps.scroll_region = Expanded(Capability("csr"), 2, 9) == "\x1b[3;10r" &&
                       Expanded(Capability("indn"), 3) == "\x1b[3S";
  const std::string margins = Expanded(Capability("smglr"), 0, 79);
  caps.left_right_margins = margins == "\x1b[?69h\x1b[1;80s" || margins == "\x1b[1;80s";
  caps.cursor_visibility = Expanded(Capability("civis")) == "\x1b[?25l" &&
                           Contains(Expanded(Capability("cnorm")), "\x1b[?25h");
  caps.cursor_shape = Expanded(Capability("Ss"), 3) == "\x1b[3 q";
  return caps;
}

// A terminal with no description: cursor positioning and eight colours, which every terminal
// that shows this screen at all has, and nothing more.
TerminalCapabilities Undescribed() {
  TerminalCapabilities caps;
  caps.colors = ColorSupport::kEight;
  caps.blink = false;
  caps.erase_display = caps.erase_characters = caps.background_erase = false;
  caps.scroll_region = caps.left_right_margins = false;
  caps.cursor_visibility = caps.cursor_shape = false;
  return caps;
}

// The name of the locale that sets the character set, as the C library picks it.
const char* CharacterSetLocaleName() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = host::Getenv(variable);
    if (value != nullptr && *value != '\0') return value;
  }
  return "";
}

bool NamesUtf8(std::string_view name) {
  std::string lower(name);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower.find("utf-8") != std::string::npos || lower.find("utf8") != std::string::npos;
}

}  // namespace

TerminalCapabilities ReadTerminalCapabilities(int fd) {
  TerminalCapabilities caps = Undescribed();
  const char* term = host::Getenv("TERM");
  int status = 0;
  if (term != nullptr && *term != '\0' && setupterm(term, fd, &status) == 0) {  // 0: loaded
    caps = FromDescription();
    del_curterm(cur_term);
  }
  caps.unicode = LocaleIsUtf8();
  return caps;
}

bool LocaleIsUtf8() {
  const char* name = CharacterSetLocaleName();
  // A locale that is not installed still says what the user's terminal speaks.
  const locale_t locale = newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(nullptr));
  if (locale == static_cast<locale_t>(nullptr)) return NamesUtf8(name);
  const bool utf8 = std::strcmp(nl_langinfo_l(CODESET, locale), "UTF-8") == 0;
  freelocale(locale);
  return utf8;
}

}  // namespace console
