#!/usr/bin/env python3
"""The default compilation against "-noindent", run by hand (not by ctest).

Times "molven M.kdr" (every phase and the writing of the C file, then the
toolbox indenter com/molven_indent on it, as molven runs it when KDRDIR is
set) against "molven -noindent M.kdr", in interleaved runs, on two
generated modules: the 7,000 functions of side_by_side.py and a module of
about 100,000 lines of types and functions with every parameter mode,
loops, traps and "case" from generation_bench.py.  Prints the median and
the quartiles of the elapsed times of each, the ratio of the medians (the
goal: at most 2), the indenter alone (elapsed time and peak memory) beside
the compiler's peak memory (the goal: at most the compiler's), and GNU
indent on the same C file for comparison.  Peak memory is GNU time's.

It also checks that the indented file is the written one but for the
leading blanks of its lines, and that both build the same program with
tcc: the same output and status for the module that has a process, the
same object file for the other.

Usage: indent_bench.py --install DIR [--runs N] [--functions N] [--lines N]
(DIR: an installation of a Release build, cmake --install BUILD --prefix
DIR; it is KDRDIR of every run).  When GNU time, tcc or GNU indent is
missing, the script installs them with scripts/setup.sh --side-by-side;
the test suite never needs them.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import generation_bench  # noqa: E402
import side_by_side  # noqa: E402

# GNU indent as it would have been run: no profile, K&R layout, blanks.
GNU_INDENT = ["indent", "-npro", "-kr", "-nut", "-l100"]
GNU_TIME = "/usr/bin/time"


def run(command, cwd, env=None):
    """Elapsed seconds and peak resident memory (KiB) of COMMAND, which
    must succeed and write nothing on standard error.  GNU time reports the
    peak: a child forked from this script would count the script's own."""
    report = os.path.join(cwd, "peak.txt")
    start = time.perf_counter()
    result = subprocess.run([GNU_TIME, "-f", "%M", "-o", report, *command], cwd=cwd, env=env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    elapsed = time.perf_counter() - start
    if result.returncode != 0 or result.stderr:
        sys.exit(f"{' '.join(command)} failed ({result.returncode}):\n{result.stderr.decode(errors='replace')}")
    with open(report) as f:
        return elapsed, int(f.read().split()[-1])


def quartiles(times):
    q1, median, q3 = statistics.quantiles(times, n=4, method="inclusive")
    return f"{q1:.3f} {median:.3f} {q3:.3f}"


def bare_lines(path):
    with open(path, "rb") as f:
        return [line.lstrip(b" \t") for line in f.read().split(b"\n")]


def build(c_file, cwd, install, link):
    """Builds C_FILE: the program (LINK) or the object file."""
    compiler = "tcc"
    incl = os.path.join(install, "incl")
    stem = os.path.splitext(c_file)[0]
    if link:
        command = [compiler, "-I", incl, c_file, os.path.join(install, "lib", "keldar_exceptions.o"),
                   "-lm", "-o", stem]
    else:
        command = [compiler, "-I", incl, "-c", c_file, "-o", stem + ".o"]
    subprocess.run(command, cwd=cwd, check=True, capture_output=True)
    return compiler


def same_program(work, module, install, link):
    """Checks that the indented C file is the written one but for leading
    blanks and builds the same program; the compiler that built them."""
    written, indented = module + "_written.c", module + "_indented.c"
    if bare_lines(os.path.join(work, written)) != bare_lines(os.path.join(work, indented)):
        sys.exit(f"{module}: the indenter changed more than leading blanks")
    compiler = build(written, work, install, link)
    build(indented, work, install, link)
    if link:
        outcomes = [subprocess.run(["./" + name[:-2]], cwd=work, capture_output=True)
                    for name in (written, indented)]
        if (outcomes[0].stdout, outcomes[0].returncode) != (outcomes[1].stdout, outcomes[1].returncode):
            sys.exit(f"{module}: the indented program behaves otherwise")
        return f"{compiler}: same output, status {outcomes[0].returncode}"
    objects = []
    for name in (written, indented):
        with open(os.path.join(work, name[:-2] + ".o"), "rb") as f:
            objects.append(f.read())
    if objects[0] != objects[1]:
        sys.exit(f"{module}: the indented file compiles to another object")
    return f"{compiler} -c: the same object file"


def bench_module(title, work, module, install, runs, link):
    env = {k: v for k, v in os.environ.items() if k not in ("VESK", "KDR_UPDATE")}
    env["KDRDIR"] = install
    molven = os.path.join(install, "bin", "molven")
    indenter = os.path.join(install, "com", "molven_indent")
    kdr, c_file = module + ".kdr", os.path.join(work, module + ".c")
    with open(os.path.join(work, kdr)) as f:
        lines = f.read().count("\n")

    # Interleaved: each round runs both, the order alternating.
    default, plain, compiler_peak = [], [], 0
    for round_ in range(runs):
        for options in ((["-silent"], ["-silent", "-noindent"])[::1 if round_ % 2 == 0 else -1]):
            elapsed, peak = run([molven, *options, kdr], work, env)
            if "-noindent" in options:
                plain.append(elapsed)
                compiler_peak = max(compiler_peak, peak)
            else:
                default.append(elapsed)
    shutil.copy(c_file, os.path.join(work, module + "_indented.c"))
    run([molven, "-silent", "-noindent", kdr], work, env)
    shutil.copy(c_file, os.path.join(work, module + "_written.c"))
    size = os.path.getsize(c_file)
    with open(c_file, "rb") as f:
        c_lines = f.read().count(b"\n")

    indent_times, indent_peak = [], 0
    for _ in range(runs):
        shutil.copy(os.path.join(work, module + "_written.c"), c_file)
        elapsed, peak = run([indenter, module + ".c"], work)
        indent_times.append(elapsed)
        indent_peak = max(indent_peak, peak)

    ratio = statistics.median(default) / statistics.median(plain)
    print(f"\n{title}: {lines:,} lines of KELDAR, {c_lines:,} lines of C ({size / 1e6:.1f} MB)")
    print(f"  {'elapsed s, ' + str(runs) + ' runs':<34} {'q1':>5} {'median':>6} {'q3':>5}")
    print(f"  {'molven -noindent':<34} {quartiles(plain)}")
    print(f"  {'molven (indented)':<34} {quartiles(default)}   {ratio:.2f} times -noindent "
          f"({'met' if ratio <= 2 else 'NOT met'}: at most 2)")
    print(f"  {'com/molven_indent alone':<34} {quartiles(indent_times)}")
    print(f"  peak memory: molven -noindent {compiler_peak:,} KiB, com/molven_indent {indent_peak:,} KiB "
          f"({indent_peak / compiler_peak:.2f} of it; "
          f"{'met' if indent_peak <= compiler_peak else 'NOT met'}: at most 1)")
    peer_times, peer_peak = [], 0
    for _ in range(runs):
        elapsed, peak = run([*GNU_INDENT, module + "_written.c", "-o", "gnu_indent.c"], work)
        peer_times.append(elapsed)
        peer_peak = max(peer_peak, peak)
    print(f"  {' '.join(GNU_INDENT):<34} {quartiles(peer_times)}   peak memory {peer_peak:,} KiB")
    print(f"  meaning kept: only leading blanks changed; {same_program(work, module, install, link)}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--install", required=True, help="installation of a Release build (KDRDIR)")
    parser.add_argument("--runs", type=int, default=11, help="runs of each, interleaved")
    parser.add_argument("--functions", type=int, default=7000, help="functions of the first module")
    parser.add_argument("--lines", type=int, default=100000, help="lines of the second module")
    options = parser.parse_args()
    install = os.path.abspath(options.install)
    if options.runs < 2:
        parser.error("--runs: at least 2, for quartiles")
    if not (os.access(GNU_TIME, os.X_OK) and shutil.which("tcc") and shutil.which(GNU_INDENT[0])):
        root = os.path.dirname(os.path.dirname(HERE))
        subprocess.run(["bash", os.path.join(root, "scripts", "setup.sh"), "--side-by-side"], check=True)
    work = tempfile.mkdtemp(prefix="molven_indent_bench_")
    try:
        side_by_side.generate(work, options.functions)
        bench_module(f"{options.functions:,} functions (side_by_side.py)", work, "M", install,
                     options.runs, link=False)
        text, _ = generation_bench.program(options.lines)
        with open(os.path.join(work, "bench.kdr"), "w") as f:
            f.write(text)
        bench_module("varied constructs (generation_bench.py)", work, "bench", install, options.runs,
                     link=True)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
