#!/usr/bin/env python3
"""Fails when a function (from its first line to its closing brace) is longer than the most
lines allowed, unless the list given names it (`file:function` a line, `#` comments).

usage: function_length.py MOST ALLOW_LIST ROOT DIRECTORY...   (DIRECTORY and the list's files
are under ROOT; prints each longer one, exits 1 if any is not on the list)"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from source_scan import scan  # noqa: E402


def main(argv):
    if len(argv) < 5 or not argv[1].isdigit():
        print(__doc__, file=sys.stderr)
        return 2
    most, root = int(argv[1]), argv[3]
    with open(argv[2], encoding="utf-8") as allow_list:
        allowed = {line.split("#")[0].strip() for line in allow_list} - {""}
    longer = 0
    for directory in argv[4:]:
        for folder, _, files in os.walk(os.path.join(root, directory)):
            for name in sorted(files):
                if not name.endswith((".cpp", ".hpp")):
                    continue
                path = os.path.join(folder, name)
                short = os.path.relpath(path, root)
                with open(path, encoding="utf-8", errors="replace") as source:
                    functions, _ = scan(source.read())
                for function in functions:
                    lines = function.last_line - function.first_line + 1
                    if lines <= most:
                        continue
                    listed = f"{short}:{function.name}" in allowed
                    longer += not listed
                    verdict = "listed" if listed else "TOO LONG"
                    print(f"{short}:{function.first_line}: {function.name}: {lines} lines: {verdict}")
    print(f"{longer} functions longer than {most} lines and not listed")
    return 1 if longer else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
