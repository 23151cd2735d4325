// Typing of values, both ways, and of the argument lists of calls, field
// updates and offers.
//
// COMPUTE_VALUE_TYPES leaves in every value its candidate types, never
// VOID_TYPE nor ANY_TYPE; a value whose error was reported at or below it
// gets the empty set.  RESOLVE_VALUE_TYPE stores the one chosen type and
// does what the choice decides below: the overload of a call, the NIL,
// INSERT or CONS functions of a brace list, the call a numeral stands for,
// the ".in"/".out" of a parameter in an "ensure" clause, the implicit
// UNEXPECTED exception of a field that some constructor lacks.
#include "checks/typing_support.h"
#include "expansion_binding/bind.h"
#include "expansion_binding/bind_table.h"

using namespace typing;

namespace {

bool in_ensure_clause() { return current_routine().in_ensure; }

const char *qualifier_word(QUALIFIER q) { return q == QUALIFIER_IN ? "in" : "out"; }

// --------------------------------------------------------------- upward

// "result": the routine's result type, inside an "ensure" clause only.
TYPE_SET compute_result_types(VALUE v) {
  if (!in_ensure_clause()) {
    REPORT(MSG_RESULT_OUTSIDE_ENSURE, v->V_RESULT.LOCATION);
    return EMPTY_TYPE_SET();
  }
  const TYPE_OPTION result = current_routine().result_type;
  if (result.TAG == TAG_ABSENT) {
    REPORT(MSG_RESULT_OUTSIDE_FUNCTION, v->V_RESULT.LOCATION);
    return EMPTY_TYPE_SET();
  }
  return single_type_set(result.TYPE);
}

// X, X.in, X.out: the declared type of X, whatever is reported about the
// qualifier.
TYPE_SET compute_variable_types(VALUE v) {
  const VARIABLE x = v->V_VARIABLE.VARIABLE;
  const QUALIFIER q = v->V_VARIABLE.QUALIFIER;
  const MODE m = x->BINDING->MODE;
  const SOURCE_LOCATION at = v->V_VARIABLE.LOCATION;
  const bool in_ensure = in_ensure_clause();
  if (q != QUALIFIER_NONE && !in_ensure) {
    REPORT(MSG_QUALIFIER_OUTSIDE_ENSURE, at, name_of(x), qualifier_word(q));
  } else if (q == QUALIFIER_IN && IS_OUT_MODE(m)) {
    REPORT(MSG_IMPROPER_QUALIFIER, at, "in", "out", name_of(x));
  } else if (q == QUALIFIER_OUT && IS_IN_MODE(m)) {
    REPORT(MSG_IMPROPER_QUALIFIER, at, "out", "in", name_of(x));
  } else if (q == QUALIFIER_NONE && in_ensure && m == MODE_IN_OUT) {
    REPORT(MSG_MISSING_IN_OUT_QUALIFIER, at, name_of(x));
  }
  return single_type_set(type_of(x));
}

// A [I]: the element types of A's array types, I being a NAT.
TYPE_SET compute_array_types(VALUE v) {
  const VALUE a = v->V_ARRAY.VALUE, i = v->V_ARRAY.INDEX;
  COMPUTE_VALUE_TYPES(a);
  COMPUTE_VALUE_TYPES(i);
  const TYPE_SET as = TYPES_OF_VALUE(a), is = TYPES_OF_VALUE(i);
  if (IS_EMPTY_TYPE_SET(as) || IS_EMPTY_TYPE_SET(is)) return EMPTY_TYPE_SET();
  if (!TYPE_SET_CONTAINS(nat_type(), is)) {
    REPORT(MSG_NON_NATURAL_INDEX, v->V_ARRAY.LOCATION);
    EXPLAIN_ARRAY_ACCESS_INDEX(a, i, is, nat_type());
    return EMPTY_TYPE_SET();
  }
  TYPE_LIST elements;
  SELECT_ARRAY_TYPES(types_of(as), ANY_TYPE(), elements);
  if (elements->TAG == TAG_NIL) {
    REPORT(MSG_NON_ARRAY_VALUE_ACCESS, v->V_ARRAY.LOCATION);
    EXPLAIN_NON_ARRAY_VALUE(v, as);
  }
  return SOME_TYPES(elements);
}

// A.F: the types of the field F of A's candidate types that have one.
TYPE_SET compute_field_types(VALUE v) {
  CHECK_OPTIONAL_EXCEPTION(v->V_FIELD.EXCEPTION);
  const VALUE a = v->V_FIELD.VALUE;
  COMPUTE_VALUE_TYPES(a);
  const TYPE_SET as = TYPES_OF_VALUE(a);
  if (IS_EMPTY_TYPE_SET(as)) return EMPTY_TYPE_SET();
  TYPE_LIST fields;
  SELECT_TYPES_WITH_FIELD(types_of(as), v->V_FIELD.VARIABLE, ANY_TYPE(), fields);
  if (fields->TAG == TAG_NIL) {
    REPORT(MSG_INCORRECT_FIELD_ACCESS, v->V_FIELD.LOCATION);
    EXPLAIN_FIELD_ACCESS(v, v->V_FIELD.VARIABLE, as);
  }
  return SOME_TYPES(fields);
}

// A.{F1 -> V1, ...}: those of A's types with a constructor that takes the
// updated fields.
TYPE_SET compute_update_types(VALUE v) {
  CHECK_OPTIONAL_EXCEPTION(v->V_UPDATE.EXCEPTION);
  const VALUE a = v->V_UPDATE.VALUE;
  COMPUTE_VALUE_TYPES(a);
  const bool fields_typed = COMPUTE_ARGUMENT_TYPES(v->V_UPDATE.ARGUMENTS);
  const TYPE_SET as = TYPES_OF_VALUE(a);
  if (IS_EMPTY_TYPE_SET(as) || !fields_typed) return EMPTY_TYPE_SET();
  const TYPE_LIST updatable = SELECT_UPDATABLE_TYPES(types_of(as), v->V_UPDATE.ARGUMENTS);
  if (updatable->TAG == TAG_NIL) {
    REPORT(MSG_INCORRECT_FIELD_UPDATE, v->V_UPDATE.LOCATION);
    EXPLAIN_FIELD_UPDATE(v, v->V_UPDATE.ARGUMENTS, as);
  }
  return SOME_TYPES(updatable);
}

// A of T: T, when A has it or a chain of conversion functions leads to it;
// in the second case V becomes the call of those functions.
TYPE_SET compute_coercion_types(VALUE v) {
  const VALUE a = v->V_COERCION.VALUE;
  const TYPE t = v->V_COERCION.TYPE;
  COMPUTE_VALUE_TYPES(a);
  const TYPE_SET as = TYPES_OF_VALUE(a);
  if (IS_EMPTY_TYPE_SET(as)) return EMPTY_TYPE_SET();
  TYPE_SET s;
  VALUE coerced;
  COERCE_VALUE(a, t, v->V_COERCION.LOCATION, s, coerced);
  if (IS_EMPTY_TYPE_SET(s)) {
    REPORT(MSG_OF_INCORRECT_TYPE, v->V_COERCION.LOCATION);
    EXPLAIN_OF_VALUE_TYPE(v, t, as);
  } else if (coerced->TAG == TAG_V_CALL) {
    SET_V_CALL(v, coerced->V_CALL.FUNCTION, coerced->V_CALL.ARGUMENTS, coerced->V_CALL.TYPES,
               coerced->V_CALL.LOCATION);
  }
  return s;
}

// What a brace list lacks, for the explanation of message 169.
const char *missing_value_constructors(bool empty, bool nil_found) {
  if (empty) return "NIL function";
  return nil_found ? "INSERT or CONS function" : "NIL and no INSERT or CONS functions";
}

// {V1, ..., Vn}: the types that a NIL and an INSERT or a CONS can build
// from elements of the types common to all.
TYPE_SET compute_list_types(VALUE v) {
  const TYPE_SET acc =
      common_element_types(v->V_LIST.ELEMENTS, COMPUTE_VALUE_TYPES, TYPES_OF_VALUE,
                           [v](uint32_t position, TYPE_SET element, TYPE_SET before) {
                             REPORT(MSG_LIST_ELEMENT_INCORRECT_TYPE, v->V_LIST.LOCATION);
                             EXPLAIN_VALUE_ELEMENT_TYPE(v, position, element, before);
                           });
  if (IS_EMPTY_TYPE_SET(acc)) return acc;
  const bool empty = v->V_LIST.ELEMENTS->TAG == TAG_NIL;
  bool nil_found;
  const TYPE_SET inserts = COMPUTE_BRACE_LIST_TYPES(acc, empty, NAME_INSERT(), nil_found);
  const TYPE_SET conses = COMPUTE_BRACE_LIST_TYPES(acc, empty, NAME_CONS(), nil_found);
  const TYPE_SET s =
      SOME_TYPES(TYPE_LIST_UNION(types_of(inserts), types_of(conses), COMPARISON_BINDING));
  if (IS_EMPTY_TYPE_SET(s)) {
    REPORT(MSG_MISSING_CONSTRUCTORS, v->V_LIST.LOCATION, "value");
    EXPLAIN_MISSING_VALUE_CONSTRUCTORS(v, missing_value_constructors(empty, nil_found), acc);
  }
  return s;
}

// ------------------------------------------------------------- downward

// A plain parameter in an "ensure" clause: an "in" one denotes its value at
// the call, an "out" one its value at the return.
void resolve_variable(VALUE v) {
  if (v->V_VARIABLE.QUALIFIER != QUALIFIER_NONE || !in_ensure_clause()) return;
  const MODE m = v->V_VARIABLE.VARIABLE->BINDING->MODE;
  if (IS_IN_MODE(m)) SET_V_VARIABLE_QUALIFIER(v, QUALIFIER_IN);
  if (IS_OUT_MODE(m)) SET_V_VARIABLE_QUALIFIER(v, QUALIFIER_OUT);
}

// An unsigned numeral as the call of its constant functions, which it
// stands for wherever it has a type of theirs.
CALL_SITE numeral_call(SPELLING digits) {
  return CALL_SITE{xFUNCTION(digits, nullptr), xJUNCTION_LIST_NIL(), xARGUMENT_LIST_NIL(),
                   false, false, false, false, "value", ABSENT_VARIABLE()};
}

// The operand A of an array access, field access or field update fits
// several of its candidate types (FITTING).  The ambiguity comes from a call:
// A itself (or a numeral that names constant functions), or the call below
// A when A accesses or updates an operand that fits several types in turn
// (G.Y.X, with G overloaded on its result).  Resolving that call against all
// the types that fit reports it with the overloads that fit (message 86);
// otherwise the call would stay unbound, or the numeral untyped, in a
// program that passes.
void resolve_ambiguous_operand(VALUE a, TYPE_LIST fitting) {
  if (fitting->TAG == TAG_NIL) return;
  TYPE_LIST ignored;
  switch (a->TAG) {
  case TAG_V_CALL:
    RESOLVE_CALL(CALL_OF_VALUE(a), ABSENT_FUNCTION(), SOME_TYPES(fitting));
    return;
  case TAG_V_CONSTANT: {
    const CONSTANT k = a->V_CONSTANT.CONSTANT;
    if (k.TAG == TAG_K_NATURAL)
      RESOLVE_CALL(numeral_call(k.K_NATURAL.DIGITS), ABSENT_FUNCTION(), SOME_TYPES(fitting));
    if (k.TAG == TAG_K_REAL && k.K_REAL.SIGN.TAG == TAG_ABSENT)
      RESOLVE_CALL(numeral_call(k.K_REAL.DIGITS), ABSENT_FUNCTION(), SOME_TYPES(fitting));
    return;
  }
  case TAG_V_ARRAY: {
    const VALUE b = a->V_ARRAY.VALUE;
    resolve_ambiguous_operand(
        b, SELECT_ARRAY_TYPES(types_of(TYPES_OF_VALUE(b)), SOME_TYPES(fitting), ignored));
    return;
  }
  case TAG_V_FIELD: {
    const VALUE b = a->V_FIELD.VALUE;
    resolve_ambiguous_operand(b, SELECT_TYPES_WITH_FIELD(types_of(TYPES_OF_VALUE(b)),
                                                         a->V_FIELD.VARIABLE,
                                                         SOME_TYPES(fitting), ignored));
    return;
  }
  case TAG_V_UPDATE: resolve_ambiguous_operand(a->V_UPDATE.VALUE, fitting); return;
  case TAG_V_RESULT:
  case TAG_V_VARIABLE:
  case TAG_V_COERCION:
  case TAG_V_LIST: return;
  }
  MOLVEN_LIB_UNREACHEABLE();
}

void resolve_array(VALUE v, TYPE t) {
  RESOLVE_VALUE_TYPE(v->V_ARRAY.INDEX, nat_type(), ABSENT_FUNCTION());
  const VALUE a = v->V_ARRAY.VALUE;
  if (TYPES_OF_VALUE(a).TAG != TAG_SOME_TYPES) return;
  TYPE_LIST elements;
  const TYPE_LIST arrays =
      SELECT_ARRAY_TYPES(types_of(TYPES_OF_VALUE(a)), single_type_set(t), elements);
  if (is_single(arrays)) {
    RESOLVE_VALUE_TYPE(a, arrays->HEAD, ABSENT_FUNCTION());
  } else {
    resolve_ambiguous_operand(a, arrays);
  }
}

// Message 123, at the access or update AT, once per type that lacks "with
// get" (GET) or "with set": the flag is set after the message.
void require_with_clause(TYPE t, bool get, SOURCE_LOCATION at) {
  const TYPE_BINDING b = t->BINDING;
  if (get ? b->WITH_GET : b->WITH_SET) return;
  REPORT(MSG_LACKS_WITH_FOR_FIELD, at, name_of(t), get ? "get" : "set",
         get ? "accesses" : "updates");
  if (get) {
    b->WITH_GET = true;
  } else {
    b->WITH_SET = true;
  }
}

void resolve_field(VALUE v, TYPE t) {
  const VALUE a = v->V_FIELD.VALUE;
  if (TYPES_OF_VALUE(a).TAG != TAG_SOME_TYPES) return;
  TYPE_LIST fields;
  const TYPE_LIST owners = SELECT_TYPES_WITH_FIELD(types_of(TYPES_OF_VALUE(a)), v->V_FIELD.VARIABLE,
                                                   single_type_set(t), fields);
  if (!is_single(owners)) {
    resolve_ambiguous_operand(a, owners);
    return;
  }
  const TYPE r = owners->HEAD;
  const VARIABLE_LIST field = xVARIABLE_LIST_CONS(v->V_FIELD.VARIABLE, xVARIABLE_LIST_NIL());
  const bool total = ALL_CONSTRUCTORS_HAVE_FIELDS(r->BINDING->CONSTRUCTORS, field);
  if (v->V_FIELD.EXCEPTION.TAG == TAG_PRESENT && total) {
    REPORT(MSG_FIELD_MAY_NOT_RAISE, v->V_FIELD.LOCATION, "access");
    EXPLAIN_SUPERFLUOUS_EXCEPTION(v->V_FIELD.EXCEPTION.EVENT, v, a, r, field);
  } else if (v->V_FIELD.EXCEPTION.TAG == TAG_ABSENT && !total) {
    v->V_FIELD.EXCEPTION = PRESENT_EVENT(GET_UNEXPECTED_EVENT());
  }
  RESOLVE_VALUE_TYPE(a, r, ABSENT_FUNCTION());
  require_with_clause(r, true, v->V_FIELD.LOCATION);
}

void resolve_update(VALUE v, TYPE t) {
  const ARGUMENT_LIST fields = v->V_UPDATE.ARGUMENTS;
  const VARIABLE_LIST names = LEADING_NAMED_FORMALS(fields);
  const FUNCTION_LIST constructors = t->BINDING->CONSTRUCTORS;
  const bool total = ALL_CONSTRUCTORS_HAVE_FIELDS(constructors, names);
  if (v->V_UPDATE.EXCEPTION.TAG == TAG_PRESENT && total) {
    REPORT(MSG_FIELD_MAY_NOT_RAISE, v->V_UPDATE.LOCATION, "update");
    EXPLAIN_SUPERFLUOUS_EXCEPTION(v->V_UPDATE.EXCEPTION.EVENT, v, v->V_UPDATE.VALUE, t, names);
  } else if (v->V_UPDATE.EXCEPTION.TAG == TAG_ABSENT && !total) {
    v->V_UPDATE.EXCEPTION = PRESENT_EVENT(GET_UNEXPECTED_EVENT());
  }
  for (const ARGUMENT &field : fields) {
    if (field.TAG != TAG_A_VALUE || field.A_VALUE.FORMAL.TAG != TAG_PRESENT) continue;
    TYPE_OPTION field_type;
    FIND_FIELD_TYPE(constructors, field.A_VALUE.FORMAL.VARIABLE, ANY_TYPE(), field_type);
    if (field_type.TAG == TAG_PRESENT)
      RESOLVE_VALUE_TYPE(field.A_VALUE.VALUE, field_type.TYPE, ABSENT_FUNCTION());
  }
  RESOLVE_VALUE_TYPE(v->V_UPDATE.VALUE, t, ABSENT_FUNCTION());
  if (fields->TAG == TAG_CONS) require_with_clause(t, false, v->V_UPDATE.LOCATION);
}

// A call of the node's function F without arguments, of type T: the NIL
// operand with which INSERT and CONS candidates are chosen.
ARGUMENT nil_operand(FUNCTION nil, TYPE t) {
  return A_VALUE(ABSENT_VARIABLE(),
                 xV_CALL(nil, xJUNCTION_LIST_NIL(), xARGUMENT_LIST_NIL(), false, false, false,
                         false, false, single_type_set(t), NO_LOCATION()));
}

// {V1, ..., Vn} of type T: built from the first NIL of type T by INSERT
// when the type has one (sets, sorted lists), else by CONS.
void resolve_list(VALUE v, TYPE t) {
  const FUNCTION_LIST nils = functions_yielding(v->V_LIST.NIL, xARGUMENT_LIST_NIL(), t);
  if (nils->TAG == TAG_CONS) v->V_LIST.NIL->BINDING = nils->HEAD->BINDING;
  const VALUE_LIST elements = v->V_LIST.ELEMENTS;
  if (elements->TAG == TAG_NIL) return;
  const ARGUMENT_LIST operands =
      xARGUMENT_LIST_CONS(A_VALUE(ABSENT_VARIABLE(), elements->HEAD),
                          xARGUMENT_LIST_CONS(nil_operand(v->V_LIST.NIL, t), xARGUMENT_LIST_NIL()));
  const FUNCTION_LIST inserts = functions_yielding(v->V_LIST.INSERT, operands, t);
  const FUNCTION_LIST conses =
      FUNCTIONS_WITHOUT_PROFILE_IN(functions_yielding(v->V_LIST.CONS, operands, t), inserts);
  const FUNCTION_LIST candidates = FUNCTION_LIST_UNION(inserts, conses, COMPARISON_BINDING);
  if (FUNCTION_LIST_LENGTH(inserts) + FUNCTION_LIST_LENGTH(conses) >= 2) {
    REPORT(MSG_AMBIGUOUS_BRACE_LIST, v->V_LIST.LOCATION, "value");
    EXPLAIN_AMBIGUOUS_VALUE_LIST(v, candidates);
    return;
  }
  FUNCTION builder;
  if (inserts->TAG == TAG_CONS) {
    builder = v->V_LIST.INSERT;
    builder->BINDING = inserts->HEAD->BINDING;
  } else if (conses->TAG == TAG_CONS) {
    builder = v->V_LIST.CONS;
    builder->BINDING = conses->HEAD->BINDING;
  } else {
    return;
  }
  RESOLVE_VALUE_LIST_TYPES(elements, type_of(builder->BINDING->PARAMETERS->HEAD));
}

TYPE_SET compute_value_types(VALUE v) {
  switch (v->TAG) {
  case TAG_V_CONSTANT: return COMPUTE_CONSTANT_TYPES(v->V_CONSTANT.CONSTANT);
  case TAG_V_RESULT: return compute_result_types(v);
  case TAG_V_VARIABLE: return compute_variable_types(v);
  case TAG_V_ARRAY: return compute_array_types(v);
  case TAG_V_FIELD: return compute_field_types(v);
  case TAG_V_UPDATE: return compute_update_types(v);
  case TAG_V_COERCION: return compute_coercion_types(v);
  case TAG_V_CALL: return COMPUTE_CALL_TYPES(CALL_OF_VALUE(v), ANY_TYPE());
  case TAG_V_LIST: return compute_list_types(v);
  }
  MOLVEN_LIB_UNREACHEABLE();
}

} // namespace

