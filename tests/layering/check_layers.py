#!/usr/bin/env python3
# SPDX-License-Identifier: LGPL-2.1-or-later
"""Checks that each folder includes only the folders below it, and that the
library layers include neither Qt nor POSIX headers.

    check_layers.py SOURCE_DIR

Sources include each other by their path from the top of the project
("engine/Cell.h"), so the compiler cannot keep a lower layer from including a
higher one; this check does. A folder that does not exist yet is skipped.
"""

import os
import re
import sys

# Which folders each folder may include (besides itself). The layers, from
# the bottom: engine and text; reading; layout; convert; format; platform
# (the engine's data files read from disk), settings, speech, device; then
# the doors: capi, cli, app.
LIBRARY = {"engine", "text", "reading", "layout", "convert", "format"}
MAY_INCLUDE = {
    "engine": set(),
    "text": {"engine"},
    "reading": {"engine", "text"},
    "layout": {"engine"},
    "convert": {"engine", "text", "reading", "layout"},
    "format": {"engine", "layout"},
    "platform": {"engine"},
    "settings": set(),
    "speech": set(),
    "device": {"engine", "layout", "settings", "text"},
    "capi": {"engine", "text", "reading", "layout", "convert", "format", "platform"},
    "cli": {"engine", "text", "reading", "layout", "convert", "format", "settings", "platform"},
    "app": {"engine", "text", "reading", "layout", "convert", "format", "settings", "speech", "device", "platform"},
}
PROJECT_INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z]+)/')
SYSTEM_INCLUDE = re.compile(r"^\s*#\s*include\s+<([^>]+)>")
# Headers that tie a library layer to Qt or to POSIX.
PLATFORM = re.compile(r"^(Q[A-Za-z]*|Qt[A-Za-z]*/.*|unistd\.h|fcntl\.h|termios\.h|dlfcn\.h|pthread\.h|sys/.*|poll\.h|dirent\.h)$")


def main():
    top = sys.argv[1]
    faults = []
    for folder, allowed in MAY_INCLUDE.items():
        root = os.path.join(top, folder)
        if not os.path.isdir(root):
            continue
        for here, _, files in os.walk(root):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(here, name)
                with open(path, encoding="utf-8") as source:
                    for number, line in enumerate(source, 1):
                        where = f"{os.path.relpath(path, top)}:{number}"
                        project = PROJECT_INCLUDE.match(line)
                        if project and project.group(1) != folder and project.group(1) not in allowed:
                            faults.append(f"{where}: {folder}/ includes {project.group(1)}/ ({line.strip()})")
                        system = SYSTEM_INCLUDE.match(line)
                        if system and folder in LIBRARY and PLATFORM.match(system.group(1)):
                            faults.append(f"{where}: the library layer {folder}/ includes <{system.group(1)}>")
    for fault in faults:
        print(fault)
    print(f"{len(faults)} include(s) against the layers")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
