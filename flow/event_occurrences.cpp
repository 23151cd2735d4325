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
  case TAG_V_ARRAY:
    return IS_EVENT_USED_IN_VALUE(e, v->V_ARRAY.VALUE) || IS_EVENT_USED_IN_VALUE(e, v->V_ARRAY.INDEX);
  case TAG_V_FIELD: return is_option(e, v->V_FIELD.EXCEPTION) || IS_EVENT_USED_IN_VALUE(e, v->V_FIELD.VALUE);
  case TAG_V_UPDATE:
    return is_option(e, v->V_UPDATE.EXCEPTION) || IS_EVENT_USED_IN_VALUE(e, v->V_UPDATE.VALUE) ||
           IS_EVENT_USED_IN_ARGUMENT_LIST(e, v->V_UPDATE.ARGUMENTS);
  case TAG_V_COERCION: return IS_EVENT_USED_IN_VALUE(e, v->V_COERCION.VALUE);
  case TAG_V_CALL:
    return IS_EVENT_IN_JUNCTION_LIST(e, v->V_CALL.JUNCTIONS) ||
           IS_EVENT_USED_IN_ARGUMENT_LIST(e, v->V_CALL.ARGUMENTS);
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
    return IS_EVENT_USED_IN_PATTERN(e, p->D_CONDITION.PATTERN) ||
           IS_EVENT_USED_IN_VALUE(e, p->D_CONDITION.CONDITION);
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
  return some(
      l, [&](GUARANTEE g) { return is_option(e, g.EXCEPTION) || IS_EVENT_USED_IN_VALUE(e, g.CONDITION); });
}

