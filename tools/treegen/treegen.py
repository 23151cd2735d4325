#!/usr/bin/env python3
"""Writes the C++ of the abstract syntax tree from its description.

Usage: treegen.py DESCRIPTION OUTPUT_DIRECTORY

DESCRIPTION (tree/tree.def) declares every tree type once, in one of seven
shapes: enumeration, heap record (named entities included), value record,
option, list, heap variant and value variant.  From it this script writes
tree_types.h (structs, tag enumerations, declarations, inline value
constructors and updaters) and tree_types.cpp (node and cell constructors,
checked selectors), and the test-only tree_dump.h / tree_dump.cpp
(TREE_DUMP of every type, see tree/README.md).  The model built by
read_description() holds every field with its type, so that further
per-type operations can be derived from the same description by one more
emitter.

A file is rewritten only when its text changes, so that an unchanged
description triggers no rebuild.
"""

import os
import sys

PRIMITIVES = {
    # name: (C++ type of a parameter or plain field, bits of a packed field)
    "bool": ("bool", 1),
    "nat": ("uint32_t", None),
    "int": ("int32_t", None),
    "string": ("const char *", None),
    "location": ("::SOURCE_LOCATION", None),
    "index": ("uint64_t", None),
}

GENERATED_SOURCE = "tree_types.cpp"


class DescriptionError(Exception):
    pass


class Enum:
    def __init__(self, name, constants):
        self.name, self.constants = name, constants
        self.bits = bits_for(len(constants))


class Record:
    def __init__(self, name, heap, line, entity=False):
        self.name, self.heap, self.line, self.entity = name, heap, line, entity
        self.fields = []


class Option:
    def __init__(self, name, absent, present, payload):
        self.name, self.absent, self.present = name, absent, present
        self.payload = payload


class List:
    def __init__(self, name, line, element, nil=None, cons=None):
        self.name, self.line, self.element = name, line, element
        self.nil_function = nil or f"x{name}_NIL"
        self.cons_function = cons or f"x{name}_CONS"


class Case:
    def __init__(self, name, tag, line, function):
        self.name, self.tag, self.line, self.function = name, tag, line, function
        self.fields = []

    @property
    def heap_function(self):
        """C function of a heap constructor: x<CONSTRUCTOR>, or the name
        given after "function" (declared outside the module tree)."""
        return self.function if self.function.startswith("MOLVEN_") else f"x{self.function}"


class Variant:
    def __init__(self, name, heap):
        self.name, self.heap = name, heap
        self.cases = []

    @property
    def bits(self):
        return bits_for(len(self.cases))


def bits_for(count):
    bits = 1
    while (1 << bits) < count:
        bits += 1
    return bits


OPERATIONS = ("eq", "ne", "length", "head", "head_raising", "prepend", "reverse")


def read_description(path):
    """Returns the declared types, in order, keyed by name, and the
    operations asked for each type (name: set of operations)."""
    types = {}
    operations = {}
    current = None  # record or variant receiving fields
    case = None  # case of a variant receiving fields
    with open(path, encoding="utf-8") as description:
        for number, raw in enumerate(description, 1):
            words = raw.split("#", 1)[0].split()
            if not words:
                continue

            def fail(text):
                raise DescriptionError(f"{path}:{number}: {text}")

            def declare(item):
                if item.name in types:
                    fail(f"{item.name} declared twice")
                types[item.name] = item
                return item

            def where(token):
                """Declaration of a memory-shortage report: "tree:LINE" for
                a bare line, else "module:LINE" as given."""
                if token.isdigit():
                    return f"tree:{token}"
                module, _, line = token.partition(":")
                if not module or not line.isdigit():
                    fail(f"bad declaration line {token}")
                return token

            head = words[0]
            indented = raw[0].isspace()
            if not indented:
                current = case = None
                if head == "enum" and len(words) > 3 and words[2] == ":":
                    declare(Enum(words[1], words[3:]))
                elif head == "record" and words[1:2] == ["heap"] and len(words) == 4:
                    current = declare(Record(words[2], True, where(words[3])))
                elif head == "record" and words[1:2] == ["value"] and len(words) == 3:
                    current = declare(Record(words[2], False, None))
                elif head == "entity" and len(words) == 4:
                    entity = declare(Record(words[1], True, where(words[2]), True))
                    entity.fields = [("NAME", "SPELLING"), ("BINDING", words[3])]
                elif head == "option" and len(words) == 5:
                    declare(Option(*words[1:5]))
                elif head == "list" and len(words) in (4, 6):
                    declare(List(words[1], where(words[2]), *words[3:]))
                elif head == "variant" and len(words) == 3 and words[1] in ("heap", "value"):
                    current = declare(Variant(words[2], words[1] == "heap"))
                elif head == "operations" and len(words) > 2:
                    if words[1] in operations:
                        fail(f"operations of {words[1]} given twice")
                    unknown = [word for word in words[2:] if word not in OPERATIONS]
                    if unknown:
                        fail(f"unknown operation {unknown[0]}")
                    operations[words[1]] = set(words[2:])
                else:
                    fail("unknown declaration")
            elif isinstance(current, Variant) and head == "case":
                rest = words[2:]
                line = where(rest.pop(0)) if rest and rest[0] not in ("as", "function") else None
                function = words[1]
                if rest[:1] == ["as"] and len(rest) == 2:
                    function = rest[1]
                elif rest[:1] == ["function"] and len(rest) == 2 and current.heap:
                    function = rest[1]
                elif rest:
                    fail("malformed case")
                if current.heap and line is None:
                    fail("a heap constructor needs its declaration line")
                case = Case(words[1], len(current.cases), line, function)
                current.cases.append(case)
            elif len(words) == 2 and (case is not None or isinstance(current, Record)):
                owner = case if case is not None else current
                if any(field == words[0] for field, _ in owner.fields):
                    fail(f"field {words[0]} given twice")
                owner.fields.append((words[0], words[1]))
            else:
                fail("unexpected line")
    check_types(types)
    for name, wanted in operations.items():
        if name not in types:
            raise DescriptionError(f"operations of unknown type {name}")
        if wanted - {"eq", "ne"} and not isinstance(types[name], List):
            raise DescriptionError(f"{name}: list operations of a type that is no list")
    return types, operations


