// Dead code and loop checks, one walk over a routine body: code after a
// construct that cannot terminate normally (90), loop labels that no
// reachable "break" uses (179), loop bodies that can run at most once (116),
// loops of functions that can never be left (151), and "for" loops whose
// initialisation or "by" clause may leave the loop (172, 173, which end the
// run at once).
//
// TRAPPED grows with the events of the traps whose bodies the walk enters;
// only the "while" check reads it.
#include "flow/continuation.h"
#include "flow/flow_internal.h"
#include "flow/occurrences.h"
#include "flow/walks.h"

using namespace flow;

namespace {

const char *word_of(BEHAVIOUR) { return "behaviour"; }
const char *word_of(INSTRUCTION) { return "instruction"; }

CONTINUATION summary(BEHAVIOUR b, EVENT_LIST trapped, bool may) {
  return COMPUTE_BEHAVIOUR_CONTINUATION(b, trapped, may);
}
CONTINUATION summary(INSTRUCTION i, EVENT_LIST trapped, bool may) {
  return COMPUTE_INSTRUCTION_CONTINUATION(i, trapped, may);
}

CONTINUATION must(BEHAVIOUR b) { return summary(b, xEVENT_LIST_NIL(), false); }
CONTINUATION must(INSTRUCTION i) { return summary(i, xEVENT_LIST_NIL(), false); }
template <typename NODE> CONTINUATION may(NODE node) { return summary(node, xEVENT_LIST_NIL(), true); }

bool has_break(LOOP l, BEHAVIOUR b) { return HAS_BREAK_IN_BEHAVIOUR(l, b); }
bool has_break(LOOP l, INSTRUCTION i) { return HAS_BREAK_IN_INSTRUCTION(l, i); }

SOURCE_LOCATION location_of(BEHAVIOUR_LIST l) { return LOCATION_OF_BEHAVIOUR_LIST(l); }
SOURCE_LOCATION location_of(INSTRUCTION_LIST l) { return LOCATION_OF_INSTRUCTION_LIST(l); }

void check(BEHAVIOUR b, EVENT_LIST trapped);
void check(INSTRUCTION i, EVENT_LIST trapped);

template <typename L> void check_each(L l, EVENT_LIST trapped) {
  for (; is_cons(l); l = l->TAIL) check(l->HEAD, trapped);
}

// At most one message 90 per sequence, at the first unreachable element,
// whose content is not examined.
template <typename L> void check_sequence(L l, EVENT_LIST trapped) {
  for (; is_cons(l); l = l->TAIL) {
    check(l->HEAD, trapped);
    CONTINUATION c = must(l->HEAD);
    if (!IS_EMPTY_CONTINUATION(c) && is_cons(l->TAIL)) {
      REPORT(MSG_DEAD_CODE, location_of(l->TAIL), word_of(l->HEAD), CONTINUATION_PHRASE(c));
      return;
    }
  }
}

void check_loop_body_once(CONTINUATION c, SOURCE_LOCATION at) {
  if (!IS_EMPTY_CONTINUATION(c)) REPORT(MSG_LOOP_AT_MOST_ONCE, at);
}

template <typename NODE> void check_label(LOOP_OPTION label, NODE body, SOURCE_LOCATION at) {
  if (label.TAG != TAG_PRESENT) return;
  if (!has_break(label.LOOP, body)) REPORT(MSG_LABEL_NEVER_USED, at, SPELLING_TEXT(label.LOOP->NAME));
}

// 172 and 173: an initialisation or "by" clause that may leave the loop
// other than by raising (a behaviour may also stop).
template <typename NODE> void check_for_clauses(NODE init, NODE step, SOURCE_LOCATION at) {
  auto leaves = [](CONTINUATION c) { return c.BREAK || c.INFINITE_LOOP || c.RETURN || c.STOP; };
  if (leaves(may(init))) REPORT(MSG_ILLEGAL_FOR_INIT, at, word_of(init));
  if (leaves(may(step))) REPORT(MSG_ILLEGAL_FOR_STEP, at, word_of(step));
}

template <typename NODE, typename L> void check_trap(EVENT_LIST events, L handlers, NODE body, EVENT_LIST trapped) {
  check_each(handlers, trapped);
  check(body, EVENT_LIST_UNION(events, trapped, COMPARISON_BINDING));
}

void check(BEHAVIOUR b, EVENT_LIST trapped) {
  switch (b->TAG) {
  case TAG_B_STOP:
  case TAG_B_NULL:
  case TAG_B_BREAK:
  case TAG_B_RAISE:
  case TAG_B_ASSERT:
  case TAG_B_USE:
  case TAG_B_ACCESS:
  case TAG_B_ASSIGN:
  case TAG_B_ARRAY_ASSIGN:
  case TAG_B_ANY:
  case TAG_B_ACTION:
  case TAG_B_CALL:
  case TAG_B_PROCESS: return;
  case TAG_B_VAR: check(b->B_VAR.BODY, trapped); return;
  case TAG_B_HIDE: check(b->B_HIDE.BODY, trapped); return;
  case TAG_B_SEQUENCE: check_sequence(b->B_SEQUENCE.BEHAVIOURS, trapped); return;
  case TAG_B_IF: check_each(b->B_IF.BRANCHES, trapped); return;
  case TAG_B_ALT: check_each(b->B_ALT.BRANCHES, trapped); return;
  case TAG_B_CASE: check_each(b->B_CASE.BRANCHES, trapped); return;
  case TAG_B_PAR: check_each(b->B_PAR.BRANCHES, trapped); return;
  case TAG_B_TRAP: check_trap(b->B_TRAP.EVENTS, b->B_TRAP.BRANCHES, b->B_TRAP.BODY, trapped); return;
  case TAG_B_DISRUPT:
    check(b->B_DISRUPT.BODY, trapped);
    check(b->B_DISRUPT.DISRUPTING, trapped);
    return;
  case TAG_B_LOOP:
    check_label(b->B_LOOP.LABEL, b->B_LOOP.BODY, b->B_LOOP.LOCATION);
    check(b->B_LOOP.BODY, trapped);
    check_loop_body_once(must(b->B_LOOP.BODY), b->B_LOOP.LOCATION);
    return;
  case TAG_B_WHILE:
    check_label(b->B_WHILE.LABEL, b->B_WHILE.BODY, b->B_WHILE.LOCATION);
    check(b->B_WHILE.BODY, trapped);
    check_loop_body_once(summary(b->B_WHILE.BODY, trapped, false), b->B_WHILE.LOCATION);
    return;
  case TAG_B_FOR:
    check_label(b->B_FOR.LABEL, b->B_FOR.BODY, b->B_FOR.LOCATION);
    check_for_clauses(b->B_FOR.INIT, b->B_FOR.STEP, b->B_FOR.LOCATION);
    check(b->B_FOR.BODY, trapped);
    check_loop_body_once(must(b->B_FOR.BODY), b->B_FOR.LOCATION);
    return;
  }
  FLOW_IMPOSSIBLE();
}

void check(INSTRUCTION i, EVENT_LIST trapped) {
  switch (i->TAG) {
  case TAG_I_NULL:
  case TAG_I_RETURN:
  case TAG_I_RESULT:
  case TAG_I_BREAK:
  case TAG_I_RAISE:
  case TAG_I_ASSERT:
  case TAG_I_USE:
  case TAG_I_ACCESS:
  case TAG_I_ASSIGN:
  case TAG_I_ARRAY_ASSIGN:
  case TAG_I_CALL: return;
  case TAG_I_VAR: check(i->I_VAR.BODY, trapped); return;
  case TAG_I_SEQUENCE: check_sequence(i->I_SEQUENCE.INSTRUCTIONS, trapped); return;
  case TAG_I_IF: check_each(i->I_IF.BRANCHES, trapped); return;
  case TAG_I_CASE: check_each(i->I_CASE.BRANCHES, trapped); return;
  case TAG_I_TRAP: check_trap(i->I_TRAP.EVENTS, i->I_TRAP.BRANCHES, i->I_TRAP.BODY, trapped); return;
  case TAG_I_LOOP:
    check_label(i->I_LOOP.LABEL, i->I_LOOP.BODY, i->I_LOOP.LOCATION);
    check(i->I_LOOP.BODY, trapped);
    if (IS_EMPTY_CONTINUATION(may(i->I_LOOP.BODY))) REPORT(MSG_FUNCTION_LOOPING, i->I_LOOP.LOCATION);
    check_loop_body_once(must(i->I_LOOP.BODY), i->I_LOOP.LOCATION);
    return;
  case TAG_I_WHILE:
    check_label(i->I_WHILE.LABEL, i->I_WHILE.BODY, i->I_WHILE.LOCATION);
    check(i->I_WHILE.BODY, trapped);
    if (IS_TRUE_VALUE(i->I_WHILE.CONDITION) && IS_EMPTY_CONTINUATION(may(i->I_WHILE.BODY)))
      REPORT(MSG_FUNCTION_LOOPING, i->I_WHILE.LOCATION);
    check_loop_body_once(summary(i->I_WHILE.BODY, trapped, false), i->I_WHILE.LOCATION);
    return;
  case TAG_I_FOR:
    check_label(i->I_FOR.LABEL, i->I_FOR.BODY, i->I_FOR.LOCATION);
    check_for_clauses(i->I_FOR.INIT, i->I_FOR.STEP, i->I_FOR.LOCATION);
    check(i->I_FOR.BODY, trapped);
    if (IS_TRUE_VALUE(i->I_FOR.CONDITION) && IS_EMPTY_CONTINUATION(may(i->I_FOR.BODY)) &&
        IS_EMPTY_CONTINUATION(may(i->I_FOR.STEP)))
      REPORT(MSG_FUNCTION_LOOPING, i->I_FOR.LOCATION);
    check_loop_body_once(must(i->I_FOR.BODY), i->I_FOR.LOCATION);
    return;
  }
  FLOW_IMPOSSIBLE();
}

} // namespace

void CHECK_BEHAVIOUR_DEAD_CODE(BEHAVIOUR b, EVENT_LIST trapped) { check(b, trapped); }

void CHECK_INSTRUCTION_DEAD_CODE(INSTRUCTION i, EVENT_LIST trapped) { check(i, trapped); }
