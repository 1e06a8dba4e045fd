// The in-process check of a FAT volume, which COMMAND.COM makes after every copy onto one,
// timed in pairs against one `mdir -/ -a` of the same image, a bare mdir process (the listing
// that a copy's arrival already costs):
//   1. the whole check of a 1.44 MB FAT12 floppy holding 40 files of 20,000 bytes and that one;
//   2. the whole check of a 32 MB FAT16 image holding 1,500 files in 30 directories;
//   3. the check of a copy on the floppy: the whole check, then a 500,000-byte file's clusters
//      read back and compared with its source.
// Each image is made once by mkfs.fat and mcopy before the pairs and checked as consistent.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "volume/boot_sector.hpp"
#include "volume/copy_check.hpp"
#include "volume/volume_check.hpp"

namespace fs = std::filesystem;

namespace {

constexpr int kPairs = 25;
const std::vector<std::string> kMtoolsEnv = {"MTOOLSRC=/dev/null", "HOME=/dev/null",
                                             "MTOOLS_NO_VFAT=1"};

bool Quiet(const std::string& command) {
  return std::system(("(" + command + ") >/dev/null 2>&1").c_str()) == 0;
}

std::string Name(const char* format, int i) {
  char name[32];
  std::snprintf(name, sizeof name, format, i);
  return name;
}

// An image of `kilobytes` made by mkfs.fat, `directories` directories (0: the root alone) of
// `files` files of `size` bytes each, put on with one mcopy per directory.
bool MakeImage(const fs::path& work, const fs::path& image, const std::string& options,
               int kilobytes, int directories, int files, std::size_t size) {
  fs::remove(image);
  if (!Quiet("mkfs.fat -C " + options + " '" + image.string() + "' " + std::to_string(kilobytes)))
    return false;
  const std::string mtools = "MTOOLSRC=/dev/null MTOOLS_NO_VFAT=1 ";
  for (int d = 0; d < std::max(1, directories); ++d) {
    const fs::path staged = work / "staged";
    fs::remove_all(staged);
    fs::create_directories(staged);
    std::string command = mtools + "mcopy -i '" + image.string() + "'";
    for (int i = 0; i < files; ++i) {
      const fs::path file = staged / Name("FILE%04d.ZIP", i);
      bench::WriteBytes(file, std::string(size, static_cast<char>('a' + (i + d) % 26)));
      command += " '" + file.string() + "'";
    }
    const std::string directory = directories == 0 ? "::/" : Name("::/DIR%02d", d);
    if (directories != 0 && !Quiet(mtools + "mmd -i '" + image.string() + "' " + directory))
      return false;
    if (!Quiet(command + " " + directory)) return false;
  }
  return true;
}

struct Opened {
  int fd = -1;
  volume::BootSector boot;
  explicit Opened(const fs::path& image) : fd(::open(image.c_str(), O_RDONLY | O_CLOEXEC)) {
    unsigned char sector[512] = {};
    if (fd >= 0 && ::pread(fd, sector, sizeof sector, 0) == 512)
      boot = volume::ParseBootSector(sector);
  }
  ~Opened() {
    if (fd >= 0) ::close(fd);
  }
  Opened(const Opened&) = delete;
  Opened& operator=(const Opened&) = delete;
};

// The check against one mdir of the same image; `ok` cleared when either side fails.
bench::PairedRatio CheckAgainstMdir(const fs::path& image, const std::string& mdir,
                                    const std::function<bool(const Opened&)>& check, bool& ok) {
  const Opened opened(image);
  ok = ok && opened.boot.fat;
  const auto ours = [&] {
    bool whole = false;
    const double seconds = bench::Time([&] { whole = check(opened); });
    ok = ok && whole;
    return seconds;
  };
  const auto floor = [&] {
    const bench::ChildRun run =
        bench::RunChild({mdir, "-/", "-a", "-i", image.string(), "::"}, "/", kMtoolsEnv);
    ok = ok && run.exit_code == 0;
    return run.seconds;
  };
  return bench::TimePairs(kPairs, ours, floor);
}

}  // namespace

int main(int argc, char** argv) {
  if (bench::RunAsHelloWorld(argc, argv)) return 0;
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_fat_check BIN_DIR\n");
    return 2;
  }
  if (!Quiet("command -v mdir") || !Quiet("(command -v mkfs.fat || test -x /usr/sbin/mkfs.fat)")) {
    std::printf("bench_fat_check: skipped, mtools or dosfstools is not installed\n");
    return 0;
  }
  const std::string mdir = fs::exists("/usr/bin/mdir") ? "/usr/bin/mdir" : "mdir";
  char pattern[] = "/tmp/bench-fat-check-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) return 2;
  const fs::path work = pattern;
  const std::string path = std::string("PATH=") + std::getenv("PATH") + ":/usr/sbin:/sbin";
  ::putenv(const_cast<char*>(path.c_str()));
  const fs::path floppy = work / "floppy.img", fat16 = work / "fat16.img";
  bool ok = MakeImage(work, floppy, "-F 12", 1440, 0, 40, 20000) &&
            MakeImage(work, fat16, "-F 16", 32 * 1024, 30, 50, 16000);
  const fs::path big = work / "BIG.ZIP";
  bench::WriteBytes(big, std::string(500000, 'z'));
  ok = ok && Quiet("MTOOLSRC=/dev/null mcopy -i '" + floppy.string() + "' '" + big.string() +
                   "' ::/BIG.ZIP");
  const int source = ::open(big.c_str(), O_RDONLY | O_CLOEXEC);
  ok = ok && source >= 0;
  bench::SettlePageCache();

  const auto whole_check = [](const Opened& opened) {
    return volume::CheckVolume(opened.fd, opened.boot).consistent();
  };
  const bench::PairedRatio on_floppy = CheckAgainstMdir(floppy, mdir, whole_check, ok);
  const bench::PairedRatio on_fat16 = CheckAgainstMdir(fat16, mdir, whole_check, ok);
  const bench::PairedRatio copy = CheckAgainstMdir(
      floppy, mdir,
      [&](const Opened& opened) {
        return volume::CheckCopy(opened.fd, opened.boot, "BIG.ZIP", source, 500000).result ==
               volume::CopyCheck::Result::kWhole;
      },
      ok);
  if (source >= 0) ::close(source);
  if (std::getenv("BENCH_KEEP") == nullptr) fs::remove_all(work);
  if (!ok) {
    std::fprintf(stderr,
                 "bench_fat_check: an image could not be made or did not check whole "
                 "(BENCH_KEEP=1 keeps %s)\n",
                 work.c_str());
    return 1;
  }
  bench::Report("FAT check, 1.44 MB floppy of 41 files / one mdir -/ -a", on_floppy, 1.0);
  bench::Report("FAT check, 32 MB FAT16 of 1,500 files / one mdir -/ -a", on_fat16, 1.0);
  bench::Report("copy check, 500,000 bytes compared on a floppy / one mdir", copy, 1.0);
  return 0;
}
