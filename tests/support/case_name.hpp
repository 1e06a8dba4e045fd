// A test name from a table case's description: its letters and digits, the rest as "_".
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace testing_support {

template <class Case>
std::string CaseName(const testing::TestParamInfo<Case>& param) {
  std::string name;
  for (const char c : std::string(param.param.what))
    name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

}  // namespace testing_support
