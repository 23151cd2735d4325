#!/usr/bin/env python3
"""Scaling of molven on programs where one construct is repeated N times.

Each case writes a module in which a single construct grows with N (the
parameters of one function, the branches of one "case", the variables of
one "var" block, traps nested N deep ...), runs "molven -silent -analysis"
and "molven -silent -noindent" (writing C) on it at N, 2N and 4N, and
prints the processor time and the peak memory (resident set) of each run
and how each grows from one size to the next: about 2 when molven is
linear in the construct, about 4 when it is quadratic.  The last lines
give the largest growth of time and of memory over all the cases (a
growth from a time under MIN_TIME seconds is too noisy to count and is
shown as "-").  Run by hand, not by ctest.

Usage: scaling_bench.py --molven BUILD/molven [--runs R] [--only NAME ...]
                        [--keep DIR] [--instructions] [N]
(N defaults to 10000; the libraries are read from the source tree's lib/).
With --instructions, the instructions of one more run of each, counted by
callgrind, stand for the time: their growths are the same on a loaded
machine.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))


def names(prefix, n):
    return [f"{prefix}{i}" for i in range(n)]


def module(body, name="stress", imports=""):
    return f"module {name}{imports} is\n\n{body}\nend module\n"


def plain_main(offer="TRUE"):
    return f"   process MAIN [G : any] is\n      G ({offer})\n   end process\n"


def nested(n, opening, closing, inner):
    """INNER inside N levels, level I written as OPENING (I) ... CLOSING (I)."""
    return "".join(opening(i) for i in range(n)) + inner + "".join(closing(i) for i in reversed(range(n)))


def function_with_result(body):
    """A function whose BODY assigns R, called by MAIN."""
    return module(f"   function F (X : NAT) : NAT is\n      var R : NAT in\n         R := 0;\n{body};\n"
                  f"         return R\n      end var\n   end function\n\n" + plain_main("F (1)"))


def process_of(body):
    """A process (not called) whose BODY may read X and offer on G."""
    return module(f"   process P [G : any] (X : NAT) is\n{body}\n   end process\n\n" + plain_main())


# ------------------------------------------------------------------ cases
# Each returns {file name: text}; "stress.kdr" is compiled.

def named_arguments(n):
    formals = ", ".join(names("X", n))
    actuals = ", ".join(f"X{i} -> {i}" for i in reversed(range(n)))
    return module(f"   function F ({formals} : NAT) : NAT is\n      return X0\n   end function\n\n"
                  + plain_main(f"F ({actuals})"))


def positional_arguments(n):
    formals = ", ".join(names("X", n))
    actuals = ", ".join(str(i) for i in range(n))
    return module(f"   function F ({formals} : NAT) : NAT is\n      return X{n - 1}\n   end function\n\n"
                  + plain_main(f"F ({actuals})"))


def record_fields(n):
    # The set function of each field rebuilds the record from all its
    # fields, so the C written grows with the square of their number: N/20
    # fields (500 write 25 MB of C).
    n = max(n // 20, 2)
    fields = ", ".join(names("F", n))
    updates = ", ".join(f"F{i} -> {i}" for i in reversed(range(n)))
    reads = " + ".join(f"R.F{i}" for i in range(0, n, 7))
    return module(f"   type R is R ({fields} : NAT) with get, set end type\n\n"
                  f"   function UPDATE (in var R : R) : NAT is\n"
                  f"      R := R.{{{updates}}};\n      return {reads}\n   end function\n\n"
                  + plain_main())


def constructors(n):
    cs = ",\n      ".join(f"C{i} (X{i} : NAT)" for i in range(n))
    branches = "\n      | ".join(f"C{i} (N) -> return N + {i}" for i in range(n))
    return module(f"   type T is\n      {cs}\n   with ==, != end type\n\n"
                  f"   function F (T : T) : NAT is\n      case T var N : NAT in\n        {branches}\n"
                  f"      end case\n   end function\n\n" + plain_main("F (C0 (1))"))


def enumeration(n):
    cs = ", ".join(names("E", n))
    branches = "\n      | ".join(f"E{i} -> return {i}" for i in range(n))
    return module(f"   type T is {cs} with ==, !=, <, <=, >, >= end type\n\n"
                  f"   function F (T : T) : NAT is\n      case T in\n        {branches}\n"
                  f"      end case\n   end function\n\n" + plain_main("F (E1)"))


def overloads(n):
    types = "".join(f"   type T{i} is A{i} end type\n" for i in range(n))
    functions = "".join(f"   function F (X : T{i}) : NAT is\n      return {i}\n   end function\n"
                        for i in range(n))
    calls = " + ".join(f"F (A{i})" for i in range(n))
    return module(types + functions
                  + f"   function ALL : NAT is\n      return {calls}\n   end function\n\n"
                  + plain_main("ALL"))


def nested_traps(n):
    opening = "".join(f"trap E{i} : EXIT -> return {i} in\n" for i in range(n))
    raise_ = " ".join(f"raise E{i};" for i in range(0, n, 9))
    closing = "end trap\n" * n
    return module(f"   function F (X : NAT) : NAT is\n{opening}{raise_}\nreturn X\n{closing}"
                  f"   end function\n\n" + plain_main("F (1)"))


def traps_with_handlers(n):
    # Each handler assigns a variable and each trap raises its own event
    # after its body, under a condition.
    return function_with_result(nested(n, lambda i: f"trap X{i} : EXIT -> R := {i} in\n",
                                       lambda i: f";\nif X == {i} then raise X{i} end if\nend trap", "R := X"))


def traps_in_loops(n):
    # A loop around each trap, left by "break" after it.
    return function_with_result(nested(n, lambda i: f"loop L{i} in\ntrap X{i} : EXIT -> R := {i} in\n",
                                       lambda i: f";\nif X == {i} then raise X{i} end if\nend trap;\n"
                                                 f"break L{i}\nend loop", "R := X"))


def process_traps(n):
    return process_of(nested(n, lambda i: f"trap X{i} : EXIT -> G ({i} of NAT) in\n",
                             lambda i: f";\nif X == {i} then raise X{i} end if\nend trap", "G (X)"))


def events(n):
    formals = ", ".join(names("E", n))
    raises = "\n".join(f"      if X == {i} then raise E{i} end if;" for i in range(n))
    handlers = "\n      | ".join(f"H{i} : EXIT -> return {i}" for i in range(n))
    actuals = ", ".join(f"E{i} -> H{i}" for i in reversed(range(n)))
    return module(f"   function F [{formals} : EXIT] (X : NAT) is\n{raises}\n      null\n"
                  f"   end function\n\n"
                  f"   function G (X : NAT) : NAT is\n      trap\n        {handlers}\n      in\n"
                  f"         F [{actuals}] (X);\n         return X\n      end trap\n   end function\n\n"
                  + plain_main("G (1)"))


def case_patterns(n):
    branches = "\n      | ".join(f"{i} -> return {i}" for i in range(n))
    return module(f"   function F (X : NAT) : NAT is\n      case X in\n        {branches}\n"
                  f"      | any -> return 0\n      end case\n   end function\n\n"
                  + plain_main("F (1)"))


def case_function(parameters, case, alternatives, last, call):
    """F (PARAMETERS) : NAT, whose body is one "case CASE in" of the
    ALTERNATIVES, then LAST."""
    branches = "\n      | ".join(alternatives)
    return module(f"   function F ({parameters}) : NAT is\n      case {case} in\n        {branches}\n"
                  f"      | {last}\n      end case\n   end function\n\n" + plain_main(call))


def case_int_constants(n):
    return case_function("X : INT", "X", (f"{'-' if i % 2 else '+'}{i} -> return {i}" for i in range(n)),
                         "any -> return 0", "F (1 of INT)")


def case_alternatives(n):
    # Three constants per branch, which share one arm of the switch.
    alternatives = (f"{3 * i} | {3 * i + 1} | {3 * i + 2} -> return {i}" for i in range(n // 3))
    return case_function("X : NAT", "X", alternatives, "any -> return 0", "F (1)")


def case_one_branch(n):
    return case_function("X : NAT", "X", [" | ".join(str(i) for i in range(n)) + " -> return 1"],
                         "any -> return 0", "F (1)")


def case_char_pairs(n):
    # A switch on the character, each arm a switch on the number.
    alternatives = (f"'{chr(97 + i % 26)}', {i} -> return {i}" for i in range(n))
    return case_function("C : CHAR, X : NAT", "C, X", alternatives, "any, any -> return 0", "F ('a', 1)")


def case_pairs(n):
    return case_function("X, Y : NAT", "X, Y", (f"{i}, {i} -> return {i}" for i in range(n)),
                         "any, any -> return 0", "F (1, 2)")


def case_wildcards(n):
    # Each alternative tests the other value than the one before: a chain of
    # switches, each deciding one alternative.
    return case_function("X, Y : NAT", "X, Y",
                         ((f"{i}, any -> return {i}" if i % 2 else f"any, {i} -> return {i}") for i in range(n)),
                         "any, any -> return 0", "F (1, 2)")


def case_wildcard_tail(n):
    # Alternatives matching any first value after those testing both: each
    # arm of the switch on the first value would switch on all of them, so
    # the tree passes its limit and the case keeps its "if"s.
    alternatives = [f"{i}, {i} -> return {i}" for i in range(n // 2)]
    alternatives += [f"any, {i} -> return {i}" for i in range(n // 2)]
    return case_function("X, Y : NAT", "X, Y", alternatives, "any, any -> return 0", "F (1, 2)")


def case_shared_tail(n):
    # The first alternative tests both values, so the switch on the first
    # has an arm for each later constant, and every arm shares the
    # alternatives that match any first value.
    alternatives = ["0, 0 -> return 0"] + [f"{i}, any -> return {i}" for i in range(1, n // 2)]
    alternatives += [f"any, {i} -> return {i}" for i in range(n // 2)]
    return case_function("X, Y : NAT", "X, Y", alternatives, "any, any -> return 0", "F (1, 2)")


def case_where(n):
    # Each alternative binds a variable of its own under a condition.
    variables = ", ".join(f"V{i} : NAT" for i in range(n))
    alternatives = (f"V{i} where V{i} == {i} -> return V{i}" for i in range(n))
    return case_function("X : NAT", f"X var {variables}", alternatives, "any -> return 0", "F (1)")


def var_block(n):
    variables = ", ".join(names("V", n))
    assignments = "\n".join(f"         V{i} := {i};" for i in range(n))
    total = " + ".join(names("V", n))
    return module(f"   function F : NAT is\n      var {variables} : NAT in\n{assignments}\n"
                  f"         return {total}\n      end var\n   end function\n\n" + plain_main("F"))


def unused_variables(n):
    variables = ", ".join(names("V", n))
    return module(f"   function F : NAT is\n      var {variables} : NAT in\n"
                  f"         return 0\n      end var\n   end function\n\n" + plain_main("F"))


def nested_var_blocks(n):
    blocks = nested(n, lambda i: f"var V{i} : NAT in\n", lambda i: "\nend var", "return X")
    return module(f"   function F (X : NAT) : NAT is\n{blocks}\n   end function\n\n" + plain_main("F (1)"))


def var_blocks_in_traps(n):
    # A trap around each block, whose variable, read after the blocks
    # inside, decides the raise.
    return function_with_result(nested(n, lambda i: f"trap X{i} : EXIT -> R := {i} in\nvar V{i} : NAT in\n"
                                                    f"V{i} := X + {i};\n",
                                       lambda i: f";\nif V{i} == {i} then raise X{i} end if\nend var\nend trap",
                                       "R := X"))


def process_var_blocks(n):
    return process_of(nested(n, lambda i: f"var V{i} : NAT in\nV{i} := X + {i};\n",
                             lambda i: f";\nG (V{i})\nend var", "G (X)"))


def nested_cases(n):
    return function_with_result(nested(n, lambda i: f"case X in\n{i} -> R := {i}\n| any ->\n",
                                       lambda i: "\nend case", "R := X"))


def loops(n):
    body = "\n".join(f"         loop L{i} in\n            if X > {i} then break L{i} end if;\n"
                     f"            X := X + 1\n         end loop;" for i in range(n))
    return module(f"   function F (in var X : NAT) : NAT is\n{body}\n         return X\n"
                  f"   end function\n\n" + plain_main("F (0)"))


def nested_loops(n, each=lambda i: "", mode=""):
    """N nested loops, each body starting with EACH (I), the innermost
    breaking every ninth; MODE is that of the function's parameter X."""
    opening = "".join(f"loop L{i} in\n{each(i)}" for i in range(n))
    breaks = "\n".join(f"if X == {i} then break L{i} end if;" for i in range(0, n, 9))
    closing = "\nend loop" * n
    return module(f"   function F ({mode}X : NAT) : NAT is\n{opening}{breaks}\nbreak L0{closing};\n"
                  f"return X\n   end function\n\n" + plain_main("F (0)"))


