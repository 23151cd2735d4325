#!/usr/bin/python3
"""End-to-end runner: runs installed molven (or a toolbox program) on each
case of cases.py and compares its exact standard output, exit status or
signal, the files left behind and the arguments the toolbox programs got
(standard error too, when the case gives it).

Each case runs in a fresh temporary directory that holds the case's files.
KDRDIR is unset, or points at a temporary installation directory built from
the installation tree: its toolbox programs are the installed ones or
stand-ins that record their arguments, and its lib/ holds the installed
libraries (or not the predefined one, when the case says so).  A case may
also compile the C file that molven wrote with `cc -Wall`, run the program
and compare its output.  With a molven built with the sanitizers, the
cases under a limit of address space or of open files are skipped: the
sanitizers' runtime needs more of both than such a limit leaves.

Usage: run_e2e.py --install DIR [--keep] [NAME-SUBSTRING ...]
"""

import argparse
import functools
import operator
import os
import re
import resource
import shutil
import signal
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [HERE, os.path.dirname(HERE)]

from e2e_case import AtMost, CProgram, Expected, Fifo, Fixture, HardLink, Kdrdir, Link, Text  # noqa: E402
import cases  # noqa: E402
from fixture_runner import PREDEFINED, Skipped, build_program, copy_libraries, environment, is_sanitized, \
    run_all, scratch_directory, select  # noqa: E402

# What cases.TEMPORARY stands for: a temporary file's random suffix.
TEMPORARY_SUFFIX = r"\.[A-Za-z0-9]{6}"

# A toolbox program that records how it was started: its path below KDRDIR,
# then each argument, separated by tabs, one line per start.  It then prints
# OUTPUT and exits with STATUS.
RECORDER = """#!/bin/sh
{ printf '%s' "${0#"$KDRDIR"/}"; for a in "$@"; do printf '\\t%s' "$a"; done; printf '\\n'; } >> "$KDRDIR/toolbox.log"
printf '%s' 'OUTPUT'
exit STATUS
"""


# Runs the command after it with /tmp read-only, in a user and mount
# namespace of its own.
READ_ONLY_TMP = ["unshare", "--user", "--map-root-user", "--mount", "sh", "-c",
                 'mount --bind /tmp /tmp && mount -o remount,bind,ro /tmp && exec "$0" "$@"']


