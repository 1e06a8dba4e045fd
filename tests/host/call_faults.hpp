// Faults put into the system calls of the process itself, through the host table: every call
// of a chosen set is counted, and the one whose number is `fail_at` fails with an errno (or,
// for a read or write, takes only part of what it was given). The rest pass to the C library.
// Used in a forked child, so that a fault that ends in the run-time error stop ends only it.
#pragma once

#include <sys/mman.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <type_traits>

#include "host/system_calls.hpp"

namespace call_faults {

enum class Kind { kError, kShort };

// Kept in memory shared with the children forked after it was made, so that the test learns
// how many calls a child made and which one failed, however the child ended.
struct Plan {
  long fail_at = 0;  // 0: count only
  int error = EIO;
  Kind kind = Kind::kError;
  long calls = 0;  // counted so far
  bool fired = false;
  const char* fired_in = "";  // the name of the call that failed
};

// The one plan of this process and of the children it forks.
inline Plan& Current() {
  static Plan* const plan = [] {
    void* page =
        ::mmap(nullptr, sizeof(Plan), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED) std::abort();
    return static_cast<Plan*>(page);
  }();
  return *plan;
}

template <auto Entry, typename Pointer>
struct Counted;

template <auto Entry, typename Result, typename... Args>
struct Counted<Entry, Result (*)(Args...)> {
  static const char* name;

  static Result Call(Args... args) {
    Plan& plan = Current();
    auto real = host::Libc().*Entry;
    constexpr bool kMayBeShort = sizeof...(Args) == 3 && std::is_same_v<Result, ssize_t>;
    if (plan.fired || ++plan.calls != plan.fail_at) return real(args...);
    if (plan.kind == Kind::kShort) {
      if constexpr (!kMayBeShort) return real(args...);  // only a read or write takes part
    }
    plan.fired = true;
    plan.fired_in = name;
    if constexpr (kMayBeShort) {
      if (plan.kind == Kind::kShort) return ShortCall(real, args...);
    }
    errno = plan.error;
    if constexpr (std::is_same_v<decltype(Entry), decltype(&host::Calls::mmap)>)  // mmap alone
      return MAP_FAILED;
    else if constexpr (std::is_pointer_v<Result>)
      return nullptr;
    else
      return static_cast<Result>(-1);
  }

  // A read or write (fd, buffer, size) that takes half of what it was given, at least one byte.
  template <typename Real, typename Fd, typename Buffer>
  static Result ShortCall(Real real, Fd fd, Buffer buffer, std::size_t size) {
    return real(fd, buffer, size > 1 ? size / 2 : size);
  }
  template <typename Real, typename... Other>
  static Result ShortCall(Real real, Other... args) {
    return real(args...);
  }
};

template <auto Entry, typename Result, typename... Args>
const char* Counted<Entry, Result (*)(Args...)>::name = "";

// Puts the counting form of one table entry in place.
template <auto Entry>
void Count(const char* name) {
  using Pointer = std::remove_reference_t<decltype(host::Table().*Entry)>;
  Counted<Entry, Pointer>::name = name;
  host::Table().*Entry = &Counted<Entry, Pointer>::Call;
}

// Counts (and so may fail) every call the file layer makes on files and directories.
inline void CountFileCalls() {
  using host::Calls;
  Count<&Calls::open>("open");
  Count<&Calls::close>("close");
  Count<&Calls::read>("read");
  Count<&Calls::write>("write");
  Count<&Calls::pread>("pread");
  Count<&Calls::lseek>("lseek");
  Count<&Calls::fstat>("fstat");
  Count<&Calls::ftruncate>("ftruncate");
  Count<&Calls::fsync>("fsync");
  Count<&Calls::fdatasync>("fdatasync");
  Count<&Calls::fchmod>("fchmod");
  Count<&Calls::fchown>("fchown");
  Count<&Calls::mmap>("mmap");
  Count<&Calls::mkostemp>("mkostemp");
  Count<&Calls::stat>("stat");
  Count<&Calls::lstat>("lstat");
  Count<&Calls::access>("access");
  Count<&Calls::faccessat>("faccessat");
  Count<&Calls::rename>("rename");
  Count<&Calls::unlink>("unlink");
  Count<&Calls::linkat>("linkat");
  Count<&Calls::realpath>("realpath");
  Count<&Calls::opendir>("opendir");
  Count<&Calls::readdir>("readdir");
  Count<&Calls::getdents64>("getdents64");
}

}  // namespace call_faults
