#!/usr/bin/env python3
"""Benchmarks of C generation, run by hand (not by ctest).

1. The time of molven, every phase and the writing of the C file
   ("-silent -noindent"), on generated valid modules of about LINES lines
   each (default 100000): units of types and of functions with every
   parameter mode, loops, traps and "case", then one process that calls
   them.  Reports the best of RUNS runs, by the clock and in processor time,
   and the lines per second.

2. The programs of programs/: each KELDAR program is compiled by molven and
   built at -O2 with the exception runtime, beside the hand-written C of the
   same algorithm (<name>_hand.c), with each C compiler (gcc and clang by
   default); the two must print the same line.  The builds of one program
   run in turn, ROUNDS times (the order reversed every other round), and
   each run's processor time is taken from its own resource usage; the
   report gives, per compiler, the median processor time of each and the
   first quartile, median and third quartile of the ratio generated / hand
   of the runs of one round.  With --against OTHER, each program is also
   compiled by the molven OTHER (an earlier build), whose builds run in the
   same rounds: the report then gives its ratios too, and those of the
   generated program against OTHER's.

Usage: generation_bench.py --molven BUILD/molven [--against BUILD/molven]
       [--runs N] [--rounds R] [--compilers gcc,clang] [--programs-only]
       [--only NAME]... [LINES ...]
(the libraries are read from the source tree's lib/, the runtime from
runtime/).
"""

import argparse
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
PROGRAMS = os.path.join(HERE, "programs")

# One unit of the program; "#" stands for its number.
UNIT = """\
   type COLOUR# is RED#, GREEN#, BLUE# end type

   type SHAPE# is CIRCLE# (R : NAT), BOX# (W, H : NAT), DOT# end type

   function NEXT# (C : COLOUR#) : COLOUR# is
      case C in
         RED# -> return GREEN#
      |  GREEN# -> return BLUE#
      |  BLUE# -> return RED#
      end case
   end function

   function AREA# (S : SHAPE#) : NAT is
      case S var A, B : NAT in
         CIRCLE# (A) -> return 3 * A * A
      |  BOX# (A, B) where A == B -> return A * A
      |  BOX# (A, B) -> return A * B
      |  DOT# -> return 0
      end case
   end function

   function STEP# (X : NAT, in var Y : NAT, out Z : NAT, out var W : NAT, in out V : NAT) is
      Y := Y + X;
      W := Y;
      W := W * 2;
      Z := W + V;
      V := V + 1
   end function

   function SUM# (X : NAT) : NAT is
      var I, S, Z, W, V : NAT in
         I := 0;
         S := 0;
         V := 0;
         loop L in
            if I > X then
               break L
            end if;
            STEP# (I, S, ?Z, ?W, !?V);
            S := S + Z + W;
            I := I + 1
         end loop;
         while I > 0 loop
            I := I - 1
         end loop;
         return S
      end var
   end function

   function QUOTIENT# [E : EXIT] (X, Y : NAT) : NAT is
      if Y == 0 then
         raise E
      end if;
      return X div Y
   end function

   function QUOTIENT# (X, Y : NAT) : NAT is
      trap E : EXIT -> return 0 in
         return QUOTIENT# [E] (X, Y)
      end trap
   end function

"""

MAIN = """\
   process MAIN [G : any] is
      G (NEXT0 (RED0), AREA0 (BOX0 (2, 3)), SUM0 (4), QUOTIENT0 (7, 0))
   end process

end module
"""


def program(lines):
    """A module of at least LINES lines, and its number of lines."""
    unit_lines = UNIT.count("\n")
    parts = ["module bench is\n\n"]
    written, n = 2, 0
    while written + MAIN.count("\n") < lines:
        parts.append(UNIT.replace("#", str(n)))
        written += unit_lines
        n += 1
    parts.append(MAIN)
    return "".join(parts), written + MAIN.count("\n")


def children_cpu():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def timed(command, cwd, env=None):
    """The clock and processor times of COMMAND, and its standard output."""
    cpu, start = children_cpu(), time.perf_counter()
    result = subprocess.run(command, cwd=cwd, env=env, capture_output=True, text=True)
    elapsed, cpu = time.perf_counter() - start, children_cpu() - cpu
    if result.returncode != 0:
        sys.exit(f"{' '.join(command)} failed ({result.returncode}):\n{result.stdout}{result.stderr}")
    return elapsed, cpu, result.stdout


def environment(work):
    env = {k: v for k, v in os.environ.items() if k not in ("KDRDIR", "VESK", "KDR_UPDATE")}
    os.symlink(os.path.join(SOURCE, "lib"), os.path.join(work, "lib"))
    return env


def bench_molven(molven, sizes, runs):
    print("molven -silent -noindent (every phase, writing C)")
    print(f"{'lines':>9} {'clock s':>9} {'cpu s':>9} {'lines/s (cpu)':>14}")
    for lines in sizes:
        work = tempfile.mkdtemp(prefix="molven_bench_")
        try:
            env = environment(work)
            text, count = program(lines)
            with open(os.path.join(work, "bench.kdr"), "w") as f:
                f.write(text)
            best = min((timed([molven, "-silent", "-noindent", "bench.kdr"], work, env) for _ in range(runs)),
                       key=lambda t: t[1])
            print(f"{count:>9} {best[0]:>9.3f} {best[1]:>9.3f} {count / best[1]:>14,.0f}")
        finally:
            shutil.rmtree(work, ignore_errors=True)


