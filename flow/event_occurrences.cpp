// Event uses, reachable breaks and reachable returns: one function per node
// family, each a switch on the tag.
#include "flow/continuation.h"
#include "flow/flow_internal.h"
#include "flow/occurrences.h"

using namespace flow;

// ------------------------------------------------------------- events

bool IS_EVENT_IN_EVENT_LIST(EVENT e, EVENT_LIST l) { return is_event_in(e, l); }

bool IS_EVENT_IN_JUNCTION_LIST(EVENT e, JUNCTION_LIST l) {
  return some(l, [&](JUNCTION j) { return same_event(j.ACTUAL, e); });
}

namespace {

bool is_option(EVENT e, EVENT_OPTION o) { return o.TAG == TAG_PRESENT && same_event(o.EVENT, e); }

} // namespace

bool IS_EVENT_USED_IN_VALUE(EVENT e, VALUE v) {
  switch (v->TAG) {
  case TAG_V_CONSTANT:
  case TAG_V_RESULT:
  case TAG_V_VARIABLE: return false;
  case TAG_V_ARRAY: return IS_EVENT_USED_IN_VALUE(e, v->V_ARRAY.VALUE) || IS_EVENT_USED_IN_VALUE(e, v->V_ARRAY.INDEX);
  case TAG_V_FIELD: return is_option(e, v->V_FIELD.EXCEPTION) || IS_EVENT_USED_IN_VALUE(e, v->V_FIELD.VALUE);
  case TAG_V_UPDATE:
    return is_option(e, v->V_UPDATE.EXCEPTION) || IS_EVENT_USED_IN_VALUE(e, v->V_UPDATE.VALUE) ||
           IS_EVENT_USED_IN_ARGUMENT_LIST(e, v->V_UPDATE.ARGUMENTS);
  case TAG_V_COERCION: return IS_EVENT_USED_IN_VALUE(e, v->V_COERCION.VALUE);
  case TAG_V_CALL:
    return IS_EVENT_IN_JUNCTION_LIST(e, v->V_CALL.JUNCTIONS) || IS_EVENT_USED_IN_ARGUMENT_LIST(e, v->V_CALL.ARGUMENTS);
  case TAG_V_LIST: return IS_EVENT_USED_IN_VALUE_LIST(e, v->V_LIST.ELEMENTS);
  }
  FLOW_IMPOSSIBLE();
}

bool IS_EVENT_USED_IN_VALUE_OPTION(EVENT e, VALUE_OPTION o) {
  return o.TAG == TAG_PRESENT && IS_EVENT_USED_IN_VALUE(e, o.VALUE);
}

bool IS_EVENT_USED_IN_VALUE_LIST(EVENT e, VALUE_LIST l) {
  return some(l, [&](VALUE v) { return IS_EVENT_USED_IN_VALUE(e, v); });
}

bool IS_EVENT_USED_IN_ARGUMENT(EVENT e, ARGUMENT a) {
  switch (a.TAG) {
  case TAG_A_VALUE: return IS_EVENT_USED_IN_VALUE(e, a.A_VALUE.VALUE);
  case TAG_A_PATTERN: return IS_EVENT_USED_IN_PATTERN(e, a.A_PATTERN.PATTERN);
  case TAG_A_RESULT:
  case TAG_A_VALUE_RESULT: return false;
  }
  FLOW_IMPOSSIBLE();
}

bool IS_EVENT_USED_IN_ARGUMENT_LIST(EVENT e, ARGUMENT_LIST l) {
  return some(l, [&](ARGUMENT a) { return IS_EVENT_USED_IN_ARGUMENT(e, a); });
}

bool IS_EVENT_USED_IN_PATTERN(EVENT e, PATTERN p) {
  switch (p->TAG) {
  case TAG_D_ANY:
  case TAG_D_CONSTANT:
  case TAG_D_VARIABLE: return false;
  case TAG_D_AS: return IS_EVENT_USED_IN_PATTERN(e, p->D_AS.PATTERN);
  case TAG_D_COERCION: return IS_EVENT_USED_IN_PATTERN(e, p->D_COERCION.PATTERN);
  case TAG_D_CONDITION:
    return IS_EVENT_USED_IN_PATTERN(e, p->D_CONDITION.PATTERN) || IS_EVENT_USED_IN_VALUE(e, p->D_CONDITION.CONDITION);
  case TAG_D_CALL: return IS_EVENT_USED_IN_ARGUMENT_LIST(e, p->D_CALL.ARGUMENTS);
  case TAG_D_LIST: return IS_EVENT_USED_IN_PATTERN_LIST(e, p->D_LIST.ELEMENTS);
  }
  FLOW_IMPOSSIBLE();
}

