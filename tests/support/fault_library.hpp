// The environment that puts one fault into a program under test through the fault library
// (tests/fault/fault_inject.c), the one way the tests fail a call of a program: preloaded into
// the program, it goes on into every program that one starts, mtools included, however that
// one's environment was made. The program must be dynamically linked (COMMAND.COM.interposable
// for the interpreter). A target that uses this is given FAULT_LIBRARY, the library's path.
#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace testing_support {

using FaultEnv = std::map<std::string, std::string>;

// The library's own directory `scratch` is made empty first: its counts start again.
inline FaultEnv FaultLibraryEnv(const std::filesystem::path& scratch, const std::string& mode) {
  std::filesystem::remove_all(scratch);
  std::filesystem::create_directories(scratch);
  return {{"LD_PRELOAD", FAULT_LIBRARY}, {"FAULT_DIR", scratch.string()}, {"FAULT_MODE", mode}};
}

// The first write of `program` ("mcopy", "mformat") into a regular file that covers byte
// `offset` of the file fails with `error`, or with error -1 is lost: told as done, nothing
// written, as a medium that drops a write does.
inline FaultEnv FailWriteAt(const std::filesystem::path& scratch, const std::string& program,
                            long offset, int error) {
  FaultEnv env = FaultLibraryEnv(scratch, "fail");
  env["FAULT_PROGRAM"] = program;
  env["FAULT_OFFSET"] = std::to_string(offset);
  env["FAULT_ERRNO"] = error < 0 ? "drop" : std::to_string(error);
  return env;
}

// Call `calls` ("2", or "3,4,5") of `program`'s calls of `kind` ("symlink", "tcsetattr") fails
// with `error` (a name or a number). The library records each in `scratch`/fired.
inline FaultEnv FailCallOfKind(const std::filesystem::path& scratch, const std::string& program,
                               const std::string& kind, const std::string& calls,
                               const std::string& error) {
  FaultEnv env = FaultLibraryEnv(scratch, "fail");
  env["FAULT_PROGRAM"] = program;
  env["FAULT_KIND"] = kind;
  env["FAULT_CALL"] = calls;
  env["FAULT_ERRNO"] = error;
  return env;
}

// Just before `program`'s first call of `kind`, it sends itself `signal_number`; the moment is
// recorded in `scratch`/fired first.
inline FaultEnv SignalAtFirstCall(const std::filesystem::path& scratch, const std::string& program,
                                  const std::string& kind, int signal_number) {
  FaultEnv env = FaultLibraryEnv(scratch, "kill");
  env["FAULT_PROGRAM"] = program;
  env["FAULT_KIND"] = kind;
  env["FAULT_CALL"] = "1";
  env["FAULT_SIGNAL"] = std::to_string(signal_number);
  env["FAULT_TARGET"] = "s";
  return env;
}

// Right after a program's `nth` write into a regular file that took at least `smallest` bytes,
// it sends itself `signal_number`, as a signal that arrives at that very moment would. Each
// process counts its own writes; nothing is recorded.
inline FaultEnv SignalAfterWrite(int signal_number, int nth, long smallest = 1) {
  return {{"LD_PRELOAD", FAULT_LIBRARY},
          {"FAULT_MODE", "kill"},
          {"FAULT_KIND", "write"},
          {"FAULT_CALL", std::to_string(nth)},
          {"FAULT_AFTER", std::to_string(smallest)},
          {"FAULT_SIGNAL", std::to_string(signal_number)},
          {"FAULT_TARGET", "s"}};
}

}  // namespace testing_support
