// Event binding: every use of a gate or exception is bound to its
// declaration, every declared event is numbered, and an action on an
// undeclared gate becomes a process call when it can be read as one.
//
// Events are declared as the gate and exception parameters of a routine
// (level 1), by "trap" and by "hide" at the level where they stand, for a
// body one level deeper; a routine body is at level 2.  A declaration
// clashes (message 70) only with a visible one of the same level.  The
// handlers of a "trap" are walked before its events are declared, so a
// handler cannot name the events of its own trap.
//
// The predefined events are visible without declaration: UNEXPECTED in
// every routine, "i" in processes only, so that a function cannot name "i"
// whatever routines were walked before it.  Both are made at the start of
// the phase, UNEXPECTED with number 0 (the generated program relies on it)
// and "i" with number 1; the declared events are numbered from 2 in the
// order of their declarations.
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

EVENT unexpected_event = nullptr;
EVENT i_event = nullptr;

EVENT make_predefined_event(const char *name, CHANNEL channel, uint32_t number) {
  return xEVENT(MAKE_SPELLING(name, NO_LOCATION()), xEVENT_BINDING(channel, number, nullptr, nullptr));
}

// Binds the use E, or reports it.
void resolve(EVENT e) {
  EVENT declaration;
  uint32_t level;
  if (BIND_TABLE_LOOKUP_EVENT(e->NAME.UPPER, declaration, level)) {
    e->BINDING = declaration->BINDING;
  } else {
    REPORT(MSG_NOT_DECLARED, e->NAME.LOCATION, "event", SPELLING_TEXT(e->NAME));
  }
}

void resolve(EVENT_OPTION e) {
  if (e.TAG == TAG_PRESENT) resolve(e.EVENT);
}

void resolve_each(EVENT_LIST l) {
  for (EVENT e : each(l)) resolve(e);
}

// The actual event of each junction (its formal is not looked up here).
void resolve_actuals(JUNCTION_LIST l) {
  for (JUNCTION j : each(l)) resolve(j.ACTUAL);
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
    case TAG_A_PATTERN: walk(a.A_PATTERN.PATTERN); break;
    case TAG_A_RESULT:
    case TAG_A_VALUE_RESULT: break;
    }
  }
}

void walk_where(VALUE_OPTION where) {
  if (where.TAG == TAG_PRESENT) walk(where.VALUE);
}

void walk(VALUE v) {
  switch (v->TAG) {
  case TAG_V_CONSTANT:
  case TAG_V_RESULT:
  case TAG_V_VARIABLE: return;
  case TAG_V_ARRAY: walk(v->V_ARRAY.VALUE); walk(v->V_ARRAY.INDEX); return;
  case TAG_V_FIELD: walk(v->V_FIELD.VALUE); resolve(v->V_FIELD.EXCEPTION); return;
  case TAG_V_UPDATE:
    walk(v->V_UPDATE.VALUE);
    resolve(v->V_UPDATE.EXCEPTION);
    walk(v->V_UPDATE.ARGUMENTS);
    return;
  case TAG_V_COERCION: walk(v->V_COERCION.VALUE); return;
  case TAG_V_CALL: resolve_actuals(v->V_CALL.JUNCTIONS); walk(v->V_CALL.ARGUMENTS); return;
  case TAG_V_LIST: walk_each(v->V_LIST.ELEMENTS); return;
  }
}

void walk(PATTERN p) {
  switch (p->TAG) {
  case TAG_D_ANY:
  case TAG_D_CONSTANT:
  case TAG_D_VARIABLE: return;
  case TAG_D_AS: walk(p->D_AS.PATTERN); return;
  case TAG_D_COERCION: walk(p->D_COERCION.PATTERN); return;
  case TAG_D_CONDITION: walk(p->D_CONDITION.PATTERN); walk(p->D_CONDITION.CONDITION); return;
  case TAG_D_CALL: walk(p->D_CALL.ARGUMENTS); return;
  case TAG_D_LIST: walk_each(p->D_LIST.ELEMENTS); return;
  }
}

