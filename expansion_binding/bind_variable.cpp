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

void resolve(VARIABLE_OPTION x) {
  if (x.TAG == TAG_PRESENT) resolve(x.VARIABLE);
}

void walk(VALUE v);
void walk(PATTERN p);
void walk(INSTRUCTION i, uint32_t level);
void walk(BEHAVIOUR b, uint32_t level);

template <typename List> void walk_each(List l) {
  for (auto x : each(l)) walk(x);
}

template <typename List> void walk_each(List l, uint32_t level) {
  for (auto x : each(l)) walk(x, level);
}

void walk(ARGUMENT_LIST l) {
  for (ARGUMENT a : each(l)) {
    switch (a.TAG) {
    case TAG_A_VALUE: walk(a.A_VALUE.VALUE); break;
    case TAG_A_RESULT: resolve(a.A_RESULT.VARIABLE); break;
    case TAG_A_VALUE_RESULT: resolve(a.A_VALUE_RESULT.VARIABLE); break;
    case TAG_A_PATTERN: walk(a.A_PATTERN.PATTERN); break;
    }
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

void walk(VALUE v) {
  switch (v->TAG) {
  case TAG_V_CONSTANT:
  case TAG_V_RESULT: return;
  case TAG_V_VARIABLE: bare_name_in_value(v); return;
  case TAG_V_ARRAY: walk(v->V_ARRAY.VALUE); walk(v->V_ARRAY.INDEX); return;
  case TAG_V_FIELD: walk(v->V_FIELD.VALUE); return;
  case TAG_V_UPDATE: walk(v->V_UPDATE.VALUE); walk(v->V_UPDATE.ARGUMENTS); return;
  case TAG_V_COERCION: walk(v->V_COERCION.VALUE); return;
  case TAG_V_CALL: walk(v->V_CALL.ARGUMENTS); return;
  case TAG_V_LIST: walk_each(v->V_LIST.ELEMENTS); return;
  }
}

void walk(PATTERN p) {
  switch (p->TAG) {
  case TAG_D_ANY:
  case TAG_D_CONSTANT: return;
  case TAG_D_VARIABLE: bare_name_in_pattern(p); return;
  case TAG_D_AS: resolve(p->D_AS.VARIABLE); walk(p->D_AS.PATTERN); return;
  case TAG_D_COERCION: walk(p->D_COERCION.PATTERN); return;
  case TAG_D_CONDITION: walk(p->D_CONDITION.PATTERN); walk(p->D_CONDITION.CONDITION); return;
  case TAG_D_CALL: walk(p->D_CALL.ARGUMENTS); return;
  case TAG_D_LIST: walk_each(p->D_LIST.ELEMENTS); return;
  }
}

void walk_where(VALUE_OPTION where) {
  if (where.TAG == TAG_PRESENT) walk(where.VALUE);
}

// "var": its variables are declared at LEVEL for its body, one level deeper.
template <typename Var> void walk_var(const Var &block, uint32_t level) {
  DECLARE_VARIABLES(block.VARIABLES, level);
  walk(block.BODY, level + 1);
  UNDECLARE_VARIABLES(block.VARIABLES);
}

// "case": its selector values, then its variables are declared at LEVEL for
// its patterns and its branches, one level deeper.
template <typename Case> void walk_case(const Case &c, uint32_t level) {
  walk_each(c.VALUES);
  DECLARE_VARIABLES(c.VARIABLES, level);
  for (PATTERN_LIST_LIST alternatives : each(c.PATTERNS))
    for (PATTERN_LIST patterns : each(alternatives)) walk_each(patterns);
  walk_each(c.BRANCHES, level + 1);
  UNDECLARE_VARIABLES(c.VARIABLES);
}

template <typename For> void walk_for(const For &loop, uint32_t level) {
  walk(loop.INIT, level);
  walk(loop.CONDITION);
  walk(loop.STEP, level);
  walk(loop.BODY, level);
}

// A variable assigned, then the index and value when there are.
template <typename Assign> void walk_assign(const Assign &a) {
  resolve(a.VARIABLE);
  walk(a.VALUE);
}

template <typename Assign> void walk_array_assign(const Assign &a) {
  resolve(a.VARIABLE);
  walk(a.INDEX);
  walk(a.VALUE);
}

void walk(INSTRUCTION i, uint32_t level) {
  switch (i->TAG) {
  case TAG_I_NULL:
  case TAG_I_RETURN:
  case TAG_I_BREAK:
  case TAG_I_RAISE:
  case TAG_I_ACCESS: return;
  case TAG_I_RESULT: walk(i->I_RESULT.VALUE); return;
  case TAG_I_ASSERT: walk(i->I_ASSERT.VALUE); return;
  case TAG_I_USE: for (VARIABLE x : each(i->I_USE.VARIABLES)) resolve(x); return;
  case TAG_I_ASSIGN: walk_assign(i->I_ASSIGN); return;
  case TAG_I_ARRAY_ASSIGN: walk_array_assign(i->I_ARRAY_ASSIGN); return;
  case TAG_I_VAR: walk_var(i->I_VAR, level); return;
  case TAG_I_SEQUENCE: walk_each(i->I_SEQUENCE.INSTRUCTIONS, level); return;
  case TAG_I_IF: walk_each(i->I_IF.CONDITIONS); walk_each(i->I_IF.BRANCHES, level); return;
  case TAG_I_CASE: walk_case(i->I_CASE, level); return;
  case TAG_I_TRAP: walk_each(i->I_TRAP.BRANCHES, level); walk(i->I_TRAP.BODY, level); return;
  case TAG_I_LOOP: walk(i->I_LOOP.BODY, level); return;
  case TAG_I_WHILE: walk(i->I_WHILE.CONDITION); walk(i->I_WHILE.BODY, level); return;
  case TAG_I_FOR: walk_for(i->I_FOR, level); return;
  case TAG_I_CALL: resolve(i->I_CALL.RESULT); walk(i->I_CALL.ARGUMENTS); return;
  }
}

void walk(BEHAVIOUR b, uint32_t level) {
  switch (b->TAG) {
  case TAG_B_STOP:
  case TAG_B_NULL:
  case TAG_B_BREAK:
  case TAG_B_RAISE:
  case TAG_B_ACCESS: return;
  case TAG_B_ASSERT: walk(b->B_ASSERT.VALUE); return;
  case TAG_B_USE: for (VARIABLE x : each(b->B_USE.VARIABLES)) resolve(x); return;
  case TAG_B_ASSIGN: walk_assign(b->B_ASSIGN); return;
  case TAG_B_ARRAY_ASSIGN: walk_array_assign(b->B_ARRAY_ASSIGN); return;
  case TAG_B_ANY: resolve(b->B_ANY.VARIABLE); walk_where(b->B_ANY.WHERE); return;
  case TAG_B_ACTION: walk(b->B_ACTION.OFFERS); walk_where(b->B_ACTION.WHERE); return;
  case TAG_B_VAR: walk_var(b->B_VAR, level); return;
  case TAG_B_SEQUENCE: walk_each(b->B_SEQUENCE.BEHAVIOURS, level); return;
  case TAG_B_ALT: walk_each(b->B_ALT.BRANCHES, level); return;
  case TAG_B_IF: walk_each(b->B_IF.CONDITIONS); walk_each(b->B_IF.BRANCHES, level); return;
  case TAG_B_CASE: walk_case(b->B_CASE, level); return;
  case TAG_B_TRAP: walk_each(b->B_TRAP.BRANCHES, level); walk(b->B_TRAP.BODY, level); return;
  case TAG_B_LOOP: walk(b->B_LOOP.BODY, level); return;
  case TAG_B_WHILE: walk(b->B_WHILE.CONDITION); walk(b->B_WHILE.BODY, level); return;
  case TAG_B_FOR: walk_for(b->B_FOR, level); return;
  case TAG_B_CALL: resolve(b->B_CALL.RESULT); walk(b->B_CALL.ARGUMENTS); return;
  case TAG_B_HIDE: walk(b->B_HIDE.BODY, level); return;
  case TAG_B_DISRUPT: walk(b->B_DISRUPT.BODY, level); walk(b->B_DISRUPT.DISRUPTING, level); return;
  case TAG_B_PAR: walk_each(b->B_PAR.BRANCHES, level); return;
  case TAG_B_PROCESS: walk(b->B_PROCESS.ARGUMENTS); return;
  }
}

void walk_conditions(GUARANTEE_LIST l) {
  for (GUARANTEE g : each(l)) walk(g.CONDITION);
}

// A function or a process: its parameters are visible in its clauses and
// its body.
template <typename Routine> void walk_routine(const Routine &r) {
  DECLARE_VARIABLES(r->PARAMETERS, PARAMETER_LEVEL);
  walk_conditions(r->REQUIRE);
  walk_conditions(r->ENSURE);
  walk(r->BODY, BODY_LEVEL);
  UNDECLARE_VARIABLES(r->PARAMETERS);
}

void walk_channel(CHANNEL c) {
  for (VARIABLE_LIST profile : each(c->BINDING->PROFILES)) {
    DECLARE_VARIABLES(profile, PARAMETER_LEVEL);
    UNDECLARE_VARIABLES(profile);
  }
}

void walk_type(TYPE t) {
  const TYPE_BINDING b = t->BINDING;
  if (b->SCHEME.TAG == TAG_SCHEME_PREDICATE) {
    const VARIABLE x = b->SCHEME.SCHEME_PREDICATE.VARIABLE;
    DECLARE_VARIABLE(x, PARAMETER_LEVEL);
    walk(b->SCHEME.SCHEME_PREDICATE.CONDITION);
    UNDECLARE_VARIABLE(x);
  }
  for (FUNCTION f : each(b->CONSTRUCTORS)) walk_routine(f->BINDING);
  for (FUNCTION f : each(b->WITH_FUNCTIONS)) walk_routine(f->BINDING);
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
  for (VARIABLE v : each(l)) DECLARE_VARIABLE(v, level);
}

void UNDECLARE_VARIABLE(VARIABLE v) { BIND_TABLE_POP_VARIABLE(v->NAME.UPPER); }

void UNDECLARE_VARIABLES(VARIABLE_LIST l) {
  for (VARIABLE v : each(l)) UNDECLARE_VARIABLE(v);
}

void BIND_VARIABLES() {
  BIND_TABLE_RESET_VARIABLES();
  for (MODULE m : each(PROGRAM_MODULE_LIST)) {
    const MODULE_BINDING b = m->BINDING;
    for (CHANNEL c : each(b->CHANNELS)) walk_channel(c);
    for (TYPE t : each(b->TYPES)) walk_type(t);
    for (FUNCTION f : each(b->FUNCTIONS)) walk_routine(f->BINDING);
    for (PROCESS p : each(b->PROCESSES)) walk_routine(p->BINDING);
  }
}
