#include "volume/short_name.hpp"

#include <array>

#include "base/case_fold.hpp"

namespace volume {
namespace {

// The characters DOS takes in a name besides letters and digits. Bytes above 127 mean
// different letters under different code pages, so none is put on a disk.
constexpr std::string_view kPunctuation = "!#$%&'()-@^_`{}~";
// Of those, the ones mtools never writes into a short name as they are: it puts "_" and a
// numeric tail in their place, with a long-name entry beside ("it's.zip" would land as
// IT_S~1.ZIP). A name holding one is refused, never changed.
constexpr std::string_view kChangedByTheTools = "'";
// mformat changes these in a volume label: "^" becomes "~" in the boot sector, and either
// gives the root's label entry a long-name form.
constexpr std::string_view kChangedInALabel = "'^";

bool NameCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         kPunctuation.find(c) != std::string_view::npos;
}

// Names DOS takes for its devices, with any extension: a file of that name cannot be opened.
constexpr std::array<std::string_view, 5> kDevices = {"CON", "PRN", "AUX", "NUL", "CLOCK$"};

bool IsDeviceName(std::string_view base) {
  for (const std::string_view device : kDevices)
    if (base::EqualFolded(base, device)) return true;
  if (base.size() == 4 &&
      (base::EqualFolded(base.substr(0, 3), "COM") || base::EqualFolded(base.substr(0, 3), "LPT")))
    return base[3] >= '1' && base[3] <= '9';
  return false;
}

std::string Quoted(std::string_view name) {
  std::string text = "\"";
  for (const char c : name) text += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
  return text + "\"";
}

ShortName Refused(std::string_view name, std::string_view why) {
  ShortName result;
  result.problem = Quoted(name) + " is not a DOS file name: " + std::string(why);
  return result;
}

std::string_view FirstBadCharacter(std::string_view part) {
  for (std::size_t i = 0; i < part.size(); ++i)
    if (!NameCharacter(part[i])) return part.substr(i, 1);
  return {};
}

std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = base::FoldCase(c);
  return upper;
}

}  // namespace

ShortName ToShortName(std::string_view name) {
  std::string_view text = name;
  if (!text.empty() && text.back() == '.') text.remove_suffix(1);
  if (text.empty() || text == ".") return Refused(name, "it is empty");
  const auto dot = text.find('.');
  const std::string_view base = text.substr(0, dot);
  const std::string_view extension = dot == text.npos ? std::string_view() : text.substr(dot + 1);
  if (base.empty()) return Refused(name, "nothing comes before the dot");
  if (extension.find('.') != std::string_view::npos)
    return Refused(name, "it holds more than one dot");
  if (base.size() > 8) return Refused(name, "more than 8 characters before the dot");
  if (extension.size() > 3) return Refused(name, "more than 3 characters after the dot");
  for (const std::string_view part : {base, extension}) {
    const std::string_view bad = FirstBadCharacter(part);
    if (bad.empty()) continue;
    if (bad[0] == ' ') return Refused(name, "it holds a blank");
    return Refused(name, "it holds " + Quoted(bad) + ", which no DOS name can hold");
  }
  if (const auto at = text.find_first_of(kChangedByTheTools); at != text.npos)
    return Refused(name, "it holds " + Quoted(text.substr(at, 1)) +
                             ", which the FAT tools cannot write into a name as it is");
  if (IsDeviceName(base)) return Refused(name, "DOS takes that name for a device");
  ShortName result;
  result.name = Upper(text);
  return result;
}

ShortName ToVolumeLabel(std::string_view label) {
  ShortName result;
  if (label.empty() || label.size() > 11 || label.front() == ' ') {
    result.problem = Quoted(label) + " is not a volume label: 1 to 11 characters, no blank first";
    return result;
  }
  for (const char c : label)
    if (kChangedInALabel.find(c) != std::string_view::npos) {
      result.problem = Quoted(label) + " is not a volume label: it holds " +
                       Quoted(std::string_view(&c, 1)) +
                       ", which the FAT tools cannot write into a label as it is";
      return result;
    } else if (c != ' ' && !NameCharacter(c)) {
      result.problem = Quoted(label) + " is not a volume label: it holds " +
                       Quoted(std::string_view(&c, 1)) + ", which no DOS label can hold";
      return result;
    }
  result.name = Upper(label);
  return result;
}

}  // namespace volume
