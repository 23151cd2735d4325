#!/usr/bin/python3
"""Syntax-error recovery under stress: its cost grows with the errors.

Runs the installed molven on sources full of faults: a function of N and
then 2N lines that each need a correction (before "end", of a stray "]"
after many statements, or of "=" for ":="), whose processor time and peak
memory must grow about as the errors do (measured in the same run, the
best of a few interleaved runs, their ratio held to a generous bound); and
50 MB of NUL bytes, one run of invalid characters, which must cost less
than ten times what a 50 MB comment costs and give one message.

Usage: recovery_stress.py --install DIR
"""

import argparse
import os
import signal
import subprocess
import sys
import tempfile

# The faults, one a line, and the errors of the smaller source: a
# correction before "end"; a stray "]" whose candidate corrections reduce
# the statements before it; "=" for ":=", which the parser meets only
# after its default reductions have walked down the statement list.  The
# growth from it to twice as many is held to GROWTH: linear recovery grows
# about 2 times, a quadratic one 4.
FAULTS = (("if X > 0 then return 1; end if;", 50000), ("X := ] X;", 5000), ("X = 1;", 40000))
GROWTH = 3.0
ROUNDS = 3
# The run of NUL bytes and the comment it is compared with.
RUN_BYTES = 50 << 20
RUN_COST = 10
MESSAGE_BYTES = 1024
# scripts/setup.sh --tests installs it.
GNU_TIME = "/usr/bin/time"

failures = []


def fail(message):
    failures.append(message)
    print("FAIL " + message)


def measure(install, work, source, output_limit=None):
    """Runs molven -silent -analysis SOURCE in WORK under GNU time (which
    measures molven alone, where the peak memory of a child of this script
    would count the script's); (status, output, processor seconds, peak
    KiB).  With OUTPUT_LIMIT, a run that writes more is ended at once."""
    with tempfile.NamedTemporaryFile(mode="r") as report:
        process = subprocess.Popen([GNU_TIME, "-f", "%x %U %S %M", "-o", report.name,
                                    os.path.join(install, "bin", "molven"), "-silent", "-analysis", source],
                                   cwd=work, env=dict(os.environ, KDRDIR=install, LC_ALL="C"),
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
    if len(fields) < 4:  # ended here, or GNU time failed
        return -1, output, float("inf"), 0
    return int(fields[-4]), output, float(fields[-3]) + float(fields[-2]), int(fields[-1])


def write_faults(path, name, line, errors):
    """A module whose function has ERRORS lines LINE, each one fault that a
    correction repairs."""
    with open(path, "w") as f:
        f.write(f"module {name} is\n   function F (X : NAT) : NAT is\n")
        f.write(f"      {line}\n" * errors)
        f.write("      return 0\n   end function\nend module\n")


def errors_doubling(install, work, line, errors):
    sizes = (errors, 2 * errors)
    names = [f"errors{n}" for n in sizes]
    for name, n in zip(names, sizes):
        write_faults(os.path.join(work, name + ".kdr"), name, line, n)
    best = {name: (float("inf"), 0) for name in names}
    for round_ in range(ROUNDS):
        for name in (names if round_ % 2 == 0 else names[::-1]):
            status, output, seconds, peak = measure(install, work, name + ".kdr")
            corrections = output.count(b": warning: ")
            if status != 1 or corrections != sizes[names.index(name)]:
                fail(f"{line!r} {name}: status {status}, {corrections} corrections")
                return
            best[name] = (min(best[name][0], seconds), max(best[name][1], peak))
    (t1, m1), (t2, m2) = best[names[0]], best[names[1]]
    time_growth, memory_growth = t2 / max(t1, 1e-3), m2 / max(m1, 1)
    report = (f"{line!r}, {sizes[0]} to {sizes[1]} corrections: {t1:.2f} s to {t2:.2f} s "
              f"({time_growth:.2f} times), {m1} KiB to {m2} KiB ({memory_growth:.2f} times)")
    if time_growth > GROWTH or memory_growth > GROWTH:
        fail(report + f", more than {GROWTH} times")
    else:
        print("ok   " + report)


def bad_character_run(install, work):
    with open(os.path.join(work, "nul.kdr"), "wb") as f:
        f.write(b"module nul is\n" + b"\0" * RUN_BYTES + b"\nend module\n")
    with open(os.path.join(work, "comment.kdr"), "wb") as f:
        f.write(b"module comment is\n(*" + b" " * RUN_BYTES + b"*)\nend module\n")
    comment = min((measure(install, work, "comment.kdr") for _ in range(ROUNDS)), key=lambda r: r[2])
    if comment[0] != 0:
        fail(f"a 50 MB comment: status {comment[0]}")
        return
    status, output, seconds, peak = measure(install, work, "nul.kdr", output_limit=MESSAGE_BYTES)
    report = (f"50 MB of NUL bytes: {seconds:.2f} s, {peak} KiB, {len(output)} bytes of messages; "
              f"the comment {comment[2]:.2f} s, {comment[3]} KiB")
    run_message = b"error: %d invalid characters starting with \"\\000\" are deleted" % RUN_BYTES
    if status != 1 or len(output) > MESSAGE_BYTES or run_message not in output:
        fail(report + f", status {status}: {output[:300]!r}")
    elif seconds > RUN_COST * max(comment[2], 0.01) or peak > 2 * comment[3]:
        fail(report + f": more than {RUN_COST} times its time or twice its memory")
    else:
        print("ok   " + report)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--install", required=True, help="installation tree (bin/molven ...)")
    install = os.path.abspath(parser.parse_args().install)
    with tempfile.TemporaryDirectory(prefix="molven_recovery_") as work:
        for line, errors in FAULTS:
            errors_doubling(install, work, line, errors)
        bad_character_run(install, work)
    print(f"{len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
