#!/usr/bin/env python3
"""Snapshot of what molven does, for showing that a change keeps behaviour.

Runs an installed molven on every .kdr file of the repository in each mode
of MODES, and on generated programs (tests/fuzz/generated_programs.py), and
writes into OUT, for each run, the exit status with the standard output
(<path>.<mode>.out) and the C file it wrote (<path>.<mode>.c).  With --run,
the C of each generated program is also built with cc and run, and its
status and output kept (<path>.program).  Two snapshots, taken before and
after a change, are compared with "diff -r".

A source runs in a scratch directory holding links to the files of its own
folder (C files copied, so that a written C file never reaches the
repository) and lib/, the installed libraries, with KDRDIR, VESK and
KDR_UPDATE unset; a fixture's own "-- molven:" and "-- env:" lines are
honoured as the fixture runner does, and its options run as one more mode.

Usage: snapshot.py --install DIR --out DIR [--generated N] [--run] [--jobs J]
"""

import argparse
import concurrent.futures
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(HERE, "fuzz"))
import generated_programs  # noqa: E402

MODES = {
    "noindent": ["-noindent"],
    "analysis": ["-analysis"],
    "depend": ["-depend"],
    "silent": ["-silent", "-noindent"],
    "lotos": ["-lotos", "-noindent"],
}
OPTIONS_PREFIX = "-- molven:"
ENV_PREFIX = "-- env:"
TIMEOUT = 300


def fixture_settings(source):
    """The options and environment a fixture's first lines ask for."""
    options, env = None, {}
    with open(source, errors="replace") as f:
        lines = f.read(4096).splitlines()
    if lines and lines[0].startswith(OPTIONS_PREFIX):
        options = lines[0][len(OPTIONS_PREFIX):].split()
        for line in lines[1:]:
            if not line.startswith(ENV_PREFIX):
                break
            name, _, value = line[len(ENV_PREFIX):].strip().partition("=")
            env[name] = value
    return options, env


def scratch_for(folder, install):
    """A scratch directory standing for FOLDER (see the module's text)."""
    work = tempfile.mkdtemp(prefix="kdr_snap_")
    for name in os.listdir(folder):
        path = os.path.join(folder, name)
        if name == "lib" or not os.path.isfile(path):
            continue
        if name.endswith(".c"):
            shutil.copy(path, os.path.join(work, name))
        else:
            os.symlink(path, os.path.join(work, name))
    os.symlink(os.path.join(install, "lib"), os.path.join(work, "lib"))
    return work


def run_molven(install, work, options, name, extra_env):
    env = {k: v for k, v in os.environ.items() if k not in ("KDRDIR", "VESK", "KDR_UPDATE")}
    env.update(extra_env)
    c_file = os.path.join(work, name[:-len(".kdr")] + ".c")
    if os.path.islink(c_file) or os.path.exists(c_file):
        os.unlink(c_file)
    try:
        done = subprocess.run([os.path.join(install, "bin", "molven"), *options, name], cwd=work,
                              env=env, capture_output=True, timeout=TIMEOUT)
        text = b"status %d\n" % done.returncode + done.stdout
        if done.stderr:
            text += b"--- standard error\n" + done.stderr
    except subprocess.TimeoutExpired:
        text = b"timeout\n"
    c_text = None
    if os.path.isfile(c_file):
        with open(c_file, "rb") as f:
            c_text = f.read()
    return text, c_text


def keep(out, key, text, c_text):
    path = os.path.join(out, key)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path + ".out", "wb") as f:
        f.write(text)
    if c_text is not None:
        with open(path + ".c", "wb") as f:
            f.write(c_text)


def snapshot_source(relative, install, out):
    source = os.path.join(ROOT, relative)
    folder, name = os.path.split(source)
    options, env = fixture_settings(source)
    modes = dict(MODES)
    if options is not None:
        modes["fixture"] = options
    work = scratch_for(folder, install)
    try:
        for mode, mode_options in modes.items():
            text, c_text = run_molven(install, work, mode_options, name, env)
            keep(out, f"{relative}.{mode}", text, c_text)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def build_and_run(install, work):
    incl = os.path.join(install, "incl")
    objects = [os.path.join(install, "lib", n) for n in sorted(os.listdir(os.path.join(install, "lib")))
               if n.endswith(".o")]
    build = subprocess.run(["cc", "-O1", "-I", incl, "m.c", *objects, "-lm", "-o", "m"], cwd=work,
                           capture_output=True)
    if build.returncode != 0:
        return b"build failed\n" + build.stderr
    try:
        done = subprocess.run(["./m"], cwd=work, capture_output=True, timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        return b"timeout\n"
    return b"status %d\n" % done.returncode + done.stdout


def snapshot_generated(seed, install, out, run_programs):
    work = tempfile.mkdtemp(prefix="kdr_snap_")
    try:
        with open(os.path.join(work, "m.kdr"), "w") as f:
            f.write(generated_programs.program(seed))
        os.symlink(os.path.join(install, "lib"), os.path.join(work, "lib"))
        for mode in ("noindent", "analysis"):
            text, c_text = run_molven(install, work, MODES[mode], "m.kdr", {})
            keep(out, f"generated/{seed}.{mode}", text, c_text)
        if run_programs:
            run_molven(install, work, MODES["silent"], "m.kdr", {})
            with open(os.path.join(out, "generated", f"{seed}.program"), "wb") as f:
                f.write(build_and_run(install, work))
    finally:
        shutil.rmtree(work, ignore_errors=True)


def repository_sources():
    """Every .kdr file of the repository, relative to its root."""
    sources = subprocess.run(["git", "ls-files", "*.kdr"], cwd=ROOT, capture_output=True, text=True,
                             check=True).stdout.split()
    # links into an installation that a fixture makes itself lead nowhere here
    return [s for s in sources if os.path.isfile(os.path.join(ROOT, s))]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--install", required=True, help="molven installation")
    parser.add_argument("--out", required=True, help="folder for the snapshot (emptied first)")
    parser.add_argument("--generated", type=int, default=300, help="number of generated programs")
    parser.add_argument("--run", action="store_true", help="also build and run the generated programs")
    parser.add_argument("--jobs", type=int, default=os.cpu_count())
    args = parser.parse_args()
    install, out = os.path.abspath(args.install), os.path.abspath(args.out)
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    sources = repository_sources()
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        jobs = [pool.submit(snapshot_source, s, install, out) for s in sources]
        jobs += [pool.submit(snapshot_generated, seed, install, out, args.run)
                 for seed in range(args.generated)]
        for job in jobs:
            job.result()
    print(f"{len(sources)} sources in {len(MODES)} modes, {args.generated} generated programs: {out}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
