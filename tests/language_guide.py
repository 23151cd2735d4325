#!/usr/bin/env python3
"""Compiles and runs every example of docs/language.md as examples.py does
those of examples/: each program is compiled by the installed molven, its C
built with "cc -Wall -Wextra" (no diagnostic allowed) and run, and it must
end with status 0 (or the one that the block gives) and print exactly the
output block that the guide shows after it.

How the guide marks its examples: a fenced block whose info string is
"keldar NAME" is the file NAME.kdr; the first fenced block after it that is
marked "output" holds what the program prints.  "output status=N" says that
the program ends with status N as a shell gives it (143 for signal 15)
instead of 0.  A "keldar" block followed by
another "keldar" block before any "output" block is a file that the next
program needs (a module it imports, a library it includes): it is written
beside that program only.  Every fenced block carries an info string, so that
no KELDAR text escapes the test unmarked ("text" and "sh" blocks are not run).

Usage: language_guide.py --install DIR [--guide FILE]
"""

import argparse
import os
import re
import shutil
import sys
import tempfile

from examples import build_and_run

GUIDE = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "docs", "language.md")
FENCE = re.compile(r"^```(.*)$")


def fenced_blocks(text):
    """The fenced blocks of TEXT: (line of the opening fence, info string,
    content).  A fence left open is a ValueError, as is every fault of the
    marks that programs() finds."""
    blocks, lines = [], text.split("\n")
    i = 0
    while i < len(lines):
        opening = FENCE.match(lines[i])
        if opening:
            start = i
            i += 1
            while i < len(lines) and lines[i] != "```":
                i += 1
            if i == len(lines):
                raise ValueError(f"line {start + 1}: fenced block never closed")
            blocks.append((start + 1, opening.group(1).strip(), "\n".join(lines[start + 1:i]) + "\n"))
        i += 1
    return blocks


def output_status(line, words):
    """The status that the words of an "output" block's info string give."""
    status = 0
    for word in words[1:]:
        match = re.fullmatch(r"status=([0-9]+)", word)
        if match is None:
            raise ValueError(f"line {line}: an output block is marked \"output [status=N]\", not "
                             f"\"{' '.join(words)}\"")
        status = int(match.group(1))
    return status


def programs(blocks):
    """The programs that the blocks show: (line, name, {file: text}, expected
    output, expected status), each with the files written before it since
    the previous one."""
    found, files = [], {}
    for line, info, content in blocks:
        words = info.split()
        if not words:
            raise ValueError(f"line {line}: fenced block without an info string (keldar NAME, output, text, sh)")
        if words[0] == "keldar":
            if len(words) != 2 or not re.fullmatch(r"[A-Za-z][A-Za-z0-9_]*", words[1]):
                raise ValueError(f"line {line}: a keldar block is marked \"keldar NAME\", not \"{info}\"")
            if words[1] + ".kdr" in files:
                raise ValueError(f"line {line}: {words[1]}.kdr given twice for one program")
            files[words[1] + ".kdr"] = (line, content)
            last = words[1]
        elif words[0] == "output":
            if not files:
                raise ValueError(f"line {line}: output block with no keldar block before it")
            found.append((files[last + ".kdr"][0], last, {f: c for f, (_, c) in files.items()}, content,
                          output_status(line, words)))
            files = {}
    if files:
        raise ValueError(f"line {min(l for l, _ in files.values())}: keldar blocks with no output block after them")
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--install", required=True, help="molven installation (what KDRDIR points at)")
    parser.add_argument("--guide", default=GUIDE, help="the guide (default: docs/language.md)")
    arguments = parser.parse_args()
    install = os.path.abspath(arguments.install)
    with open(arguments.guide) as f:
        text = f.read()
    try:
        shown = programs(fenced_blocks(text))
    except ValueError as problem:
        print(f"{arguments.guide}: {problem}")
        return 1
    if not shown:
        print(f"{arguments.guide}: no example found")
        return 1
    failures = []
    for line, name, files, expected, status in shown:
        work = tempfile.mkdtemp(prefix="kdr_guide_")
        try:
            for file, content in files.items():
                with open(os.path.join(work, file), "w") as f:
                    f.write(content)
            problems, printed = build_and_run(name, install, work, status)
        finally:
            shutil.rmtree(work, ignore_errors=True)
        if not problems and printed != expected:
            problems = [f"printed:\n{printed}the guide shows:\n{expected}"]
        where = f"{os.path.basename(arguments.guide)}:{line}: {name}"
        print(f"{'FAIL' if problems else 'ok'}: {where}")
        failures += [f"{where}: {problem}" for problem in problems]
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
