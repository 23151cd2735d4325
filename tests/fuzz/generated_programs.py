#!/usr/bin/env python3
"""Random KELDAR programs for differential testing of the generated C.

`write SEED` prints one module, made from SEED alone: types of every kind
(enumerations, records, types with several constructors, lists, sets and
sorted lists), functions over them with every parameter mode, events raised
and caught, loops left by "break", cases with patterns, assertions, and a
process MAIN printing the results of calls through its gate.  The programs
are well typed and their output is deterministic: numbers, strings and
containers stay small (every variable holds at most 1000 in magnitude,
strings at most 40 characters, containers at most 16 elements), so no
arithmetic overflows unless a program raises an event on purpose.

`run` makes up to four programs of each seed of a range: this random one, a
checked one whose output the generator computes itself (checked_programs.py),
one with a literal past its type's limits, which molven must refuse, and one
of "case" matrices whose branches a first-match evaluation predicts
(case_matrices.py).  It compiles them with molven, builds each C file with
several compilers and optimisation levels (also under the address and
undefined-behaviour sanitizers), runs them and compares output and exit
status with the first build's (random programs) or with the expectation
(checked and case ones); any difference, diagnostic, sanitizer report,
refused C or molven failure is a finding, kept in the output folder with the
programs, and the command that replays it is printed.  Findings that a fault
still open explains (--open) are counted apart.
"""

import argparse
import concurrent.futures
import difflib
import functools
import os
import random
import shutil
import subprocess
import sys
import tempfile

import case_matrices
import checked_programs

MAX_NUM = 1000        # largest magnitude a NAT or INT variable holds
MAX_LEN = 16          # longest list, set or sorted list a variable holds
MAX_STR = 40          # longest string a variable holds
LIMIT = 2_000_000     # largest magnitude of an intermediate value

BASE = ["NAT", "INT", "BOOL", "CHAR", "STRING"]


class Type:
    def __init__(self, name, kind, **info):
        self.name, self.kind = name, kind
        self.__dict__.update(info)

    def __repr__(self):
        return self.name


class Var:
    def __init__(self, name, type, role):
        # role: local, in, in var, out, out var, in out, pattern, counter
        self.name, self.type, self.role = name, type, role

    @property
    def readable(self):
        return self.role != "out"

    @property
    def writable(self):
        return self.role in ("local", "in var", "out", "out var", "in out")


class Function:
    def __init__(self, name, events, params, result):
        self.name, self.events, self.params, self.result = name, events, params, result


class Scope:
    """What a statement may use where it stands."""

    def __init__(self, func):
        self.func = func
        self.vars = []
        self.events = []
        self.loops = []          # labels of loops that "break" may leave
        self.in_trap_body = 0

    def copy(self):
        s = Scope(self.func)
        s.vars, s.events, s.loops = list(self.vars), list(self.events), list(self.loops)
        s.in_trap_body = self.in_trap_body
        return s


def paren(text):
    return f"({text})"


