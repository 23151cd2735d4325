"""Random "case" matrices whose results the generator predicts.

Each program is made from its seed alone: a few functions, each one "case"
on one to three values of NAT, INT or an enumeration whose patterns are
constants and "any", with branches of several alternatives; rows repeated,
constants shared and overlapping, the limits of the types, constants
spelled in every base and with coercions; from one to forty alternatives,
and shapes that molven's switch planner treats apart: a run of leading
alternatives that test one value alone, blocks of such runs on different
values, alternatives matching any first value between the others, a
catch-all in the middle.  Most matrices become trees of C switches whose
parts of more than eight alternatives the planner decides through its
indexes; some patterns ("-5 of INT", "2 + 3") keep the chain of "if".

Each function gives the number of the branch taken (returned, or assigned
and returned after the case) or, for some, a constant of an enumeration
per branch or, in some branches, a matched value of that enumeration, or,
for others, a NAT or INT constant per branch from a range of the
function's own, at the limits of C's char and short types or of NAT and
INT (each drawn from a stream of its own, so that the rest of a seed's
program stays as it was without them).  MAIN offers its results on inputs made of every
constant, its neighbours and other values; a first-match evaluation
of the matrix predicts each.  When a matrix matches nothing for some
input, the program may end with a call on one: the generated program
prints the message of an unexpected case and ends with signal 15.

`program(seed, name, only)` gives the text of module NAME and its
expectation (a checked_programs.Expectation, one theme per function); ONLY,
a set of function names, keeps those functions alone (the rest of the
program is made all the same, so that their text stays the same).
"""

import itertools
import math
import random
import re

import checked_programs

NAT_MAX = checked_programs.NAT_MAX
INT_MAX = checked_programs.INT_MAX
INT_MIN = -INT_MAX - 1

MAX_ROWS = 40          # most alternatives of one case
MAX_INPUTS = 120       # most inputs of one matrix offered
CALLS_PER_OFFER = 8     # results printed on one line
NO_MATCH_SAMPLES = 2000  # inputs tried when looking for one that nothing matches
MAX_TRIED = 5000       # most values tried for telling whether an alternative is reached


class Scalar:
    """A type of matched value: NAT, INT or an enumeration (its constants,
    values 0 to n - 1)."""

    def __init__(self, name, consts=None):
        self.name, self.consts = name, consts

    def __repr__(self):
        return self.name

    @property
    def low(self):
        return INT_MIN if self.name == "INT" else 0

    @property
    def high(self):
        if self.consts:
            return len(self.consts) - 1
        return INT_MAX if self.name == "INT" else NAT_MAX


NAT, INT = Scalar("NAT"), Scalar("INT")

# The ranges of the numbers that the branches of a matrix give: those of
# C's char and short types, one past them, and NAT's and INT's own.
NUMBER_RANGES = [(NAT, 0, 255), (NAT, 0, 256), (NAT, 0, 65535), (NAT, 0, 65536), (NAT, 0, NAT_MAX),
                 (INT, -128, 127), (INT, -129, 127), (INT, -128, 128), (INT, -32768, 32767),
                 (INT, -32769, 32767), (INT, 0, 255), (INT, 0, 65535), (INT, INT_MIN, INT_MAX)]

NAT_SPECIAL = [0, 1, 255, 256, 65535, 65536, INT_MAX, INT_MAX + 1, NAT_MAX - 1, NAT_MAX]
INT_SPECIAL = [INT_MIN, INT_MIN + 1, -65536, -1, 0, 1, 65535, INT_MAX - 1, INT_MAX]