def check_types(types):
    def known(name):
        return name in PRIMITIVES or name in types

    for item in types.values():
        used = []
        if isinstance(item, Record):
            used = [kind for _, kind in item.fields]
        elif isinstance(item, Variant):
            used = [kind for case in item.cases for _, kind in case.fields]
        elif isinstance(item, Option):
            used = [item.payload]
        elif isinstance(item, List):
            used = [item.element]
        for kind in used:
            if not known(kind):
                raise DescriptionError(f"{item.name}: unknown type {kind}")


class Tree:
    """The description, with the questions the emitters ask of it."""

    def __init__(self, types, operations=None):
        self.types = types
        self.operations = operations or {}

    def of(self, shape):
        return [item for item in self.types.values() if isinstance(item, shape)]

    def is_heap(self, name):
        item = self.types.get(name)
        return isinstance(item, List) or (
            isinstance(item, (Record, Variant)) and item.heap)

    def is_value(self, name):
        item = self.types.get(name)
        return isinstance(item, Option) or (
            isinstance(item, (Record, Variant)) and not item.heap)

    def ctype(self, name):
        """C++ type of a parameter, a result or an unpacked field."""
        if name in PRIMITIVES:
            return PRIMITIVES[name][0]
        return "::" + name

    def packed_bits(self, name):
        if name in PRIMITIVES:
            return PRIMITIVES[name][1]
        item = self.types[name]
        return item.bits if isinstance(item, Enum) else None

    def field_declaration(self, field, kind):
        bits = self.packed_bits(kind)
        if kind == "bool":
            return f"unsigned char {field} : 1;"
        if bits is not None:
            return f"{self.ctype(kind)} {field} : {bits};"
        return f"{self.ctype(kind)} {field};"

    def parameters(self, fields):
        return ", ".join(f"{self.ctype(kind)} {field}" for field, kind in fields)

    def value_dependencies(self, item):
        """Value types that ITEM holds whole, which must be complete first."""
        if isinstance(item, Option):
            kinds = [item.payload]
        elif isinstance(item, Record):
            kinds = [kind for _, kind in item.fields]
        elif isinstance(item, Variant):
            kinds = [kind for case in item.cases for _, kind in case.fields]
        else:
            kinds = []
        return [kind for kind in kinds if self.is_value(kind)]

    def value_types_in_order(self):
        ordered, state = [], {}

        def visit(name):
            if state.get(name) == "done":
                return
            if state.get(name) == "open":
                raise DescriptionError(f"{name} holds itself by value")
            state[name] = "open"
            for dependency in self.value_dependencies(self.types[name]):
                visit(dependency)
            state[name] = "done"
            ordered.append(self.types[name])

        for item in self.types.values():
            if self.is_value(item.name):
                visit(item.name)
        return ordered

    def selector_fields(self, variant):
        """(field, type, cases having it) for each field of one type in
        every case that has it, in order of first appearance."""
        order, kinds, owners = [], {}, {}
        for case in variant.cases:
            for field, kind in case.fields:
                if field not in kinds:
                    order.append(field)
                    kinds[field], owners[field] = set(), []
                kinds[field].add(kind)
                owners[field].append(case)
        return [(field, kinds[field].pop(), owners[field])
                for field in order if len(kinds[field]) == 1]


def declared_at(name, where):
    return f'"{name} [{where}]"'


def emit_header(tree):
    out = []
    w = out.append
    w("// Generated by tools/treegen/treegen.py from tree/tree.def: do not edit.")
    w("// Include tree/tree.h rather than this file.")
    w("#pragma once")
    w("")
    w("#include <cstdint>")
    w("#include <cstring>")
    w("")
    w("enum LIST_TAG : unsigned char { TAG_NIL = 0, TAG_CONS = 1 };")
    w("enum OPTION_TAG : unsigned char { TAG_ABSENT = 0, TAG_PRESENT = 1 };")
    w("")
    w("// Enumerations.")
    for item in tree.of(Enum):
        constants = ", ".join(f"{name} = {number}"
                              for number, name in enumerate(item.constants))
        w(f"enum {item.name} : unsigned char {{ {constants} }};")
    w("")
    w("// Tags of the variants, numbered in declaration order.")
    for item in tree.of(Variant):
        tags = ", ".join(f"TAG_{case.name} = {case.tag}" for case in item.cases)
        w(f"enum {item.name}_TAG : unsigned char {{ {tags} }};")
    w("")
    w("// Heap types are addresses of nodes and cells.")
    for item in tree.types.values():
        if tree.is_heap(item.name):
            struct = heap_struct_name(item)
            w(f"struct {struct};")
            w(f"typedef {struct} *{item.name};")
    w("")
    w("// Value types, each after the value types that it holds whole.")
    for item in tree.value_types_in_order():
        emit_value_struct(tree, item, w)
    w("// Heap nodes and list cells.")
    for item in tree.types.values():
        if tree.is_heap(item.name):
            emit_heap_struct(tree, item, w)
    w("// Constructors, selectors and updaters.")
    for item in tree.types.values():
        emit_declarations(tree, item, w)
    emit_operation_declarations(tree, w)
    return "\n".join(out) + "\n"


