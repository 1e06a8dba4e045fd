// "--help" and "--version" as the only argument answer and end the run; anywhere else they
// are ordinary arguments, a file name like any other.
#include <gtest/gtest.h>

#include <string>

#include "case_name.hpp"
#include "program_runner.hpp"

namespace {

using testing_support::RunSpec;
using testing_support::TempDir;

testing_support::RunResult RunIn(const TempDir& dir, const std::string& program,
                                 std::vector<std::string> args) {
  RunSpec spec;
  spec.program = program;
  spec.args = std::move(args);
  spec.cwd = dir.path();
  spec.close_stdin = true;
  return testing_support::Run(spec);
}

struct Program {
  const char* what;  // the program's name
};

class EveryProgram : public ::testing::TestWithParam<Program> {};

TEST_P(EveryProgram, HelpAloneShowsTheUsageAndSucceeds) {
  TempDir dir;
  const auto result = RunIn(dir, GetParam().what, {"--help"});
  EXPECT_EQ(result.exit_code, 0);
  const std::string usage = std::string("Usage: ") + GetParam().what;
  ASSERT_GT(result.out.size(), usage.size()) << result.out;
  EXPECT_EQ(result.out.substr(0, usage.size()), usage) << result.out;
  EXPECT_TRUE(result.out[usage.size()] == ' ' || result.out[usage.size()] == '\n');
  EXPECT_NE(result.out.find(std::string("See ") + GetParam().what + "(1)."), std::string::npos);
  EXPECT_EQ(result.err, "");
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));  // nothing read, nothing written
}

TEST_P(EveryProgram, VersionAloneShowsTheVersion) {
  TempDir dir;
  const auto result = RunIn(dir, GetParam().what, {"--version"});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.out, std::string(GetParam().what) + " (order toolkit) " TOOLKIT_VERSION "\n");
}

INSTANTIATE_TEST_SUITE_P(Kit, EveryProgram,
                         ::testing::Values(Program{"checkorder"}, Program{"checkspecial"},
                                           Program{"copyorder"}, Program{"copyspcl"},
                                           Program{"listdesc"}, Program{"pairpick"},
                                           Program{"COMMAND.COM"}, Program{"floppy"}),
                         testing_support::CaseName<Program>);

// With a second argument "--help" is the name of a file: pairpick copies the file named
// "--help" with its partners.
TEST(HelpWord, WithOtherArgumentsIsAFileName) {
  TempDir dir;
  dir.Write("--help", "ALPHA\r\n");
  dir.Write("lookup", "alpha\r\nfirst\r\n");
  const auto result = RunIn(dir, "pairpick", {"--help", "lookup", "out"});
  EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
  EXPECT_EQ(dir.Read("out"), "ALPHA\r\nfirst\r\n");
}

// checkorder given "--version" and a found list reads an order file of that name.
TEST(HelpWord, VersionWithAFoundListIsAnOrderFile) {
  TempDir dir;
  const auto result = RunIn(dir, "checkorder", {"--version", "found"});
  EXPECT_EQ(result.exit_code, 2) << result.out;
  EXPECT_NE(result.out.find("Runtime error 002"), std::string::npos) << result.out;
}

}  // namespace
