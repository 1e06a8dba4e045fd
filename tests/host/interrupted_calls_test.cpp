// Every call of the seam that a signal cuts short (EINTR) is made again by the seam itself, so
// that no caller can forget it: each case makes its call through host:: with that one table
// entry failing once with EINTR, and the call must succeed on the second try. The calls that
// wait for as long as someone else likes, or must never be made twice, give EINTR back at once
// instead: their callers end the wait at Ctrl-C.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <type_traits>

#include "host/system_calls.hpp"
#include "program_runner.hpp"

namespace {

using host::Calls;
using testing_support::TempDir;

// What a case works on: a small file, a directory, a pipe and a pseudo-terminal.
struct Bench {
  TempDir dir;
  std::string file = (dir.Write("file", "0123456789")).string();
  std::string other = (dir / "other").string();
  std::string directory = (dir.Write("d/x", "x").parent_path()).string();
  int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
  int ends[2] = {-1, -1};
  int terminal = -1;
  int terminal_side = -1;

  Bench() {
    EXPECT_EQ(::pipe(ends), 0);
    EXPECT_EQ(::openpty(&terminal, &terminal_side, nullptr, nullptr, nullptr), 0);
  }
  ~Bench() {
    for (const int open : {fd, ends[0], ends[1], terminal, terminal_side})
      if (open >= 0) ::close(open);
  }
};

struct Case {
  const char* call;
  void (*fail_once)(const char*);  // puts the counting entry in place
  // Makes the call through host::; true when it did what it was asked.
  std::function<bool(Bench&)> make;
};

// How often the entry under test was called, and whether it has failed yet.
struct Tries {
  long calls = 0;
  bool failed = false;
};
Tries tries;

// An entry that fails its first call with EINTR and passes every later one to the C library.
template <auto Entry, typename Pointer>
struct FailsOnce;

template <auto Entry, typename Result, typename... Args>
struct FailsOnce<Entry, Result (*)(Args...)> {
  static Result Call(Args... args) {
    ++tries.calls;
    if (tries.failed) return (host::Libc().*Entry)(args...);
    tries.failed = true;
    errno = EINTR;
    if constexpr (std::is_pointer_v<Result>)
      return nullptr;
    else
      return static_cast<Result>(-1);
  }
};

template <auto Entry>
void Once(const char*) {
  using Pointer = std::remove_reference_t<decltype(host::Table().*Entry)>;
  host::Table().*Entry = &FailsOnce<Entry, Pointer>::Call;
}

// mkostemp cut short after it filled in the template's six X, as the C library's may be.
int MkostempScribbling(char* name_template, int flags) {
  ++tries.calls;
  if (tries.failed) return host::Libc().mkostemp(name_template, flags);
  tries.failed = true;
  std::memcpy(name_template + std::strlen(name_template) - 6, "abcdef", 6);
  errno = EINTR;
  return -1;
}
void ScribbledOnce(const char*) { host::Table().mkostemp = MkostempScribbling; }

pid_t EndedChild() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  return child;
}

bool Closed(int fd) { return fd >= 0 && ::close(fd) == 0; }

