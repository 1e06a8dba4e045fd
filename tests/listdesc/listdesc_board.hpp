// A board for one run of listdesc: the files of the current directory (drive P: is its
// subdirectory "P"), the run, and what the run left behind.
#pragma once

#include "case_name.hpp"

#include <cctype>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "program_runner.hpp"

namespace listdesc_test {

// The letter's 20 lines, as the customer reads them.
extern const std::vector<std::string> kLetter;

std::string Dashes(std::size_t count);

// A list line as the copier writes it: the name padded to 20, " [Dir ", the directory field.
std::string ListLine(const std::string& name, const std::string& directory, int disk = 1);

// "files.lst": the copier's seven heading lines, the first floppy's separator, `lines`, and
// the closing line unless the run was ended by QUIT.
std::string CustomerList(const std::vector<std::string>& lines, bool closed = true);

// "files.dsc": the letter, `body`, an empty line and the rule of 80.
std::string LetterWith(const std::vector<std::string>& body);

// The heading block of a group: `blanks` blanks, then the text between the brackets.
std::vector<std::string> Heading(std::size_t blanks, const std::string& shown);

// Joins groups of lines into one list.
std::vector<std::string> Lines(std::initializer_list<std::vector<std::string>> groups);

struct Outcome {
  testing_support::RunResult run;
  bool list_kept = false;           // "files.lst" still there
  bool letter_made = false;         // "files.dsc" there
  std::string letter;               // its bytes
  std::vector<std::string> screen;  // standard error, line by line
};

// Runs listdesc over `files` (relative path -> bytes); `input` is its standard input.
// `as_nobody` runs it as an unprivileged user, with "files.dsc" writable and the directory not
// (skip first when testing_support::WhyNotUnprivileged() says it cannot be done).
Outcome RunListdesc(const std::map<std::string, std::string>& files, const std::string& input = "",
                    bool as_nobody = false);

using testing_support::CaseName;

// A fixture file's bytes.
std::string Fixture(const std::string& name);

}  // namespace listdesc_test
