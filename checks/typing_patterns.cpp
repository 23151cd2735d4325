// Typing of patterns, both ways, and of the patterns of a "case" against
// its values.
//
// As for values, COMPUTE_PATTERN_TYPES leaves the candidate types in the
// node (ANY_TYPE for a wildcard without type, which fits any value) and
// RESOLVE_PATTERN_TYPE the chosen one.  Brace lists in patterns are always
// taken apart by CONS; an ambiguous brace pattern is reported and still
// resolved with the first CONS that fits.
#include "checks/typing_support.h"

using namespace typing;

namespace {

// X as Q: X's type, which Q must admit.
TYPE_SET compute_as_types(PATTERN p) {
  const PATTERN q = p->D_AS.PATTERN;
  const VARIABLE x = p->D_AS.VARIABLE;
  COMPUTE_PATTERN_TYPES(q);
  const TYPE_SET qs = TYPES_OF_PATTERN(q);
  if (IS_EMPTY_TYPE_SET(qs)) return qs;
  if (TYPE_SET_CONTAINS(type_of(x), qs)) return single_type_set(type_of(x));
  REPORT(MSG_AS_INCORRECT_TYPE, p->D_AS.LOCATION);
  EXPLAIN_AS_PATTERN_TYPE(p, x, qs);
  return EMPTY_TYPE_SET();
}

// Q of T: T, directly or through conversion functions (then P becomes
// their call).
TYPE_SET compute_coercion_types(PATTERN p) {
  const PATTERN q = p->D_COERCION.PATTERN;
  const TYPE t = p->D_COERCION.TYPE;
  COMPUTE_PATTERN_TYPES(q);
  const TYPE_SET qs = TYPES_OF_PATTERN(q);
  if (IS_EMPTY_TYPE_SET(qs)) return qs;
  TYPE_SET s;
  PATTERN coerced;
  COERCE_PATTERN(q, t, p->D_COERCION.LOCATION, s, coerced);
  if (IS_EMPTY_TYPE_SET(s)) {
    REPORT(MSG_OF_INCORRECT_TYPE, p->D_COERCION.LOCATION);
    EXPLAIN_OF_PATTERN_TYPE(p, t, qs);
  } else if (coerced->TAG == TAG_D_CALL) {
    SET_D_CALL(p, coerced->D_CALL.FUNCTION, coerced->D_CALL.ARGUMENTS, coerced->D_CALL.TYPES,
               coerced->D_CALL.LOCATION);
  }
  return s;
}

// Q where V: Q's types, V being a BOOL (resolved with Q).
TYPE_SET compute_condition_types(PATTERN p) {
  const PATTERN q = p->D_CONDITION.PATTERN;
  const VALUE v = p->D_CONDITION.CONDITION;
  COMPUTE_PATTERN_TYPES(q);
  COMPUTE_VALUE_TYPES(v);
  const TYPE_SET qs = TYPES_OF_PATTERN(q), vs = TYPES_OF_VALUE(v);
  if (IS_EMPTY_TYPE_SET(qs) || IS_EMPTY_TYPE_SET(vs)) return EMPTY_TYPE_SET();
  if (TYPE_SET_CONTAINS(bool_type(), vs)) return qs;
  REPORT(MSG_WHERE_CONDITION_INCORRECT_TYPE, p->D_CONDITION.LOCATION);
  EXPLAIN_WHERE_CONDITION(p, vs);
  return EMPTY_TYPE_SET();
}

const char *missing_pattern_constructors(bool empty, bool nil_found) {
  if (empty) return "NIL function";
  return nil_found ? "CONS function" : "NIL and CONS functions";
}

// {P1, ..., Pn}: the types that a NIL and a CONS can build from elements of
// the types common to all.
TYPE_SET compute_list_types(PATTERN p) {
  const TYPE_SET acc =
      common_element_types(p->D_LIST.ELEMENTS, COMPUTE_PATTERN_TYPES, TYPES_OF_PATTERN,
                           [p](uint32_t position, TYPE_SET element, TYPE_SET before) {
                             REPORT(MSG_LIST_ELEMENT_INCORRECT_TYPE, p->D_LIST.LOCATION);
                             EXPLAIN_PATTERN_ELEMENT_TYPE(p, position, element, before);
                           });
  if (IS_EMPTY_TYPE_SET(acc)) return acc;
  const bool empty = p->D_LIST.ELEMENTS->TAG == TAG_NIL;
  bool nil_found;
  const TYPE_SET s = COMPUTE_BRACE_LIST_TYPES(acc, empty, NAME_CONS(), nil_found);
  if (IS_EMPTY_TYPE_SET(s)) {
    REPORT(MSG_MISSING_CONSTRUCTORS, p->D_LIST.LOCATION, "pattern");
    EXPLAIN_MISSING_PATTERN_CONSTRUCTORS(p, missing_pattern_constructors(empty, nil_found), acc);
  }
  return s;
}

TYPE_SET compute_pattern_types(PATTERN p) {
  switch (p->TAG) {
  case TAG_D_ANY:
    return p->D_ANY.OPTIONAL_TYPE.TAG == TAG_PRESENT ? single_type_set(p->D_ANY.OPTIONAL_TYPE.TYPE)
                                                     : ANY_TYPE();
  case TAG_D_CONSTANT: return COMPUTE_CONSTANT_TYPES(p->D_CONSTANT.CONSTANT);
  case TAG_D_VARIABLE: return single_type_set(type_of(p->D_VARIABLE.VARIABLE));
  case TAG_D_AS: return compute_as_types(p);
  case TAG_D_COERCION: return compute_coercion_types(p);
  case TAG_D_CONDITION: return compute_condition_types(p);
  case TAG_D_CALL: return COMPUTE_CALL_TYPES(CALL_OF_PATTERN(p), ANY_TYPE());
  case TAG_D_LIST: return compute_list_types(p);
  }
  MOLVEN_LIB_UNREACHEABLE();
}

// {P1, ..., Pn} of type T: matched by the first NIL of type T and the first
// CONS that takes P1 and that NIL.
void resolve_list(PATTERN p, TYPE t) {
  const FUNCTION nil = p->D_LIST.NIL;
  const FUNCTION_LIST nils = functions_yielding(nil, xARGUMENT_LIST_NIL(), t);
  if (nils->TAG == TAG_CONS) nil->BINDING = nils->HEAD->BINDING;
  const PATTERN_LIST elements = p->D_LIST.ELEMENTS;
  if (elements->TAG == TAG_NIL) return;
  const PATTERN nil_call = xD_CALL(nil, xARGUMENT_LIST_NIL(), false, false, false, false,
                                   single_type_set(t), NO_LOCATION());
  const ARGUMENT_LIST operands = xARGUMENT_LIST_CONS(
      A_PATTERN(ABSENT_VARIABLE(), elements->HEAD),
      xARGUMENT_LIST_CONS(A_PATTERN(ABSENT_VARIABLE(), nil_call), xARGUMENT_LIST_NIL()));
  const FUNCTION_LIST conses = functions_yielding(p->D_LIST.CONS, operands, t);
  if (conses->TAG == TAG_NIL) return;
  if (conses->TAIL->TAG == TAG_CONS) {
    REPORT(MSG_AMBIGUOUS_BRACE_LIST, p->D_LIST.LOCATION, "pattern");
    EXPLAIN_AMBIGUOUS_PATTERN_LIST(p, conses);
  }
  p->D_LIST.CONS->BINDING = conses->HEAD->BINDING;
  RESOLVE_PATTERN_LIST_TYPES(elements, type_of(conses->HEAD->BINDING->PARAMETERS->HEAD));
}

// The pattern P at its place (FIRST, LAST) in a tuple matched against V.
void check_case_pattern_type(PATTERN p, VALUE v, bool first, bool last) {
  COMPUTE_PATTERN_TYPES(p);
  const TYPE_SET ps = TYPES_OF_PATTERN(p), vs = TYPES_OF_VALUE(v);
  if (IS_EMPTY_TYPE_SET(ps) || IS_EMPTY_TYPE_SET(vs)) return;
  const TYPE_SET common = TYPE_SET_INTERSECTION(ps, vs);
  if (IS_EMPTY_TYPE_SET(common)) {
    REPORT(MSG_CASE_PATTERN_INCORRECT_TYPE, LOCATION_OF_PATTERN(p));
    EXPLAIN_CASE_PATTERN_TYPE(v, p, first, last, vs, ps);
  }
  // With several types left (the value was ambiguous), P stays unresolved.
  if (const TYPE t = SINGLE_TYPE(common)) RESOLVE_PATTERN_TYPE(p, t, ABSENT_FUNCTION());
}

// One alternative of a branch: a tuple of patterns, one per value.
void check_pattern_tuple_types(PATTERN_LIST tuple, VALUE_LIST values) {
  bool first = true;
  for (; tuple->TAG == TAG_CONS && values->TAG == TAG_CONS; tuple = tuple->TAIL) {
    check_case_pattern_type(tuple->HEAD, values->HEAD, first, values->TAIL->TAG == TAG_NIL);
    values = values->TAIL;
    first = false;
  }
}

} // namespace

