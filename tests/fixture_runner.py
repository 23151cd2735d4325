"""What the runners of tests/e2e/ (run_e2e.py) and tests/phases/
(run_phases.py) share: a scratch directory per case, the environment molven
runs in, the installed libraries copied beside it, a generated C file built
against the installation, whether molven has the sanitizers, and the loop
that runs the selected cases and reports them, one line each with its
failures indented below it.
"""

import contextlib
import functools
import os
import shutil
import subprocess
import tempfile

PREDEFINED = "keldar_predefined.kdr"
# Left out of the environment of every run: they would choose another
# installation, toolbox or update level than the case gives.
CLEARED_ENVIRONMENT = ("KDRDIR", "VESK", "KDR_UPDATE")


@functools.lru_cache(maxsize=None)
def is_sanitized(program):
    """Whether PROGRAM was built with AddressSanitizer (a molven of the
    MOLVEN_SANITIZE build): it maps its shadow memory as it starts, which no
    limit of address space leaves room for, and holds descriptors of its
    own."""
    with open(program, "rb") as f:
        return b"__asan_init" in f.read()


class Updated(str):
    """A failure that only says which expected file --update wrote: a case
    with no other is reported "upd" and counts as passed."""


class Skipped(str):
    """Why a case cannot run on this system or with this build (a molven
    built with the sanitizers under a limit that their runtime exceeds): a
    case with no other failure is reported "skip" and counted apart."""


def environment():
    """This process's environment without CLEARED_ENVIRONMENT, in the C
    locale."""
    env = {k: v for k, v in os.environ.items() if k not in CLEARED_ENVIRONMENT}
    env["LC_ALL"] = "C"
    return env


@contextlib.contextmanager
def scratch_directory(prefix, keep):
    """A fresh directory (WORK, CWD): CWD is WORK/run, made empty, where the
    case runs.  WORK is removed afterwards, or kept and its path printed."""
    work = tempfile.mkdtemp(prefix=prefix)
    try:
        cwd = os.path.join(work, "run")
        os.makedirs(cwd)
        yield work, cwd
    finally:
        if keep:
            print(f"    kept {work}")
        else:
            shutil.rmtree(work, ignore_errors=True)


def copy_libraries(install, target, predefined=True):
    """Fills TARGET with the installed libraries, with or without the
    predefined one."""
    os.makedirs(target, exist_ok=True)
    source = os.path.join(install, "lib")
    for name in os.listdir(source):
        if name.endswith(".kdr") and (predefined or name != PREDEFINED):
            shutil.copy(os.path.join(source, name), target)


def build_program(install, cwd, compiler, flags, c_file):
    """Compiles C_FILE of CWD with COMPILER and FLAGS against the
    installation's headers and objects into CWD/program: None, or the
    compiler's complaint when it fails or prints anything."""
    lib = os.path.join(install, "lib")
    objects = [os.path.join(lib, n) for n in sorted(os.listdir(lib)) if n.endswith(".o")]
    build = subprocess.run(
        [compiler, *flags, "-I", os.path.join(install, "incl"), c_file, *objects, "-lm", "-o", "program"],
        cwd=cwd, capture_output=True, text=True, errors="replace")
    if build.returncode != 0 or build.stderr:
        return f"{compiler} {' '.join(flags)} {c_file}:\n{build.stderr}"
    return None


def select(cases, names, label):
    """The CASES whose LABEL holds one of NAMES; all of them without NAMES."""
    return [c for c in cases if not names or any(n in label(c) for n in names)]


def run_all(cases, label, run):
    """Runs each of CASES, RUN giving its failures (texts), and reports it
    "ok", "FAIL", "upd" (only Updated failures) or "skip" (only Skipped
    ones) with its failures below; then the counts.  The exit status: 1 when
    a case failed."""
    failed = skipped = 0
    for case in cases:
        failures = run(case)
        updated = failures and all(isinstance(f, Updated) for f in failures)
        skip = failures and all(isinstance(f, Skipped) for f in failures)
        print(f"{'upd ' if updated else 'skip' if skip else 'FAIL' if failures else 'ok  '} {label(case)}")
        for failure in failures:
            print("    " + failure.replace("\n", "\n    "))
        failed += bool(failures) and not updated and not skip
        skipped += bool(skip)
    print(f"{len(cases) - failed - skipped} passed, " + (f"{skipped} skipped, " if skipped else "")
          + f"{failed} failed")
    return 1 if failed else 0