namespace {

bool used(EVENT e, BEHAVIOUR b) { return IS_EVENT_USED_IN_BEHAVIOUR(e, b); }
bool used(EVENT e, INSTRUCTION i) { return IS_EVENT_USED_IN_INSTRUCTION(e, i); }
template <typename L> bool used_in_some(EVENT e, L l) {
  return some(l, [&](auto element) { return used(e, element); });
}

bool call_uses(EVENT e, JUNCTION_LIST j, ARGUMENT_LIST a) {
  return IS_EVENT_IN_JUNCTION_LIST(e, j) || IS_EVENT_USED_IN_ARGUMENT_LIST(e, a);
}

// A synchronisation on E in a "par" counts as a use.
bool par_uses(EVENT e, BEHAVIOUR b) {
  return is_event_in(e, b->B_PAR.GATES) ||
         some(b->B_PAR.SYNCHRONISATIONS, [&](EVENT_LIST l) { return is_event_in(e, l); }) ||
         used_in_some(e, b->B_PAR.BRANCHES);
}

bool own_uses(EVENT e, BEHAVIOUR b) {
  switch (b->TAG) {
  case TAG_B_STOP: return false;
  case TAG_B_ANY: return IS_EVENT_USED_IN_VALUE_OPTION(e, b->B_ANY.WHERE);
  case TAG_B_ACTION:
    return same_event(b->B_ACTION.GATE, e) || IS_EVENT_USED_IN_ARGUMENT_LIST(e, b->B_ACTION.OFFERS) ||
           IS_EVENT_USED_IN_VALUE_OPTION(e, b->B_ACTION.WHERE);
  case TAG_B_ALT: return used_in_some(e, b->B_ALT.BRANCHES);
  case TAG_B_PROCESS: return call_uses(e, b->B_PROCESS.JUNCTIONS, b->B_PROCESS.ARGUMENTS);
  case TAG_B_HIDE: return !is_event_in(e, b->B_HIDE.GATES) && used(e, b->B_HIDE.BODY);
  case TAG_B_DISRUPT: return used(e, b->B_DISRUPT.BODY) || used(e, b->B_DISRUPT.DISRUPTING);
  case TAG_B_PAR: return par_uses(e, b);
  TWIN_BEHAVIOUR_TAGS: break;
  }
  FLOW_IMPOSSIBLE();
}

bool own_uses(EVENT e, INSTRUCTION i) {
  switch (i->TAG) {
  case TAG_I_RETURN: return false;
  case TAG_I_RESULT: return IS_EVENT_USED_IN_VALUE(e, i->I_RESULT.VALUE);
  TWIN_INSTRUCTION_TAGS: break;
  }
  FLOW_IMPOSSIBLE();
}

// A "trap" catches the uses of its own events in its body: only its
// handlers can use them.
template <typename S> bool uses(EVENT e, S s) {
  auto value = [&](VALUE v) { return IS_EVENT_USED_IN_VALUE(e, v); };
  switch (TWIN_OF(s)) {
  case TWIN_NULL:
  case TWIN_BREAK:
  case TWIN_USE: return false;
  case TWIN_RAISE: return same_event(TWIN_FIELDS<TWIN_RAISE>(s).EVENT, e);
  case TWIN_ASSERT:
    return is_option(e, TWIN_FIELDS<TWIN_ASSERT>(s).EXCEPTION) || value(TWIN_FIELDS<TWIN_ASSERT>(s).VALUE);
  case TWIN_ACCESS: return is_event_in(e, TWIN_FIELDS<TWIN_ACCESS>(s).EVENTS);
  case TWIN_ASSIGN: return value(TWIN_FIELDS<TWIN_ASSIGN>(s).VALUE);
  case TWIN_ARRAY_ASSIGN:
    return value(TWIN_FIELDS<TWIN_ARRAY_ASSIGN>(s).INDEX) || value(TWIN_FIELDS<TWIN_ARRAY_ASSIGN>(s).VALUE);
  case TWIN_VAR: return used(e, TWIN_FIELDS<TWIN_VAR>(s).BODY);
  case TWIN_SEQUENCE: return used_in_some(e, TWINS<S>::ELEMENTS(s));
  case TWIN_IF:
    return IS_EVENT_USED_IN_VALUE_LIST(e, TWIN_FIELDS<TWIN_IF>(s).CONDITIONS) ||
           used_in_some(e, TWIN_FIELDS<TWIN_IF>(s).BRANCHES);
  case TWIN_CASE: {
    const auto &f = TWIN_FIELDS<TWIN_CASE>(s);
    return IS_EVENT_USED_IN_VALUE_LIST(e, f.VALUES) ||
           IS_EVENT_USED_IN_PATTERN_LIST_LIST_LIST(e, f.PATTERNS) || used_in_some(e, f.BRANCHES);
  }
  case TWIN_TRAP: {
    const auto &f = TWIN_FIELDS<TWIN_TRAP>(s);
    return (!is_event_in(e, f.EVENTS) && used(e, f.BODY)) || used_in_some(e, f.BRANCHES);
  }
  case TWIN_LOOP: return used(e, TWIN_FIELDS<TWIN_LOOP>(s).BODY);
  case TWIN_WHILE:
    return value(TWIN_FIELDS<TWIN_WHILE>(s).CONDITION) || used(e, TWIN_FIELDS<TWIN_WHILE>(s).BODY);
  case TWIN_FOR: {
    const auto &f = TWIN_FIELDS<TWIN_FOR>(s);
    return used(e, f.INIT) || value(f.CONDITION) || used(e, f.BODY) || used(e, f.STEP);
  }
  case TWIN_CALL:
    return call_uses(e, TWIN_FIELDS<TWIN_CALL>(s).JUNCTIONS, TWIN_FIELDS<TWIN_CALL>(s).ARGUMENTS);
  case TWIN_NONE: return own_uses(e, s);
  }
  FLOW_IMPOSSIBLE();
}

} // namespace

bool IS_EVENT_USED_IN_BEHAVIOUR(EVENT e, BEHAVIOUR b) { return uses(e, b); }
bool IS_EVENT_USED_IN_BEHAVIOUR_LIST(EVENT e, BEHAVIOUR_LIST l) { return used_in_some(e, l); }
bool IS_EVENT_USED_IN_INSTRUCTION(EVENT e, INSTRUCTION i) { return uses(e, i); }
bool IS_EVENT_USED_IN_INSTRUCTION_LIST(EVENT e, INSTRUCTION_LIST l) { return used_in_some(e, l); }

// -------------------------------------------------------------- breaks
// The answer for a loop's own label is asked again and again (by its
// summary in each mode, by the dead-code walk, by the initialisation
// walks): it is kept in the memo of summaries, keyed by the node and the
// label's binding.