bool IS_EVENT_USED_IN_PATTERN_LIST(EVENT e, PATTERN_LIST l) {
  return some(l, [&](PATTERN p) { return IS_EVENT_USED_IN_PATTERN(e, p); });
}

bool IS_EVENT_USED_IN_PATTERN_LIST_LIST(EVENT e, PATTERN_LIST_LIST l) {
  return some(l, [&](PATTERN_LIST p) { return IS_EVENT_USED_IN_PATTERN_LIST(e, p); });
}

bool IS_EVENT_USED_IN_PATTERN_LIST_LIST_LIST(EVENT e, PATTERN_LIST_LIST_LIST l) {
  return some(l, [&](PATTERN_LIST_LIST p) { return IS_EVENT_USED_IN_PATTERN_LIST_LIST(e, p); });
}

bool IS_EVENT_USED_IN_GUARANTEE_LIST(EVENT e, GUARANTEE_LIST l) {
  return some(l, [&](GUARANTEE g) { return is_option(e, g.EXCEPTION) || IS_EVENT_USED_IN_VALUE(e, g.CONDITION); });
}

namespace {

// A "trap" catches the uses of its own events in its body.
template <typename NODE, typename L> bool trap_uses(EVENT e, EVENT_LIST events, L handlers, NODE body);

bool used(EVENT e, BEHAVIOUR b) { return IS_EVENT_USED_IN_BEHAVIOUR(e, b); }
bool used(EVENT e, BEHAVIOUR_LIST l) { return IS_EVENT_USED_IN_BEHAVIOUR_LIST(e, l); }
bool used(EVENT e, INSTRUCTION i) { return IS_EVENT_USED_IN_INSTRUCTION(e, i); }
bool used(EVENT e, INSTRUCTION_LIST l) { return IS_EVENT_USED_IN_INSTRUCTION_LIST(e, l); }

template <typename NODE, typename L> bool trap_uses(EVENT e, EVENT_LIST events, L handlers, NODE body) {
  if (is_event_in(e, events)) return used(e, handlers);
  return used(e, body) || used(e, handlers);
}

bool case_uses(EVENT e, VALUE_LIST values, PATTERN_LIST_LIST_LIST patterns) {
  return IS_EVENT_USED_IN_VALUE_LIST(e, values) || IS_EVENT_USED_IN_PATTERN_LIST_LIST_LIST(e, patterns);
}

bool call_uses(EVENT e, JUNCTION_LIST j, ARGUMENT_LIST a) {
  return IS_EVENT_IN_JUNCTION_LIST(e, j) || IS_EVENT_USED_IN_ARGUMENT_LIST(e, a);
}

// A synchronisation on E in a "par" counts as a use.
bool par_uses(EVENT e, BEHAVIOUR b) {
  return is_event_in(e, b->B_PAR.GATES) ||
         some(b->B_PAR.SYNCHRONISATIONS, [&](EVENT_LIST l) { return is_event_in(e, l); }) ||
         used(e, b->B_PAR.BRANCHES);
}

} // namespace

