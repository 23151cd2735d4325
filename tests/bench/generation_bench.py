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
   same algorithm (<name>_hand.c); both must print the same line.  Reports
   the best processor time of each over RUNS runs and their ratio.

Usage: generation_bench.py --molven BUILD/molven [--runs N] [LINES ...]
(the libraries are read from the source tree's lib/, the runtime from
runtime/).
"""

import argparse
import os
import resource
import shutil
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


def bench_programs(molven, runs):
    print("\ngenerated programs against hand-written C, both at -O2 (best processor time)")
    print(f"{'program':<16} {'generated s':>12} {'hand s':>9} {'ratio':>7}")
    runtime = os.path.join(SOURCE, "runtime")
    for name in sorted(n[:-4] for n in os.listdir(PROGRAMS) if n.endswith(".kdr")):
        work = tempfile.mkdtemp(prefix="molven_bench_")
        try:
            env = environment(work)
            shutil.copy(os.path.join(PROGRAMS, name + ".kdr"), work)
            shutil.copy(os.path.join(PROGRAMS, name + "_hand.c"), work)
            timed([molven, "-silent", "-noindent", name + ".kdr"], work, env)
            include = ["-I", os.path.join(runtime, "predefined"), "-I", os.path.join(runtime, "exceptions")]
            timed(["cc", "-O2", *include, "-o", "generated", name + ".c",
                   os.path.join(runtime, "exceptions", "keldar_exceptions.c"), "-lm"], work)
            timed(["cc", "-O2", "-o", "hand", name + "_hand.c"], work)
            generated = min((timed(["./generated"], work) for _ in range(runs)), key=lambda t: t[1])
            hand = min((timed(["./hand"], work) for _ in range(runs)), key=lambda t: t[1])
            if generated[2] != hand[2]:
                sys.exit(f"{name}: the programs differ:\n{generated[2]}{hand[2]}")
            print(f"{name:<16} {generated[1]:>12.3f} {hand[1]:>9.3f} {generated[1] / hand[1]:>7.2f}")
        finally:
            shutil.rmtree(work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--molven", required=True, help="the molven program to time")
    parser.add_argument("--runs", type=int, default=3, help="runs of each, the best counting")
    parser.add_argument("lines", nargs="*", type=int, default=[100000], help="sizes of the generated modules")
    options = parser.parse_args()
    molven = os.path.abspath(options.molven)
    bench_molven(molven, options.lines, options.runs)
    bench_programs(molven, options.runs)
    return 0


if __name__ == "__main__":
    sys.exit(main())
