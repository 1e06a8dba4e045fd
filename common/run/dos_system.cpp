/*
 * Starts a program, answering a lone --help or --version, and converts between text and numbers.
 * StartProgram settles those two questions first, then sets the program name, and only then
 * installs the stop handlers and hands back the arguments. The conversions keep no state: Val
 * reports failure through a position in its result.
 */
#include "run/dos_system.hpp"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>

#include "base/number_reader.hpp"
#include "host/system_calls.hpp"
#include "run/run_error.hpp"
#include "run/stop.hpp"

#ifndef TOOLKIT_VERSION
#define TOOLKIT_VERSION "0"
#endif

namespace run {
namespace {
std::string_view BaseName(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// StartProgram gets here before the stop handlers are installed, so exit has no stop hooks to run.
// Code 1 tells that the text could not be written out.
[[noreturn]] void PrintAndEnd(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::exit(std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1);
}

// The two questions an operator asks of any command before running it.
void AnswerHelpOrVersion(int argc, char** argv, std::string_view usage) {
  if (argc != 2) return;
  const std::string_view only = argv[1];
  const std::string_view name = BaseName(argv[0]);
  if (only == "--help") {
    std::string text(usage);
    if (text.empty()) text = std::string("Usage: ").append(name).append("\n");
    PrintAndEnd(text);
  }
  if (only == "--version")
    PrintAndEnd(std::string(name).append(" (order toolkit) " TOOLKIT_VERSION "\n"));
}
}  // namespace

Arguments StartProgram(int argc, char** argv, std::string_view usage) {
  if (argc > 0) AnswerHelpOrVersion(argc, argv, usage);
  if (argc > 0) SetProgramName(argv[0]);
  InstallStopHandlers();
  return Arguments(argc, argv);
}

std::string_view Arguments::ParamStr(int n) const {
  if (n < 0 || n >= argc_ || argv_[n] == nullptr) return {};
  return argv_[n];
}

Date Today() {
  const std::time_t now = host::Time();
  std::tm local{};
  host::LocaltimeR(&now, &local);
  // tm counts years from 1900 and months from 0: 124 and 0 become 2024 and 1.
  return {static_cast<std::uint16_t>(local.tm_year + 1900),
          static_cast<std::uint16_t>(local.tm_mon + 1), static_cast<std::uint16_t>(local.tm_mday)};
}

Conversion Val(std::string_view text) {
  constexpr long kMost = 2147483647L;
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  const std::size_t sign_at = i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  const std::size_t digits_at = i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  // No digit at all: the position is that of the character found instead, or one past the end, so
  // "" gives 1 and "-" gives 2.
  if (i == digits_at) return {0, (i < text.size() ? i : std::max(i, sign_at)) + 1};
  // Anything after the digits fails the whole text, a trailing blank too: "12 " gives 3.
  if (i < text.size()) return {0, i + 1};
  const std::string_view word = text.substr(sign_at, i - sign_at);
  if (const std::optional<long> value = base::DecimalValue(word, -kMost, kMost)) return {*value, 0};
  // Out of range: it went wrong at the first digit that took the value past the most.
  std::size_t significant = digits_at;
  while (text[significant] == '0') ++significant;
  constexpr std::size_t kMostDigits = 10;
  // 2147483648 is already too large in its first ten digits, so the position is 10; in 21474836470
  // the first ten fit, so it is 11.
  const bool most_digits_fit =
      base::DecimalValue(text.substr(significant, kMostDigits), 0, kMost).has_value();
  return {0, significant + (most_digits_fit ? kMostDigits : kMostDigits - 1) + 1};
}

std::string IntToText(long value) {
  // A 64-bit long needs at most 20 characters with its sign. to_chars adds no terminator, so the
  // string is cut at result.ptr.
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  return std::string(digits, result.ptr);
}

}  // namespace run