class Generator(checked_programs.Choices):
    def __init__(self, seed):
        super().__init__(seed)
        self.seed = seed
        self.types = {name: Type(name, "base") for name in BASE}
        self.user_types = []
        self.functions = []

    # ---- helpers -------------------------------------------------------

    def all_types(self):
        return [self.types[n] for n in BASE] + self.user_types

    def value_types(self):
        return self.all_types()

    # ---- types ---------------------------------------------------------

    def make_types(self):
        for _ in range(self.rng.randint(0, 2)):
            name = self.fresh("COL")
            consts = [f"{name}_{c}" for c in ["A", "B", "C", "D", "E"][:self.rng.randint(2, 5)]]
            self.add_type(Type(name, "enum", consts=consts),
                          f"type {name} is {', '.join(consts)} with ==, !=, =, <>, <, <=, >, >=, STRING end type")
        for _ in range(self.rng.randint(0, 2)):
            name = self.fresh("REC")
            fields = self.make_fields(self.rng.randint(1, 3), set())
            decl = ", ".join(f"{f} : {t.name}" for f, t in fields)
            self.add_type(Type(name, "record", ctor=name + "_R", fields=fields),
                          f"type {name} is {self.card()}{name}_R ({decl}) with ==, !=, get, set, STRING end type")
        for _ in range(self.rng.randint(0, 2)):
            name = self.fresh("VAR")
            ctors, used = [], set()
            for k in range(self.rng.randint(2, 3)):
                n = self.rng.randint(0, 2) if k else self.rng.randint(1, 2)
                ctors.append((f"{name}_K{k}", self.make_fields(n, used)))
            text = ", ".join(c if not fs else f"{c} ({', '.join(f'{f} : {t.name}' for f, t in fs)})"
                             for c, fs in ctors)
            self.add_type(Type(name, "variant", ctors=ctors),
                          f"type {name} is {self.card()}{text} with ==, !=, get, set, STRING end type")
        elements = [self.types[n] for n in ["NAT", "INT", "STRING", "CHAR", "BOOL"]] + \
            [t for t in self.user_types if t.kind in ("enum", "record")]
        for _ in range(self.rng.randint(1, 3)):
            name = self.fresh("LST")
            el = self.pick(elements)
            self.add_type(Type(name, "list", elem=el),
                          f"type {name} is list of {el.name} with ==, !=, LENGTH, EMPTY, MEMBER, REVERSE, "
                          f"APPEND, HEAD, TAIL, UNION, REMOVE, DELETE, STRING end type")
        ordered = [self.types[n] for n in ["NAT", "INT", "STRING", "CHAR"]] + \
            [t for t in self.user_types if t.kind == "enum"]
        for _ in range(self.rng.randint(0, 2)):
            name = self.fresh("SET")
            el = self.pick(ordered)
            self.add_type(Type(name, "set", elem=el),
                          f"type {name} is set of {el.name} with ==, !=, CARD, EMPTY, MEMBER, UNION, INTER, "
                          f"DIFF, INCLUDED, REMOVE, STRING end type")
        for _ in range(self.rng.randint(0, 2)):
            name = self.fresh("SRT")
            el = self.pick(ordered)
            self.add_type(Type(name, "sorted", elem=el),
                          f"type {name} is sorted list of {el.name} with ==, !=, LENGTH, EMPTY, MEMBER, "
                          f"HEAD, TAIL, UNION, REMOVE, STRING end type")

    def card(self):
        """Now and then a "!card" pragma, whose types share equal values."""
        return f"!card {self.rng.choice([2, 3, 100])} " if self.chance(0.3) else ""

    def add_type(self, t, decl):
        t.decl = decl
        self.types[t.name] = t
        self.user_types.append(t)

    def make_fields(self, n, used):
        fields = []
        candidates = [self.types[b] for b in BASE] + [t for t in self.user_types if t.kind == "enum"]
        for _ in range(n):
            f = self.fresh("FD")
            while f in used:
                f = self.fresh("FD")
            used.add(f)
            fields.append((f, self.pick(candidates)))
        return fields

    # ---- values --------------------------------------------------------

    def literal(self, t, typed):
        """A constant of T; TYPED: whether the context fixes the type."""
        k = t.kind
        if t.name == "NAT":
            v = self.rng.randint(0, 20)
            return (str(v) if typed else f"({v} of NAT)"), v
        if t.name == "INT":
            v = self.rng.randint(-20, 20)
            text = str(v) if v >= 0 else f"(-{-v})"
            return (text if typed else f"({text} of INT)"), abs(v)
        if t.name == "BOOL":
            return self.pick(["TRUE", "FALSE", "true", "false"]), 0
        if t.name == "CHAR":
            return self.pick(["'a'", "'z'", "'Q'", "'0'", "' '", "'\\n'", "'\\''", "'\"'", "'\\\\'", "'x'"]), 0
        if t.name == "STRING":
            return self.pick(['""', '"a"', '"ab"', '"hello"', '"x\\ty"', '"q\\"q"', '"\\\\"', '"42"',
                              '"-7"', '"abcabc"']), 0
        if k == "enum":
            return self.pick(t.consts), 0
        raise AssertionError(t)

    def expr(self, t, sc, depth, typed=True):
        """(text, bound, determined): a value of T, the largest magnitude it
        can have (NAT and INT; for containers and strings, the length), and
        whether its type is fixed by the text alone."""
        if depth <= 0 or self.chance(0.25):
            return self.leaf(t, sc, typed)
        k = t.kind
        if t.name in ("NAT", "INT"):
            return self.number(t, sc, depth, typed)
        if t.name == "BOOL":
            return self.boolean(sc, depth)
        if t.name == "CHAR":
            return self.char(sc, depth)
        if t.name == "STRING":
            return self.string(sc, depth)
        if k in ("list", "set", "sorted"):
            return self.container(t, sc, depth, typed)
        if k == "record":
            return self.record(t, sc, depth)
        if k == "variant":
            return self.variant(t, sc, depth)
        if k == "enum":
            return self.leaf(t, sc, typed)
        raise AssertionError(t)

    def readable_vars(self, sc, t):
        return [v for v in sc.vars if v.type is t and v.readable]

    def leaf(self, t, sc, typed):
        vs = self.readable_vars(sc, t)
        if vs and self.chance(0.7):
            v = self.pick(vs)
            return v.name, self.var_bound(t), True
        if t.kind == "base" or t.kind == "enum":
            text, b = self.literal(t, typed)
            return text, b, t.name not in ("NAT", "INT")
        if t.kind in ("list", "set", "sorted"):
            return f"({{}} of {t.name})", 0, True
        if t.kind == "record":
            args = [self.expr(ft, sc, 0)[0] for _, ft in t.fields]
            return f"{t.ctor} ({', '.join(args)})", 0, True
        if t.kind == "variant":
            c, fs = self.pick(t.ctors)
            if not fs:
                return c, 0, True
            return f"{c} ({', '.join(self.expr(ft, sc, 0)[0] for _, ft in fs)})", 0, True
        raise AssertionError(t)

    def var_bound(self, t):
        if t.name in ("NAT", "INT"):
            return MAX_NUM
        if t.name == "STRING":
            return MAX_STR
        if t.kind in ("list", "set", "sorted"):
            return MAX_LEN
        return 0

    def small(self, t, sc, depth, typed=True):
        """A NAT or INT value whose magnitude is at most MAX_NUM."""
        text, b, det = self.expr(t, sc, depth, typed)
        if b > MAX_NUM:
            text, b = f"({text} mod {self.rng.randint(2, 997)})", MAX_NUM
        return text, b, det

    def calls_of(self, t, sc):
        """Functions with a result of type T callable here (no "out"
        parameters: those are called by assignments only)."""
        return [f for f in self.functions if f.result is t and all(m in ("in", "in var") for _, _, m in f.params)
                and (not f.events or sc.events)]

    def call(self, f, sc, depth):
        ev = ""
        if f.events:
            ev = " [" + ", ".join(self.pick(sc.events) for _ in f.events) + "]"
        args = [self.small(pt, sc, depth - 1)[0] if pt.name in ("NAT", "INT") else self.expr(pt, sc, depth - 1)[0]
                for _, pt, _ in f.params]
        return f"{f.name}{ev} ({', '.join(args)})" if args else f"{f.name}{ev} ()"

    def number(self, t, sc, depth, typed):
        nat = t.name == "NAT"
        choices = ["+", "*", "div", "mod", "call", "leaf", "paren"]
        if not nat:
            choices += ["-", "neg", "conv"]
        else:
            choices += ["length", "card", "strlen", "ord", "index", "field"]
        c = self.pick(choices)
        if c in ("+", "-", "*"):
            a, ba, da = self.expr(t, sc, depth - 1, False)
            b, bb, db = self.expr(t, sc, depth - 1, False)
            if not (da or db):
                a = f"({a} of {t.name})" if "of" not in a else a
            bound = ba * bb if c == "*" else ba + bb
            if bound > LIMIT:
                a, ba = f"({a} mod 97)", 97
                b, bb = f"({b} mod 89)", 89
                bound = ba * bb if c == "*" else ba + bb
            return f"({a} {c} {b})", bound, True
        if c in ("div", "mod"):
            a, ba, da = self.expr(t, sc, depth - 1, typed)
            k = self.rng.randint(1, 13)
            return f"({a} {c} {k})", ba if c == "div" else k, da
        if c == "neg":
            a, ba, da = self.expr(t, sc, depth - 1, False)
            if not da:
                a = f"({a} of INT)" if "of" not in a else a
            return f"(- {a})", ba, True
        if c == "conv":
            a, ba, _ = self.small(self.types["NAT"], sc, depth - 1, False)
            if "of" not in a:
                a = f"({a} of NAT)" if not a[0].isalpha() else a
            return f"INT ({a})", ba, True
        if c == "call":
            fs = self.calls_of(t, sc)
            if fs:
                return self.call(self.pick(fs), sc, depth), MAX_NUM, True
        if c == "length":
            ls = [u for u in self.user_types if u.kind in ("list", "sorted")]
            if ls:
                u = self.pick(ls)
                return f"LENGTH ({self.expr(u, sc, depth - 1)[0]})", 3 * MAX_LEN, True
        if c == "card":
            ls = [u for u in self.user_types if u.kind == "set"]
            if ls:
                u = self.pick(ls)
                return f"CARD ({self.expr(u, sc, depth - 1)[0]})", 3 * MAX_LEN, True
        if c == "strlen":
            return f"LENGTH ({self.expr(self.types['STRING'], sc, depth - 1)[0]})", 3 * MAX_STR + 20, True
        if c == "ord":
            return f"NAT ({self.expr(self.types['CHAR'], sc, depth - 1)[0]})", 255, True
        if c == "index":
            s1 = self.expr(self.types['STRING'], sc, depth - 1)[0]
            s2 = self.expr(self.types['STRING'], sc, depth - 1)[0]
            return f"{self.pick(['INDEX', 'RINDEX'])} ({s1}, {s2})", 3 * MAX_STR + 20, True
        if c == "field":
            r = self.field_access(t, sc, depth)
            if r:
                return r, MAX_NUM, True
        if c == "paren":
            a, ba, da = self.expr(t, sc, depth - 1, typed)
            return f"({a})", ba, da
        return self.leaf(t, sc, typed)

    def boolean(self, sc, depth):
        c = self.pick(["cmp", "cmp", "and", "or", "not", "andthen", "orelse", "member", "empty", "eq",
                       "call", "included", "xor"])
        if c == "cmp":
            t = self.pick([self.types[n] for n in ["NAT", "INT", "CHAR", "STRING"]] +
                          [u for u in self.user_types if u.kind == "enum"])
            a, _, da = self.expr(t, sc, depth - 1, False)
            b, _, db = self.expr(t, sc, depth - 1, False)
            if not (da or db):
                a = f"({a} of {t.name})"
            return f"({a} {self.pick(['<', '<=', '>', '>=', '==', '!=', '=', '<>'])} {b})", 0, True
        if c == "eq":
            t = self.pick(self.all_types())
            a, _, da = self.expr(t, sc, depth - 1, False)
            b, _, db = self.expr(t, sc, depth - 1, False)
            if not (da or db):
                a = f"({a} of {t.name})"
            ops = ['==', '!='] if t.kind != "base" else ['==', '!=', '=', '<>']
            return f"({a} {self.pick(ops)} {b})", 0, True
        if c in ("and", "or", "xor"):
            a = self.expr(self.types["BOOL"], sc, depth - 1)[0]
            b = self.expr(self.types["BOOL"], sc, depth - 1)[0]
            return f"({a} {c} {b})", 0, True
        if c in ("andthen", "orelse"):
            a = self.expr(self.types["BOOL"], sc, depth - 1)[0]
            b = self.expr(self.types["BOOL"], sc, depth - 1)[0]
            return f"({a} {'and then' if c == 'andthen' else 'or else'} {b})", 0, True
        if c == "not":
            return f"not ({self.expr(self.types['BOOL'], sc, depth - 1)[0]})", 0, True
        if c == "member":
            ls = [u for u in self.user_types if u.kind in ("list", "set", "sorted")]
            if ls:
                u = self.pick(ls)
                x = self.expr(u.elem, sc, depth - 1)[0]
                return f"MEMBER ({self.expr(u, sc, depth - 1)[0]}, {x})", 0, True
        if c == "included":
            ls = [u for u in self.user_types if u.kind == "set"]
            if ls:
                u = self.pick(ls)
                return f"INCLUDED ({self.expr(u, sc, depth - 1)[0]}, {self.expr(u, sc, depth - 1)[0]})", 0, True
        if c == "empty":
            ls = [u for u in self.user_types if u.kind in ("list", "set", "sorted")] + [self.types["STRING"]]
            u = self.pick(ls)
            return f"EMPTY ({self.expr(u, sc, depth - 1)[0]})", 0, True
        if c == "call":
            fs = self.calls_of(self.types["BOOL"], sc)
            if fs:
                return self.call(self.pick(fs), sc, depth), 0, True
        return self.leaf(self.types["BOOL"], sc, True)

    def char(self, sc, depth):
        c = self.pick(["nth", "conv", "succ", "leaf", "field"])
        if c == "nth":
            s = self.expr(self.types["STRING"], sc, depth - 1)[0]
            p = self.small(self.types["NAT"], sc, depth - 1, False)[0]
            return f"NTH ({s}, {p})", 0, True
        if c == "conv":
            n = self.small(self.types["NAT"], sc, depth - 1, True)[0]
            return f"CHAR ((({n}) mod 26) + 97)", 0, True
        if c == "succ":
            return f"{self.pick(['SUCC', 'PRED'])} ({self.pick(['a', 'm', 'Z', '5'])!r})".replace('"', "'"), 0, True
        if c == "field":
            r = self.field_access(self.types["CHAR"], sc, depth)
            if r:
                return r, 0, True
        return self.leaf(self.types["CHAR"], sc, True)

    def field_access(self, t, sc, depth):
        """A field of type T of a record, or of a type with several
        constructors, which raises an event of the scope when the value's
        constructor lacks the field; None if no type has such a field."""
        rs = [(u, f) for u in self.user_types if u.kind == "record" for f, ft in u.fields if ft is t]
        if sc.events:
            rs += [(u, f) for u in self.user_types if u.kind == "variant" for _, fs in u.ctors
                   for f, ft in fs if ft is t]
        if not rs:
            return None
        u, f = self.pick(rs)
        if u.kind == "record":
            return f"{self.expr(u, sc, depth - 1)[0]}.{f}"
        return f"{self.expr(u, sc, depth - 1)[0]}.[{self.pick(sc.events)}] {f}"

    def string(self, sc, depth):
        c = self.pick(["cat", "cat", "str", "substr", "prefix", "suffix", "leaf", "call"])
        S = self.types["STRING"]
        if c == "cat":
            a, ba, _ = self.expr(S, sc, depth - 1)
            b, bb, _ = self.expr(S, sc, depth - 1)
            if ba + bb > 4 * MAX_STR:
                a, ba = f"PREFIX ({a}, 10)", 10
            return f"({a} & {b})", ba + bb + 12, True
        if c == "str":
            t = self.pick([u for u in self.all_types() if u.name != "STRING"])
            a, _, da = self.expr(t, sc, depth - 1, False)
            if not da:
                a = f"({a} of {t.name})"
            # a string of a container or of a record grows with its content
            return f"STRING ({a})", 20 if t.kind == "base" or t.kind == "enum" else 4 * MAX_STR, True
        if c in ("substr",):
            a, ba, _ = self.expr(S, sc, depth - 1)
            p = self.small(self.types["NAT"], sc, depth - 1, False)[0]
            n = self.rng.randint(0, 8)
            return f"SUBSTR ({a}, {p}, {n})", 8, True
        if c in ("prefix", "suffix"):
            a, ba, _ = self.expr(S, sc, depth - 1)
            n = self.rng.randint(0, 12)
            return f"{c.upper()} ({a}, {n})", 12, True
        if c == "call":
            fs = self.calls_of(S, sc)
            if fs:
                return self.call(self.pick(fs), sc, depth), MAX_STR, True
        return self.leaf(S, sc, True)

    def element(self, t, sc, depth):
        if t.name in ("NAT", "INT"):
            return self.small(t, sc, depth, True)[0]
        if t.name == "STRING":
            return self.bounded_string(sc, depth)
        return self.expr(t, sc, depth)[0]

    def bounded_string(self, sc, depth):
        a, b, _ = self.expr(self.types["STRING"], sc, depth)
        if b > MAX_STR:
            a = f"PREFIX ({a}, {self.rng.randint(0, 8)})"
        return a

    def container(self, t, sc, depth, typed):
        c = self.pick(["brace", "brace", "op", "op", "call", "leaf"])
        if c == "brace":
            n = self.rng.randint(0, 4)
            items = [self.element(t.elem, sc, depth - 1) for _ in range(n)]
            return f"({{{', '.join(items)}}} of {t.name})", n, True
        if c == "op":
            a, ba, _ = self.expr(t, sc, depth - 1)
            if t.kind == "list":
                op = self.pick(["REVERSE", "APPEND", "UNION", "REMOVE", "TAIL", "CONS", "DELETE"])
            elif t.kind == "set":
                op = self.pick(["UNION", "INTER", "DIFF", "REMOVE", "INSERT"])
            else:
                op = self.pick(["UNION", "REMOVE", "TAIL", "INSERT"])
            if op == "REVERSE":
                return f"REVERSE ({a})", ba, True
            if op in ("APPEND", "UNION", "INTER", "DIFF"):
                b, bb, _ = self.expr(t, sc, depth - 1)
                return f"{op} ({a}, {b})", ba + bb, True
            if op == "REMOVE":
                return f"REMOVE ({a}, {self.element(t.elem, sc, depth - 1)})", ba, True
            if op == "TAIL":
                # the tail of an empty list raises UNEXPECTED: only non-empty ones
                x = self.element(t.elem, sc, depth - 1)
                ins = f"CONS ({x}, {a})" if t.kind == "list" else f"INSERT ({x}, {a})"
                return f"TAIL ({ins})", ba, True
            if op == "CONS":
                return f"CONS ({self.element(t.elem, sc, depth - 1)}, {a})", ba + 1, True
            if op == "INSERT":
                return f"INSERT ({self.element(t.elem, sc, depth - 1)}, {a})", ba + 1, True
            if op == "DELETE":
                return f"DELETE (CONS ({self.element(t.elem, sc, depth - 1)}, {a}), 1)", ba, True
        if c == "call":
            fs = self.calls_of(t, sc)
            if fs:
                return self.call(self.pick(fs), sc, depth), MAX_LEN, True
        return self.leaf(t, sc, typed)

    def record(self, t, sc, depth):
        c = self.pick(["ctor", "update", "call", "leaf"])
        if c == "ctor":
            args = [self.field_value(ft, sc, depth - 1) for _, ft in t.fields]
            return f"{t.ctor} ({', '.join(args)})", 0, True
        if c == "update":
            f, ft = self.pick(t.fields)
            a = self.expr(t, sc, depth - 1)[0]
            return f"{a}.{{{f} -> {self.field_value(ft, sc, depth - 1)}}}", 0, True
        if c == "call":
            fs = self.calls_of(t, sc)
            if fs:
                return self.call(self.pick(fs), sc, depth), 0, True
        return self.leaf(t, sc, True)

    def field_value(self, ft, sc, depth):
        return self.element(ft, sc, depth)

    def variant(self, t, sc, depth):
        if self.chance(0.3):
            fs = self.calls_of(t, sc)
            if fs:
                return self.call(self.pick(fs), sc, depth), 0, True
        if self.chance(0.2) and sc.events:
            # an update raising an event when the constructor lacks the field
            f, ft = self.pick([x for _, fs in t.ctors for x in fs])
            a = self.expr(t, sc, depth - 1)[0]
            return f"{a}.[{self.pick(sc.events)}] {{{f} -> {self.field_value(ft, sc, depth - 1)}}}", 0, True
        c, fields = self.pick(t.ctors)
        if not fields:
            return c, 0, True
        args = [self.field_value(ft, sc, depth - 1) for _, ft in fields]
        return f"{c} ({', '.join(args)})", 0, True

    # ---- statements ----------------------------------------------------
    # A statement is a list of lines; block() joins statements with ";".

    @staticmethod
    def block(stmts):
        lines = []
        for i, s in enumerate(stmts):
            lines += s[:-1] + [s[-1] + (";" if i < len(stmts) - 1 else "")]
        return lines

    def assign_value(self, v, sc, depth):
        """The value assigned to V, keeping within the bounds, and the
        length it may have (for containers)."""
        t = v.type
        if t.name in ("NAT", "INT"):
            return self.small(t, sc, depth)[0], 0
        if t.name == "STRING":
            return self.bounded_string(sc, depth), 0
        text, bound, _ = self.expr(t, sc, depth)
        return text, bound

    def guard(self, v, ind):
        """A statement keeping V's container within MAX_LEN, or None."""
        t = v.type
        if t.kind in ("list", "sorted"):
            return [f"{ind}if LENGTH ({v.name}) > {MAX_LEN} then {v.name} := {{}} end if"]
        if t.kind == "set":
            return [f"{ind}if CARD ({v.name}) > {MAX_LEN} then {v.name} := {{}} end if"]
        return None

    def assignment(self, v, sc, depth, ind):
        text, bound = self.assign_value(v, sc, depth)
        for _ in range(3):
            if text != v.name:
                break
            text, bound = self.assign_value(v, sc, depth)
        if text == v.name:
            # "X := X" is left out (C compilers warn about it)
            return [[f"{ind}null"]]
        out = [[f"{ind}{v.name} := {text}"]]
        g = self.guard(v, ind)
        if g and bound > MAX_LEN:
            out.append(g)
        return out

    def statements(self, sc, depth, ind, n=None):
        """A list of statements."""
        if n is None:
            n = self.rng.randint(1, 4)
        out = []
        for _ in range(n):
            out += self.statement(sc, depth, ind)
        return out

    def writable(self, sc):
        return [v for v in sc.vars if v.writable]

    def statement(self, sc, depth, ind):
        """One or more statements."""
        kinds = ["assign", "assign", "assign", "if", "case", "while", "loop", "for", "trap", "proc", "raise",
                 "assert", "return", "callout", "null", "break"]
        if depth <= 0:
            kinds = ["assign", "assign", "proc", "null", "raise", "return"]
        k = self.pick(kinds)
        ws = self.writable(sc)
        if k == "assign" and ws:
            return self.assignment(self.pick(ws), sc, 2, ind)
        if k == "if":
            return [self.if_statement(sc, depth, ind)]
        if k == "case":
            return [self.case_statement(sc, depth, ind)]
        if k in ("while", "loop", "for"):
            return [self.loop_statement(k, sc, depth, ind)]
        if k == "trap":
            return [self.trap_statement(sc, depth, ind)]
        if k == "proc":
            r = self.proc_call(sc, ind)
            if r:
                return [r]
        if k == "callout" and not sc.in_trap_body:
            r = self.out_call(sc, ind)
            if r:
                return [r]
        if k == "raise" and sc.events:
            cond = self.expr(self.types["BOOL"], sc, 1)[0]
            return [[f"{ind}if {cond} then", f"{ind}   raise {self.pick(sc.events)}", f"{ind}end if"]]
        if k == "assert" and sc.events:
            cond = self.expr(self.types["BOOL"], sc, 1)[0]
            return [[f"{ind}assert {cond} raise {self.pick(sc.events)}"]]
        if k == "return" and sc.func is not None:
            cond = self.expr(self.types["BOOL"], sc, 1)[0]
            return [[f"{ind}if {cond} then"] + self.return_line(sc, ind + "   ") + [f"{ind}end if"]]
        if k == "break" and sc.loops:
            cond = self.expr(self.types["BOOL"], sc, 1)[0]
            return [[f"{ind}if {cond} then", f"{ind}   break {self.pick(sc.loops)}", f"{ind}end if"]]
        if ws:
            return self.assignment(self.pick(ws), sc, 1, ind)
        return [[f"{ind}null"]]

    def return_line(self, sc, ind):
        f = sc.func
        if f.result is None:
            return [f"{ind}return"]
        return [f"{ind}return {self.result_value(f.result, sc)}"]

    def result_value(self, t, sc):
        for _ in range(5):
            text, bound = self.assign_value(Var("?", t, "local"), sc, 2)
            if bound <= MAX_LEN:
                return text
        return self.leaf(t, sc, True)[0]

    def if_statement(self, sc, depth, ind):
        out = [f"{ind}if {self.expr(self.types['BOOL'], sc, 2)[0]} then"]
        out += self.block(self.statements(sc.copy(), depth - 1, ind + "   "))
        for _ in range(self.rng.randint(0, 2)):
            out.append(f"{ind}elsif {self.expr(self.types['BOOL'], sc, 2)[0]} then")
            out += self.block(self.statements(sc.copy(), depth - 1, ind + "   "))
        if self.chance(0.5):
            out.append(f"{ind}else")
            out += self.block(self.statements(sc.copy(), depth - 1, ind + "   "))
        out.append(f"{ind}end if")
        return out

    def pair_case(self, sc, depth, ind):
        """case A, B in literal patterns ... | any, any -> ... end case"""
        scalars = [self.types[n] for n in ("NAT", "INT", "CHAR")] + \
            [u for u in self.user_types if u.kind == "enum"]
        ta, tb = self.pick(scalars), self.pick(scalars)
        values = []
        for t in (ta, tb):
            v, _, det = self.expr(t, sc, 1, False)
            values.append(v if det else f"({v} of {t.name})")
        out = [f"{ind}case {values[0]}, {values[1]} in"]
        for i in range(self.rng.randint(1, 3)):
            pa = self.literal(ta, True)[0] if self.chance(0.7) else "any"
            pb = self.literal(tb, True)[0] if self.chance(0.7) else "any"
            out.append(f"{ind}{'   ' if i == 0 else '|  '}{pa}, {pb} ->")
            out += self.block(self.statements(sc.copy(), depth - 1, ind + "      "))
        out.append(f"{ind}|  any, any ->")
        out += self.block(self.statements(sc.copy(), depth - 1, ind + "      "))
        out.append(f"{ind}end case")
        return out

    def case_statement(self, sc, depth, ind):
        if self.chance(0.2):
            return self.pair_case(sc, depth, ind)
        t = self.pick([u for u in self.all_types() if u.name != "BOOL"] + [self.types["NAT"]] * 2)
        value, _, det = self.expr(t, sc, 1, False)
        if not det:
            value = f"({value} of {t.name})"
        declared = []
        branches = []

        def pattern_var(pt):
            name = self.fresh("P")
            declared.append((name, pt))
            return name

        for _ in range(self.rng.randint(1, 3)):
            bound = []
            if t.name in ("NAT", "INT", "CHAR", "STRING") or t.kind == "enum":
                lits = [self.literal(t, True)[0] for _ in range(self.rng.randint(1, 2))]
                pat = " | ".join(dict.fromkeys(lits))
            elif t.kind == "record":
                parts = []
                for _, ft in t.fields:
                    if self.chance(0.5):
                        n = pattern_var(ft)
                        bound.append(Var(n, ft, "pattern"))
                        parts.append(n)
                    else:
                        parts.append("any")
                pat = f"{t.ctor} ({', '.join(parts)})"
            elif t.kind == "variant":
                c, fs = self.pick(t.ctors)
                parts = []
                for _, ft in fs:
                    if self.chance(0.6):
                        n = pattern_var(ft)
                        bound.append(Var(n, ft, "pattern"))
                        parts.append(n)
                    else:
                        parts.append("any")
                pat = c if not fs else f"{c} ({', '.join(parts)})"
            elif t.kind == "list":
                form = self.pick(["empty", "cons", "one"])
                if form == "empty":
                    pat = "{}"
                elif form == "one":
                    n = pattern_var(t.elem)
                    bound.append(Var(n, t.elem, "pattern"))
                    pat = f"{{{n}}}"
                else:
                    n = pattern_var(t.elem)
                    r = pattern_var(t)
                    bound += [Var(n, t.elem, "pattern"), Var(r, t, "pattern")]
                    pat = f"CONS ({n}, {r})"
            else:
                pat = "{}"
            if self.chance(0.2) and "|" not in pat:
                n = pattern_var(t)
                bound.append(Var(n, t, "pattern"))
                pat = f"{n} as {pat}"
            inner = sc.copy()
            inner.vars += bound
            where = ""
            if self.chance(0.25):
                where = f" where {self.expr(self.types['BOOL'], inner, 1)[0]}"
            branches.append((pat + where, self.block(self.statements(inner, depth - 1, ind + "      "))))
        branches.append(("any", self.block(self.statements(sc.copy(), depth - 1, ind + "      "))))
        decl = ""
        if declared:
            decl = " var " + ", ".join(f"{n} : {pt.name}" for n, pt in declared)
        out = [f"{ind}case {value}{decl} in"]
        for i, (pat, body) in enumerate(branches):
            out.append(f"{ind}{'   ' if i == 0 else '|  '}{pat} ->")
            out += body
        out.append(f"{ind}end case")
        return out

    def loop_statement(self, k, sc, depth, ind):
        n = self.rng.randint(0, 4)
        cnt = self.fresh("I")
        label = self.fresh("L")
        inner = sc.copy()
        inner.vars.append(Var(cnt, self.types["NAT"], "counter"))
        inner.loops.append(label)
        i2, i3 = ind + "   ", ind + "      "
        body = self.statements(inner, depth - 1, i3)
        if k == "while":
            loop = self.block([[f"{i2}{cnt} := 0"],
                               [f"{i2}while {cnt} < {n} loop {label} in"]
                               + self.block(body + [[f"{i3}{cnt} := {cnt} + 1"]]) + [f"{i2}end loop"]])
        elif k == "for":
            loop = [f"{i2}for {cnt} := 0 while {cnt} < {n} by {cnt} := {cnt} + 1 loop {label} in"] \
                + self.block(body) + [f"{i2}end loop"]
        else:
            loop = self.block([[f"{i2}{cnt} := 0"],
                               [f"{i2}loop {label} in"]
                               + self.block([[f"{i3}{cnt} := {cnt} + 1"],
                                             [f"{i3}if {cnt} > {n} then break {label} end if"]] + body)
                               + [f"{i2}end loop"]])
        return [f"{ind}var {cnt} : NAT in"] + loop + [f"{ind}end var"]

    def trap_statement(self, sc, depth, ind):
        events = [self.fresh("EX") for _ in range(self.rng.randint(1, 2))]
        i3 = ind + "      "
        handlers = []
        for e in events:
            h = sc.copy()
            hs = self.statements(h, 0, i3, self.rng.randint(1, 2))
            if self.chance(0.3) and sc.func is not None:
                cond = self.expr(self.types["BOOL"], h, 1)[0]
                hs.append([f"{i3}if {cond} then"] + self.return_line(h, i3 + "   ") + [f"{i3}end if"])
            elif self.chance(0.2) and sc.events:
                hs.append([f"{i3}raise {self.pick(sc.events)}"])
            elif self.chance(0.2) and sc.loops:
                hs.append([f"{i3}break {self.pick(sc.loops)}"])
            handlers.append((e, self.block(hs)))
        body_sc = sc.copy()
        body_sc.events = sc.events + events
        body_sc.in_trap_body += 1
        body = self.statements(body_sc, depth - 1, ind + "   ")
        # a raise of one of this trap's events, or a call passing it
        body.append([f"{ind}   " + self.raising(body_sc, self.pick(events))])
        if self.chance(0.5):
            body += self.statements(body_sc, depth - 1, ind + "   ", 1)
        out = []
        for i, (e, hs) in enumerate(handlers):
            head = f"{ind}trap " if i == 0 else f"{ind}   | "
            out.append(f"{head}{e} : EXIT ->")
            out += hs
        out.append(f"{ind}in")
        out += self.block(body)
        out.append(f"{ind}end trap")
        return out

    def raising(self, sc, e):
        """A statement that may raise E."""
        fs = [f for f in self.functions if f.events and all(m in ("in", "in var") for _, _, m in f.params)]
        ws = [v for v in self.writable(sc) if v.type.name == "NAT"]
        if ws and self.chance(0.4):
            v = self.pick(ws)
            a = self.small(self.types["NAT"], sc, 1)[0]
            b = self.small(self.types["NAT"], sc, 1)[0]
            op = self.pick(["-", "div", "mod"])
            if op != "-":
                b = f"({b} mod 3)"
            return f"{v.name} := ({a}) {op} [{e}] ({b})"
        if fs and self.chance(0.7):
            f = self.pick(fs)
            inner = sc.copy()
            inner.events = [e]
            text = self.call(f, inner, 2)
            if f.result is None:
                return text
            vs = [v for v in self.writable(sc) if v.type is f.result]
            if vs:
                return f"{self.pick(vs).name} := {text}"
        cond = self.expr(self.types["BOOL"], sc, 1)[0]
        return f"if {cond} then raise {e} end if"

    def proc_call(self, sc, ind):
        """A call of a function without result, with its out parameters."""
        fs = [f for f in self.functions if f.result is None and (not f.events or sc.events)]
        if not fs:
            return None
        f = self.pick(fs)
        args = self.arguments(f, sc)
        if args is None:
            return None
        ev = f" [{', '.join(self.pick(sc.events) for _ in f.events)}]" if f.events else ""
        return [f"{ind}{f.name}{ev} ({', '.join(args)})"]

    def arguments(self, f, sc):
        args, taken = [], set()
        for _, pt, mode in f.params:
            if mode in ("in", "in var"):
                args.append(self.call_arg(pt, sc))
                continue
            # out parameters need distinct variables
            vs = [v for v in self.writable(sc) if v.type is pt and v.name not in taken]
            if mode == "in out":
                vs = [v for v in vs if v.role != "out"]
            if not vs:
                return None
            v = self.pick(vs)
            taken.add(v.name)
            args.append(("?" if mode.startswith("out") else "!?") + v.name)
        return args

    def call_arg(self, pt, sc):
        if pt.name in ("NAT", "INT"):
            return self.small(pt, sc, 1)[0]
        if pt.name == "STRING":
            return self.bounded_string(sc, 1)
        return self.expr(pt, sc, 1)[0]

    def out_call(self, sc, ind):
        """V := F (...) where F has out parameters."""
        fs = [f for f in self.functions if f.result is not None and (not f.events or sc.events)
              and any(m not in ("in", "in var") for _, _, m in f.params)]
        if not fs:
            return None
        f = self.pick(fs)
        vs = [v for v in self.writable(sc) if v.type is f.result]
        if not vs:
            return None
        v = self.pick(vs)
        args = self.arguments(f, sc)
        if args is None or any(a.lstrip("!?") == v.name for a in args):
            return None
        ev = f" [{', '.join(self.pick(sc.events) for _ in f.events)}]" if f.events else ""
        return [f"{ind}{v.name} := {f.name}{ev} ({', '.join(args)})"]

    # ---- functions -----------------------------------------------------

    def make_function(self, index):
        name = f"F{index}"
        events = [self.fresh("E") for _ in range(self.pick([0, 0, 1, 1, 2]))]
        result = None if self.chance(0.25) else self.pick(self.value_types())
        params = []
        for _ in range(self.rng.randint(0, 4)):
            if result is None:
                mode = self.pick(["in", "in", "in var", "out", "out var", "in out"])
            else:
                mode = self.pick(["in"] * 6 + ["in var", "out", "in out"])
            params.append((self.fresh("X"), self.pick(self.value_types()), mode))
        f = Function(name, events, params, result)
        sc = Scope(f)
        sc.events = list(events)
        for pn, pt, mode in params:
            sc.vars.append(Var(pn, pt, mode))
        head = f"   function {name}"
        if events:
            head += " [" + ", ".join(f"{e} : EXIT" for e in events) + "]"
        if params:
            head += " (" + ", ".join(f"{'' if m == 'in' else m + ' '}{pn} : {pt.name}" for pn, pt, m in params) + ")"
        if result is not None:
            head += f" : {result.name}"
        clauses = []
        nats = [v for v in sc.vars if v.type.name == "NAT" and v.role in ("in", "in var", "in out")]
        if nats and self.chance(0.3):
            clauses.append([f"      require {self.pick(nats).name} <= {MAX_NUM}"])
        if events and result is not None and result.name == "NAT" and self.chance(0.3):
            clauses.append([f"      ensure result <= {self.rng.randint(0, MAX_NUM)} raise {self.pick(events)}"])
        locals_ = [Var(self.fresh("V"), self.pick(self.value_types()), "local") for _ in range(self.rng.randint(0, 4))]
        ind = "         " if locals_ else "      "
        # out parameters are assigned first, locals initialised
        init = []
        before = sc.copy()
        before.vars = [v for v in sc.vars if not v.role.startswith("out")]
        for v in [v for v in sc.vars if v.role.startswith("out")] + locals_:
            init += self.assignment(v, before, 1, ind)
        sc.vars += locals_
        stmts = self.statements(sc, 3, ind, self.rng.randint(1, 5))
        if result is not None:
            stmts.append([f"{ind}return {self.result_value(result, sc)}"])
        if locals_:
            body = clauses + [["      var " + ", ".join(f"{v.name} : {v.type.name}" for v in locals_) + " in"]
                              + self.block(init + stmts) + ["      end var"]]
        else:
            body = clauses + init + stmts
        self.functions.append(f)
        return [head + " is"] + self.block(body) + ["   end function"]

    # ---- process -------------------------------------------------------

    def make_main(self):
        lines = ["   process MAIN [G : any, PE : EXIT] is"]
        sc = Scope(None)
        sc.events = ["PE"]
        offers = []
        callable_ = [f for f in self.functions if f.result is not None
                     and all(m in ("in", "in var") for _, _, m in f.params)]
        for _ in range(self.rng.randint(3, 8)):
            items = []
            for _ in range(self.rng.randint(1, 4)):
                if callable_ and self.chance(0.85):
                    items.append(self.call(self.pick(callable_), sc, 2))
                else:
                    t = self.pick(self.all_types())
                    text, _, det = self.expr(t, sc, 2, False)
                    items.append(text if det else f"({text} of {t.name})")
            offers.append(f"      G ({', '.join(items)})")
        lists = [u for u in self.user_types if u.kind in ("list", "sorted")]
        if lists and self.chance(0.1):
            # an event no trap catches: the program ends with a trap dump
            offers.append(f"      G (HEAD ({{}} of {self.pick(lists).name}))")
        lines += [line + ";" for line in offers[:-1]] + [offers[-1]]
        lines.append("   end process")
        return lines

    def recursive_functions(self):
        """A recursion on a number, and one on a list, each of bounded
        depth (the number is at most MAX_NUM, the list at most MAX_LEN)."""
        nat = self.types["NAT"]
        out = ["   function REC_SUM (N, A : NAT) : NAT is",
               "      if N == 0 then",
               "         return A",
               "      end if;",
               f"      return (REC_SUM (N - 1, (A * {self.rng.randint(2, 9)} + N) mod {self.rng.randint(50, 997)})"
               f" + {self.rng.randint(0, 9)}) mod {MAX_NUM}",
               "   end function", ""]
        self.functions.append(Function("REC_SUM", [], [("N", nat, "in"), ("A", nat, "in")], nat))
        lists = [u for u in self.user_types if u.kind == "list"]
        if lists:
            u = self.pick(lists)
            out += [f"   function REC_TAKE (L : {u.name}, N : NAT) : {u.name} is",
                    f"      case L var H : {u.elem.name}, R : {u.name} in",
                    "         CONS (H, R) ->",
                    "            if N == 0 then",
                    "               return {}",
                    "            end if;",
                    "            return CONS (H, REC_TAKE (R, N - 1))",
                    "      |  any -> return L",
                    "      end case",
                    "   end function", ""]
            self.functions.append(Function("REC_TAKE", [], [("L", u, "in"), ("N", nat, "in")], u))
        return out

    def module(self, name="m"):
        self.make_types()
        out = [f"module {name} is", ""]
        for t in self.user_types:
            out.append(f"   {t.decl}")
        out.append("")
        out += self.recursive_functions()
        for i in range(self.rng.randint(3, 9)):
            out += self.make_function(i + 1)
            out.append("")
        out += self.make_main()
        out += ["", "end module", ""]
        return "\n".join(out)


