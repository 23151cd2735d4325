#!/usr/bin/python3
"""Syntax-error recovery under stress: its cost grows with the errors.

Runs the installed molven on sources full of faults: N and then 2N lines
that each need a correction (before "end", of a stray "]" after many
statements, of "=" for ":=", of a stray "end" after the declarations of a
module), whose work and peak memory must grow about as the errors do; and
50 MB of NUL bytes, one run of invalid characters, which must cost less
than ten times what a 50 MB comment costs and give one message.

The work of a run is its count of instructions (callgrind), less the count
of a run on an empty module: the same on an idle machine and on a loaded
one, where processor times are not.  The peak memory comes from GNU time,
which measures molven alone.

Usage: recovery_stress.py --install DIR
"""

import argparse
import concurrent.futures
import os
import signal
import subprocess
import sys
import tempfile

# The faults: a line of each, the module or the function that holds them,
# and the errors of the smaller source.  A correction before "end"; a stray
# "]", whose search for an insertion follows the statements down to its
# limits (so that its growth is linear only from about 4,000 errors); "=" for
# ":=", which the parser meets only after its default reductions have walked
# down the statement list; a stray "end" after the declarations, which walks
# them down and shifts.  The growth from it to twice as many is held to
# GROWTH: linear recovery grows about 2 times, a quadratic one 4.
FAULTS = (("if X > 0 then return 1; end if;", "function", 10000), ("X := ] X;", "function", 4000),
          ("X = 1;", "function", 10000), ("end", "module", 8000))
GROWTH = 2.3
MEMORY_GROWTH = 3.0
# The run of NUL bytes and the comment it is compared with.
RUN_BYTES = 50 << 20
RUN_COST = 10
MESSAGE_BYTES = 1024
# scripts/setup.sh --tests installs them.
GNU_TIME = "/usr/bin/time"
VALGRIND = "valgrind"
JOBS = 4  # callgrind runs at a time, by default

failures = []


def fail(message):
    failures.append(message)
    print("FAIL " + message)


def molven(install, source):
    return [os.path.join(install, "bin", "molven"), "-silent", "-analysis", source]


def environment(install):
    return dict(os.environ, KDRDIR=install, LC_ALL="C")


def measure(install, work, source, output_limit=None):
    """Runs molven -silent -analysis SOURCE in WORK under GNU time (which
    measures molven alone, where the peak memory of a child of this script
    would count the script's); (status, output, peak KiB).  With
    OUTPUT_LIMIT, a run that writes more is ended at once."""
    with tempfile.NamedTemporaryFile(mode="r") as report:
        process = subprocess.Popen([GNU_TIME, "-f", "%x %M", "-o", report.name] + molven(install, source),
                                   cwd=work, env=environment(install),
                                   stdout=subprocess.PIPE, stderr=subprocess.STDOUT, start_new_session=True)
        chunks, size = [], 0
        while chunk := process.stdout.read(65536):
            chunks.append(chunk)
            size += len(chunk)
            if output_limit is not None and size > output_limit:
                os.killpg(process.pid, signal.SIGKILL)
                break
        process.stdout.close()
        process.wait()
        fields = report.read().split()
    output = b"".join(chunks)
    if len(fields) < 2:  # ended here, or GNU time failed
        return -1, output, 0
    return int(fields[-2]), output, int(fields[-1])


