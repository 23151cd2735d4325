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
//
// The routines are bound during type binding's walk (bind_walk.h), which
// calls the functions below as it meets parameters, scopes and names: a
// variable's scope and uses lie within one routine, and nothing that the
// phases between type binding and this one compute (the type kinds, the
// channels) plays a part, nor do they read what this binding writes.  The
// messages are kept, routine by routine, and BIND_VARIABLES reports them
// in its own order after channel binding, with those of the channel
// profiles, so that what the user sees is as if this phase had walked the
// program itself.
#include <vector>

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

// Keeps a message of this phase.  Out of line: messages are rare, and the
// walk's calls that bind a variable then need no registers saved for them.
[[gnu::cold, gnu::noinline]] void keep_message(std::vector<VARIABLE_MESSAGE> &messages, VARIABLE variable,
                                               VARIABLE earlier) {
  messages.push_back({variable, earlier});
}

// ------------------------------------------------------------ reporting

void report(LISTED<VARIABLE_MESSAGE> messages) {
  for (const VARIABLE_MESSAGE &m : messages) {
    const VARIABLE x = m.variable;
    if (m.earlier == nullptr) {
      REPORT(MSG_NOT_DECLARED, x->NAME.LOCATION, "variable", SPELLING_TEXT(x->NAME));
    } else {
      report_already_declared("variable", x->NAME, m.earlier->NAME);
    }
  }
}

// The fields of each profile are declared together, which reports two of
// one name.
void bind_channel(CHANNEL c) {
  for (VARIABLE_LIST profile : c->BINDING->PROFILES) {
    DECLARE_VARIABLES(profile, PARAMETER_LEVEL);
    UNDECLARE_VARIABLES(profile);
  }
}

void report_type(TYPE t) {
  const TYPE_BINDING b = t->BINDING;
  if (b->SCHEME.TAG == TAG_SCHEME_PREDICATE) report(VARIABLE_MESSAGES_OF(b));
  for (FUNCTION f : b->CONSTRUCTORS) report(VARIABLE_MESSAGES_OF(f->BINDING));
  for (FUNCTION f : b->WITH_FUNCTIONS) report(VARIABLE_MESSAGES_OF(f->BINDING));
}

} // namespace

// ------------------------------------------------- scopes during the walk
// The binding table holds the types while the walk runs, so the variables
// have a table of their own.  A scope's declarations are the last ones made
// when it ends (inner scopes have ended before), so they are dropped from
// the end then.

VARIABLE_SCOPES::VARIABLE_SCOPES(std::vector<VARIABLE_MESSAGE> &messages)
    : messages_(messages), slots_(static_cast<size_t>(NAME_TABLE.top), SLOT{0, 0}) {}

// The declaration of X's name visible now, or null; LEVEL_FOUND its slot's.
VARIABLE VARIABLE_SCOPES::visible(VARIABLE x, uint32_t &level_found) const {
  const uint64_t n = x->NAME.UPPER;
  if (n >= slots_.size() || slots_[n].innermost == 0) {
    level_found = n < slots_.size() ? slots_[n].level : 0;
    return nullptr;
  }
  level_found = slots_[n].level;
  return declarations_[slots_[n].innermost - 1].variable;
}

VARIABLE VARIABLE_SCOPES::visible(VARIABLE x) const {
  uint32_t ignored;
  return visible(x, ignored);
}

// Declares V at LEVEL; message 70 kept when a variable of that name is
// visible at the same level.
void VARIABLE_SCOPES::declare(VARIABLE v, uint32_t at) {
  uint32_t earlier_level;
  if (const VARIABLE earlier = visible(v, earlier_level); earlier != nullptr && earlier_level == at)
    keep_message(messages_, v, earlier);
  const uint64_t n = v->NAME.UPPER;
  if (n >= slots_.size()) slots_.resize(n + 1, SLOT{0, 0});
  declarations_.push_back({v, slots_[n].innermost});
  slots_[n] = {static_cast<uint32_t>(declarations_.size()), at};
}

void VARIABLE_SCOPES::declare(VARIABLE_LIST l, uint32_t at) {
  for (VARIABLE v : l) declare(v, at);
}

// Makes the declaration that V's innermost one hides visible again; the
// caller drops V's from the end of DECLARATIONS.
void VARIABLE_SCOPES::pop(VARIABLE v) {
  SLOT &s = slots_[v->NAME.UPPER];
  s = {declarations_[s.innermost - 1].hidden, 0};
}