def assigning_nested_loops(n):
    # The summary of each body loses X at every exit it names.
    return nested_loops(n, lambda i: f"X := X + {i};\n", "in var ")


def loops_with_breaks(n):
    # Each loop broken by its own label on entry, and by the outermost one
    # from the innermost.
    loops = nested(n, lambda i: f"loop L{i} in\nif X == {i} then break L{i} end if;\n", lambda i: "\nend loop",
                   "break L0")
    return module(f"   function F (X : NAT) : NAT is\n{loops};\nreturn X\n   end function\n\n"
                  + plain_main("F (0)"))


def nested_alts(n):
    return process_of(nested(n, lambda i: f"alt\nG ({i} of NAT)\n[] G ({i} of NAT);\n", lambda i: "\nend alt",
                             "G (X)"))


def nested_pars(n):
    return process_of(nested(n, lambda i: f"par\nG ({i} of NAT)\n|| G ({i} of NAT);\n", lambda i: "\nend par",
                             "G (X)"))


def nested_disrupts(n):
    return process_of(nested(n, lambda i: "disrupt\n", lambda i: f"\nby\nG ({i} of NAT)\nend disrupt", "G (X)"))


def nested_hides(n):
    return process_of(nested(n, lambda i: f"hide H{i} : any in\nH{i} ({i} of NAT);\n", lambda i: "\nend hide",
                             "G (X)"))