def program(seed):
    return Generator(seed).module()


# ---- the differential run ----------------------------------------------

# Faults that the checks of the checked programs aim at, by number: while
# one is still open (--open), a finding it explains is counted apart and
# does not fail the run.
FAULTS = {
    1: "clobbered parameter of a routine with a trap, with gcc -O2",
    2: "update of a singleton field of an isomorphic record",
    3: "field of a cascade type that the constructor lacks",
    4: "integer literal past its type's limits accepted",
    5: "field of a record returned by value among call arguments, with tcc",
    6: "C warning for a parameter passed on unchanged to a tail call",
    7: "routine cells or tail call counts missing from the report of a stack overflow, with gcc and clang -O2",
}
# faults seen with some builds only
FAULT_BUILDS = {1: {"gcc-O2"}, 5: {"tcc"}, 7: {"gcc-O2", "clang-O2"}}
# Every program passes records returned by value to routines: while fault 5
# is open, any difference of tcc alone may be one of its forms (tcc 0.9.27
# also stores 16 bytes for a structure of 9 to 15 bytes that a function
# returns, over whatever follows the destination).
TCC_FAULTS = frozenset([5])

# (label, compiler, flags): every build of a random program must give the
# output and status of the first; every build of a checked program, its
# expected output and status.  The sanitized build must also leave standard
# error empty.
SANITIZE = ["-g", "-fno-omit-frame-pointer", "-fsanitize=address,undefined", "-fno-sanitize-recover=all"]
BUILDS = [
    ("gcc-O0-san", "gcc", ["-O0", *SANITIZE]),
    ("gcc-O2", "gcc", ["-O2"]),
    ("clang-O2", "clang", ["-O2"]),
    ("tcc", "tcc", []),
]
# Language modes checked with -fsyntax-only (no diagnostic allowed).
MODES = [("gcc", ["-std=c99", "-pedantic"]), ("gcc", ["-std=c2x"]),
         ("clang", ["-std=c99", "-pedantic"]), ("clang", ["-std=c2x"])]
