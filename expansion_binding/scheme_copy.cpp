// Copy of scheme-library declarations with substitution.
//
// Every user type of a scheme kind gets its own copy of the library's
// constructors and of the library functions it asks for, with KDR_T1
// replaced by the type T1 and KDR_T2 by its element or base type T2 (the
// substitute records themselves, by upper-case name).  Each copy is later
// bound, typed, flow-checked and generated like code of its own, and those
// phases write into the nodes: the types of values and patterns (numerals
// are rewritten in place), the bindings of variables, events, loop labels
// and called functions, the numbers of events and loops, the sets that
// flow analysis records at raises and breaks.  So every node of a library
// declaration is copied, down to the named records; only type references
// other than KDR_T1 and KDR_T2 (NAT, BOOL, ...) are shared, since they all
// denote the same declaration.  A declaration (a parameter, a "var" or
// "case" variable, an event parameter or handler, a loop label: what the
// parser bound) gets a fresh binding record; a use keeps its binding
// pointer, which is null at this stage.  The library's tree is never
// changed.
//
// Expansion runs before binding and typing: a library node that already
// carries a type, or a library constructor with a body or guarantees, is
// an internal failure (the library is not what expansion relies on).
#include "expansion_binding/expand.h"

namespace {

struct SUBSTITUTION {
  TYPE T1; // for KDR_T1
  TYPE T2; // for KDR_T2
};

VALUE copy_value(VALUE v, const SUBSTITUTION &s);
PATTERN copy_pattern(PATTERN p, const SUBSTITUTION &s);
INSTRUCTION copy_instruction(INSTRUCTION i, const SUBSTITUTION &s);

TYPE_SET untyped(TYPE_SET types) {
  if (!TYPE_SET_EQ(types, ANY_TYPE())) SCHEME_ASSERTION_FAILED();
  return types;
}

// A copy of the list L, element by element in the same order, made of new
// cells built by CONS.
template <typename LIST, typename HEAD, typename COPY>
LIST copy_list(LIST l, LIST (*cons)(HEAD, LIST), COPY copy) {
  if (l->TAG == TAG_NIL) return l;
  HEAD head = copy(l->HEAD);
  return cons(head, copy_list(l->TAIL, cons, copy));
}

// ------------------------------------------------------------ named records

TYPE copy_type(TYPE t, const SUBSTITUTION &s) { return INSTANTIATE_TYPE(t, s.T1, s.T2); }

TYPE_OPTION copy_type_option(TYPE_OPTION t, const SUBSTITUTION &s) {
  return INSTANTIATE_TYPE_OPTION(t, s.T1, s.T2);
}

VARIABLE copy_variable(VARIABLE x, const SUBSTITUTION &s) {
  VARIABLE_BINDING b = x->BINDING;
  if (b == nullptr) return xVARIABLE(x->NAME, nullptr);
  return xVARIABLE(x->NAME, xVARIABLE_BINDING(b->MODE, copy_type(b->TYPE, s), b->CLOBBERED, b->TRAP_DEPTH));
}

VARIABLE_OPTION copy_variable_option(VARIABLE_OPTION x, const SUBSTITUTION &s) {
  return x.TAG == TAG_PRESENT ? PRESENT_VARIABLE(copy_variable(x.VARIABLE, s)) : x;
}

VARIABLE_LIST copy_variables(VARIABLE_LIST l, const SUBSTITUTION &s) {
  return copy_list(l, xVARIABLE_LIST_CONS, [&s](VARIABLE x) { return copy_variable(x, s); });
}

CHANNEL copy_channel(CHANNEL c) { return xCHANNEL(c->NAME, c->BINDING); }

// A declared event gets a fresh binding on a copy of its channel's record.
EVENT copy_event(EVENT e) {
  EVENT_BINDING b = e->BINDING;
  if (b == nullptr) return xEVENT(e->NAME, nullptr);
  return xEVENT(e->NAME, xEVENT_BINDING(copy_channel(b->CHANNEL), 0, nullptr, nullptr));
}

EVENT_OPTION copy_event_option(EVENT_OPTION e) {
  return e.TAG == TAG_PRESENT ? PRESENT_EVENT(copy_event(e.EVENT)) : e;
}

EVENT_LIST copy_events(EVENT_LIST l) {
  return copy_list(l, xEVENT_LIST_CONS, copy_event);
}

JUNCTION_LIST copy_junctions(JUNCTION_LIST l) {
  return copy_list(l, xJUNCTION_LIST_CONS,
                   [](const JUNCTION &j) { return JUNCTION(copy_event_option(j.FORMAL), copy_event(j.ACTUAL)); });
}

// A used function keeps its name and binding pointer.
FUNCTION copy_function_use(FUNCTION f) { return COPY_FUNCTION(f); }

// A label declaration gets a fresh binding; a "break" keeps its pointer.
LOOP_OPTION copy_label(LOOP_OPTION l) { return l.TAG == TAG_PRESENT ? PRESENT_LOOP(COPY_LOOP(l.LOOP)) : l; }

// -------------------------------------------------------- values, patterns

ARGUMENT copy_argument(const ARGUMENT &a, const SUBSTITUTION &s) {
  const VARIABLE_OPTION formal = copy_variable_option(GET_ARGUMENT_FORMAL(a), s);
  switch (a.TAG) {
  case TAG_A_VALUE: return A_VALUE(formal, copy_value(a.A_VALUE.VALUE, s));
  case TAG_A_RESULT: return A_RESULT(formal, copy_variable(a.A_RESULT.VARIABLE, s));
  case TAG_A_VALUE_RESULT: return A_VALUE_RESULT(formal, copy_variable(a.A_VALUE_RESULT.VARIABLE, s));
  case TAG_A_PATTERN: return A_PATTERN(formal, copy_pattern(a.A_PATTERN.PATTERN, s));
  }
  MOLVEN_LIB_UNREACHEABLE();
  return a;
}

ARGUMENT_LIST copy_arguments(ARGUMENT_LIST l, const SUBSTITUTION &s) {
  return copy_list(l, xARGUMENT_LIST_CONS, [&s](const ARGUMENT &a) { return copy_argument(a, s); });
}

VALUE_LIST copy_values(VALUE_LIST l, const SUBSTITUTION &s) {
  return copy_list(l, xVALUE_LIST_CONS, [&s](VALUE v) { return copy_value(v, s); });
}

VALUE copy_value(VALUE v, const SUBSTITUTION &s) {
  switch (v->TAG) {
  case TAG_V_CONSTANT: {
    const auto &n = v->V_CONSTANT;
    return xV_CONSTANT(n.CONSTANT, untyped(n.TYPES), n.LOCATION);
  }
  case TAG_V_RESULT: return xV_RESULT(untyped(v->V_RESULT.TYPES), v->V_RESULT.LOCATION);
  case TAG_V_VARIABLE: {
    const auto &n = v->V_VARIABLE;
    return xV_VARIABLE(copy_variable(n.VARIABLE, s), n.QUALIFIER, untyped(n.TYPES), n.LOCATION);
  }
  case TAG_V_ARRAY: {
    const auto &n = v->V_ARRAY;
    VALUE array = copy_value(n.VALUE, s);
    return xV_ARRAY(array, copy_value(n.INDEX, s), untyped(n.TYPES), n.LOCATION);
  }
  case TAG_V_FIELD: {
    const auto &n = v->V_FIELD;
    return xV_FIELD(copy_value(n.VALUE, s), copy_event_option(n.EXCEPTION), copy_variable(n.VARIABLE, s),
                    untyped(n.TYPES), n.LOCATION);
  }
  case TAG_V_UPDATE: {
    const auto &n = v->V_UPDATE;
    VALUE record = copy_value(n.VALUE, s);
    return xV_UPDATE(record, copy_event_option(n.EXCEPTION), copy_arguments(n.ARGUMENTS, s),
                     n.ARGUMENT_ELLIPSIS, untyped(n.TYPES), n.LOCATION);
  }
  case TAG_V_COERCION: {
    const auto &n = v->V_COERCION;
    return xV_COERCION(copy_value(n.VALUE, s), copy_type(n.TYPE, s), untyped(n.TYPES), n.LOCATION);
  }
  case TAG_V_CALL: {
    const auto &n = v->V_CALL;
    return xV_CALL(copy_function_use(n.FUNCTION), copy_junctions(n.JUNCTIONS), copy_arguments(n.ARGUMENTS, s),
                   n.INFIX, n.PARENTHESISED, n.JUNCTION_ELLIPSIS, n.ARGUMENT_ELLIPSIS, n.FROM_IDENTIFIER,
                   untyped(n.TYPES), n.LOCATION);
  }
  case TAG_V_LIST: {
    const auto &n = v->V_LIST;
    return xV_LIST(copy_values(n.ELEMENTS, s), copy_function_use(n.INSERT), copy_function_use(n.CONS),
                   copy_function_use(n.NIL), untyped(n.TYPES), n.LOCATION);
  }
  }
  MOLVEN_LIB_UNREACHEABLE();
  return v;
}

PATTERN_LIST copy_patterns(PATTERN_LIST l, const SUBSTITUTION &s) {
  return copy_list(l, xPATTERN_LIST_CONS, [&s](PATTERN p) { return copy_pattern(p, s); });
}

PATTERN_LIST_LIST copy_pattern_lists(PATTERN_LIST_LIST l, const SUBSTITUTION &s) {
  return copy_list(l, xPATTERN_LIST_LIST_CONS, [&s](PATTERN_LIST p) { return copy_patterns(p, s); });
}

// The patterns of every branch of a "case".
PATTERN_LIST_LIST_LIST copy_case_patterns(PATTERN_LIST_LIST_LIST l, const SUBSTITUTION &s) {
  return copy_list(l, xPATTERN_LIST_LIST_LIST_CONS, [&s](PATTERN_LIST_LIST p) { return copy_pattern_lists(p, s); });
}

PATTERN copy_pattern(PATTERN p, const SUBSTITUTION &s) {
  switch (p->TAG) {
  case TAG_D_ANY: return xD_ANY(copy_type_option(p->D_ANY.OPTIONAL_TYPE, s), untyped(p->D_ANY.TYPES), p->D_ANY.LOCATION);
  case TAG_D_CONSTANT: {
    const auto &n = p->D_CONSTANT;
    return xD_CONSTANT(n.CONSTANT, untyped(n.TYPES), n.LOCATION);
  }
  case TAG_D_VARIABLE: {
    const auto &n = p->D_VARIABLE;
    return xD_VARIABLE(copy_variable(n.VARIABLE, s), untyped(n.TYPES), n.LOCATION);
  }
  case TAG_D_AS: {
    const auto &n = p->D_AS;
    VARIABLE x = copy_variable(n.VARIABLE, s);
    return xD_AS(x, copy_pattern(n.PATTERN, s), untyped(n.TYPES), n.LOCATION);
  }
  case TAG_D_COERCION: {
    const auto &n = p->D_COERCION;
    return xD_COERCION(copy_pattern(n.PATTERN, s), copy_type(n.TYPE, s), untyped(n.TYPES), n.LOCATION);
  }
  case TAG_D_CONDITION: {
    const auto &n = p->D_CONDITION;
    PATTERN inner = copy_pattern(n.PATTERN, s);
    return xD_CONDITION(inner, copy_value(n.CONDITION, s), untyped(n.TYPES), n.LOCATION);
  }
  case TAG_D_CALL: {
    const auto &n = p->D_CALL;
    return xD_CALL(copy_function_use(n.FUNCTION), copy_arguments(n.ARGUMENTS, s), n.INFIX, n.PARENTHESISED,
                   n.ARGUMENT_ELLIPSIS, n.FROM_IDENTIFIER, untyped(n.TYPES), n.LOCATION);
  }
  case TAG_D_LIST: {
    const auto &n = p->D_LIST;
    return xD_LIST(copy_patterns(n.ELEMENTS, s), copy_function_use(n.CONS), copy_function_use(n.NIL),
                   untyped(n.TYPES), n.LOCATION);
  }
  }
  MOLVEN_LIB_UNREACHEABLE();
  return p;
}

// ------------------------------------------------------------ instructions

GUARANTEE_LIST copy_guarantees(GUARANTEE_LIST l, const SUBSTITUTION &s) {
  return copy_list(l, xGUARANTEE_LIST_CONS, [&s](const GUARANTEE &g) {
    return GUARANTEE(copy_value(g.CONDITION, s), copy_event_option(g.EXCEPTION), g.LOCATION);
  });
}

INSTRUCTION_LIST copy_instructions(INSTRUCTION_LIST l, const SUBSTITUTION &s) {
  return copy_list(l, xINSTRUCTION_LIST_CONS, [&s](INSTRUCTION i) { return copy_instruction(i, s); });
}

INSTRUCTION copy_instruction(INSTRUCTION i, const SUBSTITUTION &s) {
  switch (i->TAG) {
  case TAG_I_NULL: return xI_NULL(i->I_NULL.LOCATION);
  case TAG_I_RETURN: return xI_RETURN(i->I_RETURN.LOCATION);
  case TAG_I_RESULT: return xI_RESULT(copy_value(i->I_RESULT.VALUE, s), i->I_RESULT.LOCATION);
  case TAG_I_BREAK: return xI_BREAK(xLOOP(i->I_BREAK.LOOP->NAME, i->I_BREAK.LOOP->BINDING), i->I_BREAK.LOCATION);
  case TAG_I_RAISE: return xI_RAISE(copy_event(i->I_RAISE.EVENT), i->I_RAISE.LOCATION);
  case TAG_I_ASSERT: {
    const auto &n = i->I_ASSERT;
    return xI_ASSERT(copy_value(n.VALUE, s), copy_event_option(n.EXCEPTION), n.LOCATION);
  }
  case TAG_I_USE: return xI_USE(copy_variables(i->I_USE.VARIABLES, s), i->I_USE.LOCATION);
  case TAG_I_ACCESS: return xI_ACCESS(copy_events(i->I_ACCESS.EVENTS), i->I_ACCESS.LOCATION);
  case TAG_I_ASSIGN: {
    const auto &n = i->I_ASSIGN;
    VARIABLE x = copy_variable(n.VARIABLE, s);
    return xI_ASSIGN(x, copy_value(n.VALUE, s), n.LOCATION);
  }
  case TAG_I_ARRAY_ASSIGN: {
    const auto &n = i->I_ARRAY_ASSIGN;
    VARIABLE x = copy_variable(n.VARIABLE, s);
    VALUE index = copy_value(n.INDEX, s);
    return xI_ARRAY_ASSIGN(x, index, copy_value(n.VALUE, s), n.LOCATION);
  }
  case TAG_I_VAR: {
    const auto &n = i->I_VAR;
    VARIABLE_LIST variables = copy_variables(n.VARIABLES, s);
    return xI_VAR(variables, copy_instruction(n.BODY, s), n.LOCATION);
  }
  case TAG_I_SEQUENCE: return xI_SEQUENCE(copy_instructions(i->I_SEQUENCE.INSTRUCTIONS, s));
  case TAG_I_IF: {
    const auto &n = i->I_IF;
    VALUE_LIST conditions = copy_values(n.CONDITIONS, s);
    return xI_IF(conditions, copy_instructions(n.BRANCHES, s), n.LOCATION);
  }
  case TAG_I_CASE: {
    const auto &n = i->I_CASE;
    VALUE_LIST values = copy_values(n.VALUES, s);
    VARIABLE_LIST variables = copy_variables(n.VARIABLES, s);
    PATTERN_LIST_LIST_LIST patterns = copy_case_patterns(n.PATTERNS, s);
    return xI_CASE(values, variables, patterns, copy_instructions(n.BRANCHES, s), n.EXHAUSTIVE, n.LOCATION);
  }
  case TAG_I_TRAP: {
    const auto &n = i->I_TRAP;
    EVENT_LIST events = copy_events(n.EVENTS);
    INSTRUCTION_LIST handlers = copy_instructions(n.BRANCHES, s);
    return xI_TRAP(events, handlers, copy_instruction(n.BODY, s), n.LOCATION);
  }
  case TAG_I_LOOP: {
    const auto &n = i->I_LOOP;
    if (n.LABEL.TAG == TAG_PRESENT && n.LABEL.LOOP->BINDING == nullptr) SCHEME_ASSERTION_FAILED();
    return xI_LOOP(copy_label(n.LABEL), copy_instruction(n.BODY, s), n.LOCATION);
  }
  case TAG_I_WHILE: {
    const auto &n = i->I_WHILE;
    VALUE condition = copy_value(n.CONDITION, s);
    return xI_WHILE(condition, copy_label(n.LABEL), copy_instruction(n.BODY, s), n.LOCATION);
  }
  case TAG_I_FOR: {
    const auto &n = i->I_FOR;
    INSTRUCTION init = copy_instruction(n.INIT, s);
    VALUE condition = copy_value(n.CONDITION, s);
    INSTRUCTION step = copy_instruction(n.STEP, s);
    return xI_FOR(init, condition, step, copy_label(n.LABEL), copy_instruction(n.BODY, s), n.LOCATION);
  }
  case TAG_I_CALL: {
    const auto &n = i->I_CALL;
    VARIABLE_OPTION result = copy_variable_option(n.RESULT, s);
    return xI_CALL(result, copy_function_use(n.FUNCTION), copy_junctions(n.JUNCTIONS),
                   copy_arguments(n.ARGUMENTS, s), n.JUNCTION_ELLIPSIS, n.ARGUMENT_ELLIPSIS, n.LOCATION);
  }
  }
  MOLVEN_LIB_UNREACHEABLE();
  return i;
}

// The name of a library declaration: KDR_T1 and KDR_T2 take the names of
// their substitutes as written; every copy stands at LOCATION.
SPELLING instantiate_spelling(SPELLING name, const SUBSTITUTION &s, SOURCE_LOCATION location) {
  if (name.UPPER == GET_KDR_T1_TYPE()->NAME.UPPER) return SPELLING(s.T1->NAME.TEXT, s.T1->NAME.UPPER, location);
  if (name.UPPER == GET_KDR_T2_TYPE()->NAME.UPPER) return SPELLING(s.T2->NAME.TEXT, s.T2->NAME.UPPER, location);
  return SPELLING(name.TEXT, name.UPPER, location);
}

// A library constructor: no guarantees, no body.  The copy is something
// the compiler made, so its origin is "generated" whatever the library's:
// type binding resolves the types of its parameters silently, and the
// element type of the user's declaration is reported there, once.
FUNCTION instantiate_constructor(FUNCTION f, const SUBSTITUTION &s, SOURCE_LOCATION location) {
  FUNCTION_BINDING b = f->BINDING;
  if (b == nullptr || b->REQUIRE->TAG != TAG_NIL || b->ENSURE->TAG != TAG_NIL || b->BODY->TAG != TAG_I_NULL) {
    SCHEME_ASSERTION_FAILED();
  }
  VARIABLE_LIST parameters = copy_variables(b->PARAMETERS, s);
  FUNCTION_BINDING copy = xFUNCTION_BINDING(
      parameters, copy_type_option(b->RESULT_TYPE, s), copy_events(b->EVENTS), xGUARANTEE_LIST_NIL(),
      xGUARANTEE_LIST_NIL(), xI_NULL(NO_LOCATION()), b->CONSTRUCTOR, ORIGIN_GENERATED, b->PRAGMAS, b->EXTERNAL,
      b->IMPLEMENTED_BY, b->NUMBER, b->BOUND, b->ASSIGNED_AT_RETURN);
  return xFUNCTION(instantiate_spelling(f->NAME, s, location), copy);
}

} // namespace