def par_branches(n):
    gates = ", ".join(names("G", n))
    branches = "\n      || ".join(f"G{i} ({i} of NAT)" for i in range(n))
    return module(f"   process P [{gates} : any] is\n      par\n         {branches}\n      end par\n"
                  f"   end process\n\n" + plain_main())


def par_gates(n):
    # Each branch must synchronise on every gate and uses one, so each
    # reports the others: PAR_GATES_BRANCHES branches keep the messages
    # linear in the gates.
    gates = ", ".join(names("G", n))
    branches = "\n      || ".join(f"G{i} ({i} of NAT)" for i in range(0, n, n // PAR_GATES_BRANCHES))
    return module(f"   process P [{gates} : any] is\n      par {gates} in\n         {branches}\n"
                  f"      end par\n   end process\n\n" + plain_main())


PAR_GATES_BRANCHES = 10


def hide_list(n):
    gates = ", ".join(names("H", n))
    uses = ";\n         ".join(f"H{i} ({i} of NAT)" for i in range(n))
    return module(f"   process P is\n      hide {gates} : any in\n         {uses}\n      end hide\n"
                  f"   end process\n\n" + plain_main())


def alt_branches(n):
    branches = "\n      [] ".join(f"G ({i} of NAT)" for i in range(n))
    return module(f"   process P [G : any] is\n      alt\n         {branches}\n      end alt\n"
                  f"   end process\n\n" + plain_main())


# A module includes at most 254 files: MODULES modules share the N types.
MODULES = 200


def imported_types(i, n):
    return "".join(f"   type T{i}_{j} is A{i}_{j}, B{i}_{j} with == end type\n" for j in range(n // MODULES))


def imports(n):
    files = {f"m{i}.kdr": module(imported_types(i, n), name=f"m{i}") for i in range(MODULES)}
    files["stress.kdr"] = module(plain_main(), imports=" (" + ", ".join(names("m", MODULES)) + ")")
    return files


def import_chain(n):
    files = {}
    for i in range(MODULES):
        previous = f" (m{i - 1})" if i > 0 else ""
        files[f"m{i}.kdr"] = module(imported_types(i, n), name=f"m{i}", imports=previous)
    files["stress.kdr"] = module(plain_main(), imports=f" (m{MODULES - 1})")
    return files


def with_entries(n):
    # Each type with every function of its "with" clause.
    types = "".join(f"   type T{i} is A{i}, B{i} with ==, !=, <, <=, >, >=, SUCC, PRED end type\n"
                    for i in range(n // 10))
    return module(types + plain_main())


def repeated_with_entries(n):
    entries = ", ".join(["=="] * n)
    return module(f"   type T is A, B with {entries} end type\n\n" + plain_main())


def brace_list(n):
    elements = ", ".join(str(i) for i in range(n))
    return module(f"   type L is list of NAT end type\n\n"
                  f"   function F : L is\n      return {{{elements}}}\n   end function\n\n"
                  + plain_main())


def string_literals(n):
    strings = " & ".join(f'"s{i}"' for i in range(n))
    return module(f"   function F : STRING is\n      return {strings}\n   end function\n\n"
                  + plain_main("F"))


def long_string(n):
    text = "abcdefghij" * n
    return module(f"   function F : STRING is\n      return \"{text}\"\n   end function\n\n"
                  + plain_main("F"))


def sequence(n):
    body = ";\n".join(f"      X := X + {i}" for i in range(n))
    return module(f"   function F (in var X : NAT) : NAT is\n{body};\n      return X\n"
                  f"   end function\n\n" + plain_main("F (0)"))


def functions(n):
    fs = "".join(f"   function F{i} (X : NAT) : NAT is\n      return F{i - 1} (X)\n   end function\n"
                 if i else "   function F0 (X : NAT) : NAT is\n      return X\n   end function\n"
                 for i in range(n))
    return module(fs + plain_main(f"F{n - 1} (0)"))


def process_offers(n):
    gates = ", ".join(names("G", n))
    body = ";\n         ".join(f"G{i} ({i} of NAT)" for i in range(n))
    return module(f"   process MAIN [{gates} : any] is\n         {body}\n   end process\n")


def nested_ifs(n):
    opening = "".join(f"if X > {i} then\n" for i in range(n))
    closing = "end if\n" * n
    return module(f"   function F (in var X : NAT) : NAT is\n{opening}X := 0\n{closing};\n"
                  f"      return X\n   end function\n\n" + plain_main("F (0)"))


CASES = [
    ("named_arguments", named_arguments),
    ("positional_arguments", positional_arguments),
    ("record_fields", record_fields),
    ("constructors", constructors),
    ("enumeration", enumeration),
    ("overloads", overloads),
    ("nested_traps", nested_traps),
    ("traps_with_handlers", traps_with_handlers),
    ("traps_in_loops", traps_in_loops),
    ("process_traps", process_traps),
    ("events", events),
    ("case_patterns", case_patterns),
    ("case_int_constants", case_int_constants),
    ("case_alternatives", case_alternatives),
    ("case_one_branch", case_one_branch),
    ("case_char_pairs", case_char_pairs),
    ("case_pairs", case_pairs),
    ("case_wildcards", case_wildcards),
    ("case_wildcard_tail", case_wildcard_tail),
    ("case_shared_tail", case_shared_tail),
    ("case_where", case_where),
    ("var_block", var_block),
    ("unused_variables", unused_variables),
    ("nested_var_blocks", nested_var_blocks),
    ("var_blocks_in_traps", var_blocks_in_traps),
    ("process_var_blocks", process_var_blocks),
    ("nested_cases", nested_cases),
    ("loops", loops),
    ("nested_loops", nested_loops),
    ("assigning_nested_loops", assigning_nested_loops),
    ("loops_with_breaks", loops_with_breaks),
    ("nested_alts", nested_alts),
    ("nested_pars", nested_pars),
    ("nested_disrupts", nested_disrupts),
    ("nested_hides", nested_hides),
    ("par_branches", par_branches),
    ("par_gates", par_gates),
    ("hide_list", hide_list),
    ("alt_branches", alt_branches),
    ("imports", imports),
    ("import_chain", import_chain),
    ("with_entries", with_entries),
    ("repeated_with_entries", repeated_with_entries),
    ("brace_list", brace_list),
    ("string_literals", string_literals),
    ("long_string", long_string),
    ("sequence", sequence),
    ("functions", functions),
    ("process_offers", process_offers),
    ("nested_ifs", nested_ifs),
]


# ----------------------------------------------------------------- timing

# Growths from a smaller time than this (seconds) are not counted.
MIN_TIME = 0.1

# GNU time measures the command alone, whose peak memory would otherwise
# count the Python that starts it (scripts/setup.sh --side-by-side installs
# it).
GNU_TIME = "/usr/bin/time"


def measured(command, work, env):
    """Processor time, peak resident set (MB), status and first output line
    of COMMAND, as GNU time reports them (the times in hundredths)."""
    with tempfile.NamedTemporaryFile(mode="r") as report:
        result = subprocess.run([GNU_TIME, "-f", "%U %S %M", "-o", report.name, *command], cwd=work, env=env,
                                capture_output=True, text=True)
        user, system, peak = report.read().split()[-3:]
    lines = (result.stdout + result.stderr).splitlines()
    return float(user) + float(system), int(peak) / 1024, result.returncode, lines[0] if lines else ""


def instructions(command, work, env):
    """Millions of instructions that COMMAND executes, counted by callgrind
    (the same on a loaded machine, unlike the processor time)."""
    with tempfile.TemporaryDirectory() as scratch:
        result = subprocess.run(["valgrind", "--tool=callgrind",
                                 f"--callgrind-out-file={os.path.join(scratch, 'out')}", *command],
                                cwd=work, env=env, capture_output=True, text=True)
    counted = [line for line in result.stderr.splitlines() if "Collected :" in line]
    return int(counted[-1].split()[-1]) / 1e6


def write_case(work, files):
    if isinstance(files, str):
        files = {"stress.kdr": files}
    for name, text in files.items():
        with open(os.path.join(work, name), "w") as f:
            f.write(text)


MODES = (("analysis", ["-analysis"]), ("C", ["-noindent"]))


def run_case(molven, make, n, runs, keep, counting):
    """For each mode, the best time (the instructions when COUNTING) and
    memory of RUNS runs at size N."""
    work = tempfile.mkdtemp(prefix="molven_scaling_")
    try:
        env = {k: v for k, v in os.environ.items() if k not in ("KDRDIR", "VESK", "KDR_UPDATE")}
        os.symlink(os.path.join(SOURCE, "lib"), os.path.join(work, "lib"))
        write_case(work, make(n))
        if keep:
            shutil.copytree(work, os.path.join(keep, f"{make.__name__}_{n}"), symlinks=True,
                            dirs_exist_ok=True)
        results = []
        for _, options in MODES:
            command = [molven, "-silent", *options, "stress.kdr"]
            runs_made = [measured(command, work, env) for _ in range(runs)]
            best = min(runs_made, key=lambda r: r[0])
            memory = min(r[1] for r in runs_made)
            figure = instructions(command, work, env) if counting else best[0]
            results.append((figure, memory, best[2], best[3]))
        return results
    finally:
        shutil.rmtree(work, ignore_errors=True)


def growth(smaller, larger, counted):
    return larger / smaller if counted and smaller > 0 else None


def shown(ratio):
    return f"{ratio:5.2f}" if ratio is not None else "    -"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--molven", required=True, help="the molven program to time")
    parser.add_argument("--runs", type=int, default=1, help="runs of each, the best counting")
    parser.add_argument("--only", nargs="*", default=None, help="names of the cases to run")
    parser.add_argument("--keep", help="copy the generated programs into this directory")
    parser.add_argument("--instructions", action="store_true",
                        help="count the instructions of each run (callgrind) instead of timing it")
    parser.add_argument("n", nargs="?", type=int, default=10000, help="the smallest size")
    options = parser.parse_args()
    molven = os.path.abspath(options.molven)
    n = options.n
    sizes = (n, 2 * n, 4 * n)
    counting = options.instructions
    figure = "millions of instructions" if counting else "processor seconds"
    print(f"{figure} and peak memory (MB) at N = {n}, 2N and 4N, and their growths "
          f"(status of each run)")
    print(f"{'case':<22} {'mode':<8} {'N':>7} {'2N':>7} {'4N':>7} {'×':>5} {'×':>5}   "
          f"{'N':>7} {'2N':>7} {'4N':>7} {'×':>5} {'×':>5}")
    worst = {"time": (0.0, ""), "memory": (0.0, "")}
    for name, make in CASES:
        if options.only and name not in options.only:
            continue
        by_size = [run_case(molven, make, size, options.runs, options.keep, counting) for size in sizes]
        for m, (mode, _) in enumerate(MODES):
            times = [by_size[k][m][0] for k in range(3)]
            memories = [by_size[k][m][1] for k in range(3)]
            time_growths = [growth(times[k], times[k + 1], counting or times[k] >= MIN_TIME) for k in range(2)]
            memory_growths = [growth(memories[k], memories[k + 1], True) for k in range(2)]
            for kind, growths in (("time", time_growths), ("memory", memory_growths)):
                for k, g in enumerate(growths):
                    if g is not None and g > worst[kind][0]:
                        worst[kind] = (g, f"{name}, {mode}, {sizes[k]} to {sizes[k + 1]}")
            statuses = "/".join(str(by_size[k][m][2]) for k in range(3))
            note = ""
            if any(by_size[k][m][2] not in (0, 1) for k in range(3)):
                note = " " + by_size[2][m][3][:60]
            print(f"{name if m == 0 else '':<22} {mode:<8} "
                  + " ".join(f"{t:7.1f}" if counting else f"{t:7.3f}" for t in times) + " "
                  + " ".join(shown(g) for g in time_growths) + "   "
                  + " ".join(f"{x:7.1f}" for x in memories) + " "
                  + " ".join(shown(g) for g in memory_growths)
                  + f"   {statuses}{note}", flush=True)
    for kind in ("time", "memory"):
        ratio, where = worst[kind]
        shown_kind = "instructions" if counting and kind == "time" else kind
        print(f"largest growth of {shown_kind} when N doubles: {ratio:.2f} ({where})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