WARNINGS = ["-Wall", "-Wextra"]
# The stack of every run, in KiB (the usual default): the checked programs
# that overflow it on purpose need a bound, the same in every run.
STACK_KIB = 8192
KINDS = ("random", "checked", "literal", "case")


class Finding:
    """What went wrong with one program, and the faults that may explain
    it: for each of its parts (lines of a difference), the set of faults
    one of which would explain that part (no part: none of the known
    faults).  THEMES: the themes of a checked or case program whose lines
    differ.  The run sets KIND, the kind of the program, and REPLAY, the
    options that check the finding again besides seed and kind."""

    def __init__(self, text, parts=(), themes=()):
        self.text, self.parts = text, [frozenset(p) for p in parts]
        self.themes, self.kind, self.replay = set(themes), None, ""

    def explained(self, open_faults):
        """The open faults that explain it, or None."""
        if not self.parts or not all(p & open_faults for p in self.parts):
            return None
        return sorted(set().union(*(p & open_faults for p in self.parts)))


def themes_faults(themes, label):
    """For each theme of THEMES, the faults that may explain its lines'
    difference with build LABEL."""
    tcc = TCC_FAULTS if label == "tcc" else frozenset()
    return [{f for f in marks | tcc if label in FAULT_BUILDS.get(f, {label})} for _, marks in themes]