def heap_struct_name(item):
    return f"{item.name}_CELL" if isinstance(item, List) else f"{item.name}_NODE"


def emit_fields(tree, fields, w, indent):
    for field, kind in fields:
        w(" " * indent + tree.field_declaration(field, kind))


def emit_union(tree, variant, w):
    w(f"  ::{variant.name}_TAG TAG : {variant.bits};")
    if any(case.fields for case in variant.cases):
        w("  union {")
        for case in variant.cases:
            if case.fields:
                w("    struct {")
                emit_fields(tree, case.fields, w, 6)
                w(f"    }} {case.name};")
        w("  };")


def emit_value_struct(tree, item, w):
    w(f"struct {item.name} {{")
    if isinstance(item, Option):
        w("  ::OPTION_TAG TAG : 1;")
        w(f"  {tree.field_declaration(item.payload, item.payload)}")
    elif isinstance(item, Record):
        emit_fields(tree, item.fields, w, 2)
        w(f"  {item.name}() = default;")
        w(f"  {item.name}({tree.parameters(item.fields)});")
    else:
        emit_union(tree, item, w)
    w("};")
    w("")


def emit_heap_struct(tree, item, w):
    w(f"struct {heap_struct_name(item)} {{")
    if isinstance(item, List):
        w("  ::LIST_TAG TAG : 1;")
        w(f"  {tree.ctype(item.element)} HEAD;")
        w(f"  ::{item.name} TAIL;")
    elif isinstance(item, Record):
        emit_fields(tree, item.fields, w, 2)
    else:
        emit_union(tree, item, w)
    w("};")
    w("")


def emit_declarations(tree, item, w):
    if isinstance(item, Record) and item.heap:
        w(f"::{item.name} x{item.name}({tree.parameters(item.fields)});")
    elif isinstance(item, Record):
        emit_record_value(tree, item, w)
    elif isinstance(item, List):
        element = tree.ctype(item.element)
        w(f"::{item.name} {item.nil_function}();")
        w(f"::{item.name} {item.cons_function}({element} HEAD, ::{item.name} TAIL);")
        for field, result in (("HEAD", element), ("TAIL", f"::{item.name}")):
            w(f"{result} GET_{item.name}_{field}(::{item.name} list, MOLVEN_LIB_EVENT event);")
            w(f"{result} GET_{item.name}_{field}(::{item.name} list);")
    elif isinstance(item, Option):
        emit_option(tree, item, w)
    elif isinstance(item, Variant):
        emit_variant_declarations(tree, item, w)
    else:
        return
    w("")


def clear(name, variable):
    return (f"  ::{name} {variable};\n"
            f"  std::memset(static_cast<void *>(&{variable}), 0, sizeof {variable});")


def emit_record_value(tree, item, w):
    arguments = ", ".join(f"{tree.ctype(kind)} {field}_" for field, kind in item.fields)
    w(f"inline {item.name}::{item.name}({arguments}) {{")
    w("  std::memset(static_cast<void *>(this), 0, sizeof *this);")
    for field, _ in item.fields:
        w(f"  {field} = {field}_;")
    w("}")
    for field, kind in item.fields:
        w(f"inline ::{item.name} SET_{item.name}_{field}({tree.ctype(kind)} {field}, "
          f"::{item.name} record) {{")
        w(f"  record.{field} = {field};")
        w("  return record;")
        w("}")


def emit_option(tree, item, w):
    payload = tree.ctype(item.payload)
    w(f"inline ::{item.name} {item.absent}() {{")
    w(clear(item.name, "option"))
    w("  return option;")
    w("}")
    w(f"inline ::{item.name} {item.present}({payload} {item.payload}) {{")
    w(clear(item.name, "option"))
    w("  option.TAG = TAG_PRESENT;")
    w(f"  option.{item.payload} = {item.payload};")
    w("  return option;")
    w("}")
    w(f"{payload} GET_{item.name}_{item.payload}(::{item.name} option, "
      "MOLVEN_LIB_EVENT event);")


def emit_variant_declarations(tree, item, w):
    for case in item.cases:
        parameters = tree.parameters(case.fields)
        if item.heap:
            w(f"::{item.name} {case.heap_function}({parameters});")
            continue
        w(f"inline ::{item.name} {case.function}({parameters}) {{")
        w(clear(item.name, "value"))
        w(f"  value.TAG = TAG_{case.name};")
        for field, _ in case.fields:
            w(f"  value.{case.name}.{field} = {field};")
        w("  return value;")
        w("}")
    subject = f"::{item.name} {'node' if item.heap else 'value'}"
    for field, kind, owners in tree.selector_fields(item):
        result = tree.ctype(kind)
        w(f"{result} GET_{item.name}_{field}({subject}, MOLVEN_LIB_EVENT event);")
        if len(owners) == len(item.cases):
            w(f"{result} GET_{item.name}_{field}({subject});")


