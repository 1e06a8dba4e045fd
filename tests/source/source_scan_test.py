#!/usr/bin/env python3
"""The scan behind the source checks: what it takes for mutable state, and for a function's
length, on small sources that show each case."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from mutable_state import mutable_variable  # noqa: E402
from source_scan import scan  # noqa: E402


def mutable_names(text):
    _, declarations = scan(text)
    return [name for name in map(mutable_variable, declarations) if name is not None]


class MutableState(unittest.TestCase):
    def test_what_is_state_and_what_is_not(self):
        cases = [
            ("int count = 0;", ["count"]),
            ("namespace { std::string kept; }", ["kept"]),
            ("namespace a::b { static bool told[26] = {}; }", ["told"]),
            ("std::vector<std::pair<int, int>> pairs{};", ["pairs"]),
            ("volatile std::sig_atomic_t flag = 0;", ["flag"]),
            ("const char* name = \"x\";", ["name"]),
            ("void F() { static std::string cache; }", ["cache"]),
            ("void F() { if (x) { static int calls{0}; } }", ["calls"]),
            ("struct S { static int instances; };", ["instances"]),
            ("auto on_stop = [](int) { int local = 1; return local; };", ["on_stop"]),
            ("alignas(64) char stack[64 * 1024];", ["stack"]),
            ("namespace { alignas(dirent64) char buffer[kBytes]; }", ["buffer"]),
            ("alignas(alignof(long)) static unsigned char raw[sizeof(long) * 4];", ["raw"]),
            # A constant computed at the first call keeps that call's answer for every later one.
            ("bool F() { static const bool root = host::Geteuid() == 0; return root; }", ["root"]),
            ("double F() { static const double scale = [] { return G(); }(); return scale; }",
             ["scale"]),
            ("void F() { static const std::string home = std::getenv(\"HOME\"); }", ["home"]),
            ("void F() { static const auto* const t = Table<int>(3); }", ["t"]),
            # Constants, types, functions and locals are no state.
            ("constexpr int kMost = 3;", []),
            ("const std::string kName = \"a;b\";", []),
            ("const char* const kName = \"x\";", []),
            ("inline constexpr std::string_view kText = \"{\";", []),
            ("int Twice(int x);", []),
            ("void F() { int local = 0; static constexpr int kTable[] = {1, 2}; }", []),
            ("struct S { int member = 0; static constexpr int kSize = 4; };", []),
            ("using Hook = void (*)();", []),
            ("enum class E { kA, kB };", []),
            ("template <typename T> T Max(T a, T b) { return a > b ? a : b; }", []),
            ("// int commented = 0;\n/* int also = 0; */", []),
            ("bool S::operator==(const S& other) const { return true; }", []),
            ("S::S() : a_{1}, b_(2) { static_assert(true); }", []),
            ("alignas(16) constexpr char kBlock[16] = {};", []),
            ("void F() { static const int kBits = sizeof(long) * 8; }", []),
            ("void F() { static const std::string kName = \"x\"; }", []),
            ("void F() { static constexpr int kMost = Most(3); }", []),
        ]
        for source, expected in cases:
            with self.subTest(source=source):
                self.assertEqual(mutable_names(source), expected)


class FunctionLength(unittest.TestCase):
    def test_a_function_runs_from_its_head_to_its_closing_brace(self):
        body = "\n".join(f"  int v{i} = {i};" for i in range(78))
        source = ("namespace x {\n\nint Long(int a,\n         int b) const {\n" + body +
                  "\n}\n\nstruct S {\n  void Short() { if (a) { b(); } }\n};\n}\n")
        functions, _ = scan(source)
        self.assertEqual([(f.name, f.first_line, f.last_line) for f in functions],
                         [("Long", 3, 83), ("Short", 86, 86)])


if __name__ == "__main__":
    unittest.main()
