// COMMAND.COM copying a full 1.44 MB floppy's worth, started as the copier starts it
// ("Command.com" from the working directory, "/c copy N:\GAME.ZIP A: > USE.TXT"), against
// its strict floor: a fully static program started the same way (names::RunProgram, the
// command tail as its one argument) that makes the same copy with copy_file_range and nothing
// else, whole or not at all and on the disk (floor_static_copy), timed in pairs.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_support.hpp"
#include "names/names.hpp"
#include "names/program_by_name.hpp"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kFloppyBytes = 1474560;
constexpr int kPairs = 21;

bool Arrived(const fs::path& file) {
  std::error_code error;
  return fs::file_size(file, error) == kFloppyBytes && !error;
}

}  // namespace

int main(int argc, char** argv) {
  names::Names names;  // the drive map and listings the starts resolve through
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_command_copy BIN_DIR\n");
    return 2;
  }
  const fs::path interpreter = fs::absolute(fs::path(argv[1]) / "COMMAND.COM");
  char pattern[] = "/tmp/bench-command-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) return 2;
  const fs::path work = pattern;
  fs::create_directories(work / "board");
  fs::create_directories(work / "floppy");
  fs::create_directories(work / "other");
  {
    std::string bytes(kFloppyBytes, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
      bytes[i] = static_cast<char>(i * 2654435761u >> 24);
    std::ofstream(work / "board/GAME.ZIP", std::ios::binary)
        .write(bytes.data(), static_cast<long>(bytes.size()));
  }
  fs::create_symlink(interpreter, work / "COMMAND.COM");
  fs::create_symlink(interpreter.parent_path() / "floor_static_copy", work / "FLOORCPY");
  ::setenv("DOS_DRIVE_A", (work / "floppy").c_str(), 1);
  ::setenv("DOS_DRIVE_N", (work / "board").c_str(), 1);
  const fs::path previous = fs::current_path();
  fs::current_path(work);

  bool ok = true;
  const bench::PairedRatio ratio = bench::TimePairs(
      kPairs,
      [&] {
        fs::remove(work / "floppy/GAME.ZIP");
        const double seconds = bench::Time([&] {
          const run::ProgramRun run =
              names::RunProgram(names, "Command.com", "/c copy N:\\GAME.ZIP A: > USE.TXT", {});
          ok = ok && run.started;
        });
        ok = ok && Arrived(work / "floppy/GAME.ZIP");
        return seconds;
      },
      [&] {
        fs::remove(work / "other/GAME.ZIP");
        const double seconds = bench::Time([&] {
          const run::ProgramRun run =
              names::RunProgram(names, "FLOORCPY", "board/GAME.ZIP other/GAME.ZIP", {});
          ok = ok && run.started && run.exit_code == 0;
        });
        ok = ok && Arrived(work / "other/GAME.ZIP");
        return seconds;
      });

  fs::current_path(previous);
  fs::remove_all(work);
  if (!ok) {
    std::fprintf(stderr, "bench_command_copy: a copy did not arrive\n");
    return 1;
  }
  bench::Report("COMMAND.COM /c copy of a 1,474,560-byte file / static copy_file_range", ratio,
                1.2);
  return 0;
}