def run_cpu(path, cwd):
    """The processor time of one run of PATH, and its standard output."""
    with tempfile.TemporaryFile() as out:
        pid = os.fork()
        if pid == 0:
            try:
                os.chdir(cwd)
                os.dup2(out.fileno(), 1)
                os.execv(path, [path])
            finally:
                os._exit(127)
        _, status, usage = os.wait4(pid, 0)
        out.seek(0)
        text = out.read().decode(errors="replace")
    if status != 0:
        sys.exit(f"{path} failed ({status}):\n{text}")
    return usage.ru_utime + usage.ru_stime, text


def quartiles(values):
    """The first quartile, the median and the third quartile."""
    return statistics.quantiles(values, n=4, method="inclusive")


def build_program(molvens, name, compilers, work, env):
    """The builds of NAME per compiler: the program generated by each of
    MOLVENS, then the hand-written one."""
    runtime = os.path.join(SOURCE, "runtime")
    shutil.copy(os.path.join(PROGRAMS, name + ".kdr"), work)
    shutil.copy(os.path.join(PROGRAMS, name + "_hand.c"), work)
    include = ["-I", os.path.join(runtime, "predefined"), "-I", os.path.join(runtime, "exceptions")]
    sources = []
    for number, molven in enumerate(molvens):
        timed([molven, "-silent", "-noindent", name + ".kdr"], work, env)
        sources.append(f"{name}_{number}.c")
        os.replace(os.path.join(work, name + ".c"), os.path.join(work, sources[-1]))
    builds = []
    for compiler in compilers:
        paths = []
        for number, source in enumerate(sources):
            generated = f"generated_{number}_{compiler}"
            timed([compiler, "-O2", *include, "-o", generated, source,
                   os.path.join(runtime, "exceptions", "keldar_exceptions.c"),
                   os.path.join(runtime, "exceptions", "keldar_overflow_report.c"), "-lm"], work)
            paths.append(os.path.join(work, generated))
        hand = f"hand_{compiler}"
        timed([compiler, "-O2", "-o", hand, name + "_hand.c"], work)
        builds.append((compiler, paths, os.path.join(work, hand)))
    return builds


def ratio_line(label, compiler, numerator, denominator):
    ratios = [g / h for g, h in zip(numerator, denominator)]
    q1, median, q3 = quartiles(ratios)
    return (f"{label:<16} {compiler:<6} {statistics.median(numerator):>12.3f} "
            f"{statistics.median(denominator):>9.3f} {q1:>9.2f} {median:>7.2f} {q3:>6.2f}")


def bench_programs(molvens, rounds, compilers, only):
    print(f"\ngenerated programs against hand-written C at -O2, {rounds} rounds "
          "(processor time; ratio generated / hand per round)")
    if len(molvens) > 1:
        print("(\"against\": the program of the other molven against the hand-written one; "
              "\"new / old\": the generated program against the other molven's, the hand column its time)")
    print(f"{'program':<16} {'cc':<6} {'generated s':>12} {'hand s':>9} {'ratio q1':>9} {'median':>7} {'q3':>6}")
    names = sorted(n[:-4] for n in os.listdir(PROGRAMS) if n.endswith(".kdr"))
    for name in names:
        if only and name not in only:
            continue
        work = tempfile.mkdtemp(prefix="molven_bench_")
        try:
            env = environment(work)
            builds = build_program(molvens, name, compilers, work, env)
            paths = [path for _, generated, hand in builds for path in (*generated, hand)]
            times = {path: [] for path in paths}
            outputs = {}
            for round_number in range(rounds):
                for path in paths if round_number % 2 == 0 else reversed(paths):
                    cpu, outputs[path] = run_cpu(path, work)
                    times[path].append(cpu)
            for compiler, generated, hand in builds:
                for path in generated:
                    if outputs[path] != outputs[hand]:
                        sys.exit(f"{name} ({compiler}): the programs differ:\n{outputs[path]}{outputs[hand]}")
                print(ratio_line(name, compiler, times[generated[0]], times[hand]))
                for other in generated[1:]:
                    print(ratio_line("  against", compiler, times[other], times[hand]))
                    print(ratio_line("  new / old", compiler, times[generated[0]], times[other]))
        finally:
            shutil.rmtree(work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--molven", required=True, help="the molven program to time")
    parser.add_argument("--against", help="another molven whose programs run in the same rounds")
    parser.add_argument("--runs", type=int, default=3, help="runs of molven on each module, the best counting")
    parser.add_argument("--rounds", type=int, default=21, help="rounds of runs of the programs")
    parser.add_argument("--compilers", default="gcc,clang", help="the C compilers of the programs")
    parser.add_argument("--programs-only", action="store_true", help="time the programs only")
    parser.add_argument("--only", action="append", default=[], help="a program to time (all by default)")
    parser.add_argument("lines", nargs="*", type=int, default=[100000], help="sizes of the generated modules")
    options = parser.parse_args()
    molven = os.path.abspath(options.molven)
    if not options.programs_only:
        bench_molven(molven, options.lines, options.runs)
    compilers = [c for c in options.compilers.split(",") if shutil.which(c)]
    molvens = [molven] + ([os.path.abspath(options.against)] if options.against else [])
    bench_programs(molvens, options.rounds, compilers, options.only)
    return 0


if __name__ == "__main__":
    sys.exit(main())
