#!/usr/bin/env python3
"""Runs the programs of examples/ as the README tells a user to: each
<name>.kdr is compiled by the installed molven (KDRDIR set, so the C file is
indented), with the C of its external types and functions, <name>.tkd and
<name>.fkd, beside it when they exist; the C file is built with
"cc -Wall -Wextra" against the installed headers and exception runtime (no
diagnostic allowed) and run; the program must end with status 0 and print
exactly <name>.out.

Usage: examples.py --install DIR
"""

import argparse
import glob
import os
import shutil
import subprocess
import sys
import tempfile

EXAMPLES = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "examples")


def build_and_run(name, install, work, status=0):
    """Builds the module NAME, whose NAME.kdr (with the NAME.tkd and NAME.fkd
    it needs) is in WORK, as the README tells a user to, and runs it: the
    problems found (a step that fails or prints anything, a program that does
    not end with STATUS, as a shell gives it: 128 and the signal's number
    for a signal) and what the program printed."""
    env = dict(os.environ, KDRDIR=install)
    for variable in ("VESK", "KDR_UPDATE"):
        env.pop(variable, None)
    steps = [[os.path.join(install, "bin", "molven"), "-silent", name + ".kdr"],
             ["cc", "-Wall", "-Wextra", "-I", os.path.join(install, "incl"), name + ".c",
              os.path.join(install, "lib", "keldar_exceptions.o"), "-lm", "-o", name]]
    for step in steps:
        done = subprocess.run(step, cwd=work, env=env, capture_output=True, text=True)
        if done.returncode != 0 or done.stdout or done.stderr:
            return [f"{' '.join(step)}: status {done.returncode}\n{done.stdout}{done.stderr}"], ""
    run = subprocess.run(["./" + name], cwd=work, capture_output=True, text=True, timeout=60)
    ended = 128 - run.returncode if run.returncode < 0 else run.returncode
    if ended != status:
        return [f"{name}: status {ended}, printed:\n{run.stdout}{run.stderr}"], run.stdout
    return [], run.stdout


def check(source, install, work):
    """The problems of the example SOURCE, built in WORK."""
    name = os.path.basename(source)[:-len(".kdr")]
    shutil.copy(source, work)
    for external in (".tkd", ".fkd"):
        if os.path.exists(source[:-len(".kdr")] + external):
            shutil.copy(source[:-len(".kdr")] + external, work)
    problems, printed = build_and_run(name, install, work)
    with open(source[:-len(".kdr")] + ".out") as f:
        expected = f.read()
    if not problems and printed != expected:
        problems = [f"{name}: printed:\n{printed}expected:\n{expected}"]
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--install", required=True, help="molven installation (what KDRDIR points at)")
    install = os.path.abspath(parser.parse_args().install)
    failures = []
    for source in sorted(glob.glob(os.path.join(EXAMPLES, "*.kdr"))):
        work = tempfile.mkdtemp(prefix="kdr_example_")
        try:
            problems = check(source, install, work)
        finally:
            shutil.rmtree(work, ignore_errors=True)
        print(f"{'FAIL' if problems else 'ok'}: {os.path.basename(source)}")
        failures += problems
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
