"""Small KELDAR programs whose output the generator computes itself.

Each program is made from its seed alone and aims at forms where generated C
has been found wrong before:

- `clobber`: routines with a trap whose "in var" parameters are assigned
  before the trap and in its body, and read in the handler or after the
  trap, called with constant arguments (an optimiser that propagates the
  constants across the setjmp gets them wrong);
- `field`: reads and updates of fields, singleton fields above all, in every
  type kind (singleton, enumeration, cascade, numeral, isomorphic, tuple,
  ordinary, recursive ones), and of fields the value's constructor lacks:
  with an event of a trap (the handler's value is printed) or without
  (UNEXPECTED, which no trap catches: the program's last offer, ending in
  a trap dump);
- `args`: constructor and routine calls whose arguments mix routine calls
  with fields of records returned by value;
- `tail`: self tail calls passing parameters on unchanged, swapped or
  changed, some of them never read otherwise;
- `literal`: integer literals at the limits of NAT and INT;
- `numeral`: a numeral type of many base constructors, whose recursive
  constructor R raises UNEXPECTED past ADT_INT_MAX, applied by routines
  (loops, self tail calls, a recursion applying R to its call's result) up
  to the limit, and R with a subtraction as operands of one call;
- `travel`: chains of routines whose event parameters only travel: passed
  on, mapped anew, to the next routine and to self tail calls, and raised
  at the end of the chain (by "raise" or "-" with the event) or never;
  the trap of the routine that passed them catches them;
- `order`: routines writing an expression in each place of ORDER_PLACES
  in turn (returns, assignments, conditions, case values, "where"
  conditions, arguments, constructors, updates, brace lists, clauses,
  second operands of "and then" and "or else", tail calls), whose
  operands raise the events of a trap side by side (a call raising its
  event, "-" with an event, a field selection with an event): the
  handler of the first one that raises, from left to right, gives the
  result.  Its choices come from a stream of their own, and its offers
  stand before those of an ending, so that the rest of a seed's program
  is what it was without it.

Some programs end with a trap dump or a report, in their last offer:
`lacks-<kind>` (a field the constructor lacks, without event),
`numeral-dump` (R past the limit in routines, UNEXPECTED: the dump lists
the routines active, a routine once per call, self tail calls included),
`travel-dump` (an event of MAIN raised at the end of a chain), `order-dump`
(operands raising side by side where the raise ends the program: MAIN's
events in an offer, UNEXPECTED in a pattern compared as a whole and in
brace lists built by an INSERT of the user's or of a sorted list whose
elements' "<" is the user's: the dump names the left operand's), `overflow`
(a recursion far deeper than the stack: every line printed before, "stack
overflow: calls nested too deeply" and the routines whose cells are on the
stack, folded: a routine's calls in a row on one line and a count, a cycle
of routines once and the count of its other rounds).

`program(seed)` gives the text and the expectation: the offers printed (each
with the theme it checks), the trap dump that ends the run if any, and the
exit status.  `literal_program(seed)` gives a program with one integer
literal past its type's limits, which molven must refuse with message 18.
"""

import random
import re

NAT_MAX = 4294967295
INT_MAX = 2147483647
# The numbers that keldar_predefined.h gives as the line of a failure: the
# recursive constructor of a numeral past ADT_INT_MAX, NAT "-" below 0.
NUMERAL_PLUS_LINE = 1781
NAT_MINUS_LINE = 683
# The fewest calls that a recursion keeping its cells leaves in the report
# of a stack overflow (8 MiB of stack hold some 100,000 calls).
MIN_DEEP = 1000


class T:
    """A type: base ("NAT", "INT", "BOOL", "CHAR"), enumeration (constants
    as constructors without fields) or constructor type."""

    def __init__(self, name, kind, ctors=()):
        self.name, self.kind = name, kind
        self.ctors = list(ctors)          # [(name, [(field, T)])]

    def __repr__(self):
        return self.name

    @property
    def singleton(self):
        return self.kind == "singleton"

    def fields(self):
        """Every field name with its type, once."""
        seen = {}
        for _, fs in self.ctors:
            for f, ft in fs:
                seen.setdefault(f, ft)
        return list(seen.items())

    def ctor(self, name):
        return dict(self.ctors)[name]


# kinds of the types whose values hold values of the same type
RECURSIVE = ("numeral", "recursive", "mutual")

NAT, INT, BOOL, CHAR = T("NAT", "base"), T("INT", "base"), T("BOOL", "base"), T("CHAR", "base")


def show(t, v):
    """V of type T as the generated program prints it."""
    if t is NAT or t is INT:
        return str(v)
    if t is BOOL:
        return "TRUE" if v else "FALSE"
    if t is CHAR:
        return f"'{v}'"
    c, args = v
    if t.kind == "numeral":
        depth, base = 0, v
        inner = [ft for _, ft in t.ctor(t.rec)].index(t)
        while base[0] == t.rec:
            depth += 1
            base = base[1][inner]
        text = show_ctor(t, base)
        return text if depth == 0 else f"{t.rec}^{depth} ({text})"
    return show_ctor(t, v)


def show_ctor(t, v):
    c, args = v
    fs = t.ctor(c)
    if not fs:
        return c
    return f"{c} ({', '.join(show(ft, a) for (_, ft), a in zip(fs, args))})"


def text_of(t, v):
    """STRING (V) for V of type T: characters without quotes, the value of
    a numeral with every parameter of its recursive constructor."""
    if t is CHAR:
        return v
    if t.kind == "base":
        return show(t, v)
    c, args = v
    if t.kind == "numeral" and c == t.rec:
        inner = [ft for _, ft in t.ctor(t.rec)].index(t)
        depth, node = 0, v
        while node[0] == t.rec:
            depth, last, node = depth + 1, node, node[1][inner]
        parts = [text_of(ft, a) if i != inner else text_of(t, node)
                 for i, ((_, ft), a) in enumerate(zip(t.ctor(c), last[1]))]
        return f"{c}^{depth} ({', '.join(parts)})"
    fs = t.ctor(c)
    if not fs:
        return c
    return f"{c} ({', '.join(text_of(ft, a) for (_, ft), a in zip(fs, args))})"


class Lacks(Exception):
    """A field read or update on a constructor without the field."""


def get_field(t, v, f):
    c, args = v
    for (name, _), a in zip(t.ctor(c), args):
        if name == f:
            return a
    raise Lacks


def set_field(t, v, f, x):
    c, args = v
    names = [name for name, _ in t.ctor(c)]
    if f not in names:
        raise Lacks
    args = list(args)
    args[names.index(f)] = x
    return (c, tuple(args))


class Numeral:
    """A numeral type of STEP base constructors and a recursive one, REC: R
    applied K times to the base constructor numbered B is the integer
    K * STEP + B, which may not pass ADT_INT_MAX.  SINGLE: None, or the
    singleton field of R ((field, type, argument text, STRING text)) and
    whether it comes before the recursive field."""

    def __init__(self, name, step, field, single, first):
        self.name, self.step, self.field = name, step, field
        self.bases = [f"{name}B{i}" for i in range(step)]
        self.rec = f"{name}R"
        self.single, self.first = single, first

    def most(self, b):
        """The largest K for which R^K of base B is a value."""
        return (INT_MAX - b) // self.step

    def apply(self, x):
        """R applied to the text X."""
        if self.single is None:
            return f"{self.rec} ({x})"
        args = [self.single[2], x] if self.first else [x, self.single[2]]
        return f"{self.rec} ({', '.join(args)})"

    def show(self, v):
        k, b = v
        return self.bases[b] if k == 0 else f"{self.rec}^{k} ({self.bases[b]})"

    def string(self, v):
        """STRING of V: R's parameters, its singleton field included."""
        k, b = v
        if k == 0:
            return self.bases[b]
        parts = [self.bases[b]]
        if self.single is not None:
            parts.insert(0 if self.first else 1, self.single[3])
        return f"{self.rec}^{k} ({', '.join(parts)})"

    def declaration(self):
        """The lines that declare the type."""
        lines = [f"   type {self.name} is"]
        for i in range(0, self.step, 12):
            lines.append("      " + ", ".join(self.bases[i:i + 12]) + ",")
        fields = [f"{self.field} : {self.name}"]
        if self.single is not None:
            fields.insert(0 if self.first else 1, f"{self.single[0]} : {self.single[1].name}")
        return lines + [f"      {self.rec} ({', '.join(fields)})", "   with ==, !=, STRING end type"]


class Chain:
    """Routines whose K event parameters E1 ... EK only travel: LINKS, one
    per routine, (name, map of the events of its self tail calls or None,
    map of those passed to the next routine, what it adds to N for the next
    one, what it adds to the result); END, how the last one ends ("raise":
    Ej where V is LIMIT, "minus": V - [Ej] LIMIT, "never": 2 * V + N) with
    J and LIMIT; RAISE_AT, the index of the line of its "raise" among the
    routines' lines."""

    def __init__(self, k, links, end, j, limit):
        self.k, self.links, self.end, self.j, self.limit = k, links, end, j, limit
        self.raise_at = None

    def run(self, env, n, v):
        """The call of the first routine with events ENV (names), N and V:
        (the name of the event raised or None, the result, the calls of
        each routine, self tail calls counted)."""
        add, calls = 0, []
        for i, (_, own, passed, more, plus) in enumerate(self.links):
            if own is not None:
                for _ in range(n):
                    env = [env[x] for x in own]
                calls.append(n + 1)
                n = 0
            else:
                calls.append(1)
            if i < len(self.links) - 1:
                env, n, add = [env[x] for x in passed], n + more, add + plus
        if self.end == "raise" and v == self.limit or self.end == "minus" and v < self.limit:
            return env[self.j], None, calls
        last = {"raise": v + self.links[-1][4], "minus": v - self.limit, "never": 2 * v + n}[self.end]
        return None, (last + add) % (NAT_MAX + 1), calls


