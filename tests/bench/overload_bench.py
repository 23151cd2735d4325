#!/usr/bin/env python3
"""Benchmark of type checking on names with many overloads, run by hand (not
by ctest).

Generates, for each N, one valid module of N enumerated types T each "with
==, STRING", N list types L of them "with LENGTH, MEMBER, APPEND", and N
functions each returning LENGTH (APPEND (X, X)) for an X of one list type.
Every scheme function (NIL, CONS, HEAD, APPEND, ...) then has N overloads,
and a NIL may be of any of the N list types.  Times "molven -silent
-analysis" (best of RUNS runs, processor time and peak memory) and how the
time grows from one N to the next: about 2 for twice as many types while
typing stays linear, 4 if each call looked at every overload of its name.

Usage: overload_bench.py --molven BUILD/molven [--runs N] [N ...]
(the libraries are read from the source tree's lib/).
"""

import argparse
import os
import resource
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))


def program(n):
    lines = ["module bench is"]
    lines += ["   type T%d is A%d, B%d with ==, STRING end type" % (i, i, i) for i in range(n)]
    lines += ["   type L%d is list of T%d with LENGTH, MEMBER, APPEND end type" % (i, i)
              for i in range(n)]
    lines += ["   function F%d (X : L%d) : NAT is return LENGTH (APPEND (X, X)) end function"
              % (i, i) for i in range(n)]
    lines.append("end module")
    return "\n".join(lines) + "\n"


def run(molven, work, env):
    """Processor time (s) and peak memory (MB) of one analysis."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    result = subprocess.run([molven, "-silent", "-analysis", "bench.kdr"], cwd=work, env=env,
                            capture_output=True, text=True)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if result.returncode != 0:
        sys.exit("molven failed:\n" + result.stdout + result.stderr)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return cpu, after.ru_maxrss / 1024


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--molven", required=True)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("sizes", nargs="*", type=int, default=[300, 600, 1200])
    args = parser.parse_args()
    molven = os.path.abspath(args.molven)
    env = {k: v for k, v in os.environ.items() if k not in ("KDRDIR", "VESK", "KDR_UPDATE")}
    print("%6s %10s %12s %8s" % ("N", "time (s)", "memory (MB)", "growth"))
    previous = None
    for n in args.sizes:
        with tempfile.TemporaryDirectory() as work:
            os.symlink(os.path.join(SOURCE, "lib"), os.path.join(work, "lib"))
            with open(os.path.join(work, "bench.kdr"), "w") as f:
                f.write(program(n))
            times = [run(molven, work, env) for _ in range(args.runs)]
        best = min(t for t, _ in times)
        memory = max(m for _, m in times)
        growth = "%.2f" % (best / previous) if previous else ""
        print("%6d %10.3f %12.0f %8s" % (n, best, memory, growth), flush=True)
        previous = best


if __name__ == "__main__":
    main()