def molven(install, work, name, timeout):
    env = dict(os.environ, KDRDIR=install)
    for var in ("VESK", "KDR_UPDATE"):
        env.pop(var, None)
    return subprocess.run([os.path.join(install, "bin", "molven"), "-silent", name], cwd=work, env=env,
                          capture_output=True, text=True, errors="replace", timeout=timeout)


def warning_faults(text):
    """Fault 6 when every warning of TEXT is one of unused parameters."""
    warnings = [line for line in text.splitlines() if "warning:" in line]
    if warnings and all("-Wunused-parameter" in line for line in warnings):
        return [{6}]
    return []


def build_and_run(install, work, base, timeout, check):
    """Findings for the C file BASE.c, built by every build and run; CHECK
    (label, status, output) gives the findings of one run's results."""
    incl = os.path.join(install, "incl")
    objects = [os.path.join(install, "lib", n) for n in sorted(os.listdir(os.path.join(install, "lib")))
               if n.endswith(".o")]
    findings = []
    for label, cc, flags in BUILDS:
        if shutil.which(cc) is None:
            continue
        exe = os.path.join(work, f"{base}-{label}")
        build = subprocess.run([cc, *WARNINGS, *flags, "-I", incl, base + ".c", *objects, "-lm", "-o", exe],
                               cwd=work, capture_output=True, text=True, errors="replace")
        if build.returncode != 0 or build.stderr:
            findings.append(Finding(f"{base}: {label}: build:\n{build.stderr}",
                                    warning_faults(build.stderr) if build.returncode == 0 else ()))
            if build.returncode != 0:
                continue
        run_env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0", UBSAN_OPTIONS="print_stacktrace=1")
        try:
            run = subprocess.run(["sh", "-c", f'ulimit -s {STACK_KIB} && exec "$0"', exe], cwd=work, env=run_env,
                                 capture_output=True, timeout=timeout)
        except subprocess.TimeoutExpired:
            findings.append(Finding(f"{base}: {label}: timeout"))
            continue
        if run.stderr:
            findings.append(Finding(f"{base}: {label}: standard error:\n{run.stderr.decode('utf-8', 'replace')}"))
        findings += check(label, run.returncode, run.stdout)
    for cc, flags in MODES:
        if shutil.which(cc) is None:
            continue
        syntax = subprocess.run([cc, *flags, *WARNINGS, "-fsyntax-only", "-I", incl, base + ".c"], cwd=work,
                                capture_output=True, text=True, errors="replace")
        if syntax.returncode != 0 or syntax.stderr:
            findings.append(Finding(f"{base}: {cc} {' '.join(flags)}:\n{syntax.stderr}",
                                    warning_faults(syntax.stderr) if syntax.returncode == 0 else ()))
    return findings