class Ending:
    """How a checked program ends when it does not end normally: HEAD (the
    module's name, the line number of an index among the routines' lines)
    gives the patterns of the lines before the routine call stack; STACK
    names the routines listed, outermost first, once per call; CYCLE,
    those that repeat below them, at least MIN_DEEP calls (a recursion that
    keeps its cells, as deep as the stack allows).  FOLDED: the report of a
    stack overflow, which writes the calls of a routine in a row as its
    line and a count (FOLDED_LINES), and the cycle once, with the count of
    its other rounds."""

    def __init__(self, head, stack, cycle=(), folded=False):
        self.head, self.stack, self.cycle, self.folded = head, stack, list(cycle), folded


def folded_lines(lines):
    """LINES as the report of a stack overflow folds them where no cycle
    comes in: each run of the same line once, then, for three or more,
    "... N more times" for the N others."""
    out, i = [], 0
    while i < len(lines):
        j = i
        while j < len(lines) and lines[j] == lines[i]:
            j += 1
        out += [lines[i]] * (j - i) if j - i <= 2 else [lines[i], f"\t... {j - i - 1:,} more times"]
        i = j
    return out


def predefined_raise(line, event):
    """The pattern of a raise of EVENT by the predefined library, at the
    number LINE that names the failure."""
    return r".*/keldar_predefined\.h:" + f'{line}: "{event}" event raised'


class Raised(Exception):
    """The raise of an event by an operand of the order theme: the number
    of the operand, from 0, whose event it is."""

    def __init__(self, operand):
        super().__init__(operand)
        self.operand = operand


def _both(op):
    """Operands 0 and 1, evaluated in this order, as "and" does."""
    return op(0), op(1)