class Matrix:
    """One function: its parameters' types, the parameter each matched value
    reads (through an identity function or not), its branches (each a list
    of alternatives, an alternative a tuple of constants, None for "any")
    with their texts, and the inputs offered."""

    def __init__(self, name):
        self.name = name
        self.params, self.columns, self.branches, self.texts, self.inputs = [], [], [], [], []
        self.cands = []          # per parameter, the values its inputs are drawn from
        self.assign = False     # the branches assign the result instead of returning it
        self.result = NAT       # the result type: NAT or INT, or an enumeration
        self.returns = []       # per branch with an enumeration result: ("constant", k) or ("parameter", p)
        self.numbers = []       # per branch, the NAT or INT it gives with its text; none: the branch's number

    def types(self):
        return [self.params[p] for p, _ in self.columns]

    def result_of(self, args):
        """The text that the function's result prints for ARGS, None when no
        alternative matches."""
        number = self.branch_of(args)
        if number is None:
            return None
        if self.numbers:
            return str(self.numbers[number - 1][0])
        if not self.result.consts:
            return str(number)
        kind, k = self.returns[number - 1]
        return self.result.consts[k if kind == "constant" else args[k]]

    def result_text(self, number):
        """What branch NUMBER returns or assigns."""
        if self.numbers:
            return self.numbers[number - 1][1]
        if not self.result.consts:
            return str(number)
        kind, k = self.returns[number - 1]
        return self.result.consts[k] if kind == "constant" else f"P{k}"

    def branch_of(self, args):
        """The number of the branch that the first matching alternative
        belongs to, None when none matches."""
        values = [args[p] for p, _ in self.columns]
        for number, alternatives in enumerate(self.branches, 1):
            for alternative in alternatives:
                if all(k is None or k == v for k, v in zip(alternative, values)):
                    return number
        return None


def reached_branches(branches, sizes):
    """For each branch, whether some value reaches it: whether one of its
    alternatives matches a value that no earlier alternative matches
    (SIZES: per value, the number of constants of its enumeration, None
    for NAT and INT)."""
    earlier, out = [], []
    for alternatives in branches:
        reached = False
        for alt in alternatives:
            reached = reached or is_reached(alt, earlier, sizes)
            earlier.append(alt)
        out.append(reached)
    return out


def is_reached(alt, earlier, sizes):
    """Whether ALT matches a value that none of EARLIER matches.  Only the
    earlier alternatives that agree with its constants matter, and on the
    values it matches with "any", only the constants they compare them with
    and one value that none of them compares with, if any.  Too many such
    values to try: taken as reached."""
    rivals = [r for r in earlier if all(k is None or q is None or k == q for k, q in zip(alt, r))]
    free = [j for j, k in enumerate(alt) if k is None]
    choices = []
    for j in free:
        compared = sorted({r[j] for r in rivals if r[j] is not None})
        choices.append(compared + ([None] if sizes[j] is None or len(compared) < sizes[j] else []))
    if math.prod(len(c) for c in choices) > MAX_TRIED:
        return True
    for values in itertools.product(*choices):
        # None: a value that no rival compares with
        if not any(all(r[j] is None or r[j] == v for j, v in zip(free, values)) for r in rivals):
            return True
    return False


