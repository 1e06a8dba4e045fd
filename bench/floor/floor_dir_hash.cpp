// The strict floor of checkorder: one pass over each directory with a hash of the folded
// names, nothing else.
//
//   floor_dir_hash DIR... -- NAME...
//
// The names' spellings with the ASCII letters folded go into an open-addressing table; each
// directory is read once with large getdents64 calls and every entry's folded spelling is
// looked up there. It prints how many (directory, name) pairs matched and exits 1 when a
// directory cannot be read or none is given, so that a floor that did no work cannot pass
// for a fast one.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

constexpr std::size_t kSlots = 1024;  // a power of two, over twice the names given
constexpr std::size_t kMaxNames = kSlots / 2;
alignas(dirent64) char entries[256 * 1024];

char Fold(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

std::uint32_t Hash(const char* text, std::size_t length) {
  std::uint32_t hash = 2166136261u;
  for (std::size_t i = 0; i < length; ++i)
    hash = (hash ^ static_cast<unsigned char>(Fold(text[i]))) * 16777619u;
  return hash;
}

bool SameFolded(const char* a, const char* b, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i)
    if (Fold(a[i]) != Fold(b[i])) return false;
  return true;
}

struct Name {
  const char* text;
  std::size_t length;
  std::uint32_t hash;
};
Name names[kMaxNames];
int slots[kSlots];  // name index + 1, 0 empty

long Matches(const char* entry) {
  const std::size_t length = std::strlen(entry);
  const std::uint32_t hash = Hash(entry, length);
  long found = 0;
  for (std::size_t slot = hash & (kSlots - 1); slots[slot] != 0; slot = (slot + 1) & (kSlots - 1)) {
    const Name& name = names[slots[slot] - 1];
    found += name.hash == hash && name.length == length && SameFolded(name.text, entry, length);
  }
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  int names_from = 1;
  while (names_from < argc && std::strcmp(argv[names_from], "--") != 0) ++names_from;
  if (names_from == 1 || argc - names_from - 1 > static_cast<int>(kMaxNames)) return 2;
  for (int i = names_from + 1, n = 0; i < argc; ++i, ++n) {
    names[n] = {argv[i], std::strlen(argv[i]), Hash(argv[i], std::strlen(argv[i]))};
    std::size_t slot = names[n].hash & (kSlots - 1);
    while (slots[slot] != 0) slot = (slot + 1) & (kSlots - 1);
    slots[slot] = n + 1;
  }
  long found = 0;
  for (int d = 1; d < names_from; ++d) {
    const int fd = ::open(argv[d], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return 1;
    for (;;) {
      const ssize_t got = ::getdents64(fd, entries, sizeof entries);
      if (got < 0) return 1;
      if (got == 0) break;
      for (ssize_t at = 0; at < got;) {
        const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
        at += entry->d_reclen;
        found += Matches(entry->d_name);
      }
    }
    ::close(fd);
  }
  std::printf("%ld\n", found);
  return 0;
}
