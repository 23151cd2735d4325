// Type checking: the phase entry, the walk over modules, type definitions
// and routines, and the checks of event channels that the other typing
// files share.
//
// Each module is checked in this order: its types (in the dependency order
// that the type-kind computation left), with the range bounds, predicate
// conditions and "with" functions of each; its functions; its processes.
// Before the clauses and the body of a routine the routine context is set,
// which tells value typing whether "result" and ".in"/".out" are allowed and
// what the routine returns, and tells overload resolution whether a missing
// function is to be blamed on a type of the "with" clause being checked.
#include "checks/checks.h"
#include "checks/typing_support.h"
#include "expansion_binding/bind.h"
#include "expansion_binding/bind_table.h"
#include "front_end/semantic_frame.h"

using namespace typing;

namespace {

void check_function_list_types(FUNCTION_LIST functions, TYPE_OPTION owner);

void leave_routine() {
  SET_ROUTINE_CONTEXT(false, ABSENT_TYPE(), ABSENT_TYPE(), ABSENT_FUNCTION());
}

void check_guarantee_types(GUARANTEE_LIST l, const char *keyword) {
  for (const GUARANTEE &g : l) CHECK_CONDITION_TYPE(g.CONDITION, g.EXCEPTION, g.LOCATION, keyword);
}

// ------------------------------------------------------ type definitions

// The value of a bound of a range of BASE, as an unsigned 64-bit number
// ordered as BASE orders it (characters by unsigned code, integers by
// sign).
int64_t range_bound_value(CONSTANT k, TYPE base) {
  if (same_declaration(base, char_type())) return CHARACTER_CONSTANT_VALUE(k);
  if (same_declaration(base, nat_type())) return NATURAL_CONSTANT_VALUE(k);
  return INTEGER_CONSTANT_VALUE(k);
}

// The literal K itself denotes a value of BASE: a character for CHAR, a
// natural numeral (or one signed "+") for NAT, a natural or signed one for
// INT.  A numeral that is a CHAR or a NAT only as the call of a constant or
// sign function has no value here, so it is no bound.
bool is_literal_of(CONSTANT k, TYPE base) {
  if (same_declaration(base, char_type())) return k.TAG == TAG_K_CHARACTER;
  if (same_declaration(base, nat_type()))
    return k.TAG == TAG_K_NATURAL ||
           (k.TAG == TAG_K_INTEGER && k.K_INTEGER.SIGN.TEXT == SYMBOL_PLUS());
  return k.TAG == TAG_K_NATURAL || k.TAG == TAG_K_INTEGER;
}

// A bound of a range of BASE: BASE is among its candidate types, and the
// literal has a value of BASE.
bool is_range_bound(CONSTANT k, TYPE base) {
  return TYPE_SET_CONTAINS(base, COMPUTE_CONSTANT_TYPES(k)) && is_literal_of(k, base);
}

// "range LOWER .. UPPER of BASE": a base type that can be counted, bounds of
// that type, and a range that is not empty.
void check_range_definition(TYPE t, const SCHEME &scheme) {
  TYPE base = scheme.SCHEME_RANGE.TYPE;
  if (!same_declaration(base, char_type()) && !same_declaration(base, nat_type()) &&
      !same_declaration(base, int_type())) {
    REPORT(MSG_FORBIDDEN_RANGE_TYPE, base->NAME.LOCATION, name_of(base));
    return;
  }
  bool bounds_typed = true;
  if (!is_range_bound(scheme.SCHEME_RANGE.LOWER, base)) {
    REPORT(MSG_RANGE_BOUND_INCORRECT_TYPE, t->NAME.LOCATION, "lower");
    bounds_typed = false;
  }
  if (!is_range_bound(scheme.SCHEME_RANGE.UPPER, base)) {
    REPORT(MSG_RANGE_BOUND_INCORRECT_TYPE, t->NAME.LOCATION, "upper");
    bounds_typed = false;
  }
  if (bounds_typed && range_bound_value(scheme.SCHEME_RANGE.LOWER, base) >
                          range_bound_value(scheme.SCHEME_RANGE.UPPER, base))
    REPORT(MSG_EMPTY_RANGE, t->NAME.LOCATION, name_of(t));
}

// "X : BASE where V": V is a BOOL.
void check_predicate_definition(const SCHEME &scheme) {
  VALUE condition = scheme.SCHEME_PREDICATE.CONDITION;
  COMPUTE_VALUE_TYPES(condition);
  TYPE_SET s = TYPES_OF_VALUE(condition);
  if (IS_EMPTY_TYPE_SET(s)) return;
  if (TYPE_SET_CONTAINS(bool_type(), s)) {
    RESOLVE_VALUE_TYPE(condition, bool_type(), ABSENT_FUNCTION());
  } else {
    REPORT(MSG_WHERE_CONDITION_INCORRECT_TYPE, LOCATION_OF_VALUE(condition));
  }
}

void check_type_definition(TYPE t) {
  const SCHEME &scheme = t->BINDING->SCHEME;
  switch (scheme.TAG) {
  case TAG_SCHEME_RANGE: check_range_definition(t, scheme); break;
  case TAG_SCHEME_PREDICATE: check_predicate_definition(scheme); break;
  case TAG_SCHEME_GENERAL:
  case TAG_SCHEME_LIST:
  case TAG_SCHEME_SORTED_LIST:
  case TAG_SCHEME_SET:
  case TAG_SCHEME_ARRAY: break;
  }
  check_function_list_types(t->BINDING->WITH_FUNCTIONS, PRESENT_TYPE(t));
}

// --------------------------------------------------------------- routines

// The clauses, exception parameters and body of each function, each in its
// routine context; OWNER is the type whose "with" clause lists them.
void check_function_list_types(FUNCTION_LIST functions, TYPE_OPTION owner) {
  for (FUNCTION function : functions) {
    const FUNCTION_BINDING f = function->BINDING;
    const FUNCTION_OPTION current =
        owner.TAG == TAG_PRESENT ? PRESENT_FUNCTION(function) : ABSENT_FUNCTION();
    SET_ROUTINE_CONTEXT(false, f->RESULT_TYPE, owner, current);
    check_guarantee_types(f->REQUIRE, "require");
    SET_ROUTINE_CONTEXT(true, f->RESULT_TYPE, owner, current);
    check_guarantee_types(f->ENSURE, "ensure");
    SET_ROUTINE_CONTEXT(false, f->RESULT_TYPE, owner, current);
    CHECK_EVENT_LIST_CHANNELS(f->EVENTS, true);
    CHECK_INSTRUCTION_TYPES(f->BODY);
    leave_routine();
  }
}

// The clauses and body of each process; its parameters are not looked at.
void check_process_list_types(PROCESS_LIST processes) {
  for (PROCESS process : processes) {
    const PROCESS_BINDING p = process->BINDING;
    check_guarantee_types(p->REQUIRE, "require");
    SET_ROUTINE_CONTEXT(true, ABSENT_TYPE(), ABSENT_TYPE(), ABSENT_FUNCTION());
    check_guarantee_types(p->ENSURE, "ensure");
    leave_routine();
    CHECK_BEHAVIOUR_TYPES(p->BODY);
  }
}

void check_module_types(MODULE m) {
  const MODULE_BINDING b = m->BINDING;
  for (TYPE t : b->TYPES) check_type_definition(t);
  check_function_list_types(b->FUNCTIONS, ABSENT_TYPE());
  check_process_list_types(b->PROCESSES);
}

} // namespace

