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

SOURCE_LOCATION location_of(BEHAVIOUR_LIST l) { return LOCATION_OF_BEHAVIOUR_LIST(l); }
SOURCE_LOCATION location_of(INSTRUCTION_LIST l) { return LOCATION_OF_INSTRUCTION_LIST(l); }

template <typename S> void check(S s, EVENT_LIST trapped);

template <typename L> void check_each(L l, EVENT_LIST trapped) {
  for (auto element : l) check(element, trapped);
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

template <typename S> void check_label(LOOP_OPTION label, S body, SOURCE_LOCATION at) {
  if (label.TAG == TAG_PRESENT && !broken(label, body))
    REPORT(MSG_LABEL_NEVER_USED, at, SPELLING_TEXT(label.LOOP->NAME));
}

// 172 and 173: an initialisation or "by" clause that may leave the loop
// other than by raising (a behaviour may also stop).
template <typename S> void check_for_clauses(S init, S step, SOURCE_LOCATION at) {
  auto leaves = [](CONTINUATION c) { return c.BREAK || c.INFINITE_LOOP || c.RETURN || c.STOP; };
  if (leaves(may(init))) REPORT(MSG_ILLEGAL_FOR_INIT, at, word_of(init));
  if (leaves(may(step))) REPORT(MSG_ILLEGAL_FOR_STEP, at, word_of(step));
}

// 151: a loop of a function that nothing can leave (a "while" or "for" only
// when its condition is the constant TRUE).  A "break" of the loop's own
// label leaves it even where the body's summary does not show it: a labelled
// loop nested in the body that it breaks sums up as empty, which drops the
// "break" of the outer label inside it.
void check_looping(BEHAVIOUR, bool, SOURCE_LOCATION) {}
void check_looping(INSTRUCTION body, bool can_be_left, SOURCE_LOCATION at) {
  if (!can_be_left && IS_EMPTY_CONTINUATION(may(body))) REPORT(MSG_FUNCTION_LOOPING, at);
}

template <typename S> void check_loop(S s, EVENT_LIST trapped) {
  const auto &f = TWIN_FIELDS<TWIN_LOOP>(s);
  check_label(f.LABEL, f.BODY, f.LOCATION);
  check(f.BODY, trapped);
  check_looping(f.BODY, broken(f.LABEL, f.BODY), f.LOCATION);
  check_loop_body_once(must(f.BODY), f.LOCATION);
}

// The body of a "while" that always raises an event caught around it is run
// once per raise: the trapped events count here.
template <typename S> void check_while(S s, EVENT_LIST trapped) {
  const auto &f = TWIN_FIELDS<TWIN_WHILE>(s);
  check_label(f.LABEL, f.BODY, f.LOCATION);
  check(f.BODY, trapped);
  check_looping(f.BODY, !IS_TRUE_VALUE(f.CONDITION) || broken(f.LABEL, f.BODY), f.LOCATION);
  check_loop_body_once(summary(f.BODY, trapped, false), f.LOCATION);
}

void check_for(BEHAVIOUR b, EVENT_LIST trapped) {
  const auto &f = b->B_FOR;
  check_label(f.LABEL, f.BODY, f.LOCATION);
  check_for_clauses(f.INIT, f.STEP, f.LOCATION);
  check(f.BODY, trapped);
  check_loop_body_once(must(f.BODY), f.LOCATION);
}

void check_for(INSTRUCTION i, EVENT_LIST trapped) {
  const auto &f = i->I_FOR;
  check_label(f.LABEL, f.BODY, f.LOCATION);
  check_for_clauses(f.INIT, f.STEP, f.LOCATION);
  check(f.BODY, trapped);
  if (IS_TRUE_VALUE(f.CONDITION) && !broken(f.LABEL, f.BODY) &&
      IS_EMPTY_CONTINUATION(may(f.BODY)) && IS_EMPTY_CONTINUATION(may(f.STEP)))
    REPORT(MSG_FUNCTION_LOOPING, f.LOCATION);
  check_loop_body_once(must(f.BODY), f.LOCATION);
}

// A trap's handlers, then its body, within which its events are trapped:
// they go in front of the list (only membership is asked of it, so an event
// that two traps catch may be there twice, and nested traps cost linear
// time).
template <typename S> void check_trap(S s, EVENT_LIST trapped) {
  const auto &f = TWIN_FIELDS<TWIN_TRAP>(s);
  check_each(f.BRANCHES, trapped);
  EVENT_LIST inside = trapped;
  for (EVENT e : f.EVENTS) inside = xEVENT_LIST_CONS(e, inside);
  check(f.BODY, inside);
}

void check_own(BEHAVIOUR b, EVENT_LIST trapped) {
  switch (b->TAG) {
  case TAG_B_STOP:
  case TAG_B_ANY:
  case TAG_B_ACTION:
  case TAG_B_PROCESS: return;
  case TAG_B_HIDE: check(b->B_HIDE.BODY, trapped); return;
  case TAG_B_ALT: check_each(b->B_ALT.BRANCHES, trapped); return;
  case TAG_B_PAR: check_each(b->B_PAR.BRANCHES, trapped); return;
  case TAG_B_DISRUPT:
    check(b->B_DISRUPT.BODY, trapped);
    check(b->B_DISRUPT.DISRUPTING, trapped);
    return;
  TWIN_BEHAVIOUR_TAGS: break;
  }
  FLOW_IMPOSSIBLE();
}

void check_own(INSTRUCTION i, EVENT_LIST) {
  switch (i->TAG) {
  case TAG_I_RETURN:
  case TAG_I_RESULT: return;
  TWIN_INSTRUCTION_TAGS: break;
  }
  FLOW_IMPOSSIBLE();
}

template <typename S> void check(S s, EVENT_LIST trapped) {
  switch (TWIN_OF(s)) {
  case TWIN_NULL:
  case TWIN_BREAK:
  case TWIN_RAISE:
  case TWIN_ASSERT:
  case TWIN_USE:
  case TWIN_ACCESS:
  case TWIN_ASSIGN:
  case TWIN_ARRAY_ASSIGN:
  case TWIN_CALL: return;
  case TWIN_VAR: check(TWIN_FIELDS<TWIN_VAR>(s).BODY, trapped); return;
  case TWIN_SEQUENCE: check_sequence(TWINS<S>::ELEMENTS(s), trapped); return;
  case TWIN_IF: check_each(TWIN_FIELDS<TWIN_IF>(s).BRANCHES, trapped); return;
  case TWIN_CASE: check_each(TWIN_FIELDS<TWIN_CASE>(s).BRANCHES, trapped); return;
  case TWIN_TRAP: check_trap(s, trapped); return;
  case TWIN_LOOP: check_loop(s, trapped); return;
  case TWIN_WHILE: check_while(s, trapped); return;
  case TWIN_FOR: check_for(s, trapped); return;
  case TWIN_NONE: check_own(s, trapped); return;
  }
  FLOW_IMPOSSIBLE();
}

} // namespace

void CHECK_BEHAVIOUR_DEAD_CODE(BEHAVIOUR b, EVENT_LIST trapped) { check(b, trapped); }

void CHECK_INSTRUCTION_DEAD_CODE(INSTRUCTION i, EVENT_LIST trapped) { check(i, trapped); }
