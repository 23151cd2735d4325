// Variable binding: every use of a variable is bound to its declaration,
// and a bare name that is no visible variable becomes a constant call.
//
// Variables live in nested scopes.  The parameters of a routine, the fields
// of one channel profile and the variable of a predicate type are declared
// at level 1; a routine body is walked at level 2; a "var" block or a "case"
// declares its variables at the current level and walks its inside one
// level deeper.  A declaration clashes (message 70) only with a visible one
// of the same level; at another level it hides the older one silently.
// Each scope is undone when it ends, so the slots are empty again after
// every routine.
//
// The parser makes every bare name in a value or a pattern a variable
// reference.  When no variable of that name is visible, the node is
// rewritten in place into a call of a constant function or constructor
// (FROM_IDENTIFIER set), which function binding checks.
#include "expansion_binding/bind.h"
#include "expansion_binding/bind_support.h"
#include "expansion_binding/bind_table.h"
#include "expansion_binding/bind_walk.h"
#include "expansion_binding/expansion_binding.h"
#include "front_end/semantic_frame.h"

using namespace binding;

namespace {

// The level of a routine's parameters, and of its body.
constexpr uint32_t PARAMETER_LEVEL = 1;
constexpr uint32_t BODY_LEVEL = 2;

// The declaration of X's name visible now, or null.
VARIABLE visible(VARIABLE x) {
  VARIABLE declaration;
  uint32_t level;
  return BIND_TABLE_LOOKUP_VARIABLE(x->NAME.UPPER, declaration, level) ? declaration : nullptr;
}

// Binds the use X, or reports it.
void resolve(VARIABLE x) {
  if (const VARIABLE d = visible(x)) {
    x->BINDING = d->BINDING;
  } else {
    REPORT(MSG_NOT_DECLARED, x->NAME.LOCATION, "variable", SPELLING_TEXT(x->NAME));
  }
}

// A bare name X in a value: the variable X when one is visible, else X
// written with ".in" or ".out" is undeclared, and X alone is a constant.
void bare_name_in_value(VALUE v) {
  const VARIABLE x = v->V_VARIABLE.VARIABLE;
  if (const VARIABLE d = visible(x)) {
    x->BINDING = d->BINDING;
  } else if (v->V_VARIABLE.QUALIFIER != QUALIFIER_NONE) {
    REPORT(MSG_NOT_DECLARED, x->NAME.LOCATION, "variable", SPELLING_TEXT(x->NAME));
  } else {
    SET_V_CONSTANT_CALL(v, v->V_VARIABLE.LOCATION, x->NAME);
  }
}

// A bare name X in a pattern: the variable X when one is visible, else a
// constant.
void bare_name_in_pattern(PATTERN p) {
  const VARIABLE x = p->D_VARIABLE.VARIABLE;
  if (const VARIABLE d = visible(x)) {
    x->BINDING = d->BINDING;
  } else {
    SET_D_CONSTANT_CALL(p, p->D_VARIABLE.LOCATION, x->NAME);
  }
}

// The occurrences of a routine's clauses and body, or of a predicate
// type's condition, from LEVEL: a "var" block or a "case" declares its
// variables at the current level for what follows, one level deeper.
void bind_variables_in(OCCURRENCES<VARIABLE_OCCURRENCE> occurrences, uint32_t level) {
  for (const auto &o : occurrences) {
    switch (o.KIND) {
    case VARIABLE_OCCURRENCE::SCOPE_BEGIN: DECLARE_VARIABLES(o.variables(), level++); break;
    case VARIABLE_OCCURRENCE::SCOPE_END: UNDECLARE_VARIABLES(o.variables()); --level; break;
    case VARIABLE_OCCURRENCE::USE: resolve(o.variable()); break;
    case VARIABLE_OCCURRENCE::NAME_IN_VALUE: bare_name_in_value(o.value()); break;
    case VARIABLE_OCCURRENCE::NAME_IN_PATTERN: bare_name_in_pattern(o.pattern()); break;
    }
  }
}

// A function or a process: its parameters are visible in its clauses and
// its body.
template <typename Routine> void bind_routine(Routine r) {
  DECLARE_VARIABLES(r->PARAMETERS, PARAMETER_LEVEL);
  bind_variables_in(OCCURRENCES_OF<VARIABLE_OCCURRENCE>(r), BODY_LEVEL);
  UNDECLARE_VARIABLES(r->PARAMETERS);
}

void bind_channel(CHANNEL c) {
  for (VARIABLE_LIST profile : c->BINDING->PROFILES) {
    DECLARE_VARIABLES(profile, PARAMETER_LEVEL);
    UNDECLARE_VARIABLES(profile);
  }
}

void bind_type(TYPE t) {
  const TYPE_BINDING b = t->BINDING;
  if (b->SCHEME.TAG == TAG_SCHEME_PREDICATE) {
    const VARIABLE x = b->SCHEME.SCHEME_PREDICATE.VARIABLE;
    DECLARE_VARIABLE(x, PARAMETER_LEVEL);
    bind_variables_in(OCCURRENCES_OF<VARIABLE_OCCURRENCE>(b), BODY_LEVEL);
    UNDECLARE_VARIABLE(x);
  }
  for (FUNCTION f : b->CONSTRUCTORS) bind_routine(f->BINDING);
  for (FUNCTION f : b->WITH_FUNCTIONS) bind_routine(f->BINDING);
}

} // namespace

void DECLARE_VARIABLE(VARIABLE v, uint32_t level) {
  VARIABLE earlier;
  uint32_t earlier_level;
  if (BIND_TABLE_LOOKUP_VARIABLE(v->NAME.UPPER, earlier, earlier_level) && earlier_level == level) {
    const SOURCE_LOCATION at = earlier->NAME.LOCATION;
    REPORT(MSG_ALREADY_DECLARED, v->NAME.LOCATION, "variable", SPELLING_TEXT(v->NAME), file_of(at), line_of(at));
  }
  BIND_TABLE_PUSH_VARIABLE(v->NAME.UPPER, v, level);
}

void DECLARE_VARIABLES(VARIABLE_LIST l, uint32_t level) {
  for (VARIABLE v : l) DECLARE_VARIABLE(v, level);
}

void UNDECLARE_VARIABLE(VARIABLE v) { BIND_TABLE_POP_VARIABLE(v->NAME.UPPER); }

void UNDECLARE_VARIABLES(VARIABLE_LIST l) {
  for (VARIABLE v : l) UNDECLARE_VARIABLE(v);
}

void BIND_VARIABLES() {
  BIND_TABLE_RESET_VARIABLES();
  for (MODULE m : PROGRAM_MODULE_LIST) {
    const MODULE_BINDING b = m->BINDING;
    for (CHANNEL c : b->CHANNELS) bind_channel(c);
    for (TYPE t : b->TYPES) bind_type(t);
    for (FUNCTION f : b->FUNCTIONS) bind_routine(f->BINDING);
    for (PROCESS p : b->PROCESSES) bind_routine(p->BINDING);
  }
}
