#!/usr/bin/env python3
"""The wiring of a grammar's semantic actions, which go by number.

Usage: grammar_actions.py last GRAMMAR OUTPUT
       grammar_actions.py check GRAMMAR SOURCE...

The productions of GRAMMAR are the lines "NUMBER ACTION lhs ::= ..." (see
front_end/keldar.grammar); ACTION is the production's number, or 0 for a
rule without action.

"last" writes into OUTPUT the declaration of LAST_ACTION, the highest action
number, which the frame of the actions includes (the build runs it whenever
the grammar changes); OUTPUT is left untouched when it already says so.

"check" reads the action group SOURCEs (with the headers they share) and
checks that every action number of the grammar has exactly one "case" among
them, and that no numbered "case" names a number that is no action.  Prints
each fault and exits with status 1 when there is one.
"""

import os
import re
import sys

PRODUCTION = re.compile(r"^(\d+)\s+(\d+)\s+\S+\s+::=", re.M)
CASE = re.compile(r"\bcase\s+(\d+)\s*:")
COMMENT = re.compile(r"//.*$", re.M)


def actions(grammar):
    """The action numbers of GRAMMAR's productions (0 excluded), each with
    the line of its production."""
    with open(grammar, encoding="utf-8") as f:
        text = f.read()
    found = {}
    for match in PRODUCTION.finditer(text):
        action = int(match.group(2))
        if action != 0:
            found[action] = text.count("\n", 0, match.start()) + 1
    return found


def cases(source):
    """The numbered case labels of SOURCE, outside comments, with lines."""
    with open(source, encoding="utf-8") as f:
        lines = f.read().splitlines()
    for number, line in enumerate(lines, 1):
        for match in CASE.finditer(COMMENT.sub("", line)):
            yield int(match.group(1)), number


def faults(grammar, sources):
    numbers = actions(grammar)
    where = {}
    for source in sources:
        for action, line in cases(source):
            where.setdefault(action, []).append(f"{os.path.basename(source)}:{line}")
    found = []
    for action, line in sorted(numbers.items()):
        places = where.get(action, [])
        if not places:
            found.append(f"action {action} (grammar line {line}) has no case")
        elif len(places) > 1:
            found.append(f"action {action} has {len(places)} cases: {', '.join(places)}")
    for action, places in sorted(where.items()):
        if action not in numbers:
            found.append(f"case {action} ({', '.join(places)}) is no action of the grammar")
    return found, numbers


def write_last(grammar, output):
    numbers = actions(grammar)
    if not numbers:
        sys.stderr.write(f"{grammar}: no production with an action\n")
        return 1
    text = ("// Written by tools/grammar_actions.py from the grammar: the highest action\n"
            "// number.\n"
            f"constexpr QZINT LAST_ACTION = {max(numbers)};\n")
    try:
        with open(output, encoding="utf-8") as f:
            if f.read() == text:
                return 0
    except OSError:
        pass
    with open(output, "w", encoding="utf-8") as f:
        f.write(text)
    return 0


def main(arguments):
    if len(arguments) == 4 and arguments[1] == "last":
        return write_last(arguments[2], arguments[3])
    if len(arguments) >= 4 and arguments[1] == "check":
        found, numbers = faults(arguments[2], arguments[3:])
        for fault in found:
            print(fault)
        print(f"{len(found)} action faults; {len(numbers)} actions, the last {max(numbers, default=0)}")
        return 1 if found else 0
    sys.stderr.write("usage: grammar_actions.py last GRAMMAR OUTPUT\n"
                     "       grammar_actions.py check GRAMMAR SOURCE...\n")
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