bool IS_EVENT_USED_IN_BEHAVIOUR(EVENT e, BEHAVIOUR b) {
  auto value = [&](VALUE v) { return IS_EVENT_USED_IN_VALUE(e, v); };
  switch (b->TAG) {
  case TAG_B_STOP:
  case TAG_B_NULL:
  case TAG_B_BREAK:
  case TAG_B_USE: return false;
  case TAG_B_RAISE: return same_event(b->B_RAISE.EVENT, e);
  case TAG_B_ASSERT: return is_option(e, b->B_ASSERT.EXCEPTION) || value(b->B_ASSERT.VALUE);
  case TAG_B_ACCESS: return is_event_in(e, b->B_ACCESS.EVENTS);
  case TAG_B_ASSIGN: return value(b->B_ASSIGN.VALUE);
  case TAG_B_ARRAY_ASSIGN: return value(b->B_ARRAY_ASSIGN.INDEX) || value(b->B_ARRAY_ASSIGN.VALUE);
  case TAG_B_ANY: return IS_EVENT_USED_IN_VALUE_OPTION(e, b->B_ANY.WHERE);
  case TAG_B_ACTION:
    return same_event(b->B_ACTION.GATE, e) || IS_EVENT_USED_IN_ARGUMENT_LIST(e, b->B_ACTION.OFFERS) ||
           IS_EVENT_USED_IN_VALUE_OPTION(e, b->B_ACTION.WHERE);
  case TAG_B_VAR: return used(e, b->B_VAR.BODY);
  case TAG_B_LOOP: return used(e, b->B_LOOP.BODY);
  case TAG_B_SEQUENCE: return used(e, b->B_SEQUENCE.BEHAVIOURS);
  case TAG_B_ALT: return used(e, b->B_ALT.BRANCHES);
  case TAG_B_IF: return IS_EVENT_USED_IN_VALUE_LIST(e, b->B_IF.CONDITIONS) || used(e, b->B_IF.BRANCHES);
  case TAG_B_CASE: return case_uses(e, b->B_CASE.VALUES, b->B_CASE.PATTERNS) || used(e, b->B_CASE.BRANCHES);
  case TAG_B_TRAP: return trap_uses(e, b->B_TRAP.EVENTS, b->B_TRAP.BRANCHES, b->B_TRAP.BODY);
  case TAG_B_WHILE: return value(b->B_WHILE.CONDITION) || used(e, b->B_WHILE.BODY);
  case TAG_B_FOR:
    return used(e, b->B_FOR.INIT) || value(b->B_FOR.CONDITION) || used(e, b->B_FOR.BODY) || used(e, b->B_FOR.STEP);
  case TAG_B_CALL: return call_uses(e, b->B_CALL.JUNCTIONS, b->B_CALL.ARGUMENTS);
  case TAG_B_PROCESS: return call_uses(e, b->B_PROCESS.JUNCTIONS, b->B_PROCESS.ARGUMENTS);
  case TAG_B_HIDE: return !is_event_in(e, b->B_HIDE.GATES) && used(e, b->B_HIDE.BODY);
  case TAG_B_DISRUPT: return used(e, b->B_DISRUPT.BODY) || used(e, b->B_DISRUPT.DISRUPTING);
  case TAG_B_PAR: return par_uses(e, b);
  }
  FLOW_IMPOSSIBLE();
}

bool IS_EVENT_USED_IN_BEHAVIOUR_LIST(EVENT e, BEHAVIOUR_LIST l) {
  return some(l, [&](BEHAVIOUR b) { return IS_EVENT_USED_IN_BEHAVIOUR(e, b); });
}

bool IS_EVENT_USED_IN_INSTRUCTION(EVENT e, INSTRUCTION i) {
  auto value = [&](VALUE v) { return IS_EVENT_USED_IN_VALUE(e, v); };
  switch (i->TAG) {
  case TAG_I_NULL:
  case TAG_I_RETURN:
  case TAG_I_BREAK:
  case TAG_I_USE: return false;
  case TAG_I_RESULT: return value(i->I_RESULT.VALUE);
  case TAG_I_RAISE: return same_event(i->I_RAISE.EVENT, e);
  case TAG_I_ASSERT: return is_option(e, i->I_ASSERT.EXCEPTION) || value(i->I_ASSERT.VALUE);
  case TAG_I_ACCESS: return is_event_in(e, i->I_ACCESS.EVENTS);
  case TAG_I_ASSIGN: return value(i->I_ASSIGN.VALUE);
  case TAG_I_ARRAY_ASSIGN: return value(i->I_ARRAY_ASSIGN.INDEX) || value(i->I_ARRAY_ASSIGN.VALUE);
  case TAG_I_VAR: return used(e, i->I_VAR.BODY);
  case TAG_I_SEQUENCE: return used(e, i->I_SEQUENCE.INSTRUCTIONS);
  case TAG_I_IF: return IS_EVENT_USED_IN_VALUE_LIST(e, i->I_IF.CONDITIONS) || used(e, i->I_IF.BRANCHES);
  case TAG_I_CASE: return case_uses(e, i->I_CASE.VALUES, i->I_CASE.PATTERNS) || used(e, i->I_CASE.BRANCHES);
  case TAG_I_TRAP: return trap_uses(e, i->I_TRAP.EVENTS, i->I_TRAP.BRANCHES, i->I_TRAP.BODY);
  case TAG_I_LOOP: return used(e, i->I_LOOP.BODY);
  case TAG_I_WHILE: return value(i->I_WHILE.CONDITION) || used(e, i->I_WHILE.BODY);
  case TAG_I_FOR:
    return used(e, i->I_FOR.INIT) || value(i->I_FOR.CONDITION) || used(e, i->I_FOR.BODY) || used(e, i->I_FOR.STEP);
  case TAG_I_CALL: return call_uses(e, i->I_CALL.JUNCTIONS, i->I_CALL.ARGUMENTS);
  }
  FLOW_IMPOSSIBLE();
}

