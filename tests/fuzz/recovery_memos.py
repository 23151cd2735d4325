#!/usr/bin/env python3
"""Differential test of syntax-error recovery's memos.

The parser remembers where a walk of default reductions erred, and
recovery the descents of its simulations through a deep part of the stack,
so that an error costs its neighbourhood; both are used from 16 positions
below the top of the stack.  They must change nothing: this test compiles
the same sources with molven and with molven_memo_depth (molven with the
memos used from another depth) with the memos off and at depth 1, where
they are used almost everywhere, and every run must give the same standard
output, exit status and C file (-noindent).  A run that does not end within
the time limit differs too.

The sources: the cases kept in recovery_memo_cases/, once found to
differ, and others made from fixed seeds:
- mutants of the repository's .kdr files and of generated programs
  (generated_programs.py), one to four token edits each, some of them a
  burst of the same stray token on consecutive lines;
- programs written here with deep and nested lists (long statement lists,
  declarations, arguments, brace lists, "if", "case", "var" and loops
  nested in each other, processes with "alt" and "par"), with syntax errors
  put in: edits of single tokens and bursts of faulty lines.

A source that differs is kept in --out with the three outputs.

Usage: recovery_memos.py --install DIR --variant PATH [--out DIR]
                         [--mutants N] [--programs N] [--jobs J] [--seed S]
"""

import argparse
import concurrent.futures
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import textwrap

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
import generated_programs  # noqa: E402

TIMEOUT = 120  # seconds of one run: a hang, not a busy machine
DEPTHS = ("off", "1")  # molven_memo_depth's, beside molven's own 16
G_ARITY = 12  # the arguments of every call, a list
SKIPPED = ("build", "install", ".git")  # folders whose .kdr files are no fixtures
CASES = os.path.join(HERE, "recovery_memo_cases")  # sources once found to differ, taken as they are

TOKEN = re.compile(r'--[^\n]*|\(\*.*?\*\)|"(?:[^"\\\n]|\\.)*"|\'(?:[^\'\\\n]|\\.)*\'|![a-z_]+'
                   r"|[A-Za-z][A-Za-z0-9_]*|[0-9][A-Za-z0-9_.]*|:=|\.\.\.|\.\.|\[\]|\|\||->|[#%&*+\-/<=>@\\^~]+"
                   r"|\S", re.S)
# Tokens put in by the edits: closers, keywords out of place, openers.
STRAY = ("end", ")", "]", "}", ";", ",", "|", "is", "then", "else", "elsif", "in", "loop", "if", "var",
         "case", "function", "type", "module", "process", ":=", "=", "->", "X", "1", "(", "[", "{",
         "end if", "end loop", "end case", "end var", "end function", "end module", "!int_bits", "of")


def some_token(text, rng):
    """(start, end) of a token of TEXT, the first after a random place that
    is no comment (the scan may start inside one), or None."""
    for _ in range(8):
        for m in TOKEN.finditer(text, rng.randrange(len(text) + 1)):
            if not m.group().startswith(("--", "(*")):
                return m.start(), m.end()
    return None


def mutate(text, rng, edits):
    """TEXT with EDITS token edits: a token deleted, doubled, replaced or
    preceded by a stray one, or a burst of one stray token on the lines
    after one."""
    for _ in range(edits):
        span = some_token(text, rng)
        if span is None:
            return text
        start, end = span
        kind = rng.randrange(6)
        if kind == 0:
            text = text[:start] + text[end:]
        elif kind == 1:
            text = text[:end] + " " + text[start:end] + text[end:]
        elif kind == 2:
            text = text[:start] + rng.choice(STRAY) + text[end:]
        elif kind in (3, 4):
            text = text[:start] + rng.choice(STRAY) + " " + text[start:]
        else:
            burst = "\n".join([rng.choice(STRAY)] * rng.randint(2, 60))
            text = text[:start] + burst + "\n" + text[start:]
    return text


