#!/usr/bin/env python3
"""Every include of a common/ header names its layer folder ("files/text_file.hpp"), and no
file of a layer includes a header of a layer it does not stand on.

What a layer stands on is what its library links in common/LAYER/CMakeLists.txt, followed
down: the layers' true order (volume on host alone, beside run). A program's or a test's own
header beside the file that includes it may be named flat.

Usage: layer_includes.py ROOT FOLDER...   (prints each fault, exits 1 on any)"""

import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
LINKS = re.compile(r"target_link_libraries\(toolkit_(\w+)\s+PUBLIC\s+([^)]*)\)")
EXTENSIONS = (".cpp", ".hpp", ".h", ".c", ".cc")


def layers_below(root):
    """layer -> the set of layers it may include (itself and all it links, followed down)."""
    common = os.path.join(root, "common")
    links = {}
    for layer in sorted(os.listdir(common)):
        cmake = os.path.join(common, layer, "CMakeLists.txt")
        if not os.path.isfile(cmake):
            continue
        with open(cmake, encoding="utf-8") as f:
            text = f.read()
        links[layer] = set()
        for m in LINKS.finditer(text):
            if m.group(1) == layer:
                links[layer] |= {w[len("toolkit_"):] for w in m.group(2).split()
                                 if w.startswith("toolkit_")}

    def reach(layer, seen):
        for below in links.get(layer, ()):
            if below not in seen:
                seen.add(below)
                reach(below, seen)
        return seen

    return {layer: reach(layer, {layer}) for layer in links}


def common_headers(root, layers):
    """basename -> layer of each header in a layer folder."""
    headers = {}
    for layer in layers:
        for name in os.listdir(os.path.join(root, "common", layer)):
            if name.endswith((".hpp", ".h")):
                headers[name] = layer
    return headers


def faults_of(path, relative, text, allowed, headers):
    parts = relative.split("/")
    own_layer = parts[1] if parts[0] == "common" and len(parts) > 2 else None
    directory = os.path.dirname(path)
    faults = []
    for m in INCLUDE.finditer(text):
        name = m.group(1)
        line = text.count("\n", 0, m.start()) + 1
        where = f"{relative}:{line}"
        first, _, rest = name.partition("/")
        if not rest:
            if name in headers and (own_layer is not None or
                                    not os.path.exists(os.path.join(directory, name))):
                faults.append(f'{where}: "{name}" is a header of common/{headers[name]}/: '
                              f'include it as "{headers[name]}/{name}"')
        elif own_layer is not None and first in allowed and first not in allowed[own_layer]:
            faults.append(f'{where}: {own_layer} includes "{name}" of the layer {first}, '
                          f"which it does not stand on (it stands on "
                          f"{', '.join(sorted(allowed[own_layer] - {own_layer})) or 'none'})")
    return faults


def check(root, folders):
    allowed = layers_below(root)
    headers = common_headers(root, allowed)
    faults = []
    for folder in folders:
        for directory, subdirectories, files in os.walk(os.path.join(root, folder)):
            subdirectories[:] = sorted(d for d in subdirectories if not d.startswith("build"))
            for name in sorted(files):
                if not name.endswith(EXTENSIONS):
                    continue
                path = os.path.join(directory, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    text = f.read()
                faults += faults_of(path, os.path.relpath(path, root), text, allowed, headers)
    return faults


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    root, folders = sys.argv[1], sys.argv[2:]
    faults = check(root, folders)
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} includes out of their layers")
        sys.exit(1)
    print("every common/ header included by its layer folder, none from a layer below it")


if __name__ == "__main__":
    main()
