#!/usr/bin/env python3
"""Checks that the installed HISTORY.txt explains every item that molven's
messages point to ("see item #N of $KDRDIR/HISTORY.txt"): the items named
in the compiler's sources, and the one that the installed molven prints
after an operator-priority warning, must each have their heading
"Item #N:" at the start of a line of DIR/HISTORY.txt.

Usage: history.py --install DIR
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
POINTER = re.compile(r"see item #(\d+) of \$KDRDIR/HISTORY\.txt")
# "2 * N ** 2" was (2 * N) ** 2 before the priorities changed.
CHANGED_PRIORITY = """module m is
   function F (N : NAT) : NAT is
      return 2 * N ** 2
   end function
end module
"""


def items_in_sources():
    """The item numbers that the C and C++ sources of the top folders with
    a CMakeLists.txt (the compiler, its runtime and tools) point to."""
    found = set()
    for top in sorted(os.listdir(ROOT)):
        if not os.path.isfile(os.path.join(ROOT, top, "CMakeLists.txt")):
            continue
        for folder, _, files in os.walk(os.path.join(ROOT, top)):
            for name in files:
                if name.endswith((".cpp", ".h", ".c")):
                    with open(os.path.join(folder, name), errors="replace") as f:
                        found.update(int(n) for n in POINTER.findall(f.read()))
    return found


def items_printed(install):
    """The item numbers that the installed molven prints after a
    priority warning."""
    with tempfile.TemporaryDirectory(prefix="kdr_history_") as work:
        with open(os.path.join(work, "m.kdr"), "w") as f:
            f.write(CHANGED_PRIORITY)
        env = dict(os.environ, KDRDIR=install)
        env.pop("KDR_UPDATE", None)
        done = subprocess.run([os.path.join(install, "bin", "molven"), "-silent", "-analysis", "m.kdr"],
                              cwd=work, env=env, capture_output=True, text=True)
    return {int(n) for n in POINTER.findall(done.stdout)}, done.stdout


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--install", required=True, help="molven installation (what KDRDIR points at)")
    install = os.path.abspath(parser.parse_args().install)
    problems = []
    printed, output = items_printed(install)
    if not printed:
        problems.append("molven printed no pointer to HISTORY.txt after a priority warning:\n" + output)
    in_sources = items_in_sources()
    if not in_sources:
        problems.append("no source points to HISTORY.txt: the scan of the sources is broken")
    history = os.path.join(install, "HISTORY.txt")
    try:
        with open(history) as f:
            headings = {int(n) for n in re.findall(r"^Item #(\d+):", f.read(), re.MULTILINE)}
    except OSError as e:
        problems.append(f"{history}: {e.strerror}")
        headings = set()
    for item in sorted(printed | in_sources):
        if item not in headings:
            problems.append(f"{history} has no heading \"Item #{item}:\"")
    for problem in problems:
        print(problem)
    print(f"{'FAIL' if problems else 'ok'}: items {sorted(printed | in_sources)} of {sorted(headings)}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