class Gen(checked_programs.Choices):
    def __init__(self, seed):
        super().__init__(seed)
        self.enums = []
        self.results = random.Random(f"results of {seed}")
        self.numbers = random.Random(f"numbers of {seed}")

    # ---- types ---------------------------------------------------------

    def make_enums(self):
        for _ in range(self.rng.randint(0, 3)):
            name = self.fresh("E")
            n = self.pick([2, 3, 4, 6, 9, 12, 17, 30])
            t = Scalar(name, [f"{name}K{i}" for i in range(n)])
            t.decl = f"   type {name} is {', '.join(t.consts)}{' with ==, !=' if self.chance(0.5) else ''} end type"
            self.enums.append(t)

    def scalar(self):
        return self.pick([NAT, NAT, INT, INT] + self.enums * 2)

    # ---- constants -----------------------------------------------------

    def pool(self, t):
        """The constants that the patterns of one column draw from: few,
        so that alternatives overlap, or many, for wide switches."""
        size = self.pick([1, 2, 3, 4, 6, 8, 12, 20, 40])
        if t.consts:
            k = min(size, len(t.consts))
            return sorted(self.rng.sample(range(len(t.consts)), k))
        special = NAT_SPECIAL if t is NAT else INT_SPECIAL
        small = range(0, 16) if t is NAT else range(-10, 11)
        out = set()
        while len(out) < size:
            c = self.rng.random()
            if c < 0.5:
                out.add(self.pick(small))
            elif c < 0.75:
                out.add(self.pick(special))
            else:
                out.add(self.rng.randint(0, 1000) if t is NAT else self.rng.randint(-1000, 1000))
        return sorted(out)

    def digits(self, v, rng=None):
        """V in one of the bases a numeral may use, with underscores now and
        then (the choices drawn from RNG, by default the program's)."""
        rng = rng or self.rng
        c = rng.random()
        if c < 0.1:
            return f"0x{v:X}" if rng.random() < 0.5 else f"0x{v:x}"
        if c < 0.15:
            return f"0o{v:o}"
        if c < 0.2 and v < 4096:
            return f"0b{v:b}"
        text = str(v)
        if c < 0.3 and len(text) > 3:
            groups = []
            while text:
                groups.insert(0, text[-3:])
                text = text[:-3]
            return "_".join(groups)
        return text

    def pattern(self, t, v, chain):
        """The text of a pattern matching V of type T alone.  CHAIN: this
        pattern may be one that a switch cannot test (a call compared as a
        whole)."""
        if t.consts:
            text = t.consts[v]
            return self.pick([text] * 6 + [f"({text})", f"{text} of {t.name}"])
        if chain and self.chance(0.3):
            if t is NAT and v >= 2:
                return f"{v - 2} + 2"
            if t is INT and v < 0 and v != INT_MIN:
                return f"-{-v} of INT"
        if t is NAT:
            text = self.digits(v)
            return self.pick([text] * 8 + [f"({text})", f"{text} of NAT", f"({text} of NAT)"])
        if v < 0:
            text = self.pick(["-", "-", "- "]) + self.digits(-v)
        else:
            text = self.pick(["", "", "+"]) + self.digits(v)
        return self.pick([text] * 8 + [f"({text})", f"({text}) of INT"])

    def value_text(self, t, v):
        """V of type T as a call's argument."""
        if t.consts:
            return t.consts[v]
        return str(v)

    # ---- matrices ------------------------------------------------------

    def make_matrix(self, name):
        m = Matrix(name)
        n = self.pick([1, 1, 2, 2, 2, 3, 3])
        for j in range(n):
            if j and self.chance(0.05):
                m.columns.append((self.rng.randrange(len(m.params)), self.chance(0.5)))
                continue
            m.params.append(self.scalar())
            m.columns.append((len(m.params) - 1, self.chance(0.15)))
        types = m.types()
        pools = [self.pool(t) for t in types]
        rows = self.rows(n, pools)
        m.branches = self.branches(rows)
        if self.chance(0.85):
            # a branch that no value reaches keeps the chain of "if"
            sizes = [len(t.consts) if t.consts else None for t in types]
            m.branches = [alts for alts, reached in zip(m.branches, reached_branches(m.branches, sizes)) if reached]
        chain = self.chance(0.1)
        m.texts = [[", ".join("any" if k is None else self.pattern(t, k, chain) for t, k in zip(types, alt))
                    for alt in alts] for alts in m.branches]
        m.assign = self.chance(0.3)
        m.inputs = self.inputs(m, pools)
        self.results_of(m)
        return m

    def results_of(self, m):
        """For some matrices, an enumeration result: per branch one of its
        constants, or a parameter of that type that the case matches in
        place; for some others, a NAT or INT constant per branch."""
        if not self.enums or self.results.random() < 0.5:
            self.numbers_of(m)
            return
        m.result = self.results.choice(self.enums)
        own = [p for p, via in m.columns if not via and m.params[p] is m.result]
        for _ in m.branches:
            if own and self.results.random() < 0.4:
                m.returns.append(("parameter", self.results.choice(own)))
            else:
                m.returns.append(("constant", self.results.randrange(len(m.result.consts))))

    def numbers_of(self, m):
        """For some matrices, most of those on enumerations alone (whose
        results may be tables), a NAT or INT result: per branch a number of
        a range of the matrix's own, whose limits two of the branches give,
        spelled in any base."""
        r = self.numbers
        if r.random() < (0.1 if all(t.consts for t in m.types()) else 0.7):
            return
        t, low, high = r.choice(NUMBER_RANGES)
        m.result = t
        values = [low, high] + [r.randint(low, high) for _ in m.branches[2:]]
        r.shuffle(values)
        for v in values[:len(m.branches)]:
            digits = self.digits(abs(v), r)
            m.numbers.append((v, ("-" if v < 0 else r.choice(["", "+"]) if t is INT else "") + digits))

    def rows(self, n, pools):
        """The alternatives in order, a tuple of constants (None: "any")
        each."""
        count = self.rng.randint(1, 8) if self.chance(0.25) else self.rng.randint(9, MAX_ROWS)
        p_any = [self.rng.uniform(0, 0.7) for _ in range(n)]
        shape = self.pick(["random", "random", "prefix", "blocks", "shared"]) if n > 1 else "random"

        def fresh_row(alone=None):
            if alone is not None:
                return tuple(self.pick(pools[j]) if j == alone else None for j in range(n))
            row = [None if self.chance(p_any[j]) else self.pick(pools[j]) for j in range(n)]
            if all(k is None for k in row):
                j = self.rng.randrange(n)
                row[j] = self.pick(pools[j])
            return tuple(row)

        rows = []
        if shape == "prefix":
            alone = self.rng.randrange(n)
            rows += [fresh_row(alone) for _ in range(self.rng.randint(3, 25))]
        elif shape == "blocks":
            while len(rows) < count:
                alone = self.rng.randrange(n)
                rows += [fresh_row(alone) for _ in range(self.rng.randint(1, 10))]
        elif shape == "shared":
            # alternatives matching any first value among those testing it
            while len(rows) < count:
                row = fresh_row()
                if self.chance(0.4):
                    row = (None,) + row[1:]
                elif row[0] is None:
                    row = (self.pick(pools[0]),) + row[1:]
                rows.append(row)
        while len(rows) < count:
            c = self.rng.random()
            if rows and c < 0.1:
                rows.append(self.pick(rows))           # repeated: never reached
            elif rows and c < 0.25:
                row = list(self.pick(rows))            # overlapping an earlier one
                j = self.rng.randrange(n)
                if row[j] is not None and self.chance(0.5) and sum(k is not None for k in row) > 1:
                    row[j] = None
                else:
                    row[j] = self.pick(pools[j])
                rows.append(tuple(row))
            else:
                rows.append(fresh_row())
        rows = rows[:MAX_ROWS]
        if self.chance(0.1):
            rows.insert(self.rng.randint(1, len(rows)), (None,) * n)
        if self.chance(0.55):
            rows.append((None,) * n)
        return rows

    def branches(self, rows):
        """ROWS grouped into branches of consecutive alternatives."""
        out = []
        at = 0
        while at < len(rows):
            size = 1 if self.chance(0.5) else self.rng.randint(2, 4) if self.chance(0.8) else self.rng.randint(5, 12)
            out.append(rows[at:at + size])
            at += size
        return out

    def candidates(self, t, pool):
        """Values of T worth trying: the constants, their neighbours, and
        others."""
        if t.consts:
            return list(range(len(t.consts)))
        out = set(pool)
        for v in pool:
            out.update(x for x in (v - 1, v + 1) if t.low <= x <= t.high)
        for _ in range(3):
            out.add(self.rng.randint(0, 2000) if t is NAT else self.rng.randint(-2000, 2000))
        out.add(self.pick(NAT_SPECIAL if t is NAT else INT_SPECIAL))
        return sorted(out)

    def inputs(self, m, pools):
        """The arguments of the calls offered: for each alternative, one
        that it matches and one a neighbour off; then others at random."""
        columns = {}
        for (p, _), t, pool in zip(m.columns, m.types(), pools):
            columns.setdefault(p, set()).update(self.candidates(t, pool))
        cands = [sorted(columns[p]) for p in range(len(m.params))]
        found, seen = [], set()

        def add(args):
            if args not in seen:
                seen.add(args)
                found.append(args)

        for alternatives in m.branches:
            for alt in alternatives:
                args = [self.pick(c) for c in cands]
                for (p, _), k in zip(m.columns, alt):
                    if k is not None:
                        args[p] = k
                add(tuple(args))
                p = self.rng.randrange(len(args))
                t = m.params[p]
                args[p] = min(max(args[p] + self.pick([-1, 1]), t.low), t.high)
                add(tuple(args))
        for _ in range(40):
            add(tuple(self.pick(c) for c in cands))
        if len(found) > MAX_INPUTS:
            found = self.rng.sample(found, MAX_INPUTS)
        self.rng.shuffle(found)
        m.cands = cands
        return found

    def no_match(self, m):
        """An input that no alternative of M matches, looked for among its
        inputs, then at random among the values they are drawn from; None
        when none was found."""
        if any(all(k is None for k in alt) for alts in m.branches for alt in alts):
            return None
        for args in m.inputs:
            if m.branch_of(args) is None:
                return args
        for _ in range(NO_MATCH_SAMPLES):
            args = tuple(self.pick(c) for c in m.cands)
            if m.branch_of(args) is None:
                return args
        return None

    # ---- text ----------------------------------------------------------

    def function(self, m):
        params = ", ".join(f"P{i} : {t.name}" for i, t in enumerate(m.params))
        values = ", ".join(f"ID_{m.params[p].name} (P{p})" if via else f"P{p}" for p, via in m.columns)
        lines = [f"   function {m.name} ({params}) : {m.result.name} is"]
        indent = "      "
        if m.assign:
            lines.append(f"      var R : {m.result.name} in")
            indent = "         "
        case_line = len(lines)
        lines.append(f"{indent}case {values} in")
        for number, texts in enumerate(m.texts, 1):
            action = f"R := {m.result_text(number)}" if m.assign else f"return {m.result_text(number)}"
            lines.append(f"{indent}{'   ' if number == 1 else '|  '}{' | '.join(texts)} -> {action}")
        lines.append(f"{indent}end case")
        if m.assign:
            lines[-1] += ";"
            lines += ["         return R", "      end var"]
        lines += ["   end function", ""]
        return lines, case_line

    def call(self, m, args):
        return f"{m.name} ({', '.join(self.value_text(t, v) for t, v in zip(m.params, args))})"

    def module(self, name, only):
        self.make_enums()
        matrices = [self.make_matrix(self.fresh("F")) for _ in range(self.rng.randint(2, 5))]
        final = None
        if self.chance(0.5):
            open_ = [(m, a) for m in matrices for a in [self.no_match(m)] if a is not None]
            if open_:
                final = self.pick(open_)
        kept = [m for m in matrices if only is None or m.name in only]
        used = {t.name for m in kept for t in m.params + [m.result]}
        identities = {m.params[p].name for m in kept for p, via in m.columns if via}
        head = [f"module {name} is", ""] + [t.decl for t in self.enums if t.name in used] + [""]
        for t in [NAT, INT] + self.enums:
            if t.name in identities:
                head += [f"   function ID_{t.name} (X : {t.name}) : {t.name} is", "      return X",
                         "   end function", ""]
        body, offers, case_lines = [], [], {}
        for m in kept:
            lines, case_line = self.function(m)
            case_lines[m.name] = len(head) + len(body) + case_line + 1
            body += lines
            theme = (m.name, frozenset())
            calls = [(self.call(m, a), m.result_of(a)) for a in m.inputs if m.branch_of(a) is not None]
            for at in range(0, len(calls), CALLS_PER_OFFER):
                items = calls[at:at + CALLS_PER_OFFER]
                offers.append((theme, "G (" + ", ".join(c for c, _ in items) + ")",
                               '"G !' + " !".join(s for _, s in items) + '"'))
        dump = None
        if final is not None and final[0] in kept:
            m, args = final
            offers.append(((m.name, frozenset()), f"G ({self.call(m, args)})", None))
            dump = [re.escape(f"{name}.kdr:{case_lines[m.name]}:error: unexpected case in pattern matching")]
        if not offers:
            offers.append((checked_programs.END, "G (0)", '"G !0"'))
        texts = [o[1] for o in offers]
        main = ["   process MAIN [G : any] is"] + [f"      {t};" for t in texts[:-1]] + \
            [f"      {texts[-1]}", "   end process", "", "end module", ""]
        text = "\n".join(head + body + main)
        expected = [(theme, shown) for theme, _, shown in offers if shown is not None]
        return checked_programs.Expectation(text, expected, dump, offers[-1][0] if dump else None)


def program(seed, name="c", only=None):
    return Gen(seed).module(name, only)
