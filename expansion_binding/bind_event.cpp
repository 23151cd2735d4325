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
// every routine and in the condition of a predicate type, "i" in processes
// only, so that a function cannot name "i" whatever routines were walked
// before it.  Both are made at the start of the phase, UNEXPECTED with
// number 0 (the generated program relies on it) and "i" with number 1; the
// declared events are numbered from 2 in the order of their declarations.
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

// The predefined events, each made on its first request (by event binding
// or a later phase) and then the same for the rest of the run.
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

// An action on a declared gate G; a "!?" offer is refused there.
void action_on_gate(BEHAVIOUR b, EVENT declaration) {
  const auto &action = b->B_ACTION;
  action.GATE->BINDING = declaration->BINDING;
  for (ARGUMENT a : action.OFFERS) {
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

// An action: on a declared gate, or on a name that may be a process.
void action(BEHAVIOUR b) {
  EVENT declaration;
  uint32_t level;
  if (BIND_TABLE_LOOKUP_EVENT(b->B_ACTION.GATE->NAME.UPPER, declaration, level)) {
    action_on_gate(b, declaration);
  } else {
    action_on_undeclared_gate(b);
  }
}

// The occurrences of a routine's parameters, clauses and body, or of a
// predicate type's condition, from LEVEL: the parameters are declared at
// level 1, and a "trap" or a "hide" declares its events at the current
// level for what follows, one level deeper.
void bind_events_in(OCCURRENCES<EVENT_OCCURRENCE> occurrences, uint32_t level) {
  for (const auto &o : occurrences) {
    switch (o.KIND) {
    case EVENT_OCCURRENCE::PARAMETERS: DECLARE_EVENTS(o.events(), true, PARAMETER_LEVEL); break;
    case EVENT_OCCURRENCE::PARAMETERS_END: UNDECLARE_EVENTS(o.events()); break;
    case EVENT_OCCURRENCE::SCOPE_BEGIN: DECLARE_EVENTS(o.events(), true, level++); break;
    case EVENT_OCCURRENCE::SCOPE_END: UNDECLARE_EVENTS(o.events()); --level; break;
    case EVENT_OCCURRENCE::USE: resolve(o.event()); break;
    case EVENT_OCCURRENCE::ACTION: action(o.behaviour()); break;
    }
  }
}

// A function, a process or the condition of a predicate type, at PLACE in
// the walk: the predefined events it sees are visible at level 0 for it
// alone.  A routine that declares and names no event is left alone: the
// push and pop of the predefined events would leave the table as it was.
void bind_routine(uint32_t place, bool sees_i) {
  const OCCURRENCES<EVENT_OCCURRENCE> occurrences = OCCURRENCES_AT<EVENT_OCCURRENCE>(place);
  if (occurrences.empty()) return;
  const EVENT unexpected = GET_UNEXPECTED_EVENT(), i = GET_I_EVENT();
  if (sees_i) BIND_TABLE_PUSH_EVENT(i->NAME.UPPER, i, 0);
  BIND_TABLE_PUSH_EVENT(unexpected->NAME.UPPER, unexpected, 0);
  bind_events_in(occurrences, BODY_LEVEL);
  BIND_TABLE_POP_EVENT(unexpected->NAME.UPPER);
  if (sees_i) BIND_TABLE_POP_EVENT(i->NAME.UPPER);
}

// The condition of a predicate type sees UNEXPECTED, as a function does.
void bind_type(TYPE t) {
  const TYPE_BINDING b = t->BINDING;
  for (uint32_t condition : WALKED_CONDITION(b)) bind_routine(condition, false);
  for (uint32_t f : WALKED_WITH_FUNCTIONS(b)) bind_routine(f, false);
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
  if (BIND_TABLE_LOOKUP_EVENT(n, earlier, earlier_level) && earlier_level == level)
    report_already_declared("event", e->NAME, earlier->NAME);
  if (numbering) e->BINDING->NUMBER = TAKE_BINDING_NUMBER();
  BIND_TABLE_PUSH_EVENT(n, e, level);
}

void DECLARE_EVENTS(EVENT_LIST l, bool numbering, uint32_t level) {
  for (EVENT e : l) DECLARE_EVENT(e, numbering, level);
}

void UNDECLARE_EVENT(EVENT e) { BIND_TABLE_POP_EVENT(e->NAME.UPPER); }

void UNDECLARE_EVENTS(EVENT_LIST l) {
  for (EVENT e : l) UNDECLARE_EVENT(e);
}

void BIND_EVENTS() {
  BIND_TABLE_RESET_EVENTS();
  RESET_BINDING_COUNTER();
  // Numbers 0 and 1 belong to UNEXPECTED and "i".
  GET_UNEXPECTED_EVENT()->BINDING->NUMBER = TAKE_BINDING_NUMBER();
  GET_I_EVENT()->BINDING->NUMBER = TAKE_BINDING_NUMBER();
  for (MODULE m : PROGRAM_MODULE_LIST) {
    const MODULE_BINDING b = m->BINDING;
    for (TYPE t : b->TYPES) bind_type(t);
    for (uint32_t f : WALKED_FUNCTIONS(b)) bind_routine(f, false);
    for (uint32_t p : WALKED_PROCESSES(b)) bind_routine(p, true);
  }
}
