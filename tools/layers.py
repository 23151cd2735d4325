#!/usr/bin/env python3
"""Checks that the compiler's folders form layers that only point down.

Usage: layers.py [--folder LAYER --stamp FILE] SOURCE_DIRECTORY LAYER...

The LAYERs are the top-level folders of the compiler, bottom to top (the
build passes MOLVEN_LAYERS).  Every C or C++ file of a layer's folder, its
tests and benchmarks included, may include only files of its own layer or
of layers below it, in quotes or in angle brackets alike (the source root
is on the include path of both).  A top-level folder that holds such files
but is no layer (tools and tests excepted) is reported too, so that a new
folder gets its place in the order.  Prints each fault and exits with
status 1 when there is one.

With --folder, only the files of that one layer are checked, and FILE is
written when they hold no fault: the build runs it so on each layer before
compiling the layer's library, so that an include pointing up fails the
build itself.
"""

import os
import re
import sys

SOURCE_SUFFIXES = (".c", ".cpp", ".h", ".hpp", ".inc")
# Folders that are not part of the compiler's code.
OUTSIDE = {"tools", "tests", "build", "install"}
INCLUDE = re.compile(r'^\s*#\s*include\s+(?:"([^"]+)"|<([^>]+)>)', re.M)


def top_folder(relative):
    return relative.split("/", 1)[0]


def sources(root, folder):
    """Paths (relative to ROOT) of the checked files of FOLDER."""
    for directory, subdirectories, files in os.walk(os.path.join(root, folder)):
        subdirectories[:] = [d for d in subdirectories if not d.startswith(".")]
        for name in files:
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.relpath(os.path.join(directory, name), root)


def included_folder(relative, target):
    """Top-level folder of an include TARGET written in file RELATIVE: a
    path with a folder is taken from the source root, a "../" path from the
    file's own folder; a bare name stays in the file's folder."""
    if target.startswith("../") or target.startswith("./"):
        target = os.path.normpath(os.path.join(os.path.dirname(relative), target))
    elif "/" not in target:
        return top_folder(relative)
    return top_folder(target)


def faults(root, layers, only=None):
    rank = {layer: position for position, layer in enumerate(layers)}
    found = []
    for entry in sorted(os.listdir(root)) if only is None else []:
        if entry in OUTSIDE or entry.startswith((".", "build")) or entry in rank:
            continue
        if os.path.isdir(os.path.join(root, entry)) and any(sources(root, entry)):
            found.append(f"{entry}/: a folder of code that is no layer")
    for layer in layers if only is None else [only]:
        for relative in sources(root, layer):
            with open(os.path.join(root, relative), encoding="utf-8", errors="replace") as f:
                text = f.read()
            for match in INCLUDE.finditer(text):
                target = match.group(1) or match.group(2)
                folder = included_folder(relative, target)
                if folder in rank and rank[folder] > rank[layer]:
                    line = text.count("\n", 0, match.start()) + 1
                    found.append(f"{relative}:{line}: includes {target}, "
                                 f"of layer {folder} above {layer}")
    return found


def main(arguments):
    arguments = arguments[1:]
    only = stamp = None
    while len(arguments) >= 2 and arguments[0] in ("--folder", "--stamp"):
        if arguments[0] == "--folder":
            only = arguments[1]
        else:
            stamp = arguments[1]
        arguments = arguments[2:]
    if len(arguments) < 2 or (only is None) != (stamp is None) or (only and only not in arguments[1:]):
        sys.stderr.write("usage: layers.py [--folder LAYER --stamp FILE] SOURCE_DIRECTORY LAYER...\n")
        return 2
    root, layers = arguments[0], arguments[1:]
    if stamp is not None and os.path.exists(stamp):
        os.remove(stamp)
    found = faults(root, layers, only)
    for fault in found:
        print(fault)
    if only is None:
        print(f"{len(found)} layer faults; layers, bottom to top: {' '.join(layers)}")
    elif not found:
        with open(stamp, "w", encoding="utf-8") as f:
            f.write(f"{only}: no include pointing up\n")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