namespace {

constexpr uint8_t BREAK_MEMO_MODE = 2; // apart from the two summary modes

CONTINUATION must(BEHAVIOUR b) { return COMPUTE_BEHAVIOUR_CONTINUATION(b, xEVENT_LIST_NIL(), false); }
CONTINUATION must(INSTRUCTION i) { return COMPUTE_INSTRUCTION_CONTINUATION(i, xEVENT_LIST_NIL(), false); }

template <typename S> bool breaks(LOOP loop, S s);

template <typename L> bool breaks_some(LOOP loop, L l) {
  return some(l, [&](auto element) { return breaks(loop, element); });
}

// The elements after one that cannot terminate normally are unreachable.
template <typename L> bool sequence_breaks(LOOP loop, L l) {
  for (auto element : l) {
    if (breaks(loop, element)) return true;
    if (!IS_EMPTY_CONTINUATION(must(element))) return false;
  }
  return false;
}

bool own_breaks(LOOP loop, BEHAVIOUR b) {
  switch (b->TAG) {
  case TAG_B_STOP:
  case TAG_B_ANY:
  case TAG_B_ACTION:
  case TAG_B_PROCESS: return false;
  case TAG_B_ALT: return breaks_some(loop, b->B_ALT.BRANCHES);
  case TAG_B_PAR: return breaks_some(loop, b->B_PAR.BRANCHES);
  case TAG_B_HIDE: return breaks(loop, b->B_HIDE.BODY);
  case TAG_B_DISRUPT: return breaks(loop, b->B_DISRUPT.BODY) || breaks(loop, b->B_DISRUPT.DISRUPTING);
  TWIN_BEHAVIOUR_TAGS: break;
  }
  FLOW_IMPOSSIBLE();
}

bool own_breaks(LOOP, INSTRUCTION i) {
  switch (i->TAG) {
  case TAG_I_RETURN:
  case TAG_I_RESULT: return false;
  TWIN_INSTRUCTION_TAGS: break;
  }
  FLOW_IMPOSSIBLE();
}

// A loop is entered through its body only: the initialisation and step of
// a "for" are not searched.
template <typename S> bool breaks(LOOP loop, S s) {
  switch (TWIN_OF(s)) {
  case TWIN_BREAK: return same_loop(TWIN_FIELDS<TWIN_BREAK>(s).LOOP, loop);
  case TWIN_NULL:
  case TWIN_RAISE:
  case TWIN_ASSERT:
  case TWIN_USE:
  case TWIN_ACCESS:
  case TWIN_ASSIGN:
  case TWIN_ARRAY_ASSIGN:
  case TWIN_CALL: return false;
  case TWIN_SEQUENCE: return sequence_breaks(loop, TWINS<S>::ELEMENTS(s));
  case TWIN_IF: return breaks_some(loop, TWIN_FIELDS<TWIN_IF>(s).BRANCHES);
  case TWIN_CASE: return breaks_some(loop, TWIN_FIELDS<TWIN_CASE>(s).BRANCHES);
  case TWIN_TRAP:
    return breaks(loop, TWIN_FIELDS<TWIN_TRAP>(s).BODY) ||
           breaks_some(loop, TWIN_FIELDS<TWIN_TRAP>(s).BRANCHES);
  case TWIN_VAR: return breaks(loop, TWIN_FIELDS<TWIN_VAR>(s).BODY);
  case TWIN_LOOP: return breaks(loop, TWIN_FIELDS<TWIN_LOOP>(s).BODY);
  case TWIN_WHILE: return breaks(loop, TWIN_FIELDS<TWIN_WHILE>(s).BODY);
  case TWIN_FOR: return breaks(loop, TWIN_FIELDS<TWIN_FOR>(s).BODY);
  case TWIN_NONE: return own_breaks(loop, s);
  }
  FLOW_IMPOSSIBLE();
}

template <typename S> bool memoised_breaks(LOOP loop, S s) {
  CONTINUATION_CACHE cache;
  const MEMO_KEY key{s, loop->BINDING, BREAK_MEMO_MODE};
  uint8_t answer;
  if (MEMO_FIND(key, answer)) return answer != 0;
  const bool found = breaks(loop, s);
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
    return HAS_RETURN_IN_INSTRUCTION(i->I_FOR.INIT, trapped) ||
           HAS_RETURN_IN_INSTRUCTION(i->I_FOR.BODY, trapped) ||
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