def emit_source(tree):
    out = []
    w = out.append
    w("// Generated by tools/treegen/treegen.py from tree/tree.def: do not edit.")
    w("//")
    w("// Node and cell constructors allocate zero-filled memory from the tree's")
    w("// arena and store their fields; selectors test that the field is there")
    w("// (node or list present, constructor having it, option present) and raise")
    w("// the given event otherwise.")
    w('#include "tree/tree.h"')
    w('#include "tree/arena.h"')
    w('#include "driver/driver.h"')
    w("")
    w(f'static const char SOURCE[] = "{GENERATED_SOURCE}";')
    w("")
    for item in tree.types.values():
        if isinstance(item, Record) and item.heap:
            emit_record_constructor(tree, item, w)
        elif isinstance(item, List):
            emit_list_operations(tree, item, w)
        elif isinstance(item, Option):
            emit_option_selector(tree, item, w)
        elif isinstance(item, Variant):
            emit_variant_operations(tree, item, w)
    return "\n".join(out) + "\n"


def allocate(name, struct, declared, function):
    return (f"  ::{name} node = static_cast<::{name}>(TREE_ALLOCATE(sizeof({struct}), "
            f"{declared}, \"{function}\", SOURCE, __LINE__));")


def emit_record_constructor(tree, item, w):
    function = f"x{item.name}"
    w(f"::{item.name} {function}({tree.parameters(item.fields)}) {{")
    w(allocate(item.name, heap_struct_name(item),
               declared_at(item.name, item.line), function))
    for field, kind in item.fields:
        w(f"  node->{field} = {field};")
    w("  return node;")
    w("}")
    w("")


def emit_list_operations(tree, item, w):
    name, cell, element = item.name, heap_struct_name(item), tree.ctype(item.element)
    w(f"::{name} {item.nil_function}() {{")
    w(f"  static ::{name} empty = nullptr;")
    w("  if (empty == nullptr) {")
    w(f"    empty = static_cast<::{name}>(TREE_ALLOCATE(sizeof({cell}), "
      f"{declared_at('NIL', item.line)}, \"{item.nil_function}\", SOURCE, __LINE__));")
    w("    empty->TAG = TAG_NIL;")
    w("  }")
    w("  return empty;")
    w("}")
    w("")
    w(f"::{name} {item.cons_function}({element} HEAD, ::{name} TAIL) {{")
    w(allocate(name, cell, declared_at("CONS", item.line), item.cons_function))
    w("  node->TAG = TAG_CONS;")
    w("  node->HEAD = HEAD;")
    w("  node->TAIL = TAIL;")
    w("  return node;")
    w("}")
    w("")
    for field, result in (("HEAD", element), ("TAIL", f"::{name}")):
        w(f"{result} GET_{name}_{field}(::{name} list, MOLVEN_LIB_EVENT event) {{")
        w("  if (list == nullptr) TREE_SELECTION_FAILED(event, SOURCE, __LINE__);")
        w("  if (list->TAG == TAG_NIL) TREE_SELECTION_FAILED(event, SOURCE, __LINE__);")
        w(f"  return list->{field};")
        w("}")
        w("")
        w(f"{result} GET_{name}_{field}(::{name} list) {{")
        w(f"  return GET_{name}_{field}(list, MOLVEN_EVENT_UNEXPECTED_0);")
        w("}")
        w("")


def emit_option_selector(tree, item, w):
    w(f"{tree.ctype(item.payload)} GET_{item.name}_{item.payload}(::{item.name} option, "
      "MOLVEN_LIB_EVENT event) {")
    w("  if (option.TAG == TAG_ABSENT) TREE_SELECTION_FAILED(event, SOURCE, __LINE__);")
    w(f"  return option.{item.payload};")
    w("}")
    w("")


def emit_variant_operations(tree, item, w):
    if item.heap:
        for case in item.cases:
            function = case.heap_function
            w(f"::{item.name} {function}({tree.parameters(case.fields)}) {{")
            w(allocate(item.name, heap_struct_name(item),
                       declared_at(case.name, case.line), function))
            w(f"  node->TAG = TAG_{case.name};")
            for field, _ in case.fields:
                w(f"  node->{case.name}.{field} = {field};")
            w("  return node;")
            w("}")
            w("")
    subject, access = (("node", "node->") if item.heap else ("value", "value."))
    for field, kind, owners in tree.selector_fields(item):
        result = tree.ctype(kind)
        w(f"{result} GET_{item.name}_{field}(::{item.name} {subject}, "
          "MOLVEN_LIB_EVENT event) {")
        if item.heap:
            w("  if (node == nullptr) TREE_SELECTION_FAILED(event, SOURCE, __LINE__);")
        w(f"  switch ({access}TAG) {{")
        for case in owners:
            w(f"  case TAG_{case.name}:")
            w(f"    return {access}{case.name}.{field};")
        w("  default:")
        w("    break;")
        w("  }")
        w("  TREE_SELECTION_FAILED(event, SOURCE, __LINE__);")
        w("}")
        w("")
        if len(owners) == len(item.cases):
            w(f"{result} GET_{item.name}_{field}(::{item.name} {subject}) {{")
            w(f"  return GET_{item.name}_{field}({subject}, MOLVEN_EVENT_UNEXPECTED_0);")
            w("}")
            w("")