// "case": its selector values, its patterns, then its branches.
template <typename Case> void walk_case(const Case &c, uint32_t level) {
  walk_each(c.VALUES);
  for (PATTERN_LIST_LIST alternatives : each(c.PATTERNS))
    for (PATTERN_LIST patterns : each(alternatives)) walk_each(patterns);
  walk_each(c.BRANCHES, level);
}

// "trap": its handlers, then its events are declared at LEVEL for its body,
// one level deeper.
template <typename Trap> void walk_trap(const Trap &t, uint32_t level) {
  walk_each(t.BRANCHES, level);
  DECLARE_EVENTS(t.EVENTS, true, level);
  walk(t.BODY, level + 1);
  UNDECLARE_EVENTS(t.EVENTS);
}

template <typename For> void walk_for(const For &loop, uint32_t level) {
  walk(loop.INIT, level);
  walk(loop.CONDITION);
  walk(loop.STEP, level);
  walk(loop.BODY, level);
}

template <typename Call> void walk_call(const Call &c) {
  resolve_actuals(c.JUNCTIONS);
  walk(c.ARGUMENTS);
}

// An action on a declared gate G; a "!?" offer is refused there.
void action_on_gate(BEHAVIOUR b, EVENT declaration) {
  const auto &action = b->B_ACTION;
  action.GATE->BINDING = declaration->BINDING;
  for (ARGUMENT a : each(action.OFFERS)) {
    if (a.TAG == TAG_A_VALUE_RESULT)
      REPORT(MSG_UNEXPECTED_OFFER, action.LOCATION, SPELLING_TEXT(a.A_VALUE_RESULT.VARIABLE->NAME));
  }
}

// An action on an undeclared gate G is a call of a process G when it has no
// "where" condition and each of its receptions names a variable, which
// becomes an out argument; otherwise G is reported.  Receptions of names
// that are no visible variable were made constant patterns by variable
// binding, so they prevent the call.
void action_on_undeclared_gate(BEHAVIOUR b) {
  const auto &action = b->B_ACTION;
  bool convertible = action.WHERE.TAG == TAG_ABSENT;
  for (ARGUMENT_LIST l = action.OFFERS; convertible && l->TAG == TAG_CONS; l = l->TAIL) {
    if (l->HEAD.TAG != TAG_A_PATTERN) continue;
    const ARGUMENT offer = l->HEAD;
    if (offer.A_PATTERN.PATTERN->TAG == TAG_D_VARIABLE) {
      SET_ARGUMENT_LIST_HEAD(l, A_RESULT(offer.A_PATTERN.FORMAL, offer.A_PATTERN.PATTERN->D_VARIABLE.VARIABLE));
    } else {
      convertible = false;
    }
  }
  if (convertible) {
    SET_B_PROCESS(b, xJUNCTION_LIST_NIL(), action.OFFERS, false, action.ARGUMENT_ELLIPSIS, action.LOCATION,
                  action.GATE->NAME);
  } else {
    REPORT(MSG_NOT_DECLARED, action.GATE->NAME.LOCATION, "event", SPELLING_TEXT(action.GATE->NAME));
  }
}

void walk_action(BEHAVIOUR b) {
  EVENT declaration;
  uint32_t level;
  const ARGUMENT_LIST offers = b->B_ACTION.OFFERS;
  const VALUE_OPTION where = b->B_ACTION.WHERE;
  if (BIND_TABLE_LOOKUP_EVENT(b->B_ACTION.GATE->NAME.UPPER, declaration, level)) {
    action_on_gate(b, declaration);
  } else {
    action_on_undeclared_gate(b);
  }
  walk(offers);
  walk_where(where);
}

void walk_par(BEHAVIOUR b, uint32_t level) {
  resolve_each(b->B_PAR.GATES);
  for (EVENT_LIST synchronisation : each(b->B_PAR.SYNCHRONISATIONS)) resolve_each(synchronisation);
  walk_each(b->B_PAR.BRANCHES, level);
}