// ------------------------------------------------------------------ entries

void COMPUTE_VALUE_TYPES(VALUE v) { SET_VALUE_TYPES(v, compute_value_types(v)); }

void RESOLVE_VALUE_TYPE(VALUE v, TYPE t, FUNCTION_OPTION fo) {
  SET_VALUE_TYPES(v, single_type_set(t));
  switch (v->TAG) {
  case TAG_V_CONSTANT: RESOLVE_CONSTANT_VALUE(v, t); return;
  case TAG_V_RESULT: return;
  case TAG_V_VARIABLE: resolve_variable(v); return;
  case TAG_V_ARRAY: resolve_array(v, t); return;
  case TAG_V_FIELD: resolve_field(v, t); return;
  case TAG_V_UPDATE: resolve_update(v, t); return;
  case TAG_V_COERCION: RESOLVE_VALUE_TYPE(v->V_COERCION.VALUE, t, ABSENT_FUNCTION()); return;
  case TAG_V_CALL: RESOLVE_CALL(CALL_OF_VALUE(v), fo, single_type_set(t)); return;
  case TAG_V_LIST: resolve_list(v, t); return;
  }
  MOLVEN_LIB_UNREACHEABLE();
}

bool CHECK_VALUE_AGAINST(VALUE v, TYPE t) {
  COMPUTE_VALUE_TYPES(v);
  const TYPE_SET s = TYPES_OF_VALUE(v);
  if (IS_EMPTY_TYPE_SET(s)) return true;
  if (!TYPE_SET_CONTAINS(t, s)) return false;
  RESOLVE_VALUE_TYPE(v, t, ABSENT_FUNCTION());
  return true;
}