class Writer:
    """A valid module with deep and nested lists, whose faults are put in
    afterwards."""

    def __init__(self, rng):
        self.rng = rng
        self.budget = 0  # statements left to write in the current function

    def value(self, depth=0):
        r = self.rng
        pick = r.randrange(14 if depth == 0 else 4 if depth < 3 else 3)
        pick = pick if pick < 7 else pick % 4
        if pick == 0:
            return f"({r.randrange(100)} of NAT)"
        if pick in (1, 2):
            return r.choice("XYZ")
        if pick == 3:
            return f"({self.value(depth + 1)} {r.choice('+-*')} {self.value(depth + 1)})"
        if pick == 4:
            return "(" * (n := r.randint(1, 40)) + self.value(depth + 1) + ")" * n
        if pick == 5:
            return self.call(depth + 1)
        return f"SUM ({{{', '.join(self.value(depth + 1) for _ in range(r.randint(0, 40)))}}})"

    def call(self, depth=0, name="G"):
        return f"{name} ({', '.join(self.value(depth) for _ in range(G_ARITY))})"

    def condition(self):
        return f"{self.value()} {self.rng.choice(['==', '<', '>=', '<>'])} {self.value()}"

    # Blocks holding statements: {d} the depth, {n} a number, {body} and
    # {other} statement lists, {arms} the constants of a case branch.
    BLOCKS = ("loop L{d} in\n{body};\n   break L{d}\nend loop",
              "var W{d} : NAT in\n   W{d} := X;\n{body}\nend var",
              "case X in\n   {arms} ->\n{body}\n|  any ->\n{other}\nend case",
              "while X > {n} loop\n{body};\n   X := X - 1\nend loop",
              "trap E{d} : EXIT -> X := 0 in\n{body}\nend trap")

    def statements(self, depth, indent):
        r = self.rng
        count = min(r.choice((1, 2, 3, 5, 10, 30, 100, 300, 600)), max(self.budget, 1))
        lines = []
        for _ in range(count):
            self.budget -= 1
            pick = r.randrange(9 if depth < 6 and self.budget > 0 else 2)
            if pick in (0, 1):
                text = f"{r.choice('XYZ')} := {self.value()}"
            elif pick == 2:
                text = (f"if {self.condition()} then\n{self.statements(depth + 1, 3)}\n"
                        + "".join(f"elsif {self.condition()} then\n{self.statements(depth + 1, 3)}\n"
                                  for _ in range(r.randint(0, 3)))
                        + (f"else\n{self.statements(depth + 1, 3)}\n" if r.randrange(2) else "") + "end if")
            elif pick < 8:
                text = self.BLOCKS[pick - 3].format(
                    d=depth, n=r.randrange(9), arms=" | ".join(str(k) for k in range(r.randint(1, 20))),
                    body=self.statements(depth + 1, 3), other=self.statements(depth + 1, 3))
            else:
                text = self.call(name="GO")
            lines.append(textwrap.indent(text, " " * indent))
        return ";\n".join(lines)

    def behaviour(self, depth):
        r = self.rng
        self.budget -= 1
        pick = r.randrange(5 if depth < 4 and self.budget > 0 else 1)
        if pick == 0:
            return f"SHOW ({', '.join(self.value() for _ in range(r.randint(1, 4)))})"
        if pick == 1:
            return " ;\n".join(self.behaviour(depth + 1) for _ in range(r.randint(2, 40)))
        if pick == 2:
            return "alt\n" + "\n[]\n".join(self.behaviour(depth + 1) for _ in range(r.randint(2, 30))) + "\nend alt"
        if pick == 3:
            return ("par\n" + "\n||\n".join(self.behaviour(depth + 1) for _ in range(r.randint(2, 20)))
                    + "\nend par")
        return f"var X, Y, Z : NAT in\nX := 1; Y := 2; Z := 3;\n{self.behaviour(depth + 1)}\nend var"

    def module(self, name):
        r = self.rng
        parts = [f"module {name} is\n"]
        parts.append("   type LIST is list of NAT with LENGTH end type\n"
                     "   function SUM (L : LIST) : NAT is return LENGTH (L) end function\n")
        for k in range(r.choice((0, 1, 5, 60, 200))):
            parts.append(f"   function F{k} (X : NAT) : NAT is return X + {k} end function\n")
        profile = ", ".join(f"A{k}" for k in range(G_ARITY)) + " : NAT"
        parts.append(f"   function G ({profile}) : NAT is return {' + '.join(f'A{k}' for k in range(G_ARITY))} end function\n"
                     f"   function GO ({profile}) is use {profile[:-6]} end function\n")
        for k in range(r.randint(1, 3)):
            self.budget = r.choice((20, 200, 1000))
            parts.append(f"   function H{k} (in var X, Y, Z : NAT) : NAT is\n{self.statements(0, 6)};\n"
                         f"      return X\n   end function\n")
        self.budget = r.choice((20, 300))
        parts.append(f"   process MAIN [SHOW : any] is\n      var X, Y, Z : NAT in\n      X := 1; Y := 2; Z := 3;\n"
                     f"{self.behaviour(0)}\n      end var\n   end process\nend module\n")
        return "".join(parts)


def faulty_lines(text, rng):
    """TEXT with a burst of one faulty line (a statement or declaration
    with one fault) repeated after one of its lines."""
    lines = text.split("\n")
    fault = rng.choice(("end", "X := ] X;", "X = 1;", "X := X + ;", "then X := 1;", "X := 1; )",
                        "function F is end function end", "end if;", "elsif X then X := 1;", "| X := 1;",
                        "X := (X + 1;", "type T end type", "X := 1 end;", "return ) ;"))
    at = rng.randrange(len(lines))
    lines[at:at] = [fault] * rng.choice((2, 5, 20, 80))
    return "\n".join(lines)


def fixture_files():
    found = []
    for folder, subfolders, files in os.walk(ROOT):
        if os.path.relpath(folder, ROOT).split(os.sep)[0] in SKIPPED:
            subfolders[:] = []
            continue
        subfolders.sort()
        found += [os.path.join(folder, f) for f in sorted(files)
                  if f.endswith(".kdr") and os.path.isfile(os.path.join(folder, f))]
    return found