TYPING_SURVEY CHECK_TYPES() {
  leave_routine();
  const TYPING_RUN run;
  for (MODULE m : PROGRAM_MODULE_LIST) check_module_types(m);
  return TYPING_SURVEY{context()->junctions_all_positional};
}

// ---------------------------------------------------------- event channels

bool CHECK_EVENT_CHANNEL(EVENT e, bool exception_expected, bool declaration) {
  const CHANNEL c = e->BINDING->CHANNEL;
  if (IS_EXCEPTION_CHANNEL(c) == exception_expected) return true;
  const char *verb = declaration ? "declared with" : exception_expected ? "has" : "should not have";
  REPORT(MSG_EVENT_CHANNEL_MISMATCH, e->NAME.LOCATION, name_of(e), verb, name_of(c),
         exception_expected ? " instead of EXIT" : "");
  return false;
}

void CHECK_EVENT_LIST_CHANNELS(EVENT_LIST l, bool exception_expected) {
  for (EVENT e : l) CHECK_EVENT_CHANNEL(e, exception_expected, true);
}

void CHECK_OPTIONAL_EXCEPTION(EVENT_OPTION e) {
  if (e.TAG == TAG_PRESENT) CHECK_EVENT_CHANNEL(e.EVENT, true, false);
}

bool ARE_EXCEPTION_JUNCTIONS(JUNCTION_LIST l) {
  for (const JUNCTION &j : l)
    if (!CHECK_EVENT_CHANNEL(j.ACTUAL, true, false)) return false;
  return true;
}