bool IS_EVENT_USED_IN_INSTRUCTION_LIST(EVENT e, INSTRUCTION_LIST l) {
  return some(l, [&](INSTRUCTION i) { return IS_EVENT_USED_IN_INSTRUCTION(e, i); });
}

// -------------------------------------------------------------- breaks
// The answer for a loop's own label is asked again and again (by its
// summary in each mode, by the dead-code walk, by the initialisation
// walks): it is kept in the memo of summaries, keyed by the node and the
// label's binding.

namespace {

constexpr uint8_t BREAK_MEMO_MODE = 2; // apart from the two summary modes

bool breaks(LOOP loop, BEHAVIOUR b);
bool breaks(LOOP loop, INSTRUCTION i);

template <typename L> bool breaks_some(LOOP loop, L l) {
  return some(l, [&](auto element) { return breaks(loop, element); });
}

CONTINUATION must(BEHAVIOUR b) { return COMPUTE_BEHAVIOUR_CONTINUATION(b, xEVENT_LIST_NIL(), false); }
CONTINUATION must(INSTRUCTION i) { return COMPUTE_INSTRUCTION_CONTINUATION(i, xEVENT_LIST_NIL(), false); }

// The elements after one that cannot terminate normally are unreachable.
template <typename L> bool sequence_breaks(LOOP loop, L l) {
  for (; is_cons(l); l = l->TAIL) {
    if (breaks(loop, l->HEAD)) return true;
    if (!IS_EMPTY_CONTINUATION(must(l->HEAD))) return false;
  }
  return false;
}

bool breaks(LOOP loop, BEHAVIOUR b) {
  switch (b->TAG) {
  case TAG_B_BREAK: return same_loop(b->B_BREAK.LOOP, loop);
  case TAG_B_STOP:
  case TAG_B_NULL:
  case TAG_B_RAISE:
  case TAG_B_ASSERT:
  case TAG_B_USE:
  case TAG_B_ACCESS:
  case TAG_B_ASSIGN:
  case TAG_B_ARRAY_ASSIGN:
  case TAG_B_ANY:
  case TAG_B_ACTION:
  case TAG_B_CALL:
  case TAG_B_PROCESS: return false;
  case TAG_B_SEQUENCE: return sequence_breaks(loop, b->B_SEQUENCE.BEHAVIOURS);
  case TAG_B_IF: return breaks_some(loop, b->B_IF.BRANCHES);
  case TAG_B_ALT: return breaks_some(loop, b->B_ALT.BRANCHES);
  case TAG_B_CASE: return breaks_some(loop, b->B_CASE.BRANCHES);
  case TAG_B_PAR: return breaks_some(loop, b->B_PAR.BRANCHES);
  case TAG_B_TRAP: return breaks(loop, b->B_TRAP.BODY) || breaks_some(loop, b->B_TRAP.BRANCHES);
  case TAG_B_VAR: return breaks(loop, b->B_VAR.BODY);
  case TAG_B_HIDE: return breaks(loop, b->B_HIDE.BODY);
  case TAG_B_LOOP: return breaks(loop, b->B_LOOP.BODY);
  case TAG_B_WHILE: return breaks(loop, b->B_WHILE.BODY);
  case TAG_B_FOR: return breaks(loop, b->B_FOR.BODY);
  case TAG_B_DISRUPT: return breaks(loop, b->B_DISRUPT.BODY) || breaks(loop, b->B_DISRUPT.DISRUPTING);
  }
  FLOW_IMPOSSIBLE();
}

bool breaks(LOOP loop, INSTRUCTION i) {
  switch (i->TAG) {
  case TAG_I_BREAK: return same_loop(i->I_BREAK.LOOP, loop);
  case TAG_I_NULL:
  case TAG_I_RETURN:
  case TAG_I_RESULT:
  case TAG_I_RAISE:
  case TAG_I_ASSERT:
  case TAG_I_USE:
  case TAG_I_ACCESS:
  case TAG_I_ASSIGN:
  case TAG_I_ARRAY_ASSIGN:
  case TAG_I_CALL: return false;
  case TAG_I_SEQUENCE: return sequence_breaks(loop, i->I_SEQUENCE.INSTRUCTIONS);
  case TAG_I_IF: return breaks_some(loop, i->I_IF.BRANCHES);
  case TAG_I_CASE: return breaks_some(loop, i->I_CASE.BRANCHES);
  case TAG_I_TRAP: return breaks(loop, i->I_TRAP.BODY) || breaks_some(loop, i->I_TRAP.BRANCHES);
  case TAG_I_VAR: return breaks(loop, i->I_VAR.BODY);
  case TAG_I_LOOP: return breaks(loop, i->I_LOOP.BODY);
  case TAG_I_WHILE: return breaks(loop, i->I_WHILE.BODY);
  case TAG_I_FOR: return breaks(loop, i->I_FOR.BODY);
  }
  FLOW_IMPOSSIBLE();
}

template <typename NODE> bool memoised_breaks(LOOP loop, NODE node) {
  CONTINUATION_CACHE cache;
  const MEMO_KEY key{node, loop->BINDING, BREAK_MEMO_MODE};
  uint8_t answer;
  if (MEMO_FIND(key, answer)) return answer != 0;
  const bool found = breaks(loop, node);
  MEMO_STORE(key, found);
  return found;
}

} // namespace