def compile_program(install, work, base, text, timeout):
    """Findings of molven on BASE.kdr holding TEXT (none when it wrote the
    C file)."""
    with open(os.path.join(work, base + ".kdr"), "w") as f:
        f.write(text)
    try:
        mol = molven(install, work, base + ".kdr", timeout)
    except subprocess.TimeoutExpired:
        return [Finding(f"{base}: molven: timeout")]
    if mol.returncode != 0 or not os.path.exists(os.path.join(work, base + ".c")):
        # a program molven refuses is a fault of this generator unless molven
        # failed internally
        kind = "molven-crash" if mol.returncode < 0 or "internal" in mol.stdout + mol.stderr else "molven-refused"
        return [Finding(f"{base}: {kind}: status {mol.returncode}\n{mol.stdout}{mol.stderr}")]
    return []


def run_random(seed, install, work, timeout):
    """The random program of SEED: every build like the first."""
    found = compile_program(install, work, "m", program(seed), timeout)
    if found:
        return found
    reference = []

    def check(label, status, output):
        if not reference:
            reference.append((label, status, output))
            return []
        ref, ref_status, ref_output = reference[0]
        if (status, output) == (ref_status, ref_output):
            return []
        return [Finding(f"m: {label}: differs from {ref}: status {status} vs {ref_status}\n"
                        f"--- {ref}\n{ref_output.decode('utf-8', 'replace')}"
                        f"--- {label}\n{output.decode('utf-8', 'replace')}", [TCC_FAULTS] if label == "tcc" else ())]
    return build_and_run(install, work, "m", timeout, check)


