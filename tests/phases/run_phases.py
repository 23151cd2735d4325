#!/usr/bin/env python3
"""Fixture runner of the analysis phases: runs the installed molven on every
KELDAR fixture under tests/phases/<phase>/ and compares its exact standard
output and exit status with the expected file beside it.

A fixture is <name>.kdr with <name>.expected beside it, or a folder <name>/
holding <name>.kdr, its expected file and the other files it needs (imported
modules, libraries).  The expected file's first line is "status <N>" (minus
the signal's number when a signal ended the run), the rest is the exact
standard output, in which @CWD@ stands for the scratch directory.

molven runs in a scratch directory holding a copy of the fixture's files and
the installed libraries under lib/, with KDRDIR, VESK and KDR_UPDATE unset,
as "molven -analysis <name>.kdr".  The source's first line may give other
options, "-- molven: <options>" (the file argument is added after them),
and the lines right after it environment variables, "-- env: NAME=value",
the most address space, in MiB, that the compiled program may take (not
under the sanitizers), "-- memory: N", and that molven itself may take,
"-- molven memory: N" (a run beyond it ends with molven's memory shortage;
a molven built with the sanitizers runs without it, since their shadow
memory takes more, and must print the same).

When <name>.run stands beside the expected file, the C file that molven
wrote, <name>.c, is indented by the installation's toolbox indenter, as
molven has it indented when KDRDIR is set (the indented file must hold the
same lines but for their leading blanks), then compiled with
"cc -Wall -Wextra" against the installation (no diagnostic allowed) and run; its status and output are
compared with <name>.run, written like an expected file, in which @INCL@
stands for the installation's header folder (the file of a raise in a
predefined operation), @N@ for any number (digits, commas between
thousands: a count that the C stack's size decides, such as the depth of
an endless recursion) and a line that begins with @?@ for that line or
none (where the innermost routine at a stack overflow depends on where
the stack ends).  gcc, clang and
tcc, where present, must build it too and run it with the same results,
gcc and clang also at -O2, and gcc and clang accept it in C99 with
-pedantic and in C23 mode.  With --sanitize
the program is built optimised under AddressSanitizer and
UndefinedBehaviorSanitizer instead (leak detection off: generated programs
never free their values) and must run with the same results and nothing on
its standard error.

Usage: run_phases.py --install DIR [--update] [--keep] [--sanitize] [NAME ...]
  --update  write the expected files from this run, for the writer to review
  --sanitize  build the programs with the sanitizers
  NAME      run only the fixtures whose phase/name holds one of these
"""

import argparse
import difflib
import operator
import os
import re
import resource
import shlex
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))

from fixture_runner import Updated, build_program, copy_libraries, environment, is_sanitized, run_all, \
    scratch_directory, select  # noqa: E402

OPTIONS_PREFIX = "-- molven:"
ENV_PREFIX = "-- env:"
MEMORY_PREFIX = "-- memory:"
MOLVEN_MEMORY_PREFIX = "-- molven memory:"
DEFAULT_OPTIONS = ["-analysis"]
# Files of a fixture folder that are not copied into the scratch directory.
RESULT_SUFFIXES = (".expected", ".run")
# The C compilers that check generated programs besides cc, each with the
# optimisation levels at which it builds and runs them (an optimiser may
# treat what setjmp keeps differently), and the language modes in which it
# must also accept them without a diagnostic.
CHECKING_COMPILERS = [("gcc", [[], ["-O2"]], [["-std=c99", "-pedantic"], ["-std=c2x"]]),
                      ("clang", [[], ["-O2"]], [["-std=c99", "-pedantic"], ["-std=c2x"]]),
                      ("tcc", [[]], [])]
SANITIZER_FLAGS = ["-g", "-O2", "-fno-omit-frame-pointer", "-fsanitize=address,undefined",
                   "-fno-sanitize-recover=all"]


class Fixture:
    """<name>.kdr of a phase folder, alone, or with a whole folder of its own
    (WHOLE_FOLDER) whose files are all copied."""

    def __init__(self, phase, name, folder, whole_folder):
        self.phase, self.name, self.folder = phase, name, folder
        self.whole_folder = whole_folder
        self.source = os.path.join(folder, name + ".kdr")
        self.expected = os.path.join(folder, name + ".expected")
        self.run = os.path.join(folder, name + ".run")

    @property
    def label(self):
        return f"{self.phase}/{self.name}"


def discover(root):
    """Every fixture under ROOT, by phase and name."""
    fixtures = []
    for phase in sorted(os.listdir(root)):
        phase_dir = os.path.join(root, phase)
        if not os.path.isdir(phase_dir):
            continue
        for entry in sorted(os.listdir(phase_dir)):
            path = os.path.join(phase_dir, entry)
            if entry.endswith(".kdr") and os.path.isfile(path):
                fixtures.append(Fixture(phase, entry[:-4], phase_dir, False))
            elif os.path.isfile(os.path.join(path, entry + ".kdr")):
                fixtures.append(Fixture(phase, entry, path, True))
    return fixtures


