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
#include "flow/continuation.h"
#include "flow/flow_internal.h"
#include "flow/initialization.h"
#include "flow/occurrences.h"
#include "flow/parallel.h"
#include "flow/walks.h"

using namespace flow;

namespace {

struct STATE {
  VARIABLE_LIST &initialized, &assigned, &conflicts;
};

void walk(BEHAVIOUR b, EVENT_LIST trapped, STATE s, bool reachable);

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
    walk(branch, trapped, STATE{i, a, s.conflicts}, reachable);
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
  check_branches(b->B_IF.BRANCHES, trapped, STATE{i, a, s.conflicts}, reachable);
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
        walk(branch, trapped, STATE{i, a, s.conflicts}, reachable);
        const CONTINUATION k = COMPUTE_BEHAVIOUR_CONTINUATION(branch, trapped, false);
        merge.take_without(b->B_CASE.VARIABLES, i, a, k, !k.RAISE);
      });
  if (!paired) FLOW_IMPOSSIBLE();
}

// The handlers of a "trap", entered with the state the body left.  A
// handler starts from the states recorded at the raises of its event, or
// from the current state when none was recorded.
void check_trap(BEHAVIOUR b, EVENT_LIST trapped, STATE s, bool reachable) {
  walk(b->B_TRAP.BODY, trapped, s, reachable);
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
    walk(handler, trapped, STATE{i, a, s.conflicts}, reachable);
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
  walk(body, trapped, STATE{i, a, s.conflicts}, reachable);
}

void check_for(BEHAVIOUR b, EVENT_LIST trapped, STATE s, bool reachable) {
  walk(b->B_FOR.INIT, trapped, s, reachable);
  if (!may_terminate(b->B_FOR.INIT, trapped)) reachable = false;
  if (reachable) check_value(b->B_FOR.CONDITION, s);
  VARIABLE_LIST i = s.initialized, a = s.assigned;
  const STATE copies{i, a, s.conflicts};
  walk(b->B_FOR.BODY, trapped, copies, reachable);
  if (!may_terminate(b->B_FOR.BODY, trapped)) reachable = false;
  walk(b->B_FOR.STEP, trapped, copies, reachable);
  take_break_state_if_broken(b->B_FOR.LABEL, b->B_FOR.BODY, s);
}

void check_hide(BEHAVIOUR b, EVENT_LIST trapped, STATE s, bool reachable) {
  walk(b->B_HIDE.BODY, trapped, s, reachable);
  const std::vector<bool> used = EVENTS_USED_UNDER(b->B_HIDE.GATES, b->B_HIDE.BODY);
  size_t position = 0;
  for (EVENT g : b->B_HIDE.GATES)
    if (!used[position++])
      REPORT(MSG_NEVER_ACCESSED, g->NAME.LOCATION, "hidden event", SPELLING_TEXT(g->NAME));
}

// The disrupting behaviour may start at the entry, or the body may end.
void check_disrupt(BEHAVIOUR b, EVENT_LIST trapped, STATE s, bool reachable) {
  VARIABLE_LIST body_initialized = s.initialized, body_assigned = s.assigned;
  walk(b->B_DISRUPT.BODY, trapped, STATE{body_initialized, body_assigned, s.conflicts}, reachable);
  walk(b->B_DISRUPT.DISRUPTING, trapped, s, reachable);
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
    walk(branch, trapped, STATE{i, a, s.conflicts}, reachable);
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

void walk(BEHAVIOUR b, EVENT_LIST trapped, STATE s, bool reachable) {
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
    if (reachable) check_value(b->B_ASSIGN.VALUE, s);
    insert(b->B_ASSIGN.VARIABLE, s.initialized, s.assigned);
    return;
  case TAG_B_ARRAY_ASSIGN: check_array_assign(b, s, reachable); return;
  case TAG_B_ANY:
    // The variable counts as initialised in its own "where" condition.
    insert(b->B_ANY.VARIABLE, s.initialized, s.assigned);
    check_option(b->B_ANY.WHERE, s, reachable);
    return;
  case TAG_B_ACTION: check_action(b, s, reachable); return;
  case TAG_B_VAR:
    CHECK_UNUSED_BEHAVIOUR_VARIABLES(b->B_VAR.VARIABLES, b->B_VAR.BODY);
    walk(b->B_VAR.BODY, trapped, s, reachable);
    s.initialized = difference(s.initialized, b->B_VAR.VARIABLES);
    s.assigned = difference(s.assigned, b->B_VAR.VARIABLES);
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
  walk(b, trapped, STATE{initialized, assigned, conflicts}, reachable);
}