void COMPUTE_PATTERN_TYPES(PATTERN p) { SET_PATTERN_TYPES(p, compute_pattern_types(p)); }

void RESOLVE_PATTERN_TYPE(PATTERN p, TYPE t, FUNCTION_OPTION fo) {
  SET_PATTERN_TYPES(p, single_type_set(t));
  switch (p->TAG) {
  case TAG_D_ANY:
  case TAG_D_VARIABLE: return;
  case TAG_D_CONSTANT: RESOLVE_CONSTANT_PATTERN(p, t); return;
  case TAG_D_AS: RESOLVE_PATTERN_TYPE(p->D_AS.PATTERN, t, ABSENT_FUNCTION()); return;
  case TAG_D_COERCION: RESOLVE_PATTERN_TYPE(p->D_COERCION.PATTERN, t, ABSENT_FUNCTION()); return;
  case TAG_D_CONDITION:
    RESOLVE_PATTERN_TYPE(p->D_CONDITION.PATTERN, t, ABSENT_FUNCTION());
    RESOLVE_VALUE_TYPE(p->D_CONDITION.CONDITION, bool_type(), ABSENT_FUNCTION());
    return;
  case TAG_D_CALL: RESOLVE_CALL(CALL_OF_PATTERN(p), fo, single_type_set(t)); return;
  case TAG_D_LIST: resolve_list(p, t); return;
  }
  MOLVEN_LIB_UNREACHEABLE();
}

void CHECK_CASE_PATTERN_TYPES(PATTERN_LIST_LIST_LIST patterns, VALUE_LIST values) {
  for (PATTERN_LIST_LIST alternatives : patterns)
    for (PATTERN_LIST tuple : alternatives) check_pattern_tuple_types(tuple, values);
}