void CHECK_CONDITION_TYPE(VALUE v, EVENT_OPTION e, SOURCE_LOCATION l, const char *keyword) {
  CHECK_OPTIONAL_EXCEPTION(e);
  if (CHECK_VALUE_AGAINST(v, bool_type())) return;
  REPORT(MSG_CONDITION_INCORRECT_TYPE, l, keyword);
  EXPLAIN_CONDITION(v, TYPES_OF_VALUE(v), keyword);
}

void CHECK_ARRAY_ASSIGNMENT_TYPES(const char *context, VARIABLE x, VALUE i, VALUE v,
                                  SOURCE_LOCATION l) {
  const SCHEME &scheme = type_of(x)->BINDING->SCHEME;
  if (scheme.TAG != TAG_SCHEME_ARRAY) {
    REPORT(MSG_NON_ARRAY_VARIABLE_ACCESS, x->NAME.LOCATION);
    EXPLAIN_NON_ARRAY_VARIABLE(context, x, i, v);
    return;
  }
  const TYPE element = scheme.SCHEME_ARRAY.TYPE;
  if (!CHECK_VALUE_AGAINST(i, nat_type())) {
    REPORT(MSG_NON_NATURAL_INDEX, l);
    EXPLAIN_ARRAY_ASSIGNMENT_INDEX(context, x, i, v, TYPES_OF_VALUE(i), nat_type());
  }
  if (!CHECK_VALUE_AGAINST(v, element)) {
    REPORT(MSG_ARRAY_ASSIGNED_INCORRECT_TYPE, l);
    EXPLAIN_ARRAY_ASSIGNMENT_TYPE(context, x, i, v, element);
  }
}