def run_expected(expectation, base, install, work, timeout):
    """A program whose output EXPECTATION predicts: every build gives it."""
    with open(os.path.join(work, base + ".expected"), "w") as f:
        f.write(expectation.expected_text())
    found = compile_program(install, work, base, expectation.text, timeout)
    if found:
        return found

    def check(label, status, output):
        themes = expectation.compare(status, output)
        if not themes:
            return []
        names = ", ".join(sorted({name for name, _ in themes}))
        actual = expectation.actual_text(status, output)
        diff = difflib.unified_diff(expectation.expected_text(output).splitlines(), actual.splitlines(),
                                    "expected", label, lineterm="")
        return [Finding(f"{base}: {label}: differs from the expectation ({names})\n" + "\n".join(diff),
                        themes_faults(themes, label), {name for name, _ in themes})]
    return build_and_run(install, work, base, timeout, check)


def run_checked(seed, install, work, timeout):
    """The checked program of SEED: every build gives its expected output."""
    return run_expected(checked_programs.program(seed), "k", install, work, timeout)


def run_case(seed, install, work, timeout, only=None):
    """The case matrices of SEED (the functions of ONLY alone, if given):
    every build gives the branches that a first-match evaluation predicts.
    When the results of some functions differ, the program of those alone
    (c1.kdr) is checked too: if it differs as well, the finding is replayed
    with it."""
    found = run_expected(case_matrices.program(seed, only=only), "c", install, work, timeout)
    names = set().union(*(x.themes for x in found))
    if only is not None or not names or checked_programs.END[0] in names:
        return found
    if run_expected(case_matrices.program(seed, "c1", names), "c1", install, work, timeout):
        for x in found:
            x.replay = " --matrices " + ",".join(sorted(names, key=lambda n: int(n[1:])))
    return found