def instructions(install, work, source):
    """The instructions of molven -silent -analysis SOURCE in WORK, or None
    when callgrind counted none."""
    result = subprocess.run([VALGRIND, "--tool=callgrind", "--callgrind-out-file=/dev/null"]
                            + molven(install, source), cwd=work, env=environment(install),
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    counted = [line for line in result.stderr.splitlines() if "Collected :" in line]
    return int(counted[-1].split()[-1]) if counted else None


def write_faults(path, name, line, holder, errors):
    """A module whose function (or, with HOLDER "module", the module itself)
    has ERRORS lines LINE, each one fault that a correction repairs."""
    with open(path, "w") as f:
        if holder == "module":
            f.write(f"module {name} is\n" + f"{line}\n" * errors + "end module\n")
            return
        f.write(f"module {name} is\n   function F (X : NAT) : NAT is\n")
        f.write(f"      {line}\n" * errors)
        f.write("      return 0\n   end function\nend module\n")


def errors_doubling(install, work, pool, line, holder, errors):
    """Writes the two sources of LINE and starts counting their
    instructions; returns the check to make once the counts are in."""
    sizes = (errors, 2 * errors)
    names = [f"errors{len(line)}_{n}" for n in sizes]
    for name, n in zip(names, sizes):
        write_faults(os.path.join(work, name + ".kdr"), name, line, holder, n)
    counts = [pool.submit(instructions, install, work, name + ".kdr") for name in names]

    def check(empty):
        peaks = []
        for name, n in zip(names, sizes):
            status, output, peak = measure(install, work, name + ".kdr")
            corrections = output.count(f"{name}.kdr:".encode())  # one message a correction
            if status != 1 or corrections != n:
                fail(f"{line!r} {name}: status {status}, {corrections} corrections")
                return
            peaks.append(peak)
        (c1, c2), (m1, m2) = [c.result() for c in counts], peaks
        if c1 is None or c2 is None or empty is None:
            fail(f"{line!r}: callgrind counted no instructions")
            return
        work1, work2 = c1 - empty, c2 - empty
        growth, memory_growth = work2 / max(work1, 1), m2 / max(m1, 1)
        report = (f"{line!r}, {sizes[0]} to {sizes[1]} corrections: {work1 / 1e6:.0f} M to {work2 / 1e6:.0f} M "
                  f"instructions ({growth:.2f} times), {m1} KiB to {m2} KiB ({memory_growth:.2f} times)")
        if growth > GROWTH or memory_growth > MEMORY_GROWTH:
            fail(report + f", more than {GROWTH} times the instructions or {MEMORY_GROWTH} times the memory")
        else:
            print("ok   " + report)
    return check


def bad_character_run(install, work, pool):
    with open(os.path.join(work, "nul.kdr"), "wb") as f:
        f.write(b"module nul is\n" + b"\0" * RUN_BYTES + b"\nend module\n")
    with open(os.path.join(work, "comment.kdr"), "wb") as f:
        f.write(b"module comment is\n(*" + b" " * RUN_BYTES + b"*)\nend module\n")
    counts = [pool.submit(instructions, install, work, name) for name in ("nul.kdr", "comment.kdr")]
    comment = measure(install, work, "comment.kdr")
    if comment[0] != 0:
        fail(f"a 50 MB comment: status {comment[0]}")
        return
    status, output, peak = measure(install, work, "nul.kdr", output_limit=MESSAGE_BYTES)
    run_count, comment_count = [c.result() for c in counts]
    if run_count is None or comment_count is None:
        fail("50 MB of NUL bytes: callgrind counted no instructions")
        return
    report = (f"50 MB of NUL bytes: {run_count / 1e6:.0f} M instructions, {peak} KiB, {len(output)} bytes of "
              f"messages; the comment {comment_count / 1e6:.0f} M instructions, {comment[2]} KiB")
    run_message = b"error: %d invalid characters starting with \"\\000\" are deleted" % RUN_BYTES
    if status != 1 or len(output) > MESSAGE_BYTES or run_message not in output:
        fail(report + f", status {status}: {output[:300]!r}")
    elif run_count > RUN_COST * comment_count or peak > 2 * comment[2]:
        fail(report + f": more than {RUN_COST} times its instructions or twice its memory")
    else:
        print("ok   " + report)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--install", required=True, help="installation tree (bin/molven ...)")
    parser.add_argument("--jobs", type=int, default=JOBS, help="callgrind runs at a time")
    options = parser.parse_args()
    install = os.path.abspath(options.install)
    with tempfile.TemporaryDirectory(prefix="molven_recovery_") as work, \
            concurrent.futures.ThreadPoolExecutor(options.jobs) as pool:
        with open(os.path.join(work, "empty.kdr"), "w") as f:
            f.write("module empty is\nend module\n")
        empty = pool.submit(instructions, install, work, "empty.kdr")
        checks = [errors_doubling(install, work, pool, line, holder, errors) for line, holder, errors in FAULTS]
        for check in checks:
            check(empty.result())
        bad_character_run(install, work, pool)
    print(f"{len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