bool HAS_BREAK_IN_BEHAVIOUR(LOOP loop, BEHAVIOUR b) { return memoised_breaks(loop, b); }
bool HAS_BREAK_IN_INSTRUCTION(LOOP loop, INSTRUCTION i) { return memoised_breaks(loop, i); }

bool HAS_BREAK_IN_BEHAVIOUR_LIST(LOOP loop, BEHAVIOUR_LIST l) {
  return some(l, [&](BEHAVIOUR b) { return HAS_BREAK_IN_BEHAVIOUR(loop, b); });
}

bool HAS_BREAK_IN_INSTRUCTION_LIST(LOOP loop, INSTRUCTION_LIST l) {
  return some(l, [&](INSTRUCTION i) { return HAS_BREAK_IN_INSTRUCTION(loop, i); });
}

// ------------------------------------------------------------- returns

bool HAS_RETURN_IN_INSTRUCTION(INSTRUCTION i, EVENT_LIST trapped) {
  switch (i->TAG) {
  case TAG_I_RETURN:
  case TAG_I_RESULT: return true;
  case TAG_I_NULL:
  case TAG_I_BREAK:
  case TAG_I_RAISE:
  case TAG_I_ASSERT:
  case TAG_I_USE:
  case TAG_I_ACCESS:
  case TAG_I_ASSIGN:
  case TAG_I_ARRAY_ASSIGN:
  case TAG_I_CALL: return false;
  case TAG_I_VAR: return HAS_RETURN_IN_INSTRUCTION(i->I_VAR.BODY, trapped);
  case TAG_I_LOOP: return HAS_RETURN_IN_INSTRUCTION(i->I_LOOP.BODY, trapped);
  case TAG_I_WHILE: return HAS_RETURN_IN_INSTRUCTION(i->I_WHILE.BODY, trapped);
  case TAG_I_SEQUENCE: return HAS_RETURN_IN_INSTRUCTION_LIST(i->I_SEQUENCE.INSTRUCTIONS, trapped, true);
  case TAG_I_IF: return HAS_RETURN_IN_INSTRUCTION_LIST(i->I_IF.BRANCHES, trapped, false);
  case TAG_I_CASE: return HAS_RETURN_IN_INSTRUCTION_LIST(i->I_CASE.BRANCHES, trapped, false);
  case TAG_I_TRAP:
    return HAS_RETURN_IN_INSTRUCTION(i->I_TRAP.BODY, trapped) ||
           HAS_RETURN_IN_INSTRUCTION_LIST(i->I_TRAP.BRANCHES, trapped, false);
  case TAG_I_FOR:
    return HAS_RETURN_IN_INSTRUCTION(i->I_FOR.INIT, trapped) || HAS_RETURN_IN_INSTRUCTION(i->I_FOR.BODY, trapped) ||
           HAS_RETURN_IN_INSTRUCTION(i->I_FOR.STEP, trapped);
  }
  FLOW_IMPOSSIBLE();
}

bool HAS_RETURN_IN_INSTRUCTION_LIST(INSTRUCTION_LIST l, EVENT_LIST trapped, bool sequence) {
  for (; is_cons(l); l = l->TAIL) {
    if (HAS_RETURN_IN_INSTRUCTION(l->HEAD, trapped)) return true;
    if (sequence && !IS_TERMINATING_CONTINUATION(COMPUTE_INSTRUCTION_CONTINUATION(l->HEAD, trapped, false)))
      return false;
  }
  return false;
}