TYPE INSTANTIATE_TYPE(TYPE t, TYPE t1, TYPE t2) {
  if (t->NAME.UPPER == GET_KDR_T1_TYPE()->NAME.UPPER) return t1;
  if (t->NAME.UPPER == GET_KDR_T2_TYPE()->NAME.UPPER) return t2;
  return t;
}

TYPE_OPTION INSTANTIATE_TYPE_OPTION(TYPE_OPTION t, TYPE t1, TYPE t2) {
  return t.TAG == TAG_PRESENT ? PRESENT_TYPE(INSTANTIATE_TYPE(t.TYPE, t1, t2)) : t;
}

VARIABLE_LIST INSTANTIATE_VARIABLES(VARIABLE_LIST l, TYPE t1, TYPE t2) { return copy_variables(l, {t1, t2}); }

EVENT_LIST INSTANTIATE_EVENTS(EVENT_LIST l) { return copy_events(l); }

GUARANTEE_LIST INSTANTIATE_GUARANTEES(GUARANTEE_LIST l, TYPE t1, TYPE t2) {
  return copy_guarantees(l, {t1, t2});
}

INSTRUCTION INSTANTIATE_INSTRUCTION(INSTRUCTION i, TYPE t1, TYPE t2) { return copy_instruction(i, {t1, t2}); }

FUNCTION_LIST INSTANTIATE_FUNCTIONS(FUNCTION_LIST l, TYPE t1, TYPE t2, SOURCE_LOCATION location) {
  const SUBSTITUTION s{t1, t2};
  return copy_list(l, xFUNCTION_LIST_CONS, [&](FUNCTION f) { return instantiate_constructor(f, s, location); });
}