# ------------------------------------------------------- per-type operations
# <T>_EQ and <T>_NE of the types that tree.def's "operations" lines name and
# of every type that their comparisons reach, and the list operations
# LENGTH, HEAD, HEAD_RAISING, PREPEND and REVERSE of the lists that ask for
# them.  Declared in tree_types.h, defined in tree_operations.cpp.

OPERATIONS_SOURCE = "tree_operations.cpp"


def parts_of(item):
    """The types whose values ITEM holds (fields, payload, element)."""
    if isinstance(item, Record):
        return [kind for _, kind in item.fields]
    if isinstance(item, Variant):
        return [kind for case in item.cases for _, kind in case.fields]
    if isinstance(item, Option):
        return [item.payload]
    if isinstance(item, List):
        return [item.element]
    return []


def comparison_closure(tree, operation):
    """Types whose OPERATION ("eq" or "ne") is asked for or reached, in
    declaration order.  Enumerations are compared by their codes inline."""
    needed, stack = set(), [name for name, wanted in tree.operations.items()
                            if operation in wanted]
    while stack:
        name = stack.pop()
        item = tree.types.get(name)
        if name in needed or item is None or isinstance(item, Enum):
            continue
        needed.add(name)
        stack.extend(parts_of(item))
    return [item for item in tree.types.values() if item.name in needed]


def list_operations(tree, item, operation):
    wanted = tree.operations.get(item.name, set())
    if operation == "head_raising":
        return "head" in wanted or "head_raising" in wanted
    return operation in wanted


def emit_operation_declarations(tree, w):
    w("// Per-type operations (equality, inequality, list operations).")
    for operation, suffix in (("eq", "EQ"), ("ne", "NE")):
        for item in comparison_closure(tree, operation):
            cpp = tree.ctype(item.name)
            w(f"bool {item.name}_{suffix}({cpp} a, {cpp} b);")
    for item in tree.of(List):
        name, element = item.name, tree.ctype(item.element)
        if list_operations(tree, item, "length"):
            w(f"uint32_t {name}_LENGTH(::{name} list);")
        if list_operations(tree, item, "head_raising"):
            w(f"{element} {name}_HEAD_RAISING(::{name} list, MOLVEN_LIB_EVENT event);")
        if list_operations(tree, item, "head"):
            w(f"{element} {name}_HEAD(::{name} list);")
        if list_operations(tree, item, "prepend"):
            w(f"::{name} {name}_PREPEND({element} element, ::{name} list);")
        if list_operations(tree, item, "reverse"):
            w(f"::{name} {name}_REVERSE(::{name} list);")
    w("")


def compare(tree, kind, a, b, suffix):
    """C++ expression: true when A and B (of type KIND) are equal (EQ) or
    differ (NE)."""
    if kind == "string":
        return f"{'' if suffix == 'EQ' else '!'}same_text({a}, {b})"
    if kind in PRIMITIVES or isinstance(tree.types[kind], Enum):
        return f"({a} {'==' if suffix == 'EQ' else '!='} {b})"
    return f"{kind}_{suffix}({a}, {b})"


def combine(tests, suffix):
    """All TESTS hold (EQ) or one holds (NE), evaluated in order."""
    if not tests:
        return "true" if suffix == "EQ" else "false"
    joiner = " &&\n         " if suffix == "EQ" else " ||\n         "
    return joiner.join(tests)