const Case kMadeAgain[] = {
    {"open", Once<&Calls::open>,
     [](Bench& b) { return Closed(host::Open(b.file.c_str(), O_RDONLY | O_CLOEXEC)); }},
    {"pread", Once<&Calls::pread>,
     [](Bench& b) {
       char byte = 0;
       return host::Pread(b.fd, &byte, 1, 3) == 1 && byte == '3';
     }},
    {"lseek", Once<&Calls::lseek>, [](Bench& b) { return host::Lseek(b.fd, 0, SEEK_END) == 10; }},
    {"fstat", Once<&Calls::fstat>,
     [](Bench& b) {
       struct stat st {};
       return host::Fstat(b.fd, &st) == 0 && st.st_size == 10;
     }},
    {"ftruncate", Once<&Calls::ftruncate>, [](Bench& b) { return host::Ftruncate(b.fd, 4) == 0; }},
    {"fsync", Once<&Calls::fsync>, [](Bench& b) { return host::Fsync(b.fd) == 0; }},
    {"fdatasync", Once<&Calls::fdatasync>, [](Bench& b) { return host::Fdatasync(b.fd) == 0; }},
    {"fchmod", Once<&Calls::fchmod>, [](Bench& b) { return host::Fchmod(b.fd, 0640) == 0; }},
    {"fchown", Once<&Calls::fchown>,
     [](Bench& b) {
       return host::Fchown(b.fd, static_cast<uid_t>(-1), static_cast<gid_t>(-1)) == 0;
     }},
    {"futimens", Once<&Calls::futimens>,
     [](Bench& b) { return host::Futimens(b.fd, nullptr) == 0; }},
    {"fcntl", Once<&Calls::fcntl>,
     [](Bench& b) { return host::Fcntl(b.fd, F_GETFD) == FD_CLOEXEC; }},
    {"flock without waiting", Once<&Calls::flock>,
     [](Bench& b) { return host::Flock(b.fd, LOCK_EX | LOCK_NB) == 0; }},
    {"ioctl", Once<&Calls::ioctl>,
     [](Bench& b) {
       int waiting = -1;
       return host::Ioctl(b.fd, FIONREAD, &waiting) == 0 && waiting >= 0;
     }},
    {"dup2", Once<&Calls::dup2>, [](Bench& b) { return host::Dup2(b.fd, b.ends[1]) == b.ends[1]; }},
    {"mkostemp", ScribbledOnce,
     [](Bench& b) {
       std::string name = (b.dir / "tmp.XXXXXX").string();
       // Made under a name of its own, from the template put back after the try cut short.
       return Closed(host::Mkostemp(name.data(), O_CLOEXEC)) &&
              name != (b.dir / "tmp.XXXXXX").string() && std::filesystem::exists(name);
     }},
    {"stat", Once<&Calls::stat>,
     [](Bench& b) {
       struct stat st {};
       return host::Stat(b.file.c_str(), &st) == 0;
     }},
    {"lstat", Once<&Calls::lstat>,
     [](Bench& b) {
       struct stat st {};
       return host::Lstat(b.file.c_str(), &st) == 0;
     }},
    {"access", Once<&Calls::access>,
     [](Bench& b) { return host::Access(b.file.c_str(), R_OK) == 0; }},
    {"faccessat", Once<&Calls::faccessat>,
     [](Bench& b) { return host::Faccessat(AT_FDCWD, b.file.c_str(), R_OK, AT_EACCESS) == 0; }},
    {"rename", Once<&Calls::rename>,
     [](Bench& b) { return host::Rename(b.file.c_str(), b.other.c_str()) == 0; }},
    {"unlink", Once<&Calls::unlink>, [](Bench& b) { return host::Unlink(b.file.c_str()) == 0; }},
    {"linkat", Once<&Calls::linkat>,
     [](Bench& b) {
       return host::Linkat(AT_FDCWD, b.file.c_str(), AT_FDCWD, b.other.c_str(), 0) == 0;
     }},
    {"symlink", Once<&Calls::symlink>,
     [](Bench& b) { return host::Symlink(b.file.c_str(), b.other.c_str()) == 0; }},
    {"readlink", Once<&Calls::readlink>,
     [](Bench& b) {
       char target[8];
       return ::symlink("file", b.other.c_str()) == 0 &&
              host::Readlink(b.other.c_str(), target, sizeof target) == 4;
     }},
    {"realpath", Once<&Calls::realpath>,
     [](Bench& b) {
       char* real = host::Realpath(b.file.c_str(), nullptr);
       const bool found = real != nullptr;
       std::free(real);
       return found;
     }},
    {"getcwd", Once<&Calls::getcwd>,
     [](Bench&) {
       char here[4096];
       return host::Getcwd(here, sizeof here) == here;
     }},
    {"opendir", Once<&Calls::opendir>,
     [](Bench& b) {
       DIR* listing = host::Opendir(b.directory.c_str());
       return listing != nullptr && ::closedir(listing) == 0;
     }},
    {"readdir", Once<&Calls::readdir>,
     [](Bench& b) {
       DIR* listing = ::opendir(b.directory.c_str());
       const bool read = listing != nullptr && host::Readdir(listing) != nullptr;
       if (listing != nullptr) ::closedir(listing);
       return read;
     }},
    {"getdents64", Once<&Calls::getdents64>,
     [](Bench& b) {
       const int fd = ::open(b.directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
       alignas(8) char entries[4096];
       const bool read = host::Getdents64(fd, entries, sizeof entries) > 0;
       ::close(fd);
       return read;
     }},
    {"waitpid", Once<&Calls::waitpid>,
     [](Bench&) {
       const pid_t child = EndedChild();
       int status = -1;
       return host::Waitpid(child, &status, 0) == child && status == 0;
     }},
    {"waitid", Once<&Calls::waitid>,
     [](Bench&) {
       const pid_t child = EndedChild();
       siginfo_t info{};
       return host::Waitid(P_PID, static_cast<id_t>(child), &info, WEXITED) == 0 &&
              info.si_pid == child;
     }},
    {"isatty", Once<&Calls::isatty>, [](Bench& b) { return host::Isatty(b.terminal_side); }},
    {"tcgetattr", Once<&Calls::tcgetattr>,
     [](Bench& b) {
       struct termios mode {};
       return host::Tcgetattr(b.terminal_side, &mode) == 0;
     }},
    {"tcsetattr", Once<&Calls::tcsetattr>,
     [](Bench& b) {
       struct termios mode {};
       return ::tcgetattr(b.terminal_side, &mode) == 0 &&
              host::Tcsetattr(b.terminal_side, TCSANOW, &mode) == 0;
     }},
    {"getrandom", Once<&Calls::getrandom>,
     [](Bench&) {
       char bytes[6];
       return host::Getrandom(bytes, sizeof bytes, 0) == 6;
     }},
};

// A call made with its entry failing once with EINTR: how many times the entry was called.
long CallsMade(const Case& c, Bench& bench, bool& did) {
  const host::ScopedOverride restore;
  tries = {};
  c.fail_once(c.call);
  did = c.make(bench);
  return tries.calls;
}

TEST(InterruptedCalls, AreMadeAgainByTheSeam) {
  for (const Case& c : kMadeAgain) {
    Bench bench;
    bool did = false;
    EXPECT_EQ(CallsMade(c, bench, did), 2) << c.call << ": not made again after EINTR";
    EXPECT_TRUE(did) << c.call << ": " << std::strerror(errno);
  }
}

// The waits: EINTR comes back to the caller at once, which then looks for a Ctrl-C.
const Case kGivenBack[] = {
    {"read", Once<&Calls::read>,
     [](Bench& b) {
       char byte;
       return host::Read(b.ends[0], &byte, 1) == -1 && errno == EINTR;
     }},
    {"write", Once<&Calls::write>,
     [](Bench& b) { return host::Write(b.ends[1], "x", 1) == -1 && errno == EINTR; }},
    {"poll", Once<&Calls::poll>,
     [](Bench& b) {
       pollfd wait{b.ends[0], POLLIN, 0};
       return host::Poll(&wait, 1, -1) == -1 && errno == EINTR;
     }},
    {"ppoll", Once<&Calls::ppoll>,
     [](Bench& b) {
       pollfd wait{b.ends[0], POLLIN, 0};
       return host::Ppoll(&wait, 1, nullptr, nullptr) == -1 && errno == EINTR;
     }},
    {"nanosleep", Once<&Calls::nanosleep>,
     [](Bench&) {
       const timespec wait{0, 0};
       return host::Nanosleep(&wait, nullptr) == -1 && errno == EINTR;
     }},
    {"flock that waits", Once<&Calls::flock>,
     [](Bench& b) { return host::Flock(b.fd, LOCK_EX) == -1 && errno == EINTR; }},
    {"close", Once<&Calls::close>,
     [](Bench& b) {
       const int copy = ::dup(b.fd);
       const bool given_back = host::Close(copy) == -1 && errno == EINTR;
       ::close(copy);
       return given_back;
     }},
};

TEST(InterruptedCalls, ThatWaitAreGivenBackToTheCaller) {
  for (const Case& c : kGivenBack) {
    Bench bench;
    bool did = false;
    EXPECT_EQ(CallsMade(c, bench, did), 1) << c.call << ": made again after EINTR";
    EXPECT_TRUE(did) << c.call << ": EINTR not given back";
  }
}

}  // namespace
