#!/usr/bin/env python3
"""Cost of syntax-error recovery as the errors double.

Each shape writes a module whose one function holds N lines with one fault
each (a correction of the parser, of the scanner, a run of invalid
characters), or a module holding one run of N bytes of NUL, at N, 2N, 4N
... and runs "molven -silent -analysis" on each (the parse stops
after it: the run is the parse and its recovery).  The sizes of one shape
run in turn, ROUNDS times (the order reversed every other round), each
run's processor time as GNU time reports it; the report gives per size the
first quartile, median and third quartile of the time and the peak memory,
and per doubling the quartiles of the ratio of the two sizes' times within
a round (about 2 when recovery costs each error its neighbourhood, 4 when
it costs the whole parse stack).  With --instructions, callgrind counts the
instructions of one more run of each size and their growths are printed
too (the same on a loaded machine).  Run by hand, not by ctest.

Usage: recovery_bench.py --molven BUILD/molven [--rounds R] [--only SHAPE]...
                         [--instructions] [N ...]
(the sizes default to each shape's own; the libraries are read from the
source tree's lib/).
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
GNU_TIME = "/usr/bin/time"  # scripts/setup.sh --side-by-side installs it


def lines_within(head, line, tail):
    """A writer of N times LINE between HEAD and TAIL."""
    def make(path, n):
        with open(path, "w") as f:
            f.write(head + f"{line}\n" * n + tail)
    return make


def function_of(line):
    """A module whose function F holds N times LINE."""
    return lines_within("module stress is\n   function F (X : NAT) : NAT is\n", "      " + line,
                        "      return 0\n   end function\nend module\n")


def module_of(line):
    """A module whose declarations are N times LINE."""
    return lines_within("module stress is\n", line, "end module\n")


def nul_run(path, n):
    with open(path, "wb") as f:
        f.write(b"module stress is\n")
        block = b"\0" * (1 << 20)
        for k in range(0, n, len(block)):
            f.write(block[:min(len(block), n - k)])
        f.write(b"\nend module\n")


# name, what each line holds, writer, default sizes
SHAPES = [
    ("correction", '"if X > 0 then return 1; end if;": "!=" inserted before "end"',
     function_of("if X > 0 then return 1; end if;"), (25000, 50000, 100000, 200000)),
    ("insertion", '"X := (X + 1;": ")" inserted before ";"',
     function_of("X := (X + 1;"), (25000, 50000, 100000, 200000)),
    ("character", '"X := X $ + 1;": the invalid "$" deleted', function_of("X := X $ + 1;"),
     (25000, 50000, 100000, 200000)),
    ("pair", '"X := X \\001\\001 + 1;": a run of two invalid characters deleted',
     function_of("X := X \x01\x01 + 1;"), (25000, 50000, 100000, 200000)),
    ("closer", '"X := ] X;": a stray "]" (candidates reduce the statements)',
     function_of("X := ] X;"), (2500, 5000, 10000, 20000)),
    ("stray-end", '"end" a line in a module: each replaced, the declarations grow',
     module_of("end"), (8000, 16000, 32000, 64000)),
    ("stray-paren", '")" a line in a module: each replaced by ", X", the imports grow',
     module_of(")"), (8000, 16000, 32000, 64000)),
    ("end-after-function", '"function F is end function end": a stray "end" after each function',
     module_of("function F is end function end"), (8000, 16000, 32000, 64000)),
    ("statement-end", '"X := 1; end": a stray "end" after each statement',
     function_of("X := 1; end"), (8000, 16000, 32000, 64000)),
    ("statement-then", '"then X := 1;": a "then" out of place before each statement',
     function_of("then X := 1;"), (8000, 16000, 32000, 64000)),
    ("missing-is", '"function F return 0 end function": no "is"',
     module_of("function F return 0 end function"), (8000, 16000, 32000, 64000)),
    ("nul-run", "N bytes of NUL, one run", nul_run, (12500000, 25000000, 50000000, 100000000)),
]


def measured(molven, work, env):
    """Processor seconds and peak resident memory (MB) of one run."""
    with tempfile.NamedTemporaryFile(mode="r") as report:
        subprocess.run([GNU_TIME, "-f", "%U %S %M", "-o", report.name, molven, "-silent", "-analysis",
                        "stress.kdr"], cwd=work, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        user, system, peak = report.read().split()[-3:]
    return float(user) + float(system), int(peak) / 1024


def instructions(molven, work, env):
    """Millions of instructions of one run, counted by callgrind."""
    with tempfile.TemporaryDirectory() as scratch:
        result = subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={scratch}/out", molven,
                                 "-silent", "-analysis", "stress.kdr"], cwd=work, env=env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    counted = [line for line in result.stderr.splitlines() if "Collected :" in line]
    return int(counted[-1].split()[-1]) / 1e6


def quartiles(values):
    if len(values) < 2:
        return values[0], values[0], values[0]
    q1, median, q3 = statistics.quantiles(values, n=4, method="inclusive")
    return q1, median, q3


def bench(molven, name, about, make, sizes, rounds, counting):
    env = {k: v for k, v in os.environ.items() if k not in ("KDRDIR", "VESK", "KDR_UPDATE")}
    works = []
    try:
        for n in sizes:
            work = tempfile.mkdtemp(prefix="molven_recovery_bench_")
            works.append(work)
            os.symlink(os.path.join(SOURCE, "lib"), os.path.join(work, "lib"))
            make(os.path.join(work, "stress.kdr"), n)
        times = [[] for _ in sizes]
        peaks = [[] for _ in sizes]
        for r in range(rounds):
            order = range(len(sizes)) if r % 2 == 0 else reversed(range(len(sizes)))
            for k in order:
                seconds, peak = measured(molven, works[k], env)
                times[k].append(seconds)
                peaks[k].append(peak)
        counts = [instructions(molven, work, env) for work in works] if counting else None
    finally:
        for work in works:
            shutil.rmtree(work, ignore_errors=True)
    print(f"{name}: {about}")
    for k, n in enumerate(sizes):
        q1, median, q3 = quartiles(times[k])
        line = f"  {n:>10,}  {q1:7.3f} {median:7.3f} {q3:7.3f} s  {statistics.median(peaks[k]):7.1f} MB"
        if counting:
            line += f"  {counts[k]:10.1f} M instructions"
        if k > 0:
            ratios = [b / a for a, b in zip(times[k - 1], times[k]) if a > 0]
            r1, rm, r3 = quartiles(ratios)
            line += f"   time x {r1:.2f} {rm:.2f} {r3:.2f}"
            if counting:
                line += f", instructions x {counts[k] / counts[k - 1]:.2f}"
        print(line, flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--molven", required=True, help="the molven program to time")
    parser.add_argument("--rounds", type=int, default=5, help="interleaved runs of each size")
    parser.add_argument("--only", action="append", metavar="SHAPE", help="a shape to run (repeatable)")
    parser.add_argument("--instructions", action="store_true", help="also count instructions (callgrind)")
    parser.add_argument("sizes", nargs="*", type=int, help="the sizes, instead of each shape's own")
    options = parser.parse_args()
    molven = os.path.abspath(options.molven)
    print("size  processor time (first quartile, median, third quartile)  median peak memory;"
          " per doubling the quartiles of the ratio of times within a round")
    for name, about, make, sizes in SHAPES:
        if options.only and name not in options.only:
            continue
        bench(molven, name, about, make, tuple(options.sizes) or sizes, options.rounds, options.instructions)
    return 0


if __name__ == "__main__":
    sys.exit(main())