def emit_comparison(tree, item, suffix, w):
    eq = suffix == "EQ"
    same, differ = ("true", "false") if eq else ("false", "true")
    cpp = tree.ctype(item.name)
    w(f"bool {item.name}_{suffix}({cpp} a, {cpp} b) {{")
    if isinstance(item, List):
        w(f'  MOLVEN_LIB_ROUTINE_ENTRY(MOLVEN_LIB_ROUTINE_NAME("{item.name}_{suffix}"));')
        w(f"  bool result = {same};")
        w("  // The same cell on both sides: the rest is the same list.")
        w("  while (a != b) {")
        w("    bool a_empty = a == nullptr || a->TAG == TAG_NIL;")
        w("    bool b_empty = b == nullptr || b->TAG == TAG_NIL;")
        w("    if (a_empty || b_empty) {")
        w(f"      result = a_empty && b_empty ? {same} : {differ};")
        w("      break;")
        w("    }")
        test = compare(tree, item.element, "a->HEAD", "b->HEAD", "NE")
        w(f"    if ({test}) {{")
        w(f"      result = {differ};")
        w("      break;")
        w("    }")
        w("    a = a->TAIL;")
        w("    b = b->TAIL;")
        w("  }")
        w("  MOLVEN_LIB_ROUTINE_LEAVE();")
        w("  return result;")
    elif isinstance(item, Option):
        w(f"  if (a.TAG != b.TAG) return {differ};")
        w(f"  if (a.TAG == TAG_ABSENT) return {same};")
        w(f"  return {compare(tree, item.payload, 'a.' + item.payload, 'b.' + item.payload, suffix)};")
    elif isinstance(item, Record) and not item.heap:
        tests = [compare(tree, kind, f"a.{field}", f"b.{field}", suffix)
                 for field, kind in item.fields]
        w(f"  return {combine(tests, suffix)};")
    elif isinstance(item, Record):
        w(f"  if (a == b) return {same};")
        w(f"  if (a == nullptr || b == nullptr) return {differ};")
        tests = [compare(tree, kind, f"a->{field}", f"b->{field}", suffix)
                 for field, kind in item.fields]
        if item.entity:
            w(f"  return {combine(tests, suffix)};")
        else:
            w("  // Binding records lead back to the entities that hold them: a pair")
            w("  // met again while it is being compared adds no difference.")
            w(f"  if (BEING_COMPARED(a, b)) return {same};")
            w("  COMPARING(a, b);")
            w(f"  bool result = {combine(tests, suffix)};")
            w("  COMPARED();")
            w("  return result;")
    else:
        access = "->" if item.heap else "."
        if item.heap:
            w(f"  if (a == b) return {same};")
            w(f"  if (a == nullptr || b == nullptr) return {differ};")
        w(f"  if (a{access}TAG != b{access}TAG) return {differ};")
        w(f"  switch (a{access}TAG) {{")
        for case in item.cases:
            tests = [compare(tree, kind, f"a{access}{case.name}.{field}",
                             f"b{access}{case.name}.{field}", suffix)
                     for field, kind in case.fields]
            w(f"  case TAG_{case.name}:")
            w(f"    return {combine(tests, suffix)};")
        w("  }")
        w(f"  return {same};")
    w("}")
    w("")


def emit_list_operations_of(tree, item, w):
    name, element = item.name, tree.ctype(item.element)

    def routine(operation):
        w(f'  MOLVEN_LIB_ROUTINE_ENTRY(MOLVEN_LIB_ROUTINE_NAME("{name}_{operation}"));')

    if list_operations(tree, item, "length"):
        w(f"uint32_t {name}_LENGTH(::{name} list) {{")
        routine("LENGTH")
        w("  uint32_t length = 0;")
        w("  for (; list != nullptr && list->TAG == TAG_CONS; list = list->TAIL) length++;")
        w("  MOLVEN_LIB_ROUTINE_LEAVE();")
        w("  return length;")
        w("}")
        w("")
    if list_operations(tree, item, "head_raising"):
        w(f"{element} {name}_HEAD_RAISING(::{name} list, MOLVEN_LIB_EVENT event) {{")
        routine("HEAD_RAISING")
        w("  if (list == nullptr || list->TAG != TAG_CONS) TREE_RAISE_EMPTY_LIST(event);")
        w(f"  {element} head = list->HEAD;")
        w("  MOLVEN_LIB_ROUTINE_LEAVE();")
        w("  return head;")
        w("}")
        w("")
    if list_operations(tree, item, "head"):
        w(f"{element} {name}_HEAD(::{name} list) {{")
        routine("HEAD")
        w(f"  {element} head = {name}_HEAD_RAISING(list, MOLVEN_EVENT_UNEXPECTED_0);")
        w("  MOLVEN_LIB_ROUTINE_LEAVE();")
        w("  return head;")
        w("}")
        w("")
    if list_operations(tree, item, "prepend"):
        w(f"::{name} {name}_PREPEND({element} element, ::{name} list) {{")
        routine("PREPEND")
        w(f"  ::{name} result = {item.cons_function}(element, list);")
        w("  MOLVEN_LIB_ROUTINE_LEAVE();")
        w("  return result;")
        w("}")
        w("")
    if list_operations(tree, item, "reverse"):
        w(f"::{name} {name}_REVERSE(::{name} list) {{")
        w(f"  ::{name} result = {item.nil_function}();")
        w("  for (; list != nullptr && list->TAG == TAG_CONS; list = list->TAIL)")
        w(f"    result = {item.cons_function}(list->HEAD, result);")
        w("  return result;")
        w("}")
        w("")


def emit_operations_source(tree):
    out = []
    w = out.append
    w("// Generated by tools/treegen/treegen.py from tree/tree.def: do not edit.")
    w("//")
    w("// Equality and inequality compare field by field in declaration order and")
    w("// stop at the first difference; the same address on both sides is equal")
    w("// without looking further, and a pair of binding records met again while")
    w("// it is being compared counts as equal, so that comparisons of bound trees")
    w("// end.  List operations are routines of the exception runtime; the head of")
    w("// an empty list raises at the list scheme library's position.")
    w('#include "tree/tree.h"')
    w('#include "tree/operations_support.h"')
    w('#include "driver/driver.h"')
    w("")
    for suffix in ("EQ", "NE"):
        for item in comparison_closure(tree, suffix.lower()):
            emit_comparison(tree, item, suffix, w)
    for item in tree.of(List):
        emit_list_operations_of(tree, item, w)
    return "\n".join(out) + "\n"


# ------------------------------------------------------------------ dump
# tree_dump.h / tree_dump.cpp: TREE_DUMP(x) for every type, a readable
# indented text of a value for tests.  Not part of the compiler.