def header(source):
    """The options, the environment, the program's memory limit and molven's
    (MiB, or None) that the source's first lines give."""
    options, variables, memory, molven_memory = list(DEFAULT_OPTIONS), {}, None, None
    with open(source, encoding="utf-8", errors="surrogateescape") as f:
        lines = f.read().split("\n")
    if lines and lines[0].startswith(OPTIONS_PREFIX):
        options = shlex.split(lines[0][len(OPTIONS_PREFIX):])
        for line in lines[1:]:
            if line.startswith(MEMORY_PREFIX):
                memory = int(line[len(MEMORY_PREFIX):])
                continue
            if line.startswith(MOLVEN_MEMORY_PREFIX):
                molven_memory = int(line[len(MOLVEN_MEMORY_PREFIX):])
                continue
            if not line.startswith(ENV_PREFIX):
                break
            name, _, value = line[len(ENV_PREFIX):].strip().partition("=")
            variables[name] = value
    return options, variables, memory, molven_memory


def results(status, output):
    return f"status {status}\n{output}"


NUMBER_MARK = "@N@"
OPTIONAL_MARK = "@?@"


def matches(expected, actual):
    """Whether the results ACTUAL are those of the expected file's text
    EXPECTED, in which NUMBER_MARK stands for any number and a line that
    begins with OPTIONAL_MARK may be missing."""
    if expected is None or NUMBER_MARK not in expected and OPTIONAL_MARK not in expected:
        return expected == actual
    pattern = ""
    for line in expected.splitlines(True):
        optional = line.startswith(OPTIONAL_MARK)
        if optional:
            line = line[len(OPTIONAL_MARK):]
        line = r"[0-9][0-9,]*".join(re.escape(piece) for piece in line.split(NUMBER_MARK))
        pattern += f"(?:{line})?" if optional else line
    return re.fullmatch(pattern, actual) is not None


def place_fixture(fixture, cwd):
    if not fixture.whole_folder:
        shutil.copy(fixture.source, cwd)
        return
    for entry in os.listdir(fixture.folder):
        if entry.endswith(RESULT_SUFFIXES):
            continue
        path = os.path.join(fixture.folder, entry)
        if os.path.isdir(path):
            shutil.copytree(path, os.path.join(cwd, entry), symlinks=True)
        else:
            shutil.copy(path, cwd, follow_symlinks=False)


def indent(install, cwd, name):
    """Indents NAME.c with the installation's toolbox indenter: None, or the
    complaint when the indenter fails or changes more than the lines'
    leading blanks."""
    path = os.path.join(cwd, name + ".c")
    with open(path, "rb") as f:
        written = f.read()
    run = subprocess.run([os.path.join(install, "com", "molven_indent"), name + ".c"], cwd=cwd,
                         capture_output=True)
    if run.returncode != 0 or run.stderr:
        return f"com/molven_indent {name}.c (status {run.returncode}):\n" + run.stderr.decode("utf-8", "replace")
    with open(path, "rb") as f:
        indented = f.read()
    def bare(text):
        return [line.lstrip(b" \t") for line in text.split(b"\n")]
    if bare(written) != bare(indented):
        return f"com/molven_indent changed more than the leading blanks of {name}.c"
    return None


def address_space_limit(memory):
    """The function that limits a child's address space to MEMORY MiB
    before it runs, or None for no limit."""
    if memory is None:
        return None
    return lambda: resource.setrlimit(resource.RLIMIT_AS, (memory << 20, memory << 20))


def build_and_run(install, cwd, name, env, compiler, flags, memory=None):
    """Compiles NAME.c with COMPILER and FLAGS against the installation and
    runs it (its address space within MEMORY MiB when given): the results
    text, or the compiler's or the program's complaint."""
    complaint = build_program(install, cwd, compiler, flags, name + ".c")
    if complaint is not None:
        return None, complaint
    run = subprocess.run(["./program"], cwd=cwd, env=env, capture_output=True, timeout=60,
                         preexec_fn=address_space_limit(memory))
    if run.stderr:
        return None, f"standard error of the program built by {compiler}:\n" + run.stderr.decode("utf-8", "replace")
    output = run.stdout.decode("utf-8", "surrogateescape").replace(os.path.join(install, "incl"), "@INCL@")
    return results(run.returncode, output), None


