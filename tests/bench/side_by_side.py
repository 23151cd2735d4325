#!/usr/bin/env python3
"""Side-by-side timing of the front end against two fast peers on equal work.

Generates FUNCTIONS functions (default 7000) doing the same computation in
KELDAR, C and Lua, then times, on the same machine and one after the other:

  molven -silent -depend M.kdr   (scan, parse and build the whole tree)
  tcc -c m.c                     (compile the C functions to an object file)
  luac -p m.lua                  (parse the Lua functions to byte code)

Each command runs RUNS times (default 5); the fastest elapsed time counts
(it includes starting the command under GNU time, a millisecond or so),
and beside it the least processor time (user and system) of the runs,
which a busy machine disturbs less.  Then the largest peak resident memory
of the runs is shown, and, with
--instructions, the instructions the command executes as counted by
callgrind (repeatable on a shared machine, where elapsed times are not).

Usage: side_by_side.py MOLVEN [--functions N] [--runs N] [--instructions]
(MOLVEN: a Release build's molven).  When tcc or luac is missing, the
script installs them with scripts/setup.sh --side-by-side; the test suite
never needs them.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

# One function of each language (17 lines of KELDAR, 16 of C and Lua); "#"
# is its number, "@" the number of the function it calls.
KELDAR = """\
function Reduce_Value_# (Start_Value : NAT, Step_Count : NAT) : NAT is
  var Remaining : NAT, Total : NAT in
    Remaining := Start_Value + Step_Count * 2;
    Total := 0;
    while Remaining > 0 loop
      if Remaining mod 2 == 0 then
        Total := Total + Remaining div 2
      elsif Remaining mod 3 == 0 then
        Total := Total + Reduce_Value_@ (Remaining, 1)
      else
        Total := Total - 1
      end if;
      Remaining := Remaining - 1
    end loop;
    return Total
  end var
end function
"""

C = """\
unsigned reduce_value_#(unsigned start_value, unsigned step_count) {
  unsigned remaining, total;
  remaining = start_value + step_count * 2;
  total = 0;
  while (remaining > 0) {
    if (remaining % 2 == 0) {
      total = total + remaining / 2;
    } else if (remaining % 3 == 0) {
      total = total + reduce_value_@(remaining, 1);
    } else {
      total = total - 1;
    }
    remaining = remaining - 1;
  }
  return total;
}
"""

LUA = """\
function reduce_value_#(start_value, step_count)
  local remaining, total
  remaining = start_value + step_count * 2
  total = 0
  while remaining > 0 do
    if remaining % 2 == 0 then
      total = total + remaining // 2
    elseif remaining % 3 == 0 then
      total = total + reduce_value_@(remaining, 1)
    else
      total = total - 1
    end
    remaining = remaining - 1
  end
  return total
end
"""

BASE = {
    "kdr": "function Reduce_Value_0 (Start_Value : NAT, Step_Count : NAT) : NAT is\n"
           "  return Start_Value + Step_Count\nend function\n\n",
    "c": "unsigned reduce_value_0(unsigned start_value, unsigned step_count) {\n"
         "  return start_value + step_count;\n}\n\n",
    "lua": "function reduce_value_0(start_value, step_count)\n  return start_value + step_count\nend\n\n",
}


def generate(directory, functions):
    paths = {}
    for suffix, text, head, tail in (
        ("kdr", KELDAR, "module M is\n\n", "end module\n"),
        ("c", C, "", ""),
        ("lua", LUA, "", ""),
    ):
        parts = [head, BASE[suffix]]
        for n in range(1, functions + 1):
            parts.append(text.replace("#", str(n)).replace("@", str(n - 1)))
        parts.append(tail)
        path = os.path.join(directory, ("M." if suffix == "kdr" else "m.") + suffix)
        with open(path, "w") as f:
            f.write("".join(parts))
        paths[suffix] = path
    return paths


def measure(command, cwd, runs):
    """Fastest elapsed time, least processor time and largest peak resident
    memory (KiB) of the runs, the last two as GNU time reports them for the
    command alone."""
    best, processor, peak = None, None, 0
    for _ in range(runs):
        with tempfile.NamedTemporaryFile(mode="r") as report:
            start = time.perf_counter()
            run = subprocess.run(["/usr/bin/time", "-o", report.name, "-f", "%M %U %S"] + command, cwd=cwd,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
            elapsed = time.perf_counter() - start
            if run.returncode != 0:
                sys.exit("%s failed (status %d):\n%s" % (" ".join(command), run.returncode, run.stderr))
            rss, user, system = report.read().split()[-3:]
        seconds = float(user) + float(system)
        best = elapsed if best is None else min(best, elapsed)
        processor = seconds if processor is None else min(processor, seconds)
        peak = max(peak, int(rss))
    return best, processor, peak


def instructions(command, cwd):
    with tempfile.TemporaryDirectory() as out:
        run = subprocess.run(
            ["valgrind", "--tool=callgrind", "--callgrind-out-file=" + os.path.join(out, "cg")] + command,
            cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        match = re.search(r"Collected : (\d+)", run.stderr)
        return int(match.group(1)) if match else None


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("molven")
    parser.add_argument("--functions", type=int, default=7000)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--instructions", action="store_true")
    args = parser.parse_args()
    molven = os.path.abspath(args.molven)
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
    tools = lambda: (shutil.which("tcc"), shutil.which("luac") or shutil.which("luac5.4"))
    if (None in tools() or not os.path.exists("/usr/bin/time")
            or (args.instructions and not shutil.which("valgrind"))):
        subprocess.run(["bash", os.path.join(root, "scripts", "setup.sh"), "--side-by-side"], check=True)
    tcc, luac = tools()
    if not tcc or not luac:
        sys.exit("tcc and luac could not be installed")
    library = os.path.join(root, "lib")
    with tempfile.TemporaryDirectory() as work:
        paths = generate(work, args.functions)
        shutil.copytree(os.path.abspath(library), os.path.join(work, "lib"))
        commands = [
            ("molven -silent -depend", [molven, "-silent", "-depend", "M.kdr"], paths["kdr"]),
            ("tcc -c", [tcc, "-c", "m.c", "-o", "m.o"], paths["c"]),
            ("luac -p", [luac, "-p", "m.lua"], paths["lua"]),
        ]
        print("%d functions; load average %.1f" % (args.functions, os.getloadavg()[0]))
        print("%-24s %9s %8s %9s %10s %10s %14s" % ("command", "lines", "bytes", "elapsed", "processor",
                                                     "peak KiB", "instructions"))
        for name, command, path in commands:
            with open(path, "rb") as f:
                data = f.read()
            seconds, processor, peak = measure(command, work, args.runs)
            count = instructions(command, work) if args.instructions else None
            print("%-24s %9d %8d %9.4f %10.2f %10d %14s" % (name, data.count(b"\n"), len(data), seconds, processor,
                                                          peak, "-" if count is None else "{:,}".format(count)))
        print("load average %.1f" % os.getloadavg()[0])


if __name__ == "__main__":
    main()