DUMP_PRIMITIVES = {
    "bool": "dump_bool", "nat": "dump_nat", "int": "dump_int",
    "string": "dump_string", "location": "dump_location", "index": "dump_index",
}

DUMP_PREAMBLE = r"""// Generated by tools/treegen/treegen.py from tree/tree.def: do not edit.
//
// Two walks over the value: the first counts how often each heap node (and
// each non-empty list) is reached, without entering a node twice; the second
// prints, labelling the nodes reached more than once "#n" in the order they
// are first printed and printing later meetings as "#n (again)".  Bound
// names lead back to their declarations through shared binding records, so
// the walks end on cyclic trees as well.
#include "tree/tree_dump.h"

#include <cstdio>
#include <unordered_map>

#include "driver/driver.h"

namespace {

struct Dumper {
  std::string out;
  bool counting = true;
  std::unordered_map<const void *, unsigned> reached; // counting walk
  std::unordered_map<const void *, unsigned> labels;  // printing walk
  unsigned next_label = 1;

  void at(int indent, const char *prefix) {
    if (counting) return;
    out.append(static_cast<size_t>(indent), ' ');
    out += prefix;
  }

  // Writes HEADLINE for the node at ADDRESS; true when its content is to be
  // written (first meeting).
  bool enter(const void *address, const std::string &headline) {
    if (counting) return reached[address]++ == 0;
    out += headline;
    if (reached[address] < 2) {
      out += '\n';
      return true;
    }
    auto found = labels.find(address);
    if (found != labels.end()) {
      out += " #" + std::to_string(found->second) + " (again)\n";
      return false;
    }
    labels[address] = next_label;
    out += " #" + std::to_string(next_label++) + "\n";
    return true;
  }

  void line(const std::string &text) {
    if (counting) return;
    out += text;
    out += '\n';
  }
};

std::string quoted(const char *text, size_t length) {
  std::string result = "\"";
  for (size_t i = 0; i < length; i++) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '"' || c == '\\') {
      result += '\\';
      result += static_cast<char>(c);
    } else if (c == '\n') {
      result += "\\n";
    } else if (c == '\t') {
      result += "\\t";
    } else if (c < 0x20 || c >= 0x7F) {
      char escape[5];
      snprintf(escape, sizeof escape, "\\x%02X", c);
      result += escape;
    } else {
      result += static_cast<char>(c);
    }
  }
  return result + "\"";
}

// The text at INDEX of TABLE, quoted, or "<no text N>" when there is none.
std::string table_text(const qz_string_table &table, uint64_t index) {
  if (index == 0 || index >= static_cast<uint64_t>(table.top) || table.entries == nullptr)
    return "<no text " + std::to_string(index) + ">";
  const qz_string_entry &entry = table.entries[index];
  return quoted(entry.text, static_cast<size_t>(entry.length));
}

std::string location_text(SOURCE_LOCATION location) {
  return "@" + std::to_string(LOCATION_FILE_INDEX(location)) + ":" +
         std::to_string(LOCATION_LINE(location));
}

// "text" @file:line, with the upper-case text when it is not the text's.
std::string spelling_text(const ::SPELLING &spelling) {
  std::string text = table_text(IDENTIFIER_TABLE, spelling.TEXT);
  std::string upper = table_text(NAME_TABLE, spelling.UPPER);
  std::string expected = text;
  for (char &c : expected)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (upper != expected || spelling.TEXT == 0) text += " upper " + upper;
  return text + " " + location_text(spelling.LOCATION);
}

void dump_bool(Dumper &d, int, bool value) { d.line(value ? "true" : "false"); }
void dump_nat(Dumper &d, int, uint32_t value) { d.line(std::to_string(value)); }
void dump_int(Dumper &d, int, int32_t value) { d.line(std::to_string(value)); }
[[maybe_unused]] void dump_index(Dumper &d, int, uint64_t value) { d.line(std::to_string(value)); }
void dump_location(Dumper &d, int, SOURCE_LOCATION value) { d.line(location_text(value)); }
void dump_string(Dumper &d, int, const char *value) {
  d.line(value == nullptr ? "null" : quoted(value, strlen(value)));
}

// Runs the two walks of DUMP over VALUE.
template <typename T> std::string two_walks(void (*dump)(Dumper &, int, T), T value) {
  Dumper d;
  dump(d, 2, value);
  d.out.clear();
  d.counting = false;
  dump(d, 2, value);
  return d.out;
}
"""


def dump_function(tree, kind):
    return DUMP_PRIMITIVES.get(kind) or f"dump_{kind}"


def emit_dump_header(tree):
    out = []
    w = out.append
    w("// Generated by tools/treegen/treegen.py from tree/tree.def: do not edit.")
    w("//")
    w("// TREE_DUMP(x): the value X of any tree type as indented text, for")
    w("// comparing trees in tests (see tree/README.md for the format).")
    w("#pragma once")
    w("")
    w("#include <string>")
    w("")
    w('#include "tree/tree.h"')
    w("")
    for item in tree.types.values():
        w(f"std::string TREE_DUMP(::{item.name} value);")
    return "\n".join(out) + "\n"


def emit_dump_fields(tree, fields, access, w):
    for field, kind in fields:
        w(f'  d.at(indent, "{field}: ");')
        w(f"  {dump_function(tree, kind)}(d, indent + 2, {access}{field});")


