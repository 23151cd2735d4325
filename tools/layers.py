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

The includes are read as the preprocessor reads them: lines joined where a
backslash ends one, comments taken as blanks, the directive's "#" also
written "%:" (and, in C files, "??=" and "??/" as "#" and a backslash).
An include's path is normalised and followed through links before its
layer is decided ("base/../codegen/x.h" is of codegen), and each place it
may name counts: the including file's folder, for a quoted path, unless
the file is found there, and the source root.  Refused too: an include
whose name is no literal path ("#include HEADER", where what the macro
names is not seen here), and a path that leads out of the source tree
("tree/../../main/codegen/x.h" names another tree, or this one through the
name of its folder).

With --folder, only the files of that one layer are checked, and FILE is
written when they hold no fault: the build runs it so on each layer before
compiling the layer's library, so that an include pointing up fails the
build itself.
"""

import bisect
import functools
import os
import re
import sys

SOURCE_SUFFIXES = (".c", ".cpp", ".h", ".hpp", ".inc")
# Files that a C compiler may read, in which C99 replaces trigraphs.
C_SUFFIXES = (".c", ".h")
# Folders that are not part of the compiler's code.
OUTSIDE = {"tools", "tests", "build", "install"}

# A backslash that ends a line (blanks may follow it): the line goes on.
SPLICE = re.compile(r"\\[ \t\f\v]*\r?\n")
# Comments, which are blanked, and the literals that may hold a "/*" or a
# "//" that opens none: raw strings (blanked too: they may span lines),
# strings and characters.
LEXEMES = re.compile(r"//[^\n]*|/\*.*?(?:\*/|\Z)"
                     r'|(?<![A-Za-z0-9_])(?:u8|[uUL])?R"([^ ()\\\t\v\f\n]{0,16})\(.*?\)\1"'
                     r'|"(?:[^"\\\n]|\\.)*"'
                     r"|'(?:[^'\\\n]|\\.)*'", re.S)
DIRECTIVE = re.compile(r"^[ \t\f\v]*(?:#|%:)[ \t\f\v]*(?:include_next|include|import)\b[ \t\f\v]*(.*)$", re.M)
LITERAL = re.compile(r'"([^"\n]*)"|<([^>\n]*)>')


def top_folder(relative):
    return relative.split("/", 1)[0]


def sources(root, folder):
    """Paths (relative to ROOT) of the checked files of FOLDER."""
    for directory, subdirectories, files in os.walk(os.path.join(root, folder)):
        subdirectories[:] = [d for d in subdirectories if not d.startswith(".")]
        for name in files:
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.relpath(os.path.join(directory, name), root)


def blank(match):
    """A comment or raw string as blanks of its length, newlines included
    (a comment across lines joins them, as the preprocessor's blank does),
    so that offsets stay; another literal as it is."""
    lexeme = match.group(0)
    return lexeme if match.group(1) is None and lexeme[0] in "\"'" else " " * len(lexeme)


def directives(text):
    """(line, what follows the directive's name) of each include of TEXT."""
    # The lines spliced, with the offsets where a line was joined.
    pieces, joined, position, length = [], [], 0, 0
    for match in SPLICE.finditer(text):
        pieces.append(text[position:match.start()])
        length += match.start() - position
        joined.append(length)
        position = match.end()
    pieces.append(text[position:])
    text = "".join(pieces)
    for match in DIRECTIVE.finditer(LEXEMES.sub(blank, text)):
        offset = match.start()
        line = text.count("\n", 0, offset) + bisect.bisect_right(joined, offset) + 1
        yield line, match.group(1).rstrip()


def with_trigraphs(text):
    """TEXT as C99 reads it: the trigraphs of "#" and of the backslash
    replaced (the others make no directive)."""
    return text.replace("??=", "#").replace("??/", "\\")


def leads_out(path):
    return os.path.isabs(path) or path == ".." or path.startswith("../")


@functools.lru_cache(maxsize=None)
def real_place(root, lexical):
    """LEXICAL (relative to ROOT, inside it) through links, relative to the
    real ROOT; as it is when a link leads out of the tree."""
    real = os.path.relpath(os.path.realpath(os.path.join(root, lexical)), os.path.realpath(root))
    return lexical if leads_out(real) else real


@functools.lru_cache(maxsize=None)
def is_file(path):
    return os.path.isfile(path)


def included_places(root, relative, target, quoted):
    """What the include of TARGET in file RELATIVE (both relative to ROOT)
    may name: paths relative to ROOT, normalised and through links, or
    None for one that leads out of the source tree."""
    candidates = [target]
    if quoted and not os.path.isabs(target):
        beside = os.path.join(os.path.dirname(relative), target)
        candidates = [beside] if is_file(os.path.join(root, beside)) else [beside, target]
    for candidate in candidates:
        lexical = os.path.normpath(candidate)
        yield None if leads_out(lexical) else real_place(root, lexical)


def include_faults(root, relative, layer, text, rank):
    """(line, fault) of each include of TEXT, the text of file RELATIVE of
    LAYER, that points up or that cannot be checked."""
    for line, rest in directives(text):
        literal = LITERAL.match(rest)
        if literal is None:
            yield line, f"includes {rest or 'nothing'}, which is no literal path"
            continue
        quoted = literal.group(1) is not None
        target = literal.group(1) if quoted else literal.group(2)
        for place in included_places(root, relative, target, quoted):
            if place is None:
                yield line, f"includes {target}, which leads out of the source tree"
                break
            folder = top_folder(place) if "/" in place else None
            if folder in rank and rank[folder] > rank[layer]:
                yield line, f"includes {target}, of layer {folder} above {layer}"
                break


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
            readings = [text, with_trigraphs(text)] if relative.endswith(C_SUFFIXES) and "??" in text else [text]
            seen = set()
            for reading in readings:
                for line, fault in include_faults(root, relative, layer, reading, rank):
                    if (line, fault) not in seen:
                        seen.add((line, fault))
                        found.append(f"{relative}:{line}: {fault}")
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
