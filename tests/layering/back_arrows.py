#!/usr/bin/env python3
"""Fails when a folder below the shell includes a header of shell/.

The shell (the main window, start-up, the program) sits on top; the
controllers and what they share (app/) sit below it. An include from a lower
folder back up into shell/ ties a controller to the window it should not
see, and CMake never notices when the header is header-only.

Usage: back_arrows.py SRC_DIR
"""
import pathlib
import re
import sys

LOWER = ("app", "browse", "organize", "paste", "capture", "web", "export", "remote")
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"](shell/[^>"]+)[>"]')


def back_arrows(src: pathlib.Path):
    found = []
    for folder in LOWER:
        for path in sorted((src / folder).rglob("*")):
            if path.suffix not in (".h", ".hpp", ".cpp", ".cc"):
                continue
            for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
                match = INCLUDE.match(line)
                if match:
                    found.append(f"{path.relative_to(src)}:{number}: includes {match.group(1)}")
    return found


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    src = pathlib.Path(sys.argv[1])
    if not (src / "shell").is_dir():
        print(f"{src} has no shell/ folder", file=sys.stderr)
        return 2
    found = back_arrows(src)
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} include(s) run back up into shell/", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
