// The initialisation walk of process bodies, forwards in execution order:
// the counterpart of the walk of function bodies (initialization.cpp), with
// the checks that need one pass over the body in order: "var" and "case"
// variables never used (181), hidden events never accessed (176), handlers
// never executed (177) and the checks of "par" (parallel.cpp).
//
// REACHABLE turns false for the rest of a sequence after an element that
// cannot terminate normally, and inside a "for" loop as described there;
// values are then not checked.  CONFLICTS gathers the variables reported in
// conflicts between parallel branches, for the process check.
//
// The order of the initialised set is that of the messages on conflicts
// between parallel branches, and leaving a "var" block reverses it (the
// list difference).  Rather than copy the sets at every block left, the
// walk removes the block's variables in place and notes that both sets are
// held in reverse order; blocks left in a row, and the actions and
// assignments between them, keep that note, and any other step first puts
// the sets back in their order.  N nested blocks so cost linear time.
#include <vector>

#include "flow/continuation.h"
#include "flow/flow_internal.h"
#include "flow/initialization.h"
#include "flow/occurrences.h"
#include "flow/parallel.h"
#include "flow/walks.h"

using namespace flow;

namespace {

// REVERSED: INITIALIZED and ASSIGNED are held in the reverse of their order.
struct STATE {
  VARIABLE_LIST &initialized, &assigned, &conflicts;
  bool &reversed;
};

VARIABLE_LIST reversed_list(VARIABLE_LIST l) {
  VARIABLE_LIST r = xVARIABLE_LIST_NIL();
  for (VARIABLE x : l) r = xVARIABLE_LIST_CONS(x, r);
  return r;
}

// The sets in their order.
void settle(STATE s) {
  if (!s.reversed) return;
  s.initialized = reversed_list(s.initialized);
  s.assigned = reversed_list(s.assigned);
  s.reversed = false;
}

// L, held in reverse, after variables were put in front of HELD: the
// variables put in front of L in its order.
VARIABLE_LIST put_in_front(VARIABLE_LIST l, VARIABLE_LIST held) {
  std::vector<VARIABLE> added;
  for (; l != held; l = l->TAIL) {
    if (!is_cons(l)) FLOW_IMPOSSIBLE();
    added.push_back(l->HEAD);
  }
  VARIABLE_LIST result = reversed_list(held);
  for (auto x = added.rbegin(); x != added.rend(); ++x) result = xVARIABLE_LIST_CONS(*x, result);
  return result;
}

// STEP, which asks membership of the sets and may put variables in front
// of them (with ()), run on the sets as they are held; when it added any
// to sets held in reverse, the sets are put in their order.
template <typename Step> void adding(STATE s, Step step) {
  if (!s.reversed) {
    step();
    return;
  }
  const VARIABLE_LIST initialized = s.initialized, assigned = s.assigned;
  step();
  if (s.initialized == initialized && s.assigned == assigned) return;
  s.initialized = put_in_front(s.initialized, initialized);
  s.assigned = put_in_front(s.assigned, assigned);
  s.reversed = false;
}

// Leaving a block: the list difference, which reverses the order.
void leave_block(VARIABLE_LIST declared, STATE s) {
  s.initialized = without_all(s.initialized, declared);
  s.assigned = without_all(s.assigned, declared);
  s.reversed = !s.reversed;
}

void walk(BEHAVIOUR b, EVENT_LIST trapped, STATE s, bool reachable);

// B walked on sets I and A, which come back in their order.
void walk_on(BEHAVIOUR b, EVENT_LIST trapped, VARIABLE_LIST &i, VARIABLE_LIST &a, VARIABLE_LIST &conflicts,
             bool reachable) {
  bool reversed = false;
  const STATE s{i, a, conflicts, reversed};
  walk(b, trapped, s, reachable);
  settle(s);
}

// B walked on S, which comes back in its order.
void walk_settled(BEHAVIOUR b, EVENT_LIST trapped, STATE s, bool reachable) {
  walk(b, trapped, s, reachable);
  settle(s);
}

bool may_terminate(BEHAVIOUR b, EVENT_LIST trapped) {
  return IS_EMPTY_CONTINUATION(COMPUTE_BEHAVIOUR_CONTINUATION(b, trapped, false));
}

void check_value(VALUE v, STATE s) { CHECK_VALUE_INITIALIZATION(v, s.initialized, s.assigned); }

void check_option(VALUE_OPTION o, STATE s, bool reachable) {
  if (reachable && o.TAG == TAG_PRESENT) check_value(o.VALUE, s);
}

void check_sequence(BEHAVIOUR_LIST l, EVENT_LIST trapped, STATE s, bool reachable) {
  for (; is_cons(l); l = l->TAIL) {
    walk(l->HEAD, trapped, s, reachable);
    if (is_cons(l->TAIL) && !may_terminate(l->HEAD, trapped)) reachable = false;
  }
}

// X [I] := V gives no value to X: element assignments need X initialised.
void check_array_assign(BEHAVIOUR b, STATE s, bool reachable) {
  if (!reachable) return;
  VARIABLE x = b->B_ARRAY_ASSIGN.VARIABLE;
  if (!is_member(x, s.initialized))
    REPORT(MSG_ARRAY_MAY_BE_UNINITIALIZED, b->B_ARRAY_ASSIGN.LOCATION, SPELLING_TEXT(x->NAME));
  check_value(b->B_ARRAY_ASSIGN.INDEX, s);
  check_value(b->B_ARRAY_ASSIGN.VALUE, s);
}

// The values sent by all offers are checked before any pattern binds.
void check_action(BEHAVIOUR b, STATE s, bool reachable) {
  if (reachable) CHECK_ARGUMENT_LIST_INITIALIZATION(b->B_ACTION.OFFERS, s.initialized, s.assigned);
  for (ARGUMENT offer : b->B_ACTION.OFFERS) {
    switch (offer.TAG) {
    case TAG_A_VALUE: break;
    case TAG_A_PATTERN:
      CHECK_PATTERN_INITIALIZATION(offer.A_PATTERN.PATTERN, s.initialized, s.assigned, !reachable);
      break;
    case TAG_A_RESULT:
    case TAG_A_VALUE_RESULT: FLOW_IMPOSSIBLE();
    }
  }
  check_option(b->B_ACTION.WHERE, s, reachable);
}

// "if" and "alt": INITIALIZED over the branches that may terminate
// normally, ASSIGNED over those that end neither by looping, raising nor
// stopping.
void check_branches(BEHAVIOUR_LIST branches, EVENT_LIST trapped, STATE s, bool reachable) {
  const VARIABLE_LIST entry_initialized = s.initialized, entry_assigned = s.assigned;
  BRANCH_MERGE merge{s.initialized, s.assigned};
  for (BEHAVIOUR branch : branches) {
    VARIABLE_LIST i = entry_initialized, a = entry_assigned;
    walk_on(branch, trapped, i, a, s.conflicts, reachable);
    const CONTINUATION k = COMPUTE_BEHAVIOUR_CONTINUATION(branch, trapped, false);
    merge.take(i, a, k, !k.INFINITE_LOOP && !k.RAISE && !k.STOP);
  }
}

void check_if(BEHAVIOUR b, EVENT_LIST trapped, STATE s, bool reachable) {
  if (reachable) CHECK_VALUE_LIST_INITIALIZATION(b->B_IF.CONDITIONS, s.initialized, s.assigned);
  if (HAS_ELSE_BEHAVIOUR(b->B_IF.ONLY, b->B_IF.CONDITIONS, b->B_IF.BRANCHES)) {
    check_branches(b->B_IF.BRANCHES, trapped, s, reachable);
    return;
  }
  // Without "else" the state after the "if" is the one before it.
  VARIABLE_LIST i = s.initialized, a = s.assigned;
  bool reversed = false;
  check_branches(b->B_IF.BRANCHES, trapped, STATE{i, a, s.conflicts, reversed}, reachable);
}

void check_case(BEHAVIOUR b, EVENT_LIST trapped, STATE s, bool reachable) {
  CHECK_UNUSED_BEHAVIOUR_CASE_VARIABLES(b->B_CASE.VARIABLES, b->B_CASE.PATTERNS, b->B_CASE.BRANCHES);
  if (reachable) CHECK_VALUE_LIST_INITIALIZATION(b->B_CASE.VALUES, s.initialized, s.assigned);
  const VARIABLE_LIST entry_initialized = s.initialized, entry_assigned = s.assigned;
  BRANCH_MERGE merge{s.initialized, s.assigned};
  const bool paired =
      for_pairs(b->B_CASE.BRANCHES, b->B_CASE.PATTERNS, [&](BEHAVIOUR branch, PATTERN_LIST_LIST p) {
        VARIABLE_LIST i = entry_initialized, a = entry_assigned;
        CHECK_PATTERN_ALTERNATIVES_INITIALIZATION(p, i, a, reachable);
        walk_on(branch, trapped, i, a, s.conflicts, reachable);
        const CONTINUATION k = COMPUTE_BEHAVIOUR_CONTINUATION(branch, trapped, false);
        merge.take_without(b->B_CASE.VARIABLES, i, a, k, !k.RAISE);
      });
  if (!paired) FLOW_IMPOSSIBLE();
}

// The handlers of a "trap", entered with the state the body left.  A
// handler starts from the states recorded at the raises of its event, or
// from the current state when none was recorded.
void check_trap(BEHAVIOUR b, EVENT_LIST trapped, STATE s, bool reachable) {
  walk_settled(b->B_TRAP.BODY, trapped, s, reachable);
  bool terminated = may_terminate(b->B_TRAP.BODY, trapped);
  const std::vector<bool> used = EVENTS_USED_UNDER(b->B_TRAP.EVENTS, b->B_TRAP.BODY);
  size_t position = 0;
  const bool paired = for_pairs(b->B_TRAP.EVENTS, b->B_TRAP.BRANCHES, [&](EVENT e, BEHAVIOUR handler) {
    EVENT_BINDING binding = e->BINDING;
    VARIABLE_LIST i = s.initialized, a = s.assigned;
    if (binding->INITIALIZED_AT_RAISE != nullptr) {
      i = binding->INITIALIZED_AT_RAISE;
      a = binding->ASSIGNED_AT_RAISE;
    }
    if (!used[position++])
      REPORT(MSG_HANDLER_NEVER_EXECUTED, e->NAME.LOCATION, SPELLING_TEXT(e->NAME));
    walk_on(handler, trapped, i, a, s.conflicts, reachable);
    if (!may_terminate(handler, trapped)) return;
    s.initialized = terminated ? intersection(s.initialized, i) : i;
    terminated = true;
    s.assigned = intersection(s.assigned, a);
  });
  if (!paired) FLOW_IMPOSSIBLE();
}

// After a labelled loop left by "break", the states recorded at the breaks.
void take_break_state(LOOP_OPTION label, STATE s) {
  if (label.TAG != TAG_PRESENT || label.LOOP->BINDING->INITIALIZED_AT_BREAK == nullptr) return;
  s.initialized = label.LOOP->BINDING->INITIALIZED_AT_BREAK;
  s.assigned = label.LOOP->BINDING->ASSIGNED_AT_BREAK;
}

void take_break_state_if_broken(LOOP_OPTION label, BEHAVIOUR body, STATE s) {
  if (broken(label, body)) take_break_state(label, s);
}

// The body of a loop is walked on copies of the state.
void walk_on_copies(BEHAVIOUR body, EVENT_LIST trapped, STATE s, bool reachable) {
  VARIABLE_LIST i = s.initialized, a = s.assigned;
  walk_on(body, trapped, i, a, s.conflicts, reachable);
}

void check_for(BEHAVIOUR b, EVENT_LIST trapped, STATE s, bool reachable) {
  walk_settled(b->B_FOR.INIT, trapped, s, reachable);
  if (!may_terminate(b->B_FOR.INIT, trapped)) reachable = false;
  if (reachable) check_value(b->B_FOR.CONDITION, s);
  VARIABLE_LIST i = s.initialized, a = s.assigned;
  bool reversed = false;
  const STATE copies{i, a, s.conflicts, reversed};
  walk_settled(b->B_FOR.BODY, trapped, copies, reachable);
  if (!may_terminate(b->B_FOR.BODY, trapped)) reachable = false;
  walk_settled(b->B_FOR.STEP, trapped, copies, reachable);
  take_break_state_if_broken(b->B_FOR.LABEL, b->B_FOR.BODY, s);
}

void check_hide(BEHAVIOUR b, EVENT_LIST trapped, STATE s, bool reachable) {
  walk_settled(b->B_HIDE.BODY, trapped, s, reachable);
  const std::vector<bool> used = EVENTS_USED_UNDER(b->B_HIDE.GATES, b->B_HIDE.BODY);
  size_t position = 0;
  for (EVENT g : b->B_HIDE.GATES)
    if (!used[position++])
      REPORT(MSG_NEVER_ACCESSED, g->NAME.LOCATION, "hidden event", SPELLING_TEXT(g->NAME));
}

// The disrupting behaviour may start at the entry, or the body may end.
void check_disrupt(BEHAVIOUR b, EVENT_LIST trapped, STATE s, bool reachable) {
  VARIABLE_LIST body_initialized = s.initialized, body_assigned = s.assigned;
  walk_on(b->B_DISRUPT.BODY, trapped, body_initialized, body_assigned, s.conflicts, reachable);
  walk_settled(b->B_DISRUPT.DISRUPTING, trapped, s, reachable);
  s.initialized = intersection(s.initialized, body_initialized);
  s.assigned = intersection(s.assigned, body_assigned);
}

// Every branch starts from the entry state; the state after the "par" joins
// it with the final state of every branch that may terminate normally.
void check_par(BEHAVIOUR b, EVENT_LIST trapped, STATE s, bool reachable) {
  const VARIABLE_LIST entry_initialized = s.initialized, entry_assigned = s.assigned;
  VARIABLE_LIST reported = xVARIABLE_LIST_NIL();
  uint32_t n = 0;
  for (BEHAVIOUR branch : b->B_PAR.BRANCHES) {
    n++;
    VARIABLE_LIST i = entry_initialized, a = entry_assigned;
    walk_on(branch, trapped, i, a, s.conflicts, reachable);
    CHECK_PARALLEL_CONFLICTS(i, reported, branch, n, b->B_PAR.BRANCHES, b->B_PAR.LOCATION);
    if (!may_terminate(branch, trapped)) continue;
    s.initialized = union_of(s.initialized, i);
    s.assigned = union_of(s.assigned, a);
  }
  s.conflicts = union_of(s.conflicts, reported);
  n = 1;
  const bool paired =
      for_pairs(b->B_PAR.BRANCHES, b->B_PAR.SYNCHRONISATIONS, [&](BEHAVIOUR branch, EVENT_LIST own) {
        CHECK_PARALLEL_BRANCH_EVENTS(EVENT_LIST_UNION(b->B_PAR.GATES, own, COMPARISON_BINDING), branch, n++);
      });
  if (!paired) FLOW_IMPOSSIBLE();
  RESET_EVENT_LIST_LIST_MARKS(b->B_PAR.SYNCHRONISATIONS);
  COUNT_EVENT_LIST_LIST_MARKS(b->B_PAR.SYNCHRONISATIONS);
  CHECK_EVENT_LIST_LIST_MARKS(b->B_PAR.SYNCHRONISATIONS);
}

// V reads variables and records no state at a raise (it holds no field
// selection, update or call).
bool plain(VALUE v) {
  switch (v->TAG) {
  case TAG_V_CONSTANT:
  case TAG_V_RESULT:
  case TAG_V_VARIABLE: return true;
  case TAG_V_ARRAY: return plain(v->V_ARRAY.VALUE) && plain(v->V_ARRAY.INDEX);
  case TAG_V_COERCION: return plain(v->V_COERCION.VALUE);
  case TAG_V_LIST:
    for (VALUE element : v->V_LIST.ELEMENTS)
      if (!plain(element)) return false;
    return true;
  case TAG_V_FIELD:
  case TAG_V_UPDATE:
  case TAG_V_CALL: return false;
  }
  FLOW_IMPOSSIBLE();
}

// The offers and condition of an action are plain values and variables
// bound by "?".
bool plain_action(BEHAVIOUR b) {
  if (b->B_ACTION.WHERE.TAG == TAG_PRESENT && !plain(b->B_ACTION.WHERE.VALUE)) return false;
  for (ARGUMENT offer : b->B_ACTION.OFFERS) {
    switch (offer.TAG) {
    case TAG_A_VALUE:
      if (!plain(offer.A_VALUE.VALUE)) return false;
      break;
    case TAG_A_PATTERN:
      if (offer.A_PATTERN.PATTERN->TAG != TAG_D_VARIABLE && offer.A_PATTERN.PATTERN->TAG != TAG_D_ANY) return false;
      break;
    case TAG_A_RESULT:
    case TAG_A_VALUE_RESULT: return false;
    }
  }
  return true;
}

// B may run on the sets held in reverse: it asks membership only, puts
// variables in front (see adding ()) or leaves blocks.
bool runs_reversed(BEHAVIOUR b) {
  switch (b->TAG) {
  case TAG_B_STOP:
  case TAG_B_NULL:
  case TAG_B_USE:
  case TAG_B_ACCESS:
  case TAG_B_VAR:
  case TAG_B_SEQUENCE: return true;
  case TAG_B_ASSIGN: return plain(b->B_ASSIGN.VALUE);
  case TAG_B_ACTION: return plain_action(b);
  case TAG_B_BREAK:
  case TAG_B_RAISE:
  case TAG_B_ASSERT:
  case TAG_B_ARRAY_ASSIGN:
  case TAG_B_ANY:
  case TAG_B_IF:
  case TAG_B_ALT:
  case TAG_B_CASE:
  case TAG_B_TRAP:
  case TAG_B_LOOP:
  case TAG_B_WHILE:
  case TAG_B_FOR:
  case TAG_B_CALL:
  case TAG_B_HIDE:
  case TAG_B_DISRUPT:
  case TAG_B_PAR:
  case TAG_B_PROCESS: return false;
  }
  FLOW_IMPOSSIBLE();
}

void walk(BEHAVIOUR b, EVENT_LIST trapped, STATE s, bool reachable) {
  if (s.reversed && !runs_reversed(b)) settle(s);
  switch (b->TAG) {
  case TAG_B_STOP:
  case TAG_B_NULL:
  case TAG_B_USE:
  case TAG_B_ACCESS: return;
  case TAG_B_BREAK: RECORD_STATE_AT_BREAK(b->B_BREAK.LOOP, s.initialized, s.assigned); return;
  case TAG_B_RAISE: RECORD_STATE_AT_RAISE(b->B_RAISE.EVENT, s.initialized, s.assigned); return;
  case TAG_B_ASSERT:
    if (reachable) check_value(b->B_ASSERT.VALUE, s);
    RECORD_STATE_AT_OPTIONAL_RAISE(b->B_ASSERT.EXCEPTION, s.initialized, s.assigned);
    return;
  case TAG_B_ASSIGN:
    adding(s, [&] {
      if (reachable) check_value(b->B_ASSIGN.VALUE, s);
      insert(b->B_ASSIGN.VARIABLE, s.initialized, s.assigned);
    });
    return;
  case TAG_B_ARRAY_ASSIGN: check_array_assign(b, s, reachable); return;
  case TAG_B_ANY:
    // The variable counts as initialised in its own "where" condition.
    insert(b->B_ANY.VARIABLE, s.initialized, s.assigned);
    check_option(b->B_ANY.WHERE, s, reachable);
    return;
  case TAG_B_ACTION: adding(s, [&] { check_action(b, s, reachable); }); return;
  case TAG_B_VAR:
    CHECK_UNUSED_BEHAVIOUR_VARIABLES(b->B_VAR.VARIABLES, b->B_VAR.BODY);
    walk(b->B_VAR.BODY, trapped, s, reachable);
    leave_block(b->B_VAR.VARIABLES, s);
    return;
  case TAG_B_SEQUENCE: check_sequence(b->B_SEQUENCE.BEHAVIOURS, trapped, s, reachable); return;
  case TAG_B_IF: check_if(b, trapped, s, reachable); return;
  case TAG_B_ALT: check_branches(b->B_ALT.BRANCHES, trapped, s, reachable); return;
  case TAG_B_CASE: check_case(b, trapped, s, reachable); return;
  case TAG_B_TRAP: check_trap(b, trapped, s, reachable); return;
  case TAG_B_LOOP:
    walk_on_copies(b->B_LOOP.BODY, trapped, s, reachable);
    take_break_state(b->B_LOOP.LABEL, s);
    return;
  case TAG_B_WHILE:
    if (reachable) check_value(b->B_WHILE.CONDITION, s);
    walk_on_copies(b->B_WHILE.BODY, trapped, s, reachable);
    take_break_state_if_broken(b->B_WHILE.LABEL, b->B_WHILE.BODY, s);
    return;
  case TAG_B_FOR: check_for(b, trapped, s, reachable); return;
  case TAG_B_CALL:
    CHECK_CALL_INITIALIZATION(b->B_CALL.RESULT, b->B_CALL.JUNCTIONS, b->B_CALL.ARGUMENTS, s.initialized,
                              s.assigned, reachable);
    return;
  case TAG_B_HIDE: check_hide(b, trapped, s, reachable); return;
  case TAG_B_DISRUPT: check_disrupt(b, trapped, s, reachable); return;
  case TAG_B_PAR: check_par(b, trapped, s, reachable); return;
  case TAG_B_PROCESS:
    // The actual gates and exceptions of a process call play no part.
    CHECK_CALL_INITIALIZATION(ABSENT_VARIABLE(), xJUNCTION_LIST_NIL(), b->B_PROCESS.ARGUMENTS, s.initialized,
                              s.assigned, reachable);
    return;
  }
  FLOW_IMPOSSIBLE();
}

} // namespace

void CHECK_BEHAVIOUR_INITIALIZATION(BEHAVIOUR b, EVENT_LIST trapped, VARIABLE_LIST &initialized,
                                    VARIABLE_LIST &assigned, VARIABLE_LIST &conflicts, bool reachable) {
  bool reversed = false;
  walk_settled(b, trapped, STATE{initialized, assigned, conflicts, reversed}, reachable);
}