def run_program(install, cwd, name, env, sanitize, memory, expected):
    """Compiles NAME.c against the installation and runs it: the results
    text, or the compiler's or the sanitizers' complaint.  Without the
    sanitizers, the other C compilers found (CHECKING_COMPILERS) must build
    the program without a diagnostic and run it with the same results (its
    address space within MEMORY MiB when given), or with results that match
    the EXPECTED text too where it has marks, and accept it in strict C99
    and in C23 mode."""
    if sanitize:
        env = dict(env, ASAN_OPTIONS="detect_leaks=0", UBSAN_OPTIONS="print_stacktrace=1")
        return build_and_run(install, cwd, name, env, "cc", ["-Wall", "-Wextra"] + SANITIZER_FLAGS)
    outcome, complaint = build_and_run(install, cwd, name, env, "cc", ["-Wall", "-Wextra"], memory)
    if complaint is not None:
        return None, complaint
    for compiler, levels, modes in CHECKING_COMPILERS:
        if shutil.which(compiler) is None:
            continue
        for level in levels:
            other, complaint = build_and_run(install, cwd, name, env, compiler, [*level, "-Wall", "-Wextra"],
                                           memory)
            if complaint is None and other != outcome and not (matches(expected, outcome)
                                                               and matches(expected, other)):
                complaint = f"the program built by {' '.join([compiler, *level])} gives other results:\n" + \
                    difference(name, outcome, other)
            if complaint is not None:
                return None, complaint
        for mode in modes:
            flags = [*mode, "-Wall", "-Wextra", "-fsyntax-only"]
            check = subprocess.run([compiler, *flags, "-I", os.path.join(install, "incl"), name + ".c"],
                                   cwd=cwd, capture_output=True, text=True)
            if check.returncode != 0 or check.stderr:
                return None, f"{compiler} {' '.join(flags)} {name}.c:\n{check.stderr}"
    return outcome, None


def read(path):
    if not os.path.exists(path):
        return None
    with open(path, encoding="utf-8", errors="surrogateescape") as f:
        return f.read()


def difference(label, expected, actual):
    lines = difflib.unified_diff(expected.splitlines(True), actual.splitlines(True),
                                 f"{label} (expected)", f"{label} (actual)")
    return "".join(line if line.endswith("\n") else line + "\n" for line in lines)


def check(fixture, install, update, keep, sanitize):
    """Runs FIXTURE; the list of its failures (each a text without a final
    newline)."""
    failures = []
    with scratch_directory("molven_phase_", keep) as (_, cwd):
        copy_libraries(install, os.path.join(cwd, "lib"))
        place_fixture(fixture, cwd)
        options, variables, memory, molven_memory = header(fixture.source)
        env = environment()
        env.update(variables)
        molven = os.path.join(install, "bin", "molven")
        if is_sanitized(molven):
            molven_memory = None
        result = subprocess.run([molven, *options, fixture.name + ".kdr"],
                                cwd=cwd, env=env, capture_output=True, timeout=120,
                                preexec_fn=address_space_limit(molven_memory))
        output = result.stdout.decode("utf-8", "surrogateescape").replace(cwd, "@CWD@")
        outcomes = [(fixture.expected, results(result.returncode, output), None)]
        if os.path.exists(fixture.run):
            complaint = indent(install, cwd, fixture.name) if result.returncode == 0 else None
            outcome = (None, complaint) if complaint else run_program(install, cwd, fixture.name, env, sanitize, memory,
                                                                      read(fixture.run))
            outcomes.append((fixture.run, *outcome))
        for path, actual, complaint in outcomes:
            if complaint is not None:
                failures.append(complaint)
            elif update:
                if not matches(read(path), actual):
                    with open(path, "w", encoding="utf-8", errors="surrogateescape") as f:
                        f.write(actual)
                    failures.append(Updated(f"wrote {os.path.relpath(path, HERE)}"))
            elif read(path) is None:
                failures.append(f"no {os.path.relpath(path, HERE)} (write it with --update)")
            elif not matches(read(path), actual):
                failures.append(difference(os.path.basename(path), read(path), actual))
        if result.stderr:
            failures.append("standard error:\n" + result.stderr.decode("utf-8", "replace"))
    return [f if isinstance(f, Updated) else f.rstrip("\n") for f in failures]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--install", required=True, help="installation tree (bin/molven ...)")
    parser.add_argument("--update", action="store_true", help="write the expected files")
    parser.add_argument("--keep", action="store_true", help="keep the scratch directories")
    parser.add_argument("--sanitize", action="store_true",
                        help="build the generated programs with the sanitizers")
    parser.add_argument("names", nargs="*", help="run only the fixtures whose label holds one")
    options = parser.parse_args()
    install = os.path.abspath(options.install)
    label = operator.attrgetter("label")
    fixtures = select(discover(HERE), options.names, label)
    if not fixtures:
        print("no fixture selected")
        return 1
    return run_all(fixtures, label,
                   lambda fixture: check(fixture, install, options.update, options.keep, options.sanitize))


if __name__ == "__main__":
    sys.exit(main())