@functools.cache
def read_only_tmp_refusal():
    """Why READ_ONLY_TMP does not give a read-only /tmp here, or None."""
    try:
        tried = subprocess.run(READ_ONLY_TMP + ["test", "!", "-w", "/tmp"],
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    except OSError as error:
        return str(error)
    if tried.returncode == 0:
        return None
    return tried.stderr.decode(errors="replace").strip() or f"status {tried.returncode}"


def make_kdrdir(install, spec, where):
    os.makedirs(os.path.join(where, "com"))
    os.makedirs(os.path.join(where, "src", "com"))
    for program in ("com/molven_indent", "src/com/vesk_delete"):
        path = os.path.join(where, program)
        if spec.toolbox == "absent":
            continue
        if spec.toolbox == "record":
            with open(path, "w") as f:
                f.write(RECORDER.replace("STATUS", str(spec.toolbox_status))
                        .replace("OUTPUT", spec.toolbox_output.replace("'", "'\\''")))
            os.chmod(path, 0o755)
        else:
            shutil.copy(os.path.join(install, program), path)
    copy_libraries(install, os.path.join(where, "lib"), spec.predefined)


def place_files(files, cwd):
    """Makes the files of a case in CWD; the writers of its named pipes,
    started, to be ended after the run."""
    writers = []
    for name, what in files.items():
        path = os.path.join(cwd, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        if os.path.lexists(path):  # a case's file replaces an installed one
            os.remove(path)
        if isinstance(what, Text):
            with open(path, "w") as f:
                f.write(what.text)
        elif isinstance(what, Link):
            os.symlink(what.target, path)
        elif isinstance(what, HardLink):
            os.link(os.path.join(cwd, what.target), path)
        elif isinstance(what, Fifo):
            os.mkfifo(path)
            if what.writer is not None:
                writers.append(subprocess.Popen(["sh", "-c", 'printf %s "$1" > "$2"', "writer",
                                                 what.writer, path]))
        elif isinstance(what, Fixture):
            shutil.copy(os.path.join(HERE, "fixtures", what.name), path)
        else:
            raise ValueError(f"file {name}: {what!r}")
    return writers


def expected_text(value, substitutions):
    if isinstance(value, Expected):
        with open(os.path.join(HERE, "expected", value.name)) as f:
            value = f.read()
    for key, replacement in substitutions.items():
        value = value.replace(key, replacement)
    return value


def describe_status(code):
    if code < 0:
        return f"signal {signal.Signals(-code).name}"
    return f"status {code}"


# Past this size, a mismatch shows the texts around their first difference.
EXCERPT_AFTER = 4000


def compare(label, expected, actual, failures):
    if expected == actual:
        return
    if max(len(expected), len(actual)) > EXCERPT_AFTER:
        at = next((i for i, (e, a) in enumerate(zip(expected, actual)) if e != a),
                  min(len(expected), len(actual)))
        start = max(0, at - 200)
        failures.append(f"{label}: {len(expected)} characters expected, {len(actual)} written, "
                        f"first difference at {at}:\n--- expected from {start}\n{expected[start:at + 200]}\n"
                        f"--- actual from {start}\n{actual[start:at + 200]}\n---")
        return
    failures.append(f"{label}:\n--- expected\n{expected}--- actual\n{actual}---")


def check_c_program(spec, cwd, install, env, failures):
    """Compiles the C file molven wrote with each of the compilers, runs it
    and compares its output."""
    first = None
    for compiler in spec.compilers:
        if compiler != "cc" and shutil.which(compiler) is None:
            continue
        complaint = build_program(install, cwd, compiler, ["-Wall"], spec.c_file)
        if complaint is not None:
            failures.append(complaint)
            return
        closed = spec.stdout_file == cases.CLOSED

        def prepare():
            if spec.ignore_sigterm:
                signal.signal(signal.SIGTERM, signal.SIG_IGN)
            if closed:
                os.close(1)

        output_file = open(spec.stdout_file, "wb") if spec.stdout_file and not closed else subprocess.PIPE
        try:
            run = subprocess.run(["./program"], cwd=cwd, env=env, stdout=output_file, stderr=subprocess.PIPE,
                                 timeout=60, preexec_fn=prepare if spec.ignore_sigterm or closed else None)
        finally:
            if output_file != subprocess.PIPE:
                output_file.close()
        # Read as molven's own output is: bytes that are no UTF-8 (Latin-1
        # names) come through as they are.
        output = (run.stdout or b"").decode("utf-8", "surrogateescape")
        label = "program output" if compiler == "cc" else f"program output ({compiler})"
        if spec.stdout_pattern:
            if re.fullmatch(spec.stdout, output) is None:
                failures.append(f"{label}: no match for\n{spec.stdout}\n--- actual\n{output}---")
        else:
            compare(label, spec.stdout, output, failures)
        if spec.stderr is not None:
            compare(f"{label}: standard error", spec.stderr, run.stderr.decode("utf-8", "surrogateescape"),
                    failures)
        if first is None:
            first = (compiler, output)
        elif output != first[1]:
            compare(f"{label}, against {first[0]}'s", first[1], output, failures)
        if run.returncode != spec.status:
            failures.append(f"program ({compiler}): expected {describe_status(spec.status)}, "
                            f"got {describe_status(run.returncode)}")


def run_case(case, install, keep):
    program = os.path.join(install, case.program)
    if (case.address_limit or case.open_file_limit) and is_sanitized(program):
        return [Skipped("a sanitized build: its runtime maps shadow memory and opens descriptors "
                        "beyond the case's limit")]
    if case.read_only_tmp and read_only_tmp_refusal():
        return [Skipped(f"no read-only /tmp in a namespace of its own: {read_only_tmp_refusal()}")]
    failures = []
    with scratch_directory("molven_e2e_", keep) as (work, cwd):
        env = environment()
        substitutions = {"@CWD@": cwd}
        if case.kdrdir is not None:
            kdrdir = os.path.join(work, "kdrdir")
            make_kdrdir(install, case.kdrdir, kdrdir)
            env["KDRDIR"] = kdrdir
            substitutions["@KDRDIR@"] = kdrdir
        elif case.lib:
            copy_libraries(install, os.path.join(cwd, "lib"), True)
        env.update(case.env)
        writers = place_files(case.files, cwd)

        closed = case.stdout_file == cases.CLOSED
        output = open(case.stdout_file, "wb") if case.stdout_file and not closed else subprocess.PIPE

        def prepare():
            if case.address_limit:
                resource.setrlimit(resource.RLIMIT_AS, (case.address_limit, case.address_limit))
            if case.open_file_limit:
                resource.setrlimit(resource.RLIMIT_NOFILE, (case.open_file_limit, case.open_file_limit))
            if closed:
                os.close(1)

        try:
            result = subprocess.run([*(READ_ONLY_TMP if case.read_only_tmp else []), program, *case.args],
                                    cwd=cwd, env=env,
                                    stdout=output, stderr=subprocess.PIPE, timeout=120,
                                    preexec_fn=prepare if case.address_limit or case.open_file_limit or closed
                                    else None)
        except subprocess.TimeoutExpired:
            failures.append("still running after 120 seconds")
            return failures
        finally:
            for writer in writers:
                writer.kill()
                writer.wait()
            if output != subprocess.PIPE:
                output.close()
        stdout = (result.stdout or b"").decode("utf-8", "surrogateescape")
        if isinstance(case.stdout, AtMost):
            if len(result.stdout) > case.stdout.size:
                failures.append(f"standard output of {len(result.stdout)} bytes, "
                                f"more than {case.stdout.size}")
        else:
            compare("standard output", expected_text(case.stdout, substitutions), stdout, failures)
        if case.stderr is not None:
            compare("standard error", expected_text(case.stderr, substitutions),
                    result.stderr.decode("utf-8", "surrogateescape"), failures)
        if result.returncode != case.status:
            failures.append(f"expected {describe_status(case.status)}, "
                            f"got {describe_status(result.returncode)}")
        for name in case.present:
            if not os.path.lexists(os.path.join(cwd, name)):
                failures.append(f"{name} should exist")
        for name in case.absent:
            if os.path.lexists(os.path.join(cwd, name)):
                failures.append(f"{name} should not exist")
        left = [n for n in os.listdir(cwd) if re.search(r"\.c(" + TEMPORARY_SUFFIX + ")+$", n)]
        if left:
            failures.append(f"temporary files left: {left}")
        for name, text in case.contents.items():
            path = os.path.join(cwd, name)
            actual = open(path).read() if os.path.exists(path) else "(no file)\n"
            compare(f"content of {name}", expected_text(text, substitutions), actual, failures)
        if case.toolbox_log is not None:
            log = os.path.join(env["KDRDIR"], "toolbox.log")
            recorded = open(log).read() if os.path.exists(log) else ""
            wanted = "".join("\t".join(start) + "\n" for start in case.toolbox_log)
            pattern = re.escape(wanted).replace(re.escape(cases.TEMPORARY), TEMPORARY_SUFFIX)
            if re.fullmatch(pattern, recorded) is None:
                compare("toolbox starts", wanted, recorded, failures)
        if case.c_program is not None and not failures:
            check_c_program(case.c_program, cwd, install, env, failures)
    return failures


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--install", required=True, help="installation tree (bin/molven ...)")
    parser.add_argument("--keep", action="store_true", help="keep the temporary directories")
    parser.add_argument("names", nargs="*", help="run only the cases whose name holds one of these")
    options = parser.parse_args()
    install = os.path.abspath(options.install)
    if not os.path.exists(os.path.join(install, "lib", PREDEFINED)):
        print(f"{install}/lib has no {PREDEFINED}")
        return 1

    names = [c.name for c in cases.CASES]
    duplicated = {n for n in names if names.count(n) > 1}
    if duplicated:
        print(f"duplicate case names: {sorted(duplicated)}")
        return 1
    name = operator.attrgetter("name")
    return run_all(select(cases.CASES, options.names, name), name,
                   lambda case: run_case(case, install, options.keep))


if __name__ == "__main__":
    sys.exit(main())