bool COMPUTE_ARGUMENT_TYPES(ARGUMENT_LIST arguments) {
  bool typed = true;
  for (const ARGUMENT &a : arguments) {
    switch (a.TAG) {
    case TAG_A_VALUE:
      COMPUTE_VALUE_TYPES(a.A_VALUE.VALUE);
      if (IS_EMPTY_TYPE_SET(TYPES_OF_VALUE(a.A_VALUE.VALUE))) typed = false;
      break;
    case TAG_A_PATTERN:
      COMPUTE_PATTERN_TYPES(a.A_PATTERN.PATTERN);
      if (IS_EMPTY_TYPE_SET(TYPES_OF_PATTERN(a.A_PATTERN.PATTERN))) typed = false;
      break;
    case TAG_A_RESULT:
    case TAG_A_VALUE_RESULT: break;
    }
  }
  return typed;
}

void RESOLVE_ARGUMENT_TYPES(ARGUMENT_LIST arguments, VARIABLE_LIST formals, FUNCTION_OPTION fo) {
  REMAINING_VARIABLES remaining(formals);
  for (const ARGUMENT &a : arguments) {
    const VARIABLE formal = MATCH_ARGUMENT_FORMAL(remaining, a);
    if (formal == nullptr) impossible("typing_values.cpp", __LINE__);
    RESOLVE_ARGUMENT_TYPE(type_of(formal), fo, a);
  }
}

void RESOLVE_ARGUMENT_TYPE(TYPE t, FUNCTION_OPTION fo, ARGUMENT a) {
  switch (a.TAG) {
  case TAG_A_VALUE: RESOLVE_VALUE_TYPE(a.A_VALUE.VALUE, t, fo); return;
  case TAG_A_PATTERN: RESOLVE_PATTERN_TYPE(a.A_PATTERN.PATTERN, t, fo); return;
  case TAG_A_RESULT:
  case TAG_A_VALUE_RESULT: return;
  }
  MOLVEN_LIB_UNREACHEABLE();
}