def sources(mutants, programs, seed):
    """(label, folder whose files the source sits among or None, file name,
    text) of every source: the kept cases, then those made from SEED."""
    made = []
    for name in sorted(os.listdir(CASES)):
        with open(os.path.join(CASES, name)) as f:
            made.append((name[:-len(".kdr")], None, name, f.read()))
    rng = random.Random(seed)
    fixtures = fixture_files()
    for k in range(mutants):
        rng_k = random.Random(rng.getrandbits(64))
        if k % 3 == 2:
            base, folder, name = generated_programs.program(seed + k), None, "m.kdr"
        else:
            path = fixtures[rng_k.randrange(len(fixtures))]
            with open(path, errors="replace") as f:
                base = f.read()
            folder, name = os.path.dirname(path), os.path.basename(path)
        made.append((f"mutant{k}", folder, name, mutate(base, rng_k, rng_k.randint(1, 4))))
    for k in range(programs):
        rng_k = random.Random(rng.getrandbits(64))
        text = Writer(rng_k).module("p")
        if k % 2 == 0:
            text = faulty_lines(text, rng_k)
        if k % 8 != 7:
            text = mutate(text, rng_k, rng_k.randint(1, 6))
        made.append((f"program{k}", None, "p.kdr", text))
    return made


def scratch(folder, name, text, install):
    """A folder holding TEXT as NAME, beside links to FOLDER's files."""
    work = tempfile.mkdtemp(prefix="kdr_memos_")
    if folder:
        for entry in os.listdir(folder):
            path = os.path.join(folder, entry)
            if entry != name and entry != "lib" and os.path.isfile(path) and not entry.endswith(".c"):
                os.symlink(path, os.path.join(work, entry))
    os.symlink(os.path.join(install, "lib"), os.path.join(work, "lib"))
    with open(os.path.join(work, name), "w") as f:
        f.write(text)
    return work


def outcome(command, work, name, install):
    """(status, standard output, C file) of one run in WORK."""
    env = {k: v for k, v in os.environ.items() if k not in ("KDRDIR", "VESK", "KDR_UPDATE")}
    env.update(KDRDIR=install, LC_ALL="C")
    c_file = os.path.join(work, name[:-len(".kdr")] + ".c")
    if os.path.exists(c_file):
        os.remove(c_file)
    try:
        run = subprocess.run(command + ["-noindent", name], cwd=work, env=env, stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT, timeout=TIMEOUT)
        status, output = run.returncode, run.stdout
    except subprocess.TimeoutExpired as e:
        status, output = "timeout", e.stdout or b""
    c_text = None
    if os.path.exists(c_file):
        with open(c_file, "rb") as f:
            c_text = f.read()
    return status, output, c_text


def check(source, molven, variant, install, out):
    """None when every run of SOURCE agrees, else what differs."""
    label, folder, name, text = source
    work = scratch(folder, name, text, install)
    try:
        runs = [("16", outcome([molven], work, name, install))]
        runs += [(depth, outcome([variant, depth], work, name, install)) for depth in DEPTHS]
    finally:
        shutil.rmtree(work, ignore_errors=True)
    differing = [depth for depth, result in runs[1:] if result != runs[0][1]]
    if not differing:
        return None
    if out:
        kept = os.path.join(out, label)
        os.makedirs(kept, exist_ok=True)
        with open(os.path.join(kept, name), "w") as f:
            f.write(text)
        for depth, (status, output, c_text) in runs:
            with open(os.path.join(kept, f"depth-{depth}.out"), "wb") as f:
                f.write(b"status %s\n" % str(status).encode() + output)
            if c_text is not None:
                with open(os.path.join(kept, f"depth-{depth}.c"), "wb") as f:
                    f.write(c_text)
    statuses = ", ".join(f"{depth}: {result[0]}" for depth, result in runs)
    return f"{label} ({name}, {text.count(chr(10))} lines): depth {'/'.join(differing)} differs ({statuses})"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--install", required=True, help="installation tree (bin/molven, lib/)")
    parser.add_argument("--variant", required=True, help="the molven_memo_depth program")
    parser.add_argument("--out", help="folder that keeps the sources that differ")
    parser.add_argument("--mutants", type=int, default=900)
    parser.add_argument("--programs", type=int, default=240)
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--seed", type=int, default=0)
    args = parser.parse_args()
    install = os.path.abspath(args.install)
    molven, variant = os.path.join(install, "bin", "molven"), os.path.abspath(args.variant)
    if args.out:
        shutil.rmtree(args.out, ignore_errors=True)
    made = sources(args.mutants, args.programs, args.seed)
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        findings = [f for f in pool.map(lambda s: check(s, molven, variant, install, args.out), made) if f]
    for finding in findings:
        print("DIFFERS " + finding)
    print(f"{len(made)} sources, {len(findings)} differ between the depths of the memos")
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main())