def emit_dump_source(tree):
    out = []
    w = out.append
    w(DUMP_PREAMBLE)
    for item in tree.types.values():
        w(f"void dump_{item.name}(Dumper &d, int indent, ::{item.name} value);")
    w("")
    for item in tree.types.values():
        w(f"void dump_{item.name}(Dumper &d, int indent, ::{item.name} value) {{")
        if isinstance(item, Enum):
            w("  (void)indent;")
            w("  switch (value) {")
            for constant in item.constants:
                w(f'  case {constant}: d.line("{constant}"); return;')
            w("  }")
            w(f'  d.line("<{item.name} " + std::to_string(static_cast<unsigned>(value)) + ">");')
        elif isinstance(item, Option):
            w("  if (value.TAG == TAG_ABSENT) {")
            w(f'    d.line("{item.absent}");')
            w("    return;")
            w("  }")
            w(f"  {dump_function(tree, item.payload)}(d, indent, value.{item.payload});")
        elif isinstance(item, Record) and item.name == "SPELLING":
            w("  (void)indent;")
            w("  d.line(spelling_text(value));")
        elif isinstance(item, Record) and item.entity:
            w('  if (value == nullptr) return d.line("null");')
            w(f'  if (!d.enter(value, "{item.name} " + spelling_text(value->NAME))) return;')
            w("  if (value->BINDING == nullptr) return;")
            w('  d.at(indent, "BINDING: ");')
            w(f"  dump_{item.fields[1][1]}(d, indent + 2, value->BINDING);")
        elif isinstance(item, Record):
            if item.heap:
                w('  if (value == nullptr) return d.line("null");')
                w(f'  if (!d.enter(value, "{item.name}")) return;')
                emit_dump_fields(tree, item.fields, "value->", w)
            else:
                w(f'  d.line("{item.name}");')
                emit_dump_fields(tree, item.fields, "value.", w)
        elif isinstance(item, List):
            w('  if (value == nullptr) return d.line("null");')
            w('  if (value->TAG == TAG_NIL) return d.line("[]");')
            w("  uint32_t length = 0;")
            w("  for (::%s cell = value; cell != nullptr && cell->TAG == TAG_CONS; "
              "cell = cell->TAIL)" % item.name)
            w("    length++;")
            w('  if (!d.enter(value, "[" + std::to_string(length) + "]")) return;')
            w("  for (::%s cell = value; cell != nullptr && cell->TAG == TAG_CONS; "
              "cell = cell->TAIL) {" % item.name)
            w('    d.at(indent, "- ");')
            w(f"    {dump_function(tree, item.element)}(d, indent + 4, cell->HEAD);")
            w("  }")
            w("  // A list whose last cell has no tail yet ends in null.")
            w("  ::%s last = value;" % item.name)
            w("  while (last->TAIL != nullptr && last->TAIL->TAG == TAG_CONS) last = last->TAIL;")
            w("  if (last->TAIL == nullptr) {")
            w('    d.at(indent, "- ");')
            w('    d.line("<null tail>");')
            w("  }")
        else:
            access = "value->" if item.heap else "value."
            if item.heap:
                w('  if (value == nullptr) return d.line("null");')
            w(f"  switch ({access}TAG) {{")
            for case in item.cases:
                w(f"  case TAG_{case.name}:")
                if item.heap:
                    w(f'    if (!d.enter(value, "{case.name}")) return;')
                else:
                    w(f'    d.line("{case.name}");')
                for field, kind in case.fields:
                    w(f'    d.at(indent, "{field}: ");')
                    w(f"    {dump_function(tree, kind)}(d, indent + 2, "
                      f"{access}{case.name}.{field});")
                w("    return;")
            w("  }")
            w(f'  d.line("<{item.name} tag " + std::to_string(static_cast<unsigned>('
              f'{access}TAG)) + ">");')
        w("}")
        w("")
    w("} // namespace")
    w("")
    for item in tree.types.values():
        w(f"std::string TREE_DUMP(::{item.name} value) {{ return two_walks(dump_{item.name}, value); }}")
    return "\n".join(out) + "\n"


def write_if_changed(path, text):
    try:
        with open(path, encoding="utf-8") as existing:
            if existing.read() == text:
                return
    except FileNotFoundError:
        pass
    with open(path, "w", encoding="utf-8") as output:
        output.write(text)


def main(arguments):
    if len(arguments) != 3:
        sys.stderr.write("usage: treegen.py DESCRIPTION OUTPUT_DIRECTORY\n")
        return 2
    try:
        tree = Tree(*read_description(arguments[1]))
    except (DescriptionError, OSError, ValueError) as problem:
        sys.stderr.write(f"treegen: {problem}\n")
        return 1
    os.makedirs(arguments[2], exist_ok=True)
    write_if_changed(os.path.join(arguments[2], "tree_types.h"), emit_header(tree))
    write_if_changed(os.path.join(arguments[2], GENERATED_SOURCE), emit_source(tree))
    write_if_changed(os.path.join(arguments[2], OPERATIONS_SOURCE),
                     emit_operations_source(tree))
    write_if_changed(os.path.join(arguments[2], "tree_dump.h"), emit_dump_header(tree))
    write_if_changed(os.path.join(arguments[2], "tree_dump.cpp"), emit_dump_source(tree))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