void walk(INSTRUCTION i, uint32_t level) {
  switch (i->TAG) {
  case TAG_I_NULL:
  case TAG_I_RETURN:
  case TAG_I_BREAK:
  case TAG_I_USE: return;
  case TAG_I_RESULT: walk(i->I_RESULT.VALUE); return;
  case TAG_I_ASSIGN: walk(i->I_ASSIGN.VALUE); return;
  case TAG_I_RAISE: resolve(i->I_RAISE.EVENT); return;
  case TAG_I_ASSERT: walk(i->I_ASSERT.VALUE); resolve(i->I_ASSERT.EXCEPTION); return;
  case TAG_I_ACCESS: resolve_each(i->I_ACCESS.EVENTS); return;
  case TAG_I_ARRAY_ASSIGN: walk(i->I_ARRAY_ASSIGN.INDEX); walk(i->I_ARRAY_ASSIGN.VALUE); return;
  case TAG_I_VAR: walk(i->I_VAR.BODY, level); return;
  case TAG_I_LOOP: walk(i->I_LOOP.BODY, level); return;
  case TAG_I_SEQUENCE: walk_each(i->I_SEQUENCE.INSTRUCTIONS, level); return;
  case TAG_I_IF: walk_each(i->I_IF.CONDITIONS); walk_each(i->I_IF.BRANCHES, level); return;
  case TAG_I_CASE: walk_case(i->I_CASE, level); return;
  case TAG_I_TRAP: walk_trap(i->I_TRAP, level); return;
  case TAG_I_WHILE: walk(i->I_WHILE.CONDITION); walk(i->I_WHILE.BODY, level); return;
  case TAG_I_FOR: walk_for(i->I_FOR, level); return;
  case TAG_I_CALL: walk_call(i->I_CALL); return;
  }
}

void walk(BEHAVIOUR b, uint32_t level) {
  switch (b->TAG) {
  case TAG_B_STOP:
  case TAG_B_NULL:
  case TAG_B_BREAK:
  case TAG_B_USE: return;
  case TAG_B_RAISE: resolve(b->B_RAISE.EVENT); return;
  case TAG_B_ASSERT: walk(b->B_ASSERT.VALUE); resolve(b->B_ASSERT.EXCEPTION); return;
  case TAG_B_ACCESS: resolve_each(b->B_ACCESS.EVENTS); return;
  case TAG_B_ASSIGN: walk(b->B_ASSIGN.VALUE); return;
  case TAG_B_ARRAY_ASSIGN: walk(b->B_ARRAY_ASSIGN.INDEX); walk(b->B_ARRAY_ASSIGN.VALUE); return;
  case TAG_B_ANY: walk_where(b->B_ANY.WHERE); return;
  case TAG_B_ACTION: walk_action(b); return;
  case TAG_B_VAR: walk(b->B_VAR.BODY, level); return;
  case TAG_B_LOOP: walk(b->B_LOOP.BODY, level); return;
  case TAG_B_SEQUENCE: walk_each(b->B_SEQUENCE.BEHAVIOURS, level); return;
  case TAG_B_ALT: walk_each(b->B_ALT.BRANCHES, level); return;
  case TAG_B_IF: walk_each(b->B_IF.CONDITIONS); walk_each(b->B_IF.BRANCHES, level); return;
  case TAG_B_CASE: walk_case(b->B_CASE, level); return;
  case TAG_B_TRAP: walk_trap(b->B_TRAP, level); return;
  case TAG_B_WHILE: walk(b->B_WHILE.CONDITION); walk(b->B_WHILE.BODY, level); return;
  case TAG_B_FOR: walk_for(b->B_FOR, level); return;
  case TAG_B_CALL: walk_call(b->B_CALL); return;
  case TAG_B_PROCESS: walk_call(b->B_PROCESS); return;
  case TAG_B_HIDE:
    DECLARE_EVENTS(b->B_HIDE.GATES, true, level);
    walk(b->B_HIDE.BODY, level + 1);
    UNDECLARE_EVENTS(b->B_HIDE.GATES);
    return;
  case TAG_B_DISRUPT: walk(b->B_DISRUPT.BODY, level); walk(b->B_DISRUPT.DISRUPTING, level); return;
  case TAG_B_PAR: walk_par(b, level); return;
  }
}

// The clauses: each condition, then the exception it raises when one is
// given.
void walk_guarantees(GUARANTEE_LIST l) {
  for (GUARANTEE g : each(l)) {
    walk(g.CONDITION);
    resolve(g.EXCEPTION);
  }
}