// Ends the scope of the variables of L, declared last.
void VARIABLE_SCOPES::undeclare(VARIABLE_LIST l) {
  size_t count = 0;
  for (VARIABLE v : l) {
    pop(v);
    ++count;
  }
  declarations_.resize(declarations_.size() - count);
}

// Binds the use X, or keeps message 72.
void VARIABLE_SCOPES::resolve(VARIABLE x) {
  if (const VARIABLE d = visible(x)) {
    x->BINDING = d->BINDING;
  } else {
    keep_message(messages_, x, nullptr);
  }
}

void VARIABLE_SCOPES::ENTER_ROUTINE_VARIABLES(VARIABLE_LIST parameters) {
  declare(parameters, PARAMETER_LEVEL);
  level_ = BODY_LEVEL;
}

void VARIABLE_SCOPES::LEAVE_ROUTINE_VARIABLES(VARIABLE_LIST parameters) { undeclare(parameters); }

void VARIABLE_SCOPES::ENTER_CONDITION_VARIABLE(VARIABLE x) {
  declare(x, PARAMETER_LEVEL);
  level_ = BODY_LEVEL;
}

void VARIABLE_SCOPES::LEAVE_CONDITION_VARIABLE(VARIABLE x) {
  pop(x);
  declarations_.pop_back();
}

void VARIABLE_SCOPES::BEGIN_VARIABLE_SCOPE(VARIABLE_LIST l) { declare(l, level_++); }

void VARIABLE_SCOPES::END_VARIABLE_SCOPE(VARIABLE_LIST l) {
  undeclare(l);
  --level_;
}

void VARIABLE_SCOPES::BIND_VARIABLE_USE(VARIABLE x) { resolve(x); }

// The variable X when one is visible, else X written with ".in" or ".out"
// is undeclared, and X alone is a constant.
bool VARIABLE_SCOPES::BIND_NAME_IN_VALUE(VALUE v) {
  const VARIABLE x = v->V_VARIABLE.VARIABLE;
  if (const VARIABLE d = visible(x)) {
    x->BINDING = d->BINDING;
  } else if (v->V_VARIABLE.QUALIFIER != QUALIFIER_NONE) {
    keep_message(messages_, x, nullptr);
  } else {
    SET_V_CONSTANT_CALL(v, v->V_VARIABLE.LOCATION, x->NAME);
    return true;
  }
  return false;
}

// The variable X when one is visible, else a constant.
bool VARIABLE_SCOPES::BIND_NAME_IN_PATTERN(PATTERN p) {
  const VARIABLE x = p->D_VARIABLE.VARIABLE;
  if (const VARIABLE d = visible(x)) {
    x->BINDING = d->BINDING;
    return false;
  }
  SET_D_CONSTANT_CALL(p, p->D_VARIABLE.LOCATION, x->NAME);
  return true;
}

// ------------------------------------------------ the binding table's own

void DECLARE_VARIABLE(VARIABLE v, uint32_t level) {
  VARIABLE earlier;
  uint32_t earlier_level;
  if (BIND_TABLE_LOOKUP_VARIABLE(v->NAME.UPPER, earlier, earlier_level) && earlier_level == level)
    report_already_declared("variable", v->NAME, earlier->NAME);
  BIND_TABLE_PUSH_VARIABLE(v->NAME.UPPER, v, level);
}

void DECLARE_VARIABLES(VARIABLE_LIST l, uint32_t level) {
  for (VARIABLE v : l) DECLARE_VARIABLE(v, level);
}

void UNDECLARE_VARIABLE(VARIABLE v) { BIND_TABLE_POP_VARIABLE(v->NAME.UPPER); }

void UNDECLARE_VARIABLES(VARIABLE_LIST l) {
  for (VARIABLE v : l) UNDECLARE_VARIABLE(v);
}

// The channels' profiles, and the messages kept by the walk, in the order
// of a walk of this phase: per module, its channels, types (the condition
// of a predicate type, constructors, "with" functions), functions and
// processes.
void BIND_VARIABLES() {
  BIND_TABLE_RESET_VARIABLES();
  const bool messages = ANY_VARIABLE_MESSAGES();
  for (MODULE m : PROGRAM_MODULE_LIST) {
    const MODULE_BINDING b = m->BINDING;
    for (CHANNEL c : b->CHANNELS) bind_channel(c);
    if (!messages) continue;
    for (TYPE t : b->TYPES) report_type(t);
    for (FUNCTION f : b->FUNCTIONS) report(VARIABLE_MESSAGES_OF(f->BINDING));
    for (PROCESS p : b->PROCESSES) report(VARIABLE_MESSAGES_OF(p->BINDING));
  }
}
