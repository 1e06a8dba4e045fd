#!/usr/bin/env python3
"""The layer include check on a planted tree: the layers' libraries as the real tree links
them (their CMakeLists.txt copied from ROOT), a header in each, and one source for each case.

Usage: layer_includes_test.py ROOT"""

import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from layer_includes import check, layers_below  # noqa: E402

ROOT = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "../..")
LAYERS = ["base", "host", "volume", "run", "names", "files", "console", "board"]


class LayerIncludes(unittest.TestCase):
    def setUp(self):
        self.tree = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.tree)
        for layer in LAYERS:
            os.makedirs(os.path.join(self.tree, "common", layer))
            shutil.copy(os.path.join(ROOT, "common", layer, "CMakeLists.txt"),
                        os.path.join(self.tree, "common", layer))
            self.plant(f"common/{layer}/{layer}_header.hpp", "#pragma once\n")
        os.makedirs(os.path.join(self.tree, "program"))
        self.plant("program/own.hpp", "#pragma once\n")

    def plant(self, relative, text):
        with open(os.path.join(self.tree, relative), "w", encoding="utf-8") as f:
            f.write(text)

    def faults(self, relative, include):
        self.plant(relative, f'#include "{include}"\n')
        try:
            return check(self.tree, ["common", "program"])
        finally:
            os.remove(os.path.join(self.tree, relative))

    def test_the_order_read_from_the_libraries(self):
        allowed = layers_below(self.tree)
        self.assertEqual(allowed["volume"], {"volume", "host", "base"})
        self.assertEqual(allowed["run"], {"run", "host", "base"})
        self.assertEqual(allowed["names"], {"names", "run", "volume", "host", "base"})
        self.assertEqual(allowed["board"], set(LAYERS))

    def test_what_each_layer_may_include(self):
        cases = [
            # file of the layer, include, refused
            ("common/base/a.cpp", "base/base_header.hpp", False),
            ("common/base/a.cpp", "host/host_header.hpp", True),
            ("common/host/a.cpp", "base/base_header.hpp", False),
            ("common/host/a.cpp", "volume/volume_header.hpp", True),
            ("common/host/a.cpp", "run/run_header.hpp", True),
            ("common/volume/a.cpp", "host/host_header.hpp", False),
            ("common/volume/a.cpp", "run/run_header.hpp", True),
            ("common/run/a.cpp", "volume/volume_header.hpp", True),
            ("common/run/a.cpp", "names/names_header.hpp", True),
            ("common/names/a.hpp", "volume/volume_header.hpp", False),
            ("common/names/a.hpp", "run/run_header.hpp", False),
            ("common/names/a.hpp", "files/files_header.hpp", True),
            ("common/files/a.cpp", "console/console_header.hpp", True),
            ("common/console/a.cpp", "board/board_header.hpp", True),
            ("common/console/a.cpp", "files/files_header.hpp", False),
            ("common/board/a.cpp", "base/base_header.hpp", False),
            # a common header without its folder, from common/ (its own folder too) or not
            ("common/files/a.cpp", "files_header.hpp", True),
            ("common/board/a.cpp", "base_header.hpp", True),
            ("program/a.cpp", "files_header.hpp", True),
            ("program/a.cpp", "files/files_header.hpp", False),
            # a program's own header beside it, or any header that is not common/'s
            ("program/a.cpp", "own.hpp", False),
            ("common/run/a.cpp", "gtest/gtest.h", False),
        ]
        for relative, include, refused in cases:
            with self.subTest(file=relative, include=include):
                faults = self.faults(relative, include)
                self.assertEqual(bool(faults), refused, faults)
                if refused:
                    self.assertIn(f"{relative}:1:", faults[0])


if __name__ == "__main__":
    unittest.main()