// A function or a process: the predefined events it sees are visible at
// level 0 for it alone, its parameters at level 1.
template <typename Routine> void walk_routine(const Routine &r, bool sees_i) {
  const EVENT unexpected = GET_UNEXPECTED_EVENT(), i = GET_I_EVENT();
  if (sees_i) BIND_TABLE_PUSH_EVENT(i->NAME.UPPER, i, 0);
  BIND_TABLE_PUSH_EVENT(unexpected->NAME.UPPER, unexpected, 0);
  DECLARE_EVENTS(r->EVENTS, true, PARAMETER_LEVEL);
  walk_guarantees(r->REQUIRE);
  walk_guarantees(r->ENSURE);
  walk(r->BODY, BODY_LEVEL);
  UNDECLARE_EVENTS(r->EVENTS);
  BIND_TABLE_POP_EVENT(unexpected->NAME.UPPER);
  if (sees_i) BIND_TABLE_POP_EVENT(i->NAME.UPPER);
}

void walk_type(TYPE t) {
  const TYPE_BINDING b = t->BINDING;
  if (b->SCHEME.TAG == TAG_SCHEME_PREDICATE) walk(b->SCHEME.SCHEME_PREDICATE.CONDITION);
  for (FUNCTION f : each(b->WITH_FUNCTIONS)) walk_routine(f->BINDING, false);
}

} // namespace

EVENT GET_UNEXPECTED_EVENT() {
  if (unexpected_event == nullptr)
    unexpected_event = make_predefined_event("UNEXPECTED", GET_EXIT_CHANNEL(), UNEXPECTED_EVENT_NUMBER);
  return unexpected_event;
}

EVENT GET_I_EVENT() {
  if (i_event == nullptr) i_event = make_predefined_event("i", GET_NONE_CHANNEL(), I_EVENT_NUMBER);
  return i_event;
}

void DECLARE_EVENT(EVENT e, bool numbering, uint32_t level) {
  const uint64_t n = e->NAME.UPPER;
  if (n == GET_I_EVENT()->NAME.UPPER || n == GET_UNEXPECTED_EVENT()->NAME.UPPER)
    REPORT(MSG_FORBIDDEN_EVENT, e->NAME.LOCATION, SPELLING_TEXT(e->NAME));
  EVENT earlier;
  uint32_t earlier_level;
  if (BIND_TABLE_LOOKUP_EVENT(n, earlier, earlier_level) && earlier_level == level) {
    const SOURCE_LOCATION at = earlier->NAME.LOCATION;
    REPORT(MSG_ALREADY_DECLARED, e->NAME.LOCATION, "event", SPELLING_TEXT(e->NAME), file_of(at), line_of(at));
  }
  if (numbering) e->BINDING->NUMBER = TAKE_BINDING_NUMBER();
  BIND_TABLE_PUSH_EVENT(n, e, level);
}

void DECLARE_EVENTS(EVENT_LIST l, bool numbering, uint32_t level) {
  for (EVENT e : each(l)) DECLARE_EVENT(e, numbering, level);
}

void UNDECLARE_EVENT(EVENT e) { BIND_TABLE_POP_EVENT(e->NAME.UPPER); }

void UNDECLARE_EVENTS(EVENT_LIST l) {
  for (EVENT e : each(l)) UNDECLARE_EVENT(e);
}

void BIND_EVENTS() {
  BIND_TABLE_RESET_EVENTS();
  RESET_BINDING_COUNTER();
  // Numbers 0 and 1 belong to UNEXPECTED and "i".
  GET_UNEXPECTED_EVENT()->BINDING->NUMBER = TAKE_BINDING_NUMBER();
  GET_I_EVENT()->BINDING->NUMBER = TAKE_BINDING_NUMBER();
  for (MODULE m : each(PROGRAM_MODULE_LIST)) {
    const MODULE_BINDING b = m->BINDING;
    for (TYPE t : each(b->TYPES)) walk_type(t);
    for (FUNCTION f : each(b->FUNCTIONS)) walk_routine(f->BINDING, false);
    for (PROCESS p : each(b->PROCESSES)) walk_routine(p->BINDING, true);
  }
}