def run_literal(seed, install, work, timeout):
    """The program of SEED with a literal past its type's limits: molven
    refuses it with message 18 and status 1, writing no C."""
    text, literal = checked_programs.literal_program(seed)
    with open(os.path.join(work, "l.kdr"), "w") as f:
        f.write(text)
    try:
        mol = molven(install, work, "l.kdr", timeout)
    except subprocess.TimeoutExpired:
        return [Finding("l: molven: timeout")]
    # the message names a literal with its sign, a "+" apart
    message = f"too large natural constant {literal.lstrip('+')}"
    if mol.returncode == 1 and any(line.endswith(message) for line in mol.stdout.splitlines()) \
            and not os.path.exists(os.path.join(work, "l.c")):
        return []
    return [Finding(f"l: literal {literal}: molven status {mol.returncode} (expected 1 with \"{message}\")"
                    f"{', C file written' if os.path.exists(os.path.join(work, 'l.c')) else ''}\n"
                    f"{mol.stdout}{mol.stderr}", [{4}])]


RUNNERS = {"random": run_random, "checked": run_checked, "literal": run_literal, "case": run_case}


def run(args):
    install = os.path.abspath(args.install)
    os.makedirs(args.out, exist_ok=True)
    open_faults = frozenset(int(n) for n in args.open.split(",") if n) if args.open else frozenset()
    kinds = args.kinds.split(",")
    only = set(args.matrices.split(",")) if args.matrices else None
    runners = dict(RUNNERS, case=functools.partial(run_case, only=only))

    def replay(seed, findings):
        """The command that checks again what failed in SEED, alone."""
        failed = [k for k in kinds if any(x.kind == k for x in findings)]
        options = f" --matrices {args.matrices}" if only else "".join(sorted({x.replay for x in findings}))
        return (f"python3 {sys.argv[0]} run --install {args.install} --first {seed} --count 1 "
                f"--kinds {','.join(failed)}{options}")

    def one(seed):
        work = tempfile.mkdtemp(prefix="kdr_diff_")
        try:
            findings = []
            for kind in kinds:
                found = runners[kind](seed, install, work, args.timeout)
                for x in found:
                    x.kind = kind
                findings += found
            keep = os.path.join(args.out, f"seed{seed}")
            shutil.rmtree(keep, ignore_errors=True)
            if findings:
                os.makedirs(keep)
                for name in os.listdir(work):
                    if name.endswith((".kdr", ".c", ".expected")):
                        shutil.copy(os.path.join(work, name), keep)
                with open(os.path.join(keep, "findings.txt"), "w") as f:
                    f.write("\n\n".join(("[known: fault %s] " % ", ".join(map(str, x.explained(open_faults)))
                                         if x.explained(open_faults) else "") + x.text for x in findings))
                new = [x for x in findings if not x.explained(open_faults)]
                head = (new or findings)[0].text.splitlines()[0]
                print(f"seed {seed}: {'' if new else 'known: '}{head}\n  replay: {replay(seed, findings)}",
                      flush=True)
            return findings
        finally:
            shutil.rmtree(work, ignore_errors=True)

    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        results = list(pool.map(one, range(args.first, args.first + args.count)))
    found = [f for f in results if f]
    new = [f for f in found if any(not x.explained(open_faults) for x in f)]
    by_fault = {}
    for f in found:
        for x in f:
            if x.explained(open_faults):
                for n in x.explained(open_faults):
                    by_fault.setdefault(n, set()).add(id(f))
    known = "".join(f"; fault {n} ({FAULTS[n]}): {len(s)}" for n, s in sorted(by_fault.items()))
    print(f"{len(results)} seeds ({', '.join(kinds)}), {len(found)} with findings, {len(new)} not explained "
          f"by an open fault{known}")
    return 1 if new else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    sub = parser.add_subparsers(dest="command", required=True)
    w = sub.add_parser("write", help="print a program of a seed")
    w.add_argument("seed", type=int)
    w.add_argument("--kind", choices=KINDS, default="random")
    matrices = "case programs: only these functions (names, comma-separated)"
    w.add_argument("--matrices", default="", help=matrices)
    e = sub.add_parser("expect", help="print the expected output of a checked or case program")
    e.add_argument("seed", type=int)
    e.add_argument("--kind", choices=("checked", "case"), default="checked")
    e.add_argument("--matrices", default="", help=matrices)
    r = sub.add_parser("run", help="build and check the programs of a range of seeds")
    r.add_argument("--install", required=True, help="molven installation (what KDRDIR points at)")
    r.add_argument("--first", type=int, default=0)
    r.add_argument("--count", type=int, default=100)
    r.add_argument("--kinds", default=",".join(KINDS),
                   help="programs made of each seed, of " + ", ".join(KINDS) + " (default: all)")
    r.add_argument("--open", default="",
                   help="faults still open (numbers, comma-separated): what they explain does not fail the run")
    r.add_argument("--out", default="difffuzz-findings", help="folder for the programs with findings")
    r.add_argument("--timeout", type=int, default=60)
    r.add_argument("--jobs", type=int, default=1, help="seeds checked at the same time")
    r.add_argument("--matrices", default="", help=matrices)
    args = parser.parse_args()
    only = set(args.matrices.split(",")) if args.matrices else None
    if args.command == "write":
        if args.kind == "random":
            sys.stdout.write(program(args.seed))
        elif args.kind == "checked":
            sys.stdout.write(checked_programs.program(args.seed).text)
        elif args.kind == "case":
            sys.stdout.write(case_matrices.program(args.seed, only=only).text)
        else:
            sys.stdout.write(checked_programs.literal_program(args.seed)[0])
        return 0
    if args.command == "expect":
        expectation = case_matrices.program(args.seed, only=only) if args.kind == "case" else \
            checked_programs.program(args.seed)
        sys.stdout.write(expectation.expected_text())
        return 0
    if any(k not in KINDS for k in args.kinds.split(",")):
        parser.error(f"--kinds: of {', '.join(KINDS)}")
    return run(args)


if __name__ == "__main__":
    sys.exit(main())
