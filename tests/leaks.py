#!/usr/bin/env python3
"""Runs a molven built with a leak checker on every .kdr file of the
repository and on generated programs; a run that leaks fails the test.

The molven given (--molven) is the build's molven_leak_check, the
compiler's libraries linked with LeakSanitizer's runtime, or molven itself
in a build with the sanitizers (MOLVEN_SANITIZE).  Each source runs as
tests/snapshot.py runs it (a scratch folder, the fixture's own options and
environment, each mode of its MODES), and once more with KDRDIR set to the
installation, so that the C file is indented and, on an error, the
deletion command runs.  The checker reports at the end of the run, on
standard error, with status LEAK_STATUS; a run that leaks is listed with
its report.

Usage: leaks.py --install DIR --molven FILE [--generated N] [--jobs J]
"""

import argparse
import concurrent.futures
import os
import shutil
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import snapshot  # noqa: E402

# A status no run of molven gives otherwise.
LEAK_STATUS = 23
# Where the checker's report begins.
REPORT_MARK = b"ERROR: LeakSanitizer"


def checked_install(install, molven):
    """A folder that stands for INSTALL with MOLVEN as bin/molven."""
    folder = tempfile.mkdtemp(prefix="kdr_leaks_")
    os.mkdir(os.path.join(folder, "bin"))
    os.symlink(os.path.abspath(molven), os.path.join(folder, "bin", "molven"))
    for name in os.listdir(install):
        if name != "bin":
            os.symlink(os.path.join(install, name), os.path.join(folder, name))
    return folder


def leak(text):
    return REPORT_MARK in text or text.startswith(b"status %d\n" % LEAK_STATUS)


def check_source(relative, install):
    """The runs of RELATIVE that leak, with what they printed."""
    source = os.path.join(snapshot.ROOT, relative)
    folder, name = os.path.split(source)
    options, env = snapshot.fixture_settings(source)
    modes = dict(snapshot.MODES)
    if options is not None:
        modes["fixture"] = options
    runs = [(mode, mode_options, env) for mode, mode_options in modes.items()]
    runs.append(("installed", options or [], dict(env, KDRDIR=install)))
    work = snapshot.scratch_for(folder, install)
    try:
        found = []
        for mode, mode_options, mode_env in runs:
            text, _ = snapshot.run_molven(install, work, mode_options, name, mode_env)
            if leak(text):
                found.append(f"{relative} ({mode}):\n{text.decode(errors='replace')}")
        return found
    finally:
        shutil.rmtree(work, ignore_errors=True)


def check_generated(seed, install):
    work = tempfile.mkdtemp(prefix="kdr_leaks_")
    try:
        with open(os.path.join(work, "m.kdr"), "w") as f:
            f.write(snapshot.generated_programs.program(seed))
        os.symlink(os.path.join(install, "lib"), os.path.join(work, "lib"))
        text, _ = snapshot.run_molven(install, work, [], "m.kdr", {"KDRDIR": install})
        return [f"generated program {seed}:\n{text.decode(errors='replace')}"] if leak(text) else []
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--install", required=True, help="molven installation (libraries, toolbox)")
    parser.add_argument("--molven", required=True, help="molven built with a leak checker")
    parser.add_argument("--generated", type=int, default=20, help="number of generated programs")
    parser.add_argument("--jobs", type=int, default=os.cpu_count())
    args = parser.parse_args()
    # The leak checker's own settings, whatever the caller's.
    os.environ["LSAN_OPTIONS"] = f"exitcode={LEAK_STATUS}"
    os.environ["ASAN_OPTIONS"] = f"detect_leaks=1:exitcode={LEAK_STATUS}"
    install = checked_install(os.path.abspath(args.install), args.molven)
    try:
        sources = snapshot.repository_sources()
        with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
            jobs = [pool.submit(check_source, s, install) for s in sources]
            jobs += [pool.submit(check_generated, seed, install) for seed in range(args.generated)]
            found = [text for job in jobs for text in job.result()]
    finally:
        shutil.rmtree(install, ignore_errors=True)
    for text in found:
        print(text)
    print(f"{len(sources)} sources, {args.generated} generated programs: {len(found)} runs leaked")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
