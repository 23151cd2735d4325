// Type binding: every type name written in the program is bound to the
// type it names.
//
// All modules share one name space.  A first pass declares every type of
// every module, the predefined library's first; a second pass resolves
// every type reference (parameter and result types, declared variables,
// channel profiles, scheme element types, coercions, "any" patterns and
// behaviours, the base type of a predicate type).  A type declared twice is
// reported at the later declaration, which then wins every lookup.  The
// parameter and result types of the functions that expansion generated are
// resolved silently: a library's generic profile may name a type that the
// program does not have, and such a function is then never called.
#include <iterator>
#include <unordered_set>

#include "expansion_binding/bind.h"
#include "expansion_binding/bind_support.h"
#include "expansion_binding/bind_table.h"
#include "expansion_binding/expansion_binding.h"
#include "front_end/semantic_frame.h"

using namespace binding;

namespace {

// BOOL, NAT, INT, REAL, CHAR, STRING, in this order.
constexpr const char *PREDEFINED_TYPE_NAMES[] = {"BOOL", "NAT", "INT", "REAL", "CHAR", "STRING"};
TYPE predefined_types[std::size(PREDEFINED_TYPE_NAMES)] = {};

void declare_type(TYPE t) {
  TYPE earlier;
  uint32_t level;
  if (BIND_TABLE_LOOKUP_TYPE(t->NAME.UPPER, earlier, level)) {
    const SOURCE_LOCATION at = earlier->NAME.LOCATION;
    REPORT(MSG_ALREADY_DEFINED, t->NAME.LOCATION, "type", SPELLING_TEXT(t->NAME), "", file_of(at), line_of(at));
  }
  BIND_TABLE_PUSH_TYPE(t->NAME.UPPER, t, 0);
}

// The references reported undefined.  Expansion puts the element type
// written in a scheme declaration into every copy of its library's
// constructors and bodies, so that one record is met many times: it is
// reported once, at the user's declaration.
std::unordered_set<TYPE> reported_undefined;

// Binds the reference T, or reports it unless SILENT.
void resolve(TYPE t, bool silent = false) {
  TYPE declaration;
  uint32_t level;
  if (BIND_TABLE_LOOKUP_TYPE(t->NAME.UPPER, declaration, level)) {
    t->BINDING = declaration->BINDING;
  } else if (!silent && reported_undefined.insert(t).second) {
    REPORT(MSG_NOT_DEFINED, t->NAME.LOCATION, "type", SPELLING_TEXT(t->NAME));
  }
}

void resolve(TYPE_OPTION t) {
  if (t.TAG == TAG_PRESENT) resolve(t.TYPE);
}

// The declared types of variables.
void resolve_types_of(VARIABLE_LIST l) {
  for (VARIABLE v : each(l)) resolve(v->BINDING->TYPE);
}

void walk(VALUE v);
void walk(PATTERN p);
void walk(INSTRUCTION i);
void walk(BEHAVIOUR b);

template <typename List> void walk_each(List l) {
  for (auto x : each(l)) walk(x);
}

void walk(ARGUMENT_LIST l) {
  for (ARGUMENT a : each(l)) {
    switch (a.TAG) {
    case TAG_A_VALUE: walk(a.A_VALUE.VALUE); break;
    case TAG_A_PATTERN: walk(a.A_PATTERN.PATTERN); break;
    case TAG_A_RESULT:
    case TAG_A_VALUE_RESULT: break;
    }
  }
}

void walk(VALUE v) {
  switch (v->TAG) {
  case TAG_V_CONSTANT:
  case TAG_V_RESULT:
  case TAG_V_VARIABLE: return;
  case TAG_V_ARRAY: walk(v->V_ARRAY.VALUE); walk(v->V_ARRAY.INDEX); return;
  case TAG_V_FIELD: walk(v->V_FIELD.VALUE); return;
  case TAG_V_UPDATE: walk(v->V_UPDATE.VALUE); walk(v->V_UPDATE.ARGUMENTS); return;
  case TAG_V_COERCION: walk(v->V_COERCION.VALUE); resolve(v->V_COERCION.TYPE); return;
  case TAG_V_CALL: walk(v->V_CALL.ARGUMENTS); return;
  case TAG_V_LIST: walk_each(v->V_LIST.ELEMENTS); return;
  }
}

void walk(PATTERN p) {
  switch (p->TAG) {
  case TAG_D_ANY: resolve(p->D_ANY.OPTIONAL_TYPE); return;
  case TAG_D_CONSTANT:
  case TAG_D_VARIABLE: return;
  case TAG_D_AS: walk(p->D_AS.PATTERN); return;
  case TAG_D_COERCION: walk(p->D_COERCION.PATTERN); resolve(p->D_COERCION.TYPE); return;
  case TAG_D_CONDITION: walk(p->D_CONDITION.PATTERN); walk(p->D_CONDITION.CONDITION); return;
  case TAG_D_CALL: walk(p->D_CALL.ARGUMENTS); return;
  case TAG_D_LIST: walk_each(p->D_LIST.ELEMENTS); return;
  }
}

// Every pattern of every branch of a "case".
void walk_case_patterns(PATTERN_LIST_LIST_LIST branches) {
  for (PATTERN_LIST_LIST alternatives : each(branches))
    for (PATTERN_LIST patterns : each(alternatives)) walk_each(patterns);
}

// "case": its selector values, the types of its variables, its patterns,
// then its branches.
template <typename Case> void walk_case(const Case &c) {
  walk_each(c.VALUES);
  resolve_types_of(c.VARIABLES);
  walk_case_patterns(c.PATTERNS);
  walk_each(c.BRANCHES);
}

void walk(INSTRUCTION i) {
  switch (i->TAG) {
  case TAG_I_NULL:
  case TAG_I_RETURN:
  case TAG_I_BREAK:
  case TAG_I_RAISE:
  case TAG_I_USE:
  case TAG_I_ACCESS: return;
  case TAG_I_RESULT: walk(i->I_RESULT.VALUE); return;
  case TAG_I_ASSERT: walk(i->I_ASSERT.VALUE); return;
  case TAG_I_ASSIGN: walk(i->I_ASSIGN.VALUE); return;
  case TAG_I_ARRAY_ASSIGN: walk(i->I_ARRAY_ASSIGN.INDEX); walk(i->I_ARRAY_ASSIGN.VALUE); return;
  case TAG_I_VAR: resolve_types_of(i->I_VAR.VARIABLES); walk(i->I_VAR.BODY); return;
  case TAG_I_SEQUENCE: walk_each(i->I_SEQUENCE.INSTRUCTIONS); return;
  case TAG_I_IF: walk_each(i->I_IF.CONDITIONS); walk_each(i->I_IF.BRANCHES); return;
  case TAG_I_CASE: walk_case(i->I_CASE); return;
  case TAG_I_TRAP: walk_each(i->I_TRAP.BRANCHES); walk(i->I_TRAP.BODY); return;
  case TAG_I_LOOP: walk(i->I_LOOP.BODY); return;
  case TAG_I_WHILE: walk(i->I_WHILE.CONDITION); walk(i->I_WHILE.BODY); return;
  case TAG_I_FOR:
    walk(i->I_FOR.INIT);
    walk(i->I_FOR.CONDITION);
    walk(i->I_FOR.STEP);
    walk(i->I_FOR.BODY);
    return;
  case TAG_I_CALL: walk(i->I_CALL.ARGUMENTS); return;
  }
}

void walk(BEHAVIOUR b) {
  switch (b->TAG) {
  case TAG_B_STOP:
  case TAG_B_NULL:
  case TAG_B_BREAK:
  case TAG_B_RAISE:
  case TAG_B_USE:
  case TAG_B_ACCESS: return;
  case TAG_B_ASSERT: walk(b->B_ASSERT.VALUE); return;
  case TAG_B_ASSIGN: walk(b->B_ASSIGN.VALUE); return;
  case TAG_B_ARRAY_ASSIGN: walk(b->B_ARRAY_ASSIGN.INDEX); walk(b->B_ARRAY_ASSIGN.VALUE); return;
  case TAG_B_ANY:
    resolve(b->B_ANY.OPTIONAL_TYPE);
    if (b->B_ANY.WHERE.TAG == TAG_PRESENT) walk(b->B_ANY.WHERE.VALUE);
    return;
  case TAG_B_ACTION:
    walk(b->B_ACTION.OFFERS);
    if (b->B_ACTION.WHERE.TAG == TAG_PRESENT) walk(b->B_ACTION.WHERE.VALUE);
    return;
  case TAG_B_VAR: resolve_types_of(b->B_VAR.VARIABLES); walk(b->B_VAR.BODY); return;
  case TAG_B_SEQUENCE: walk_each(b->B_SEQUENCE.BEHAVIOURS); return;
  case TAG_B_IF: walk_each(b->B_IF.CONDITIONS); walk_each(b->B_IF.BRANCHES); return;
  case TAG_B_ALT: walk_each(b->B_ALT.BRANCHES); return;
  case TAG_B_CASE: walk_case(b->B_CASE); return;
  case TAG_B_TRAP: walk_each(b->B_TRAP.BRANCHES); walk(b->B_TRAP.BODY); return;
  case TAG_B_LOOP: walk(b->B_LOOP.BODY); return;
  case TAG_B_WHILE: walk(b->B_WHILE.CONDITION); walk(b->B_WHILE.BODY); return;
  case TAG_B_FOR:
    walk(b->B_FOR.INIT);
    walk(b->B_FOR.CONDITION);
    walk(b->B_FOR.STEP);
    walk(b->B_FOR.BODY);
    return;
  case TAG_B_CALL: walk(b->B_CALL.ARGUMENTS); return;
  case TAG_B_HIDE: walk(b->B_HIDE.BODY); return;
  case TAG_B_DISRUPT: walk(b->B_DISRUPT.BODY); walk(b->B_DISRUPT.DISRUPTING); return;
  case TAG_B_PAR: walk_each(b->B_PAR.BRANCHES); return;
  case TAG_B_PROCESS: walk(b->B_PROCESS.ARGUMENTS); return;
  }
}

void walk_conditions(GUARANTEE_LIST l) {
  for (GUARANTEE g : each(l)) walk(g.CONDITION);
}

void walk_function(FUNCTION f) {
  const FUNCTION_BINDING b = f->BINDING;
  const bool silent = b->ORIGIN == ORIGIN_GENERATED;
  for (VARIABLE p : each(b->PARAMETERS)) resolve(p->BINDING->TYPE, silent);
  if (b->RESULT_TYPE.TAG == TAG_PRESENT) resolve(b->RESULT_TYPE.TYPE, silent);
  walk_conditions(b->REQUIRE);
  walk_conditions(b->ENSURE);
  walk(b->BODY);
}

void walk_process(PROCESS p) {
  const PROCESS_BINDING b = p->BINDING;
  resolve_types_of(b->PARAMETERS);
  walk_conditions(b->REQUIRE);
  walk_conditions(b->ENSURE);
  walk(b->BODY);
}

void walk_channel(CHANNEL c) {
  for (VARIABLE_LIST profile : each(c->BINDING->PROFILES)) resolve_types_of(profile);
}

// The element type of "list of", too: it is written by the user like the
// others, while the constructors made from it are resolved silently.
void walk_scheme(const SCHEME &s) {
  switch (s.TAG) {
  case TAG_SCHEME_GENERAL: return;
  case TAG_SCHEME_LIST: resolve(s.SCHEME_LIST.TYPE); return;
  case TAG_SCHEME_SORTED_LIST: resolve(s.SCHEME_SORTED_LIST.TYPE); return;
  case TAG_SCHEME_SET: resolve(s.SCHEME_SET.TYPE); return;
  case TAG_SCHEME_ARRAY: resolve(s.SCHEME_ARRAY.TYPE); return;
  case TAG_SCHEME_RANGE: resolve(s.SCHEME_RANGE.TYPE); return;
  case TAG_SCHEME_PREDICATE: resolve(s.SCHEME_PREDICATE.TYPE); walk(s.SCHEME_PREDICATE.CONDITION); return;
  }
}

void walk_type(TYPE t) {
  walk_scheme(t->BINDING->SCHEME);
  for (FUNCTION f : each(t->BINDING->CONSTRUCTORS)) walk_function(f);
  for (FUNCTION f : each(t->BINDING->WITH_FUNCTIONS)) walk_function(f);
}

void find_predefined_types() {
  for (size_t k = 0; k < std::size(PREDEFINED_TYPE_NAMES); ++k) {
    TYPE t;
    uint32_t level;
    if (BIND_TABLE_LOOKUP_TYPE(SAVE_UPPER_CASE_NAME(PREDEFINED_TYPE_NAMES[k]), t, level)) predefined_types[k] = t;
  }
}

} // namespace

void BIND_TYPES() {
  BIND_TABLE_RESET_TYPES();
  for (MODULE m : each(PROGRAM_MODULE_LIST))
    for (TYPE t : each(m->BINDING->TYPES)) declare_type(t);
  for (MODULE m : each(PROGRAM_MODULE_LIST)) {
    const MODULE_BINDING b = m->BINDING;
    for (TYPE t : each(b->TYPES)) walk_type(t);
    for (CHANNEL c : each(b->CHANNELS)) walk_channel(c);
    for (FUNCTION f : each(b->FUNCTIONS)) walk_function(f);
    for (PROCESS p : each(b->PROCESSES)) walk_process(p);
  }
  find_predefined_types();
}

TYPE GET_BOOL_TYPE() { return predefined_types[0]; }
TYPE GET_NAT_TYPE() { return predefined_types[1]; }
TYPE GET_INT_TYPE() { return predefined_types[2]; }
TYPE GET_REAL_TYPE() { return predefined_types[3]; }
TYPE GET_CHAR_TYPE() { return predefined_types[4]; }
TYPE GET_STRING_TYPE() { return predefined_types[5]; }