# The places of the order theme where a routine of X writes an
# expression: (name, number of operands, a routine the body calls or None,
# the body, the result).  Texts hold the operands {0} {1} {2}, of the
# variable Y in "where" conditions and X elsewhere, a constant {c} and,
# with a routine, its name {r} and its events {e}; RESULT (OP, X, C) gives
# the result, OP (I) the value of operand I, raising Raised where it
# raises, called in KELDAR's order (left to right, the second operand of
# "and then" and "or else" only where the first leaves the result open, a
# "where" condition only where the patterns and earlier conditions hold).
ORDER_PLACES = [
    ("return", 2, None, "return {0} + {1}", lambda op, x, c: op(0) + op(1)),
    ("assignment", 2, None, "var N : NAT in N := {0} * {1}; return N end var", lambda op, x, c: op(0) * op(1)),
    ("if", 2, None, "if {0} < {1} then return 1 end if; return 2", lambda op, x, c: 1 if op(0) < op(1) else 2),
    ("elsif", 2, None, "if X == 99 then return 3 elsif {0} <= {1} then return 1 end if; return 2",
     lambda op, x, c: 1 if op(0) <= op(1) else 2),
    ("while", 2, None,
     "var I : NAT in I := 0; while (I < 2) and ({0} <= {1} + 100) loop I := I + 1 end loop; return I end var",
     lambda op, x, c: _both(op) and 2),
    ("for", 2, None,
     "var I : NAT in for I := 0 while ({0} < {1} + 100) and (I < 2) by I := I + 1 loop null end loop; "
     "return I end var",
     lambda op, x, c: _both(op) and 2),
    ("for step", 2, None,
     "var I : NAT in for I := 0 while I < 1 by I := {0} + {1} + 1 loop null end loop; return I end var",
     lambda op, x, c: op(0) + op(1) + 1),
    ("case value", 2, None, "case {0} + {1} in {c} -> return 1 | any -> return 2 end case",
     lambda op, x, c: 1 if op(0) + op(1) == c else 2),
    ("case values", 2, None, "case {0}, {1} in {c}, any -> return 1 | any, any -> return 2 end case",
     lambda op, x, c: 1 if _both(op)[0] == c else 2),
    ("where", 2, None, "case X var Y : NAT in Y where {0} < {1} -> return 1 | any -> return 2 end case",
     lambda op, x, c: 1 if op(0) < op(1) else 2),
    ("where after where", 2, None,
     "case X var Y : NAT in (Y where Y != {c}) where {0} <= {1} -> return 1 | any -> return 2 end case",
     lambda op, x, c: 2 if x == c else (1 if op(0) <= op(1) else 2)),
    ("argument", 2, None, "return ORDS ({0}, {1})", lambda op, x, c: op(0) + op(1)),
    ("procedure call", 2, None, "var Z : NAT in ORDP ({0}, {1}, ?Z); return Z end var",
     lambda op, x, c: op(0) + op(1)),
    ("constructor", 2, None, "return ORDC ({0}, {1}).R", lambda op, x, c: _both(op)[1]),
    ("update", 2, None, "return ORDC (0, 0).{{L -> {0}, R -> {1}}}.L", lambda op, x, c: _both(op)[0]),
    ("brace list", 2, None, "return LENGTH ({{{0}, {1}}} of ORDL)", lambda op, x, c: _both(op) and 2),
    ("assert", 2, None, "assert {0} < {1} + 100; return 1", lambda op, x, c: _both(op) and 1),
    ("and then", 2, None, "if (X != {c}) and then ({0} < {1}) then return 1 end if; return 2",
     lambda op, x, c: 2 if x == c else (1 if op(0) < op(1) else 2)),
    ("or else", 2, None, "if (X == {c}) or else ({0} < {1}) then return 1 end if; return 2",
     lambda op, x, c: 1 if x == c else (1 if op(0) < op(1) else 2)),
    ("nested", 3, None, "return {0} + (2 * ({1} + {2}))", lambda op, x, c: op(0) + 2 * (op(1) + op(2))),
    ("deferred operation", 2, None, "return {0} div ({1} + 1)", lambda op, x, c: op(0) // (op(1) + 1)),
    ("require", 2, "function {r} [{e} : EXIT] (X : NAT) : NAT is require {0} < {1} + 100; return 1 end function",
     "return {r} [{e}] (X)", lambda op, x, c: _both(op) and 1),
    ("ensure", 2,
     "function {r} [{e} : EXIT] (X : NAT) : NAT is ensure {0} <= {1} + 100 + result; return 1 end function",
     "return {r} [{e}] (X)", lambda op, x, c: _both(op) and 1),
    ("tail call", 2,
     "function {r} [{e} : EXIT] (N, X : NAT) : NAT is if N == 0 then return X end if; "
     "return {r} [{e}] (N - 1, {0} + {1}) end function",
     "return {r} [{e}] (1, X)", lambda op, x, c: op(0) + op(1)),
]


class Choices:
    """The seeded choices and fresh names that both program makers use."""

    def __init__(self, seed):
        self.rng = random.Random(seed)
        self.n = 0

    def fresh(self, prefix):
        self.n += 1
        return f"{prefix}{self.n}"

    def chance(self, p):
        return self.rng.random() < p

    def pick(self, seq):
        return self.rng.choice(seq)


class Gen(Choices):
    def __init__(self, seed):
        super().__init__(seed)
        self.decls = []          # type declarations
        self.functions = []      # lines of routines
        self.offers = []         # ((theme, faults), text, printed line)
        self.types = []
        self.pickers = []        # (name, result type, threshold, constant)
        self.makers = []         # (name, type, constructor)
        self.marks = set()       # open faults the offer being made may meet
        self.big = None          # the numeral of many base constructors
        self.num_routines = {}   # its routines, by form
        self.main_events = []    # events of MAIN (EXIT), passed to routines
        # the order theme draws from a stream of its own, so that the rest of
        # a seed's program is what it was without it
        self.order_rng = random.Random(f"order of {seed}")
        self.order_raise_at = None  # the index of the line of ORDF's raise
        self.order_next = self.order_rng.randrange(len(ORDER_PLACES))  # the next place it takes

    # ---- types ---------------------------------------------------------

    def declare(self, t):
        text = ", ".join(c if not fs else f"{c} ({', '.join(f'{f} : {ft.name}' for f, ft in fs)})"
                         for c, fs in t.ctors)
        access = ", get, set" if any(fs for _, fs in t.ctors) else ""
        self.decls.append(f"   type {t.name} is {text} with ==, !={access}, STRING end type")
        self.types.append(t)
        return t

    def make_types(self):
        self.unit = self.declare(T("UNIT", "singleton", [("U", [])]))
        consts = [f"K{i}" for i in range(self.rng.randint(2, 5))]
        self.col = self.declare(T("COL", "enumeration", [(k, []) for k in consts]))
        self.singles = [self.unit]
        if self.chance(0.5):
            self.singles.append(self.declare(T("SGL", "singleton", [("SG", [("SU", self.unit)])])))
        self.scalars = [NAT, INT, BOOL, CHAR, self.col]
        kinds = ["enumeration", "cascade", "numeral", "isomorphic", "tuple", "ordinary", "singleton",
                 "recursive", "mutual"]
        self.rng.shuffle(kinds)
        self.users = []
        for k in kinds[:self.rng.randint(3, 6)]:
            self.users += getattr(self, "kind_" + k)()
        for t in self.users:
            self.declare(t)

    def single(self):
        return self.pick(self.singles)

    def with_singles(self, fields, names, p=0.6):
        """FIELDS with singleton fields put in at random places."""
        out = list(fields)
        for name in names:
            if self.chance(p):
                out.insert(self.rng.randint(0, len(out)), (name, self.types_of[name]))
        return out

    def singleton_names(self, k):
        names = [self.fresh("S") for _ in range(k)]
        for n in names:
            self.types_of[n] = self.single()
        return names

    def kind_singleton(self):
        name = self.fresh("TS")
        names = self.singleton_names(self.rng.randint(1, 2))
        return [T(name, "singleton", [(name + "C", [(n, self.types_of[n]) for n in names])])]

    def kind_enumeration(self):
        name = self.fresh("TE")
        names = self.singleton_names(2)
        ctors = [(f"{name}C{i}", self.with_singles([], names, 0.5)) for i in range(self.rng.randint(2, 4))]
        ctors[0] = (ctors[0][0], [(names[0], self.types_of[names[0]])])
        return [T(name, "enumeration", ctors)]

    def kind_cascade(self):
        name = self.fresh("TC")
        names = self.singleton_names(2)
        col = self.fresh("C")
        ctors = []
        for i in range(self.rng.randint(2, 3)):
            fs = [(col, self.col)] if i == 1 or self.chance(0.4) else []
            ctors.append((f"{name}C{i}", self.with_singles(fs, names)))
        ctors[0] = (ctors[0][0], [(names[0], self.types_of[names[0]])])
        return [T(name, "cascade", ctors)]

    def kind_numeral(self):
        name = self.fresh("TN")
        names = self.singleton_names(2)
        t = T(name, "numeral")
        bases = [(f"{name}Z{i}", self.with_singles([], names[:1], 0.5)) for i in range(self.rng.randint(1, 2))]
        t.rec = f"{name}S"
        rec = self.with_singles([(self.fresh("X"), t)], names[1:], 0.7)
        t.ctors = bases + [(t.rec, rec)]
        return [t]

    def kind_isomorphic(self):
        name = self.fresh("TI")
        names = self.singleton_names(self.rng.randint(1, 2))
        fs = [(names[0], self.types_of[names[0]]), (self.fresh("M"), self.pick(self.scalars))]
        if self.chance(0.5):
            fs.reverse()
        return [T(name, "isomorphic", [(name + "C", self.with_singles(fs, names[1:]))])]

    def kind_tuple(self):
        name = self.fresh("TT")
        names = self.singleton_names(2)
        fs = [(self.fresh("M"), self.pick(self.scalars)) for _ in range(self.rng.randint(2, 6))]
        return [T(name, "tuple", [(name + "C", self.with_singles(fs, names))])]

    def kind_ordinary(self):
        name = self.fresh("TO")
        names = self.singleton_names(2)
        shared = (self.fresh("N"), NAT)
        ctors = []
        for i in range(self.rng.randint(2, 3)):
            fs = [shared] if i == 0 or self.chance(0.5) else []
            if self.chance(0.5):
                fs.append((self.fresh("M"), self.pick(self.scalars)))
            ctors.append((f"{name}C{i}", self.with_singles(fs, names)))
        if self.chance(0.3):
            ctors.append((f"{name}C9", []))
        return [T(name, "ordinary", ctors)]

    def kind_recursive(self):
        """An ordinary type of its own values (held by pointer)."""
        name = self.fresh("TR")
        names = self.singleton_names(2)
        t = T(name, "recursive")
        shared = (self.fresh("N"), NAT)
        t.ctors = [(f"{name}L", self.with_singles([], names[:1], 0.5)),
                   (f"{name}N", self.with_singles([(self.fresh("L"), t), shared], names)),
                   (f"{name}M", self.with_singles([shared], names[1:]))]
        return [t]

    def kind_mutual(self):
        """Two types of each other's values: one constructor with one field
        of the other type besides singleton ones, and a type with a
        constructor of singleton fields and one with a field of the first."""
        a, b = T(self.fresh("TMA"), "mutual"), T(self.fresh("TMB"), "mutual")
        names = self.singleton_names(2)
        a.ctors = [(a.name + "C", self.with_singles([(self.fresh("B"), b)], names[:1], 0.8))]
        b.ctors = [(b.name + "C0", self.with_singles([], names[1:], 0.5)),
                   (b.name + "C1", self.with_singles([(self.fresh("A"), a), (self.fresh("N"), NAT)], names[1:]))]
        return [a, b]

    # ---- values --------------------------------------------------------

    def literal(self, t):
        if t is NAT:
            if self.chance(0.1):
                v = self.pick([NAT_MAX, 0, INT_MAX, INT_MAX + 1])
                return (self.pick(["0xFFFFFFFF", "4294967295"]) if v == NAT_MAX else str(v)), v
            v = self.rng.randint(0, 30)
            return str(v), v
        if t is INT:
            if self.chance(0.1):
                v = self.pick([INT_MAX, -INT_MAX, -INT_MAX - 1, 0])
                return (f"+{v}" if v > 0 and self.chance(0.5) else str(v)), v
            v = self.rng.randint(-30, 30)
            return str(v), v
        if t is BOOL:
            v = self.chance(0.5)
            return ("true" if v else "false"), v
        if t is CHAR:
            v = self.pick("abfqxz")
            return f"'{v}'", v
        raise AssertionError(t)

    def value(self, t, depth):
        """(text, value) of an expression of type T."""
        if t.kind == "base":
            return self.scalar(t, depth)
        if depth > 0:
            c, r = self.rng.random(), None
            if c < 0.15:
                r = self.call_picker(t, depth)
            elif c < 0.3:
                r = self.read_field(t, depth)
            elif c < 0.45:
                r = self.call_maker(t, depth)
            elif c < 0.6:
                r = self.update(t, depth)
            if r:
                return r
        return self.construct(t, depth)

    def scalar(self, t, depth):
        if depth > 0 and self.chance(0.35):
            r = self.read_field(t, depth) if self.chance(0.6) else self.call_picker(t, depth)
            if r:
                return r
        return self.literal(t)

    def construct(self, t, depth, ctor=None):
        if ctor is None and depth <= 0:
            # a few constructors deep at most: the constructors of a
            # recursive type without fields of recursive types, if any
            bases = [c for c, fs in t.ctors if all(ft.kind not in RECURSIVE for _, ft in fs)]
            ctor = self.pick(bases) if bases else None
        c, fs = (ctor, t.ctor(ctor)) if ctor else self.pick(t.ctors)
        if not fs:
            return c, (c, ())
        parts = [self.value(ft, depth - 1) for _, ft in fs]
        return f"{c} ({', '.join(p for p, _ in parts)})", (c, tuple(v for _, v in parts))

    def holders(self, ft):
        """(type, field, constructors with it) of every field of type FT."""
        out = []
        for u in self.users:
            for f, t in u.fields():
                if t is ft:
                    out.append((u, f, [c for c, fs in u.ctors if any(n == f for n, _ in fs)]))
        return out

    def read_field(self, ft, depth):
        hs = self.holders(ft)
        if not hs:
            return None
        u, f, cs = self.pick(hs)
        text, v = self.construct(u, depth - 1, self.pick(cs)) if self.chance(0.6) else \
            (self.call_maker(u, depth - 1, cs) or self.construct(u, depth - 1, self.pick(cs)))
        self.marks.add(5)
        return f"({text}).{f}" if self.chance(0.7) else f"{text}.{f}", get_field(u, v, f)

    def update(self, t, depth):
        fs = t.fields()
        if not fs:
            return None
        f, ft = self.pick(fs)
        cs = [c for c, cfs in t.ctors if any(n == f for n, _ in cfs)]
        text, v = self.construct(t, depth - 1, self.pick(cs))
        x, xv = self.value(ft, depth - 1)
        return f"{text}.{{{f} -> {x}}}", self.set_field(t, v, f, xv)

    def set_field(self, t, v, f, x):
        if t.kind == "isomorphic" and t.fields() and dict(t.fields())[f].singleton:
            self.marks.add(2)
        return set_field(t, v, f, x)

    # ---- routines whose results the generator knows ---------------------

    def call_picker(self, t, depth):
        """PICK (N, D): D when N is at most a threshold, else a constant."""
        ps = [p for p in self.pickers if p[1] is t]
        if not ps or self.chance(0.3) and len(ps) < 3:
            name, k = self.fresh("PICK"), self.rng.randint(0, 20)
            cv = self.construct(t, 0) if t.kind != "base" else self.literal(t)
            self.functions += [f"   function {name} (N : NAT, D : {t.name}) : {t.name} is",
                               f"      if N <= {k} then return D end if;",
                               f"      return {cv[0]}",
                               "   end function", ""]
            ps = [(name, t, k, cv[1])]
            self.pickers += ps
        name, _, k, cv = self.pick(ps)
        n, nv = self.scalar(NAT, depth - 1)
        d, dv = self.value(t, depth - 1)
        return f"{name} ({n}, {d})", (dv if nv <= k else cv)

    def call_maker(self, t, depth, ctors=None):
        """MAKE (fields...): the constructor of T applied to the fields,
        returned by value."""
        ms = [m for m in self.makers if m[1] is t and (ctors is None or m[2] in ctors)]
        if not ms:
            cs = [c for c, fs in t.ctors if fs and (ctors is None or c in ctors)]
            if not cs:
                return None
            c = self.pick(cs)
            name = self.fresh("MAKE")
            fs = t.ctor(c)
            params = ", ".join(f"P{f} : {ft.name}" for f, ft in fs)
            self.functions += [f"   function {name} ({params}) : {t.name} is",
                               f"      return {c} ({', '.join('P' + f for f, _ in fs)})",
                               "   end function", ""]
            ms = [(name, t, c)]
            self.makers += ms
        name, _, c = self.pick(ms)
        parts = [self.value(ft, depth - 1) for _, ft in t.ctor(c)]
        return f"{name} ({', '.join(p for p, _ in parts)})", (c, tuple(v for _, v in parts))

    # ---- themes --------------------------------------------------------

    def offer(self, theme, items):
        """One offer of the (text, shown) items."""
        self.offers.append(((theme, frozenset(self.marks)), "G (" + ", ".join(i for i, _ in items) + ")",
                            '"G !' + " !".join(s for _, s in items) + '"'))
        self.marks = set()

    def theme_field(self):
        """Reads and updates of the fields of one type, singleton ones
        first; fields the constructor lacks, with the event of a trap."""
        t = self.pick(self.users)
        items = []
        for _ in range(self.rng.randint(1, 4)):
            fs = t.fields()
            f, ft = self.pick([x for x in fs if x[1].singleton] or fs) if fs and self.chance(0.8) else \
                (self.pick(fs) if fs else (None, None))
            if f is None:
                text, v = self.construct(t, 2)
                items.append((text, show(t, v)))
                continue
            form = self.pick(["read", "update", "lacks_read", "lacks_update", "chain"])
            has = [c for c, cfs in t.ctors if any(n == f for n, _ in cfs)]
            lacks = [c for c, _ in t.ctors if c not in has]
            if form.startswith("lacks") and lacks:
                items.append(self.probe(t, f, ft, form == "lacks_update", lacks))
            elif form == "read":
                text, v = self.construct(t, 2, self.pick(has))
                items.append((f"({text}).{f}", show(ft, get_field(t, v, f))))
            elif form == "chain" and len(fs) > 1:
                text, v = self.construct(t, 2, self.pick(has))
                for _ in range(2):
                    g, gt = self.pick([x for x in t.ctor(v[0])])
                    x, xv = self.value(gt, 1)
                    text, v = f"{text}.{{{g} -> {x}}}", self.set_field(t, v, g, xv)
                items.append((text, show(t, v)))
            else:
                text, v = self.construct(t, 2, self.pick(has))
                x, xv = self.value(ft, 1)
                items.append((f"{text}.{{{f} -> {x}}}", show(t, self.set_field(t, v, f, xv))))
        self.offer(f"field-{t.kind}", items)

    def probe(self, t, f, ft, updating, ctors):
        """A routine reading or updating field F of its argument with the
        event of a trap, whose handler gives "raised"; called on a value
        of one of CTORS (some of which may have the field)."""
        name = self.fresh("PROBE")
        new = self.value(ft, 1) if updating else None
        access = f"X.[EV] {{{f} -> {new[0]}}}" if updating else f"X.[EV] {f}"
        self.functions += [f"   function {name} (X : {t.name}) : STRING is",
                           "      trap EV : EXIT -> return \"raised\" in",
                           f"         return STRING ({access})",
                           "      end trap",
                           "   end function", ""]
        c = self.pick(ctors + [x for x, _ in t.ctors]) if self.chance(0.3) else self.pick(ctors)
        text, v = self.construct(t, 2, c)
        try:
            r = text_of(t, self.set_field(t, v, f, new[1])) if updating else text_of(ft, get_field(t, v, f))
        except Lacks:
            r = "raised"
            if t.kind == "cascade":
                self.marks.add(3)
        return f"{name} ({text})", show_string(r)

    def theme_args(self):
        """A constructor (or a maker) of a record type with several fields,
        whose arguments mix routine calls and fields of records returned by
        value."""
        ts = [t for t in self.users if t.kind in ("tuple", "ordinary", "isomorphic", "cascade", "recursive", "mutual")]
        if not ts:
            return self.theme_field()
        t = self.pick(ts)
        items = []
        for _ in range(self.rng.randint(1, 2)):
            r = self.call_maker(t, 3) if self.chance(0.4) else None
            if r is None:
                c, fs = self.pick([x for x in t.ctors if x[1]] or t.ctors)
                parts = []
                for _, ft in fs:
                    p = None
                    if self.chance(0.6):
                        p = self.read_field(ft, 3) if self.chance(0.5) else \
                            (self.call_picker(ft, 2) if ft.kind in ("base", "enumeration") else None)
                    parts.append(p or self.value(ft, 2))
                r = (f"{c} ({', '.join(p for p, _ in parts)})" if fs else c,
                     (c, tuple(v for _, v in parts)))
            items.append((r[0], show(t, r[1])))
        self.offer("args", items)

    def theme_clobber(self):
        """A routine with "in var" parameters assigned before a trap and in
        its body, read in the handler or after the trap."""
        name = self.fresh("CLOB")
        n = self.rng.randint(1, 3)
        types = [self.pick(self.scalars + self.users) for _ in range(n)]
        params = [(f"A{i}", types[i]) for i in range(n)]
        first = [self.value(pt, 1) for _, pt in params]
        before = [self.value(pt, 1) if self.chance(0.8) else None for _, pt in params]
        inside = [self.value(pt, 1) if self.chance(0.8) else None for _, pt in params]
        event = "E"
        lines = [f"   function {name} ({', '.join(f'in var {p} : {pt.name}' for p, pt in params)}) : STRING is"]
        body = []
        now = [v for _, v in first]
        for i, b in enumerate(before):
            if b is not None:
                body.append(f"      A{i} := {b[0]};")
                now[i] = b[1]
        # the handler compares one parameter with a constant, or shows them
        j = self.rng.randrange(n)
        k_text, k_value = self.value(types[j], 0)
        after = list(now)
        for i, x in enumerate(inside):
            if x is not None:
                after[i] = x[1]
        shown = " & \" \" & ".join(f"STRING (A{i})" for i in range(n))
        expect_all = " ".join(text_of(pt, after[i]) for i, (_, pt) in enumerate(params))
        form = self.pick(["compare", "show", "after"])
        if form == "compare":
            handler = [f"      trap {event} : EXIT -> if A{j} != {k_text} then return \"differs\" end if in"]
            result = "differs" if after[j] != k_value else expect_all
        elif form == "show":
            handler = [f"      trap {event} : EXIT -> return {shown} in"]
            result = expect_all
        else:
            handler = [f"      trap {event} : EXIT -> null in"]
            result = expect_all
        inner = [f"         A{i} := {x[0]};" for i, x in enumerate(inside) if x is not None]
        if not inner:
            inner = ["         null;"]
        inner += [f"         raise {event}"]
        if self.chance(0.3):
            # the raise crosses an inner trap whose handler does not run
            inner = ["         trap F : EXIT -> return \"inner\" in"] + ["   " + x for x in inner] + \
                ["         end trap"]
        body += handler + inner + ["      end trap;", f"      return {shown}"]
        self.functions += lines + body + ["   end function", ""]
        args = [a for a, _ in first]
        self.marks.add(1)
        self.offer("clobber", [(f"{name} ({', '.join(args)})", show_string(result))])

    def theme_tail(self):
        """A self tail call passing some parameters on unchanged, some
        swapped, some changed; some parameters are read only there."""
        name = self.fresh("TAIL")
        n = self.rng.randint(1, 4)
        types = [self.pick([NAT, NAT, self.col, BOOL] + self.users) for _ in range(n)]
        params = [(f"P{i}", types[i]) for i in range(n)]
        steps = []
        for i, t in enumerate(types):
            same = [k for k in range(n) if types[k] is t and k != i]
            form = self.pick(["same", "same", "swap", "change"])
            if form == "swap" and same:
                steps.append(("swap", self.pick(same)))
            elif form == "change" and t is NAT:
                steps.append(("add", self.rng.randint(1, 9)))
            elif form == "change" and t is BOOL:
                steps.append(("not", None))
            else:
                steps.append(("same", None))
        read = [i for i in range(n) if self.chance(0.5)]
        nats = [i for i in read if types[i] is NAT]
        others = [i for i in read if types[i] is not NAT]
        result = " + ".join([f"P{i}" for i in nats] + ["ACC"])
        cond = [(i, self.value(types[i], 0)) for i in others]
        lines = [f"   function {name} (N : NAT, ACC : NAT{''.join(f', {p} : {pt.name}' for p, pt in params)})"
                 f" : NAT is",
                 "      if N == 0 then"]
        for i, (ct, _) in cond:
            lines.append(f"         if P{i} == {ct} then return {result} + 1000 end if;")
        lines += [f"         return {result}", "      end if;"]
        args = []
        for i, (form, x) in enumerate(steps):
            args.append({"same": f"P{i}", "swap": f"P{x}", "add": f"(P{i} + {x}) mod 1000",
                         "not": f"not (P{i})"}[form])
        acc_step = self.rng.randint(0, 3)
        lines += [f"      return {name} (N - 1, (ACC + {acc_step}) mod 100000{''.join(', ' + a for a in args)})",
                  "   end function", ""]
        self.functions += lines
        depth = self.pick([0, 1, 2, 3, 7, 50, 1000, 100000 if self.chance(0.2) else 10])
        start = [self.value(pt, 1) for _, pt in params]
        vals = [v for _, v in start]
        acc = self.rng.randint(0, 9)
        acc0 = acc
        for _ in range(depth):
            nv = []
            for i, (form, x) in enumerate(steps):
                nv.append({"same": lambda: vals[i], "swap": lambda: vals[x],
                           "add": lambda: (vals[i] + x) % (NAT_MAX + 1) % 1000, "not": lambda: not vals[i]}[form]())
            vals, acc = nv, (acc + acc_step) % 100000
        out = sum(vals[i] for i in nats) + acc
        for i, (_, cv) in cond:
            if vals[i] == cv:
                out += 1000
                break
        out %= NAT_MAX + 1    # the addition of NAT values wraps
        call = f"{name} ({depth}, {acc0}{''.join(', ' + a for a, _ in start)})"
        self.offer("tail", [(call, str(out))])

    def theme_literal(self):
        """Integer literals at the limits of NAT and INT, in offers and as
        constructor arguments."""
        items = []
        for _ in range(self.rng.randint(1, 3)):
            t = self.pick([NAT, INT])
            text, v = self.literal(t) if self.chance(0.3) else \
                self.pick([("4294967295", NAT_MAX), ("0xFFFFFFFF", NAT_MAX), ("0", 0)] if t is NAT else
                          [("2147483647", INT_MAX), ("+2147483647", INT_MAX), ("-2147483647", -INT_MAX),
                           ("-2147483648", -INT_MAX - 1)])
            hs = self.holders(t)
            if hs and self.chance(0.5):
                u, f, cs = self.pick(hs)
                c = self.pick(cs)
                parts, vals = [], []
                for g, gt in u.ctor(c):
                    p = (text, v) if g == f else self.value(gt, 0)
                    parts.append(p[0])
                    vals.append(p[1])
                items.append((f"{c} ({', '.join(parts)})", show(u, (c, tuple(vals)))))
            else:
                items.append((f"({text} of {t.name})", show(t, v)))
        self.offer("literal", items)

    # ---- numerals near their limit ---------------------------------------

    def numeral(self):
        """The program's numeral type of many base constructors, made at its
        first use."""
        if self.big is None:
            step = 2000 if self.chance(0.05) else self.pick([150, 250, 250, 400, 400, 700, 1000])
            single, first = None, False
            if self.chance(0.4):
                u = self.single()
                text, v = self.construct(u, 0)
                single, first = (self.fresh("S"), u, text, text_of(u, v)), self.chance(0.5)
            self.big = Numeral(self.fresh("TB"), step, self.fresh("P"), single, first)
            self.decls += self.big.declaration()
        return self.big

    def numeral_routine(self, form):
        """The routine of FORM, made at its first use, that applies R C times
        to X: "loop" (a "while", "for" or "loop" left by "break"), "tail"
        (self tail calls), "up" (R applied to the result of its call); or
        "both", which calls a function with R (X) and N - 1 as operands."""
        if form in self.num_routines:
            return self.num_routines[form]
        big = self.numeral()
        t = big.name
        name = self.fresh({"loop": "GROW", "tail": "GROWT", "up": "UP", "both": "BOTH"}[form])
        head = f"   function {name} (X : {t}, C : NAT) : {t} is"
        if form == "loop":
            body = {"while": ["         I := 0;", "         while I < C loop", f"            Y := {big.apply('Y')};",
                              "            I := I + 1", "         end loop;"],
                    "for": ["         for I := 0 while I < C by I := I + 1 loop",
                            f"            Y := {big.apply('Y')}", "         end loop;"],
                    "break": ["         I := 0;", "         loop L in", "            if I >= C then",
                              "               break L", "            end if;", f"            Y := {big.apply('Y')};",
                              "            I := I + 1", "         end loop;"]}[self.pick(["while", "for", "break"])]
            lines = [head, f"      var Y : {t}, I : NAT in", "         Y := X;"] + body + \
                ["         return Y", "      end var", "   end function", ""]
        elif form in ("tail", "up"):
            step = f"{name} ({big.apply('X')}, C - 1)" if form == "tail" else big.apply(f"{name} (X, C - 1)")
            lines = [head, "      if C == 0 then", "         return X", "      end if;", f"      return {step}",
                     "   end function", ""]
        else:
            side = self.fresh("SIDE")
            lines = [f"   function {side} (X : {t}, N : NAT) : NAT is", f"      if X == {big.bases[0]} then",
                     "         return N + 1", "      end if;", "      return N", "   end function", "",
                     f"   function {name} (X : {t}, N : NAT) : NAT is",
                     f"      return {side} ({big.apply('X')}, N - 1)", "   end function", ""]
        self.functions += lines
        self.num_routines[form] = name
        return name

    def numeral_expr(self, depth, room=0):
        """(text, (K, B)): a numeral to which R may still be applied ROOM
        times, often close to the limit."""
        big = self.numeral()
        form = self.pick(["base", "loop", "loop", "r", "tail", "up"] if depth > 0 else ["base", "loop"])
        if form in ("base", "loop"):
            b = self.rng.randrange(big.step)
            if form == "base":
                return big.bases[b], (0, b)
            top = big.most(b) - room
            c = top - self.rng.randint(0, 3) if self.chance(0.5) else self.rng.randint(0, top)
            return f"{self.numeral_routine('loop')} ({big.bases[b]}, {c})", (c, b)
        if form == "r":
            x, (k, b) = self.numeral_expr(depth - 1, room + 1)
            return big.apply(x), (k + 1, b)
        x, (k, b) = self.numeral_expr(depth - 1, room)
        free = big.most(b) - room - k
        if form == "up":
            c = self.rng.randint(0, min(free, 40))
        else:
            c = self.pick([self.rng.randint(0, min(free, 40)), free, self.rng.randint(0, free)])
        return f"{self.numeral_routine(form)} ({x}, {c})", (k + c, b)

    def numeral_as(self, v):
        """Another text of the numeral V."""
        big = self.numeral()
        k, b = v
        form = self.pick(["loop", "tail", "up", "r"] if k > 0 else ["loop", "tail"])
        if form == "r":
            return big.apply(self.numeral_as((k - 1, b)))
        if form == "up":
            d = self.rng.randint(0, min(k, 40))
            return f"{self.numeral_routine('up')} ({self.numeral_routine('loop')} ({big.bases[b]}, {k - d}), {d})"
        return f"{self.numeral_routine(form)} ({big.bases[b]}, {k})"

    def theme_numeral(self):
        """Numerals built by routines up to the limit of R: their values,
        strings and comparisons, and R (X) with N - 1 in one call."""
        big = self.numeral()
        items = []
        for _ in range(self.rng.randint(1, 3)):
            form = self.pick(["value", "value", "string", "compare", "both"])
            if form == "both":
                x, _ = self.numeral_expr(1, room=1)
                n = self.rng.randint(1, 9)
                items.append((f"{self.numeral_routine('both')} ({x}, {n})", str(n - 1)))
                continue
            x, v = self.numeral_expr(2)
            if form == "value":
                items.append((x, big.show(v)))
            elif form == "string":
                items.append((f"STRING ({x})", show_string(big.string(v))))
            else:
                k, b = v
                others = [w for w in [(k, (b + 1) % big.step), (max(k - 1, 0), b)] if w[0] <= big.most(w[1])]
                w = v if self.chance(0.5) or not others else self.pick(others)
                op = self.pick(["==", "!="])
                items.append((f"{x} {op} {self.numeral_as(w)}", show(BOOL, (v == w) == (op == "=="))))
        self.offer("numeral", items)

    def final_numeral(self):
        """R applied past its limit: UNEXPECTED, raised in a routine (the
        dump lists the routines active, outermost first, a self tail call
        once per call) or in MAIN (none)."""
        big = self.numeral()
        b = self.rng.randrange(big.step)
        base, most = big.bases[b], big.most(b)
        grow = self.numeral_routine("loop")
        form = self.pick(["loop", "tail", "up", "both", "main"])
        if form == "main":
            self.offers.append((("numeral-dump", frozenset()), f"G ({big.apply(f'{grow} ({base}, {most})')})", None))
            return Ending(lambda *_: [predefined_raise(NUMERAL_PLUS_LINE, "UNEXPECTED")], [])
        if form == "loop":
            name, args, stack = grow, [base, str(most + 1 + self.rng.randint(0, 3))], [grow]
        elif form == "both":
            name = self.numeral_routine("both")
            # N - 1 fails too where N is 0: R, the first operand, fails first
            args, stack = [f"{grow} ({base}, {most})", str(self.rng.randint(0, 2))], [name]
        else:
            name = self.numeral_routine(form)
            m = self.rng.randint(0, 8)
            c = m + 1 + self.rng.randint(0, 4)
            args = [f"{grow} ({base}, {most - m})", str(c)]
            stack = [name] * (m + 1 if form == "tail" else c - m)
        result = "NAT" if form == "both" else big.name
        for _ in range(self.rng.randint(0, 2)):
            # a caller, whose trap of an event of its own lets UNEXPECTED pass
            wrap = self.fresh("WRAP")
            call = f"return {name} (X, C)"
            body = [f"      {call}"] if self.chance(0.5) else \
                [f"      trap L : EXIT -> return {'C' if form == 'both' else 'X'} in", f"         {call}",
                 "      end trap"]
            self.functions += [f"   function {wrap} (X : {big.name}, C : NAT) : {result} is"] + body + \
                ["   end function", ""]
            name, stack = wrap, [wrap] + stack
        self.offers.append((("numeral-dump", frozenset()), f"G ({name} ({', '.join(args)}))", None))
        return Ending(lambda *_: [predefined_raise(NUMERAL_PLUS_LINE, "UNEXPECTED")], stack)

    # ---- event parameters that only travel --------------------------------

    def event_map(self, k, n):
        """N of the events 0 .. K-1, in any order, repeated or not."""
        return [self.rng.randrange(k) for _ in range(n)]

    def travel_chain(self, end):
        """A Chain of one to three routines ending as END ("raise",
        "minus", "never"); some of them take self tail calls first, the
        last but one may call the next inside a trap of an event of its
        own, which the raise crosses."""
        k = self.rng.randint(1, 3)
        names = [self.fresh("TRV") for _ in range(self.rng.randint(1, 3))]
        # a self tail call passing the events on in their order runs as a
        # jump; one mapping them anew, as a call
        links = [(n, (list(range(k)) if self.chance(0.5) else self.event_map(k, k)) if self.chance(0.6) else None,
                  self.event_map(k, k), self.rng.randint(0, 4), self.rng.randint(0, 9)) for n in names]
        chain = Chain(k, links, end, self.rng.randrange(k), self.rng.randint(1 if end == "minus" else 0, 12))
        events = ", ".join(f"E{j + 1}" for j in range(k))

        def evs(m):
            return ", ".join(f"E{x + 1}" for x in m)

        for i, (name, own, passed, more, plus) in enumerate(links):
            lines = [f"   function {name} [{events} : EXIT] (N, V : NAT) : NAT is"]
            if own is not None:
                lines += ["      if N > 0 then", f"         return {name} [{evs(own)}] (N - 1, V)", "      end if;"]
            if i < len(links) - 1:
                call = f"return {links[i + 1][0]} [{evs(passed)}] (N + {more}, V) + {plus}"
                if self.chance(0.3):
                    lines += ["      trap L : EXIT -> return 99999 in", f"         {call}", "      end trap"]
                else:
                    lines.append(f"      {call}")
            elif end == "raise":
                lines += [f"      if V == {chain.limit} then", f"         raise E{chain.j + 1}", "      end if;",
                          f"      return V + {plus}"]
                chain.raise_at = len(self.functions) + len(lines) - 3
            elif end == "minus":
                lines.append(f"      return V - [E{chain.j + 1}] {chain.limit}")
            else:
                lines.append("      return 2 * V + N")
            self.functions += lines + ["   end function", ""]
        return chain

    def theme_travel(self):
        """A routine with a trap of one to three events, handed to a chain
        of routines that only pass them on: the handler of the event raised
        at its end gives the result, or the chain's result."""
        chain = self.travel_chain(self.pick(["raise", "minus", "never"]))
        traps = self.rng.randint(1, 3)
        name = self.fresh("CATCH")
        handlers = [f"A{j + 1} : EXIT -> return {100000 + j + 1}" for j in range(traps)]
        passed = self.event_map(traps, chain.k)
        self.functions += [f"   function {name} (N, V : NAT) : NAT is", f"      trap {handlers[0]}"] + \
            [f"      |    {h}" for h in handlers[1:]] + \
            ["      in", f"         return {chain.links[0][0]} [{', '.join(f'A{x + 1}' for x in passed)}] (N, V)",
             "      end trap", "   end function", ""]
        jumps = all(own is None or own == list(range(chain.k)) for _, own, *_ in chain.links)
        items = []
        for _ in range(self.rng.randint(1, 4)):
            n = self.pick([0, 1, 2, 3, 4, 5, 7, 1000, 100000 if jumps and self.chance(0.3) else 6])
            v = self.rng.randint(0, 12)
            raised, result, _ = chain.run([f"A{x + 1}" for x in passed], n, v)
            items.append((f"{name} ({n}, {v})", str(100000 + int(raised[1:]) if raised else result)))
        self.offer("travel", items)

    def add_main_events(self, k):
        """K events of MAIN, for the routines it calls."""
        while len(self.main_events) < k:
            self.main_events.append(f"XE{len(self.main_events) + 1}")
        return self.main_events[:k]

    def final_travel(self):
        """An event of MAIN passed down a chain and raised at its end: the
        dump names it and the routines of the chain, once per call."""
        chain = self.travel_chain(self.pick(["raise", "minus"]))
        events = self.add_main_events(self.rng.randint(1, 2))
        passed = [self.pick(events) for _ in range(chain.k)]
        n = self.pick([0, 1, 2, 3, 5, 12])
        v = chain.limit if chain.end == "raise" else self.rng.randint(0, chain.limit - 1)
        raised, _, calls = chain.run(passed, n, v)
        stack = [r for (r, *_), c in zip(chain.links, calls) for _ in range(c)]
        self.offers.append((("travel-dump", frozenset()),
                            f"G ({chain.links[0][0]} [{', '.join(passed)}] ({n}, {v}))", None))
        if chain.end == "raise":
            return Ending(lambda module, line:
                          [re.escape(f'{module}.kdr:{line(chain.raise_at)}: "{raised}" event raised')], stack)
        return Ending(lambda *_: [predefined_raise(NAT_MINUS_LINE, raised)], stack)

    # ---- stack overflow ---------------------------------------------------

    def deep_routines(self, count, kept):
        """COUNT routines calling each other in turn (one: itself), N calls
        deep, each working on the result of the call below it, which no C
        compiler makes a loop; KEPT: each raises its event where S is 5000
        (S never is), so that it keeps its routine cell.  Their names and
        the function that computes the first one's result."""
        names = [self.fresh("DEEP") for _ in range(count)]
        specs = [(self.rng.randint(3, 9), self.rng.randint(0, 9), self.rng.randint(2, 3), self.rng.randint(1, 5))
                 for _ in names]
        event = " [E]" if kept else ""
        for i, (name, (a, b, p, c)) in enumerate(zip(names, specs)):
            self.functions += [f"   function {name}{' [E : EXIT]' if kept else ''} (N, S : NAT) : NAT is"] + \
                (["      if S == 5000 then", "         raise E", "      end if;"] if kept else []) + \
                ["      if N == 0 then", "         return S", "      end if;", "      var X : NAT in",
                 f"         X := {names[(i + 1) % count]}{event} (N - 1, (S * {a} + {b}) mod 1000);",
                 f"         if X mod {p} == 0 then", f"            return X div {p} + N mod 10", "         end if;",
                 f"         return X * {c} + S", "      end var", "   end function", ""]

        def value(n, s):
            ss = [s]
            for i in range(n):
                a, b, _, _ = specs[i % count]
                ss.append((ss[-1] * a + b) % 1000)
            x = ss[n]
            for i in reversed(range(n)):
                _, _, p, c = specs[i % count]
                x = x // p + (n - i) % 10 if x % p == 0 else (x * c + ss[i]) % (NAT_MAX + 1)
            return x
        return names, value

    def final_overflow(self):
        """A recursion far deeper than the stack, after an offer of the same
        call at a small depth: every line printed before is there, then the
        report, with the routines whose cells are on the stack.  The
        recursion keeps no cells (the stack is known exactly), or keeps them
        (the routines above it, then its own, at least MIN_DEEP lines), or
        is "==" on two chains nested a million deep."""
        form = self.pick(["quiet", "quiet", "kept", "kept", "compare"])
        marks = set()
        if form == "compare":
            t, end, link = self.fresh("CHN"), self.fresh("CHE"), self.fresh("CHL")
            self.decls.append(f"   type {t} is {end}, {link} ({self.fresh('IN')} : {t}, {self.fresh('M')} : NAT)"
                              f" with == end type")
            nest = self.fresh("NEST")
            self.functions += [f"   function {nest} (N : NAT, C : {t}) : {t} is", "      if N == 0 then",
                               "         return C", "      end if;", f"      return {nest} (N - 1, {link} (C, N))",
                               "   end function", ""]
            below, cycle, depth, value = None, [], 1000000, lambda n, s: s
        else:
            deep, value = self.deep_routines(self.rng.randint(1, 2), form == "kept")
            # the routine called: its name, whether it takes the event, its K
            below = (deep[0], form == "kept", None)
            cycle = deep if form == "kept" else []
            depth = self.pick([10 ** 7, 3 * 10 ** 7, 10 ** 8])

        def call(info, event, n, s):
            name, takes, k = info
            args = ([str(k)] if k is not None else []) + [n, s]
            return f"{name}{f' [{event}]' if takes else ''} ({', '.join(args)})"

        total, stack = 0, []
        for _ in range(self.rng.randint(0, 1) if form == "quiet" else 0):
            name, plus = self.fresh("QV"), self.rng.randint(0, 9)
            self.functions += [f"   function {name} (N, S : NAT) : NAT is",
                               f"      return {call(below, 'E', 'N', 'S')} + {plus}", "   end function", ""]
            below, total = (name, False, None), total + plus
        for i in range(self.rng.randint(1 if form == "compare" else 0, 2)):
            # a routine keeping its cell: it raises its event where S is
            # 7777 (it never is), or opens a trap
            name, plus, own = self.fresh("OVR"), self.rng.randint(0, 9), self.chance(0.5)
            lines = [f"   function {name} [E : EXIT] ({'K, ' if own else ''}N, S : NAT) : NAT is"]
            if own:
                lines += ["      if K > 0 then", f"         return {name} [E] (K - 1, N, S)", "      end if;"]
            if below is None:
                lines += [f"      if not ({nest} (N, {end}) == {nest} (N, {end})) then", "         raise E",
                          "      end if;", f"      return S + {plus}"]
                raising = True
            else:
                result = f"return {call(below, 'E', 'N', 'S')} + {plus}"
                if self.chance(0.5):
                    lines += ["      if S == 7777 then", "         raise E", "      end if;", f"      {result}"]
                    raising = True
                else:
                    lines += ["      trap L : EXIT -> return 0 in", f"         {result}", "      end trap"]
                    raising = False
            self.functions += lines + ["   end function", ""]
            k = self.rng.randint(0, 4) if own else None
            if raising and (i == 0 and form == "quiet" or k):
                # what only a raise reads, below the call: this routine's
                # cell where nothing below reads the cells, or its count of
                # tail calls, which gcc and clang -O2 stored late or not at
                # all until the stores were made volatile (fault 7; a trap
                # kept them, its setjmp a call)
                marks.add(7)
            below, total = (name, True, k), total + plus
            stack = [name] * (1 if k is None else k + 1) + stack
        events = self.add_main_events(1) if below[1] else [None]
        s = self.rng.randint(0, 999)
        small = self.rng.randint(0, 30)
        self.offers.append((("overflow", frozenset(marks)), f"G ({call(below, events[0], str(small), str(s))})",
                            f'"G !{(value(small, s) + total) % (NAT_MAX + 1)}"'))
        self.offers.append((("overflow", frozenset(marks)), f"G ({call(below, events[0], str(depth), str(s))})",
                            None))
        return Ending(lambda *_: [re.escape("stack overflow: calls nested too deeply")], stack, cycle, True)

    # ---- operands that raise side by side ---------------------------------

    def order_helpers(self):
        """The routines and types that the order theme calls, declared at its
        first use: ORDF [E] (X, K) raises E where X is K, else gives X + K;
        ORDM (X, K) is ORDB where X is K (which lacks A), else ORDA (X + K)."""
        if self.order_raise_at is not None:
            return
        self.decls += ["   type ORDR is ORDA (A : NAT), ORDB (B : NAT) with get end type",
                       "   type ORDC is ORDC (L, R : NAT) with get, set end type",
                       "   type ORDL is list of NAT with LENGTH end type"]
        self.order_raise_at = len(self.functions) + 1
        self.functions += ["   function ORDF [E : EXIT] (X, K : NAT) : NAT is",
                           "      if X == K then raise E end if;",
                           "      return X + K",
                           "   end function", "",
                           "   function ORDM (X, K : NAT) : ORDR is",
                           "      if X == K then return ORDB (X) end if;",
                           "      return ORDA (X + K)",
                           "   end function", "",
                           "   function ORDS (X, Y : NAT) : NAT is return X + Y end function", "",
                           "   function ORDP (X, Y : NAT, out Z : NAT) is Z := X + Y end function", ""]

    def order_operand(self, event, var, at):
        """(text, form, value): an operand of the variable VAR that raises
        EVENT for some values of it, most often for AT: FORM "call" (ORDF),
        "minus" (NAT "-" with the event) or "field" (a field ORDB lacks);
        VALUE (X) gives its value, None where it raises."""
        form = self.pick(["call", "call", "minus", "field"])
        raises = self.chance(0.6)
        if form == "minus":
            k = at + self.rng.randint(1, 3) if raises else self.rng.randint(0, at)
        else:
            k = at if raises else self.pick([v for v in range(7) if v != at])
        if form == "call":
            return f"ORDF [{event}] ({var}, {k})", form, lambda x: None if x == k else x + k
        if form == "minus":
            return f"({var} - [{event}] {k})", form, lambda x: None if x < k else x - k
        return f"ORDM ({var}, {k}).[{event}] A", form, lambda x: None if x == k else x + k

    def theme_order(self):
        """Routines whose body writes an expression in one of the places of
        ORDER_PLACES, in turn, its operands raising the events of a trap side
        by side: the handler of the first that raises, in KELDAR's order,
        gives the result."""
        self.order_helpers()
        items = []
        for _ in range(self.rng.randint(2, 4)):
            name, n, helper, body, result = ORDER_PLACES[self.order_next % len(ORDER_PLACES)]
            self.order_next += 1
            events = [f"E{i + 1}" for i in range(n)]
            var = "Y" if name.startswith("where") else "X"
            inputs = [self.rng.randint(0, 6) for _ in range(self.rng.randint(1, 2))]
            operands = [self.order_operand(e, var, inputs[0]) for e in events]
            c = self.rng.randint(0, 6)
            texts = {"c": c, "e": ", ".join(events), "r": self.fresh("ORDQ")}
            if helper is not None:
                self.functions += ["   " + helper.format(*(t for t, _, _ in operands), **texts), ""]
            routine = self.fresh("ORD")
            handlers = " | ".join(f"{e} : EXIT -> return {101 + i}" for i, e in enumerate(events))
            self.functions += [f"   function {routine} (X : NAT) : NAT is",
                               f"      trap {handlers} in",
                               "         " + body.format(*(t for t, _, _ in operands), **texts),
                               "      end trap",
                               "   end function", ""]
            for x in inputs:
                def op(i, x=x):
                    v = operands[i][2](x)
                    if v is None:
                        raise Raised(i)
                    return v
                try:
                    shown = str(result(op, x, c))
                except Raised as r:
                    shown = str(101 + r.operand)
                items.append((f"{routine} ({x})", shown))
        self.offer("order", items)

    def order_offers(self, at, ending):
        """The offers of the order theme, from its own stream, put at AT,
        before those of ENDING; in a program that ends normally, now and
        then an ending of the theme's own.  The ending then."""
        kept, self.rng = self.rng, self.order_rng
        ending_offers, self.offers = self.offers[at:], self.offers[:at]
        for _ in range(self.rng.randint(0, 3)):
            self.theme_order()
        if ending is None and self.chance(0.4):
            ending = self.final_order()
        self.offers += ending_offers
        self.rng = kept
        return ending

    def final_order(self):
        """Operands raising side by side where the raise ends the program:
        an offer of MAIN whose operands raise MAIN's events; a pattern
        compared as a whole, a brace list built by an INSERT of the user's
        and one of a sorted list whose elements' "<" is the user's, where
        only UNEXPECTED can be raised: ORDLEFT (0) on the left, ORDRIGHT (0)
        where C would run the right operand first.  The dump names the
        left operand's raise."""
        self.order_helpers()
        form = self.pick(["offer", "offer", "pattern", "insert", "sorted"])
        if form == "offer":
            events = self.add_main_events(2)
            x = self.rng.randint(0, 6)
            while True:
                operands = [self.order_operand(e, "V", x) for e in events]
                values = [value(x) for _, _, value in operands]
                if None in values:
                    break
            first = values.index(None)
            _, how, _ = operands[first]
            texts = [t.replace("V", str(x)) for t, _, _ in operands]
            self.offers.append((("order-dump", frozenset()), f"G ({texts[0]} + {texts[1]})", None))
            raised = events[first]
            if how == "call":
                return Ending(lambda module, line:
                              [re.escape(f'{module}.kdr:{line(self.order_raise_at)}: "{raised}" event raised')],
                              ["ORDF"])
            if how == "minus":
                return Ending(lambda *_: [predefined_raise(NAT_MINUS_LINE, raised)], [])
            return Ending(lambda *_: [r"\S+:\d+: " + re.escape(f'"{raised}" event raised')], [])
        self.functions += ["   function ORDLEFT (X : NAT) : NAT is return ORDM (X, 0).A end function", "",
                           "   function ORDRIGHT (X : NAT) : NAT is return ORDM (X, 0).A end function", ""]
        stack = ["ORDLEFT"]
        if form == "pattern":
            name = self.fresh("ORDW")
            self.functions += [f"   function {name} (N : NAT) : NAT is",
                               "      case N in ORDLEFT (0) + ORDRIGHT (0) -> return 1 | any -> return 2 end case",
                               "   end function", ""]
            offer, stack = f"{name} ({self.rng.randint(0, 6)})", [name] + stack
        elif form == "insert":
            self.decls.append("   type ORDI is list of NAT end type")
            self.functions += ["   function INSERT (X : NAT, L : ORDI) : ORDI is return CONS (ORDRIGHT (X), L) end function",
                               ""]
            offer = "{ORDLEFT (0), 0} of ORDI"
        else:
            self.decls += ["   type ORDV is ORDV (N : NAT) with get end type",
                           "   type ORDVS is sorted list of ORDV end type"]
            self.functions += ["   function < (X, Y : ORDV) : BOOL is return ORDRIGHT (X.N) < Y.N end function", ""]
            offer = "{ORDV (ORDLEFT (0)), ORDV (0), ORDV (1)} of ORDVS"
        self.offers.append((("order-dump", frozenset()), f"G ({offer})", None))
        return Ending(lambda *_: [r"\S+:\d+: \"UNEXPECTED\" event raised"], stack)

    def final_lacks(self):
        """A field read that the value's constructor lacks, without event:
        UNEXPECTED ends the program with a trap dump (in MAIN, or in a
        routine that the dump names)."""
        cands = [(u, f, ft, [c for c, fs in u.ctors if all(n != f for n, _ in fs)])
                 for u in self.users for f, ft in u.fields()]
        cands = [x for x in cands if x[3]]
        if not cands:
            return None
        u, f, ft, cs = self.pick(cands)
        text, _ = self.construct(u, 1, self.pick(cs))
        marks = frozenset([3] if u.kind == "cascade" else [])
        # the selector raises from the C file, whose lines the generator
        # does not know: the place is a pattern
        ending = Ending(lambda *_: [r"\S+:\d+: \"UNEXPECTED\" event raised"], [])
        if self.chance(0.5):
            self.offers.append(((f"lacks-{u.kind}", marks), f"G (({text}).{f})", None))
            return ending
        name = self.fresh("LACK")
        self.functions += [f"   function {name} (X : {u.name}) : {ft.name} is",
                           f"      return X.{f}",
                           "   end function", ""]
        self.offers.append(((f"lacks-{u.kind}", marks), f"G ({name} ({text}))", None))
        ending.stack = [name]
        return ending

    def module(self, name):
        self.types_of = {}
        self.make_types()
        themes = ["field", "field", "field", "args", "args", "clobber", "clobber", "tail", "tail", "literal",
                  "numeral", "travel"]
        for _ in range(self.rng.randint(4, 10)):
            getattr(self, "theme_" + self.pick(themes))()
        end = self.pick([None, None, "lacks", "lacks", "numeral", "travel", "overflow"])
        before = len(self.offers)
        ending = getattr(self, "final_" + end)() if end else None
        ending = self.order_offers(before, ending)
        head = [f"module {name} is", ""] + self.decls + [""]
        routine_lines = {}
        for i, line in enumerate(self.functions):
            m = re.match(r"   function (\w+) ", line)
            if m:
                routine_lines[m.group(1)] = len(head) + i + 1
        main = [f"   process MAIN [G : any{''.join(f', {e} : EXIT' for e in self.main_events)}] is"]
        texts = [o[1] for o in self.offers]
        main += [f"      {t};" for t in texts[:-1]] + [f"      {texts[-1]}", "   end process", "", "end module", ""]
        text = "\n".join(head + self.functions + main)
        expected = [(theme, shown) for theme, _, shown in self.offers if shown is not None]
        if ending is None:
            return Expectation(text, expected, None, None)

        def listed(r):
            return f"\t{r} [{name}.kdr:{routine_lines[r]}]"
        stack = [listed(r) for r in ending.stack]
        dump = ending.head(name, lambda i: len(head) + i + 1) + ["routine call stack:"] + \
            [re.escape(line) for line in (folded_lines(stack) if ending.folded else stack)]
        tail = ([listed(r) for r in ending.cycle], MIN_DEEP) if ending.cycle else None
        return Expectation(text, expected, dump, self.offers[-1][0], tail)


def show_string(text):
    """A STRING value as an offer prints it."""
    out = []
    for ch in text:
        if ch in '"\\':
            out.append("\\" + ch)
        else:
            out.append(ch)
    return '"' + "".join(out) + '"'


END = ("end", frozenset())


class Expectation:
    """A checked program: its TEXT, the offers it prints (theme, line), the
    patterns of the trap dump that ends it (None: it ends normally) with
    the theme of the offer that makes it, and TAIL: None, or the lines of
    a cycle of calls that the report of a stack overflow writes folded
    after the dump, with the fewest calls that it makes.  A theme is a name
    and the open faults (numbers of FAULTS) its offer may meet."""

    def __init__(self, text, offers, dump, dump_theme, tail=None):
        self.text, self.offers, self.dump, self.dump_theme = text, offers, dump, dump_theme
        self.tail = tail

    @property
    def status(self):
        return -15 if self.dump else 0

    def folded(self, lines):
        """Whether LINES are the tail's cycle folded, at least its fewest
        calls: its lines once, the count of its other rounds ("... N more
        times" for one routine, "... the L lines above N more times" for
        L), then the first lines of a round begun."""
        cycle, fewest = self.tail
        n = len(cycle)
        if lines[:n] != cycle or len(lines) <= n:
            return False
        above = "" if n == 1 else f"the {n} lines above "
        count = re.fullmatch(r"\t\.\.\. " + above + r"([0-9]{1,3}(?:,[0-9]{3})*) more times?", lines[n])
        begun = lines[n + 1:]
        return count is not None and len(begun) < n and begun == cycle[:len(begun)] and \
            (int(count.group(1).replace(",", "")) + 1) * n + len(begun) >= fewest

    def tail_line(self):
        """The tail as one line."""
        lines = " / ".join(line.strip() for line in self.tail[0])
        return f"(folded) at least {self.tail[1]} calls: {lines} in turn"

    def compare(self, status, output):
        """The themes (name, open faults it may meet) of the lines that
        differ in OUTPUT, or of its end; empty when all is right."""
        lines = output.decode("utf-8", "replace").split("\n")
        if lines and lines[-1] == "":
            lines.pop()
        bad = []
        for i, (theme, line) in enumerate(self.offers):
            if i >= len(lines) or lines[i] != line:
                bad.append(theme)
        rest = lines[len(self.offers):]
        if self.dump:
            dump, rest = rest[:len(self.dump)], rest[len(self.dump):]
            right = len(dump) == len(self.dump) and all(re.fullmatch(p, r) for p, r in zip(self.dump, dump))
            if self.tail:
                right = right and self.folded(rest)
            elif rest:
                right = False
            if not right:
                bad.append(self.dump_theme)
        elif rest:
            bad.append(END)
        if status != self.status and not bad:
            bad.append(self.dump_theme or END)
        return bad

    def expected_text(self, output=None):
        """The expectation as text; the trap dump's lines as patterns, or
        as the lines of OUTPUT that they match; the tail as one line."""
        out = [line for _, line in self.offers]
        actual = output.decode("utf-8", "replace").split("\n")[len(self.offers):] if output else []
        if self.dump:
            actual += [None] * len(self.dump)
            out += [a if a is not None and re.fullmatch(p, a) else "(pattern) " + p
                    for p, a in zip(self.dump, actual)]
        if self.tail:
            out.append(self.tail_line())
        return "\n".join([f"status {self.status}"] + out) + "\n"

    def actual_text(self, status, output):
        """STATUS and OUTPUT as text to compare with expected_text (OUTPUT):
        the tail's cycle folded after the dump as one line."""
        lines = output.decode("utf-8", "replace").split("\n")
        if self.tail:
            first = len(self.offers) + len(self.dump)
            rest = lines[first:-1] if lines[-1:] == [""] else lines[first:]
            if self.folded(rest):
                lines[first:first + len(rest)] = [self.tail_line()]
        return f"status {status}\n" + "\n".join(lines)


def program(seed, name="k"):
    return Gen(seed).module(name)


# ---- literals past their types' limits ----------------------------------

PAST = [("NAT", "4294967296"), ("NAT", "99999999999999999999"), ("NAT", "0x100000000"),
        ("NAT", "18446744073709551616"),
        ("INT", "2147483648"), ("INT", "+2147483648"), ("INT", "-2147483649"), ("INT", "-4294967295"),
        ("INT", "+4294967295"), ("INT", "-99999999999999999999"), ("INT", "4294967296")]


def literal_program(seed, name="l"):
    """(text, literal): a program with one literal past its type's limits,
    in one of several places."""
    rng = random.Random(seed)
    t, lit = rng.choice(PAST)
    place = rng.choice(["ctor", "offer", "call", "compare", "assign", "return", "case", "update", "default"])
    lines = [f"module {name} is",
             f"   type MK is MK (X : {t}, Y : NAT) with ==, !=, get, set end type",
             f"   function ID (V : {t}) : {t} is",
             "      return V",
             "   end function"]
    use = {"ctor": f"MK ({lit}, 1)", "offer": f"({lit} of {t})", "call": f"ID ({lit})",
           "compare": f"ID (1) == {lit}", "update": f"MK (1, 2).{{X -> {lit}}}"}
    if place in use:
        body = [f"      G ({use[place]})"]
    elif place == "assign":
        body = [f"      var V : {t} in", f"         V := {lit};", "         G (V)", "      end var"]
    elif place == "return":
        lines += [f"   function LIT () : {t} is", f"      return {lit}", "   end function"]
        body = ["      G (LIT ())"]
    elif place == "case":
        lines += [f"   function CS (V : {t}) : NAT is", "      case V in",
                  f"         {lit} -> return 1", "      |  any -> return 2", "      end case", "   end function"]
        body = ["      G (CS (3))"]
    else:
        body = [f"      G (ID (1), MK (ID (2), 3), {lit} of {t})"]
    lines += ["   process MAIN [G : any] is"] + body + ["   end process", "end module", ""]
    return "\n".join(lines), lit
