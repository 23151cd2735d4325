// The initialisation walk of function bodies, forwards in execution order,
// and the operations it shares with that of process bodies.
//
// INITIALIZED holds the variables that have a value on every path to the
// current point, ASSIGNED those that the body certainly assigned (for the
// "out" parameters).  Both are values: every change makes a new list, so a
// kept list is a snapshot.  REACHABLE turns false past a construct that
// cannot terminate normally; reads are then not checked, except where a
// construct says otherwise.
#include "flow/initialization.h"

#include "flow/continuation.h"
#include "flow/flow_internal.h"
#include "flow/occurrences.h"
#include "flow/walks.h"

using namespace flow;

// ------------------------------------------------------------- recording

void RECORD_ASSIGNED_AT_RETURN(FUNCTION f, VARIABLE_LIST assigned) {
  FUNCTION_BINDING b = f->BINDING;
  // Returns met with {a, b} and then {b, c} leave {b}: a variable stays while each recorded return
  // has it. A return with an empty list makes the result empty for good, while null still means
  // that no return was met.
  b->ASSIGNED_AT_RETURN =
      b->ASSIGNED_AT_RETURN == nullptr ? assigned : intersection(b->ASSIGNED_AT_RETURN, assigned);
}

namespace {

// Both fields are set together, so the null test on the initialized one decides for both. Setting
// one without the other elsewhere would make the next record either overwrite or intersect with
// null.
void record(VARIABLE_LIST &recorded_initialized, VARIABLE_LIST &recorded_assigned, VARIABLE_LIST initialized,
            VARIABLE_LIST assigned) {
  if (recorded_initialized == nullptr) {
    recorded_initialized = initialized;
    recorded_assigned = assigned;
    return;
  }
  recorded_initialized = intersection(recorded_initialized, initialized);
  recorded_assigned = intersection(recorded_assigned, assigned);
}

// X is not inserted here: a variable without a value is reported at each later read too, until
// something assigns it.
void report_uninitialized(VARIABLE x, SOURCE_LOCATION at) {
  REPORT(MSG_MAY_BE_UNINITIALIZED, at, SPELLING_TEXT(x->NAME));
}

} // namespace

// The state is kept in the binding of the loop until the walk of its body is over;
// take_break_state then reads it.
void RECORD_STATE_AT_BREAK(LOOP l, VARIABLE_LIST initialized, VARIABLE_LIST assigned) {
  record(l->BINDING->INITIALIZED_AT_BREAK, l->BINDING->ASSIGNED_AT_BREAK, initialized, assigned);
}

// check_trap_handlers reads these fields as the entry state of the handler of E, so the raises
// must be walked before the handlers.
void RECORD_STATE_AT_RAISE(EVENT e, VARIABLE_LIST initialized, VARIABLE_LIST assigned) {
  record(e->BINDING->INITIALIZED_AT_RAISE, e->BINDING->ASSIGNED_AT_RAISE, initialized, assigned);
}

void RECORD_STATE_AT_OPTIONAL_RAISE(EVENT_OPTION exception, VARIABLE_LIST initialized,
                                    VARIABLE_LIST assigned) {
  if (exception.TAG == TAG_PRESENT) RECORD_STATE_AT_RAISE(exception.EVENT, initialized, assigned);
}

// A call may end by raising an exception passed to it, so each actual event gets the state at the
// call, as from a "raise" standing there.
void RECORD_STATE_AT_JUNCTIONS(JUNCTION_LIST l, VARIABLE_LIST initialized, VARIABLE_LIST assigned) {
  for (JUNCTION j : l) RECORD_STATE_AT_RAISE(j.ACTUAL, initialized, assigned);
}

// ---------------------------------------------- values, calls, patterns

void CHECK_VALUE_INITIALIZATION(VALUE v, VARIABLE_LIST &initialized, VARIABLE_LIST &assigned) {
  switch (v->TAG) {
  case TAG_V_CONSTANT:
  case TAG_V_RESULT: return;
  case TAG_V_VARIABLE:
    if (!is_member(v->V_VARIABLE.VARIABLE, initialized))
      report_uninitialized(v->V_VARIABLE.VARIABLE, v->V_VARIABLE.LOCATION);
    return;
  case TAG_V_ARRAY:
    CHECK_VALUE_INITIALIZATION(v->V_ARRAY.VALUE, initialized, assigned);
    CHECK_VALUE_INITIALIZATION(v->V_ARRAY.INDEX, initialized, assigned);
    return;
  case TAG_V_FIELD:
    CHECK_VALUE_INITIALIZATION(v->V_FIELD.VALUE, initialized, assigned);
    // Recorded after the operand is checked, so that the state at the exception includes what
    // calls inside the operand assigned.
    RECORD_STATE_AT_OPTIONAL_RAISE(v->V_FIELD.EXCEPTION, initialized, assigned);
    return;
  case TAG_V_UPDATE:
    CHECK_VALUE_INITIALIZATION(v->V_UPDATE.VALUE, initialized, assigned);
    CHECK_ARGUMENT_LIST_INITIALIZATION(v->V_UPDATE.ARGUMENTS, initialized, assigned);
    RECORD_STATE_AT_OPTIONAL_RAISE(v->V_UPDATE.EXCEPTION, initialized, assigned);
    return;
  case TAG_V_COERCION: CHECK_VALUE_INITIALIZATION(v->V_COERCION.VALUE, initialized, assigned); return;
  case TAG_V_CALL:
    CHECK_ARGUMENT_LIST_INITIALIZATION(v->V_CALL.ARGUMENTS, initialized, assigned);
    RECORD_STATE_AT_JUNCTIONS(v->V_CALL.JUNCTIONS, initialized, assigned);
    return;
  // The elements work on copies, so what calls in them assign does not come back to the caller's
  // sets, unlike in the cases above.
  case TAG_V_LIST: CHECK_VALUE_LIST_INITIALIZATION(v->V_LIST.ELEMENTS, initialized, assigned); return;
  }
  FLOW_IMPOSSIBLE();
}

void CHECK_VALUE_LIST_INITIALIZATION(VALUE_LIST l, VARIABLE_LIST initialized, VARIABLE_LIST assigned) {
  for (VALUE v : l) CHECK_VALUE_INITIALIZATION(v, initialized, assigned);
}

// Arguments are taken from left to right on the same sets: in (?X, X) the second argument finds X
// with a value, in (X, ?X) the first is reported if X had none.
void CHECK_ARGUMENT_LIST_INITIALIZATION(ARGUMENT_LIST l, VARIABLE_LIST &initialized,
                                        VARIABLE_LIST &assigned) {
  for (ARGUMENT a : l) {
    switch (a.TAG) {
    case TAG_A_VALUE: CHECK_VALUE_INITIALIZATION(a.A_VALUE.VALUE, initialized, assigned); break;
    case TAG_A_RESULT: {
      // "?X" reads X only when its formal is "in out".
      if (a.A_RESULT.FORMAL.TAG != TAG_PRESENT) FLOW_IMPOSSIBLE();
      VARIABLE x = a.A_RESULT.VARIABLE;
      // Tested before the insertion below, which would otherwise hide the missing value.
      if (a.A_RESULT.FORMAL.VARIABLE->BINDING->MODE == MODE_IN_OUT && !is_member(x, initialized))
        report_uninitialized(x, x->NAME.LOCATION);
      insert(x, initialized, assigned);
      break;
    }
    case TAG_A_VALUE_RESULT: {
      VARIABLE x = a.A_VALUE_RESULT.VARIABLE;
      if (!is_member(x, initialized)) report_uninitialized(x, x->NAME.LOCATION);
      insert(x, initialized, assigned);
      break;
    }
    case TAG_A_PATTERN: break;
    }
  }
}

void CHECK_CALL_INITIALIZATION(VARIABLE_OPTION result, JUNCTION_LIST junctions, ARGUMENT_LIST arguments,
                               VARIABLE_LIST &initialized, VARIABLE_LIST &assigned, bool reachable) {
  if (reachable) CHECK_ARGUMENT_LIST_INITIALIZATION(arguments, initialized, assigned);
  RECORD_STATE_AT_JUNCTIONS(junctions, initialized, assigned);
  // When REACHABLE is false the argument check above, which also inserts, was skipped; this loop
  // then gives the result arguments their value, so that later instructions find them in the sets.
  for (ARGUMENT a : arguments) {
    switch (a.TAG) {
    case TAG_A_VALUE: break;
    case TAG_A_RESULT: insert(a.A_RESULT.VARIABLE, initialized, assigned); break;
    case TAG_A_VALUE_RESULT: insert(a.A_VALUE_RESULT.VARIABLE, initialized, assigned); break;
    case TAG_A_PATTERN: FLOW_IMPOSSIBLE();
    }
  }
  // Inserted last: a call that passes X and also returns into X has its read of X checked against
  // the sets from before the call, and the states recorded at the junctions do not count the
  // result.
  if (result.TAG == TAG_PRESENT) insert(result.VARIABLE, initialized, assigned);
}

namespace {

// The patterns share the sets in order, so a condition in one pattern may read the variables bound
// by those before it.
void check_pattern_list(PATTERN_LIST l, VARIABLE_LIST &initialized, VARIABLE_LIST &assigned, bool no_check) {
  for (PATTERN p : l) CHECK_PATTERN_INITIALIZATION(p, initialized, assigned, no_check);
}

} // namespace

// NO_CHECK skips the conditions, but the variables are still bound, so the sets come out with the
// same pattern variables either way.
void CHECK_PATTERN_INITIALIZATION(PATTERN p, VARIABLE_LIST &initialized, VARIABLE_LIST &assigned,
                                  bool no_check) {
  switch (p->TAG) {
  case TAG_D_ANY:
  case TAG_D_CONSTANT: return;
  case TAG_D_VARIABLE: insert(p->D_VARIABLE.VARIABLE, initialized, assigned); return;
  case TAG_D_AS:
    CHECK_PATTERN_INITIALIZATION(p->D_AS.PATTERN, initialized, assigned, no_check);
    // Inserted after the inner pattern: a condition inside that pattern does not yet see this
    // variable.
    insert(p->D_AS.VARIABLE, initialized, assigned);
    return;
  case TAG_D_COERCION:
    CHECK_PATTERN_INITIALIZATION(p->D_COERCION.PATTERN, initialized, assigned, no_check);
    return;
  case TAG_D_CONDITION:
    CHECK_PATTERN_INITIALIZATION(p->D_CONDITION.PATTERN, initialized, assigned, no_check);
    // Skipping the check also skips the recording of states at exceptions that calls in the
    // condition pass.
    if (!no_check) CHECK_VALUE_INITIALIZATION(p->D_CONDITION.CONDITION, initialized, assigned);
    return;
  case TAG_D_CALL:
    for (ARGUMENT a : p->D_CALL.ARGUMENTS) {
      if (a.TAG != TAG_A_PATTERN) FLOW_IMPOSSIBLE();
      CHECK_PATTERN_INITIALIZATION(a.A_PATTERN.PATTERN, initialized, assigned, no_check);
    }
    return;
  case TAG_D_LIST: check_pattern_list(p->D_LIST.ELEMENTS, initialized, assigned, no_check); return;
  }
  FLOW_IMPOSSIBLE();
}

void CHECK_PATTERN_ALTERNATIVES_INITIALIZATION(PATTERN_LIST_LIST alternatives, VARIABLE_LIST &initialized,
                                               VARIABLE_LIST &assigned, bool reachable) {
  // Each alternative must start from the entry set, as INITIALIZED is overwritten from the first
  // one on.
  const VARIABLE_LIST entry = initialized;
  bool first = true;
  for (PATTERN_LIST alternative : alternatives) {
    VARIABLE_LIST bound = entry;
    check_pattern_list(alternative, bound, assigned, !reachable);
    // From {a}, alternatives binding x, y and then x alone give {a, x, y} and {a, x}, hence {a,
    // x}: the branch may read y only if each alternative binds it. With no alternative INITIALIZED
    // stays as it was.
    initialized = first ? bound : intersection(initialized, bound);
    first = false;
  }
}

void CHECK_GUARANTEE_LIST_INITIALIZATION(GUARANTEE_LIST g, VARIABLE_LIST initialized,
                                         VARIABLE_LIST assigned) {
  for (GUARANTEE clause : g) {
    // Fresh copies for each clause: what a call in one condition assigns is seen neither by the
    // next clause nor by the caller.
    VARIABLE_LIST i = initialized, a = assigned;
    CHECK_VALUE_INITIALIZATION(clause.CONDITION, i, a);
  }
}

// ------------------------------------------------- the instruction walk

namespace {

// The walk's fixed arguments.
struct WALK {
  // Handed unchanged to the continuation and "return" queries, inside the body of a "trap" as
  // well.
  EVENT_LIST trapped;
  FUNCTION f;
};

void walk(INSTRUCTION i, const WALK &w, VARIABLE_LIST &initialized, VARIABLE_LIST &assigned, bool reachable);

// An empty result means that control may go on to what follows I; callers also look at its RETURN,
// RAISE and INFINITE_LOOP parts.
CONTINUATION must(INSTRUCTION i, const WALK &w) {
  return COMPUTE_INSTRUCTION_CONTINUATION(i, w.trapped, false);
}

void check_value(VALUE v, VARIABLE_LIST &initialized, VARIABLE_LIST &assigned) {
  CHECK_VALUE_INITIALIZATION(v, initialized, assigned);
}

// Once an element cannot terminate normally the rest is unreachable; what
// it assigns then reaches the caller only through a "return" after it.
void check_sequence(INSTRUCTION_LIST l, const WALK &w, VARIABLE_LIST &initialized, VARIABLE_LIST &assigned,
                    bool reachable) {
  // SNAPSHOT goes on growing past an unreachable point, while ASSIGNED is held back. In "x := 1;
  // raise e; y := 2" SNAPSHOT ends as {x, y} and ASSIGNED as {x}. INITIALIZED is not held back and
  // gains y as well.
  VARIABLE_LIST snapshot = assigned;
  for (; is_cons(l); l = l->TAIL) {
    walk(l->HEAD, w, initialized, snapshot, reachable);
    // The last element is not tested, since nothing here follows it: in "x := 1; raise e"
    // REACHABLE stays true and ASSIGNED is copied at the end.
    if (is_cons(l->TAIL) && !IS_EMPTY_CONTINUATION(must(l->HEAD, w))) reachable = false;
    if (reachable || HAS_RETURN_IN_INSTRUCTION(l->HEAD, w.trapped)) assigned = snapshot;
  }
}

void check_if_branches(INSTRUCTION_LIST branches, const WALK &w, VARIABLE_LIST &initialized,
                       VARIABLE_LIST &assigned, bool reachable) {
  // The merge writes through its references as soon as a branch is taken, so the entry sets must
  // be kept apart for the branches after it.
  const VARIABLE_LIST entry_initialized = initialized, entry_assigned = assigned;
  BRANCH_MERGE merge{initialized, assigned};
  for (INSTRUCTION branch : branches) {
    VARIABLE_LIST i = entry_initialized, a = entry_assigned;
    walk(branch, w, i, a, reachable);
    const CONTINUATION k = must(branch, w);
    // A branch that returns counts for ASSIGNED but not for INITIALIZED. If one branch assigns x
    // and returns and the other assigns x and y, INITIALIZED gains x and y, from the second alone,
    // and ASSIGNED gains x.
    merge.take(i, a, k, !k.INFINITE_LOOP && !k.RAISE);
  }
}

// A "case": each branch first binds its patterns; the variables the "case"
// declares leave the merged sets.
void check_case_branches(INSTRUCTION_LIST branches, PATTERN_LIST_LIST_LIST patterns, VARIABLE_LIST declared,
                         const WALK &w, VARIABLE_LIST &initialized, VARIABLE_LIST &assigned, bool reachable) {
  const VARIABLE_LIST entry_initialized = initialized, entry_assigned = assigned;
  BRANCH_MERGE merge{initialized, assigned};
  const bool paired = for_pairs(branches, patterns, [&](INSTRUCTION branch, PATTERN_LIST_LIST alternatives) {
    VARIABLE_LIST i = entry_initialized, a = entry_assigned;
    // The patterns are bound before the branch is walked, so that the branch may read their
    // variables.
    CHECK_PATTERN_ALTERNATIVES_INITIALIZATION(alternatives, i, a, reachable);
    walk(branch, w, i, a, reachable);
    const CONTINUATION k = must(branch, w);
    // A branch that loops forever still counts for ASSIGNED here, while check_if_branches leaves
    // it out.
    merge.take_without(declared, i, a, k, !k.RAISE);
  });
  if (!paired) FLOW_IMPOSSIBLE();
}

// The handlers of a "trap", entered with the state the body left.  A
// handler starts from the states recorded at the raises of its event, or
// from the current state when none was recorded.
void check_trap_handlers(EVENT_LIST events, INSTRUCTION_LIST handlers, INSTRUCTION body, bool body_terminates,
                         const WALK &w, VARIABLE_LIST &initialized, VARIABLE_LIST &assigned, bool reachable) {
  // Tells whether INITIALIZED already stands for a normal ending. If the body has none, its set
  // must not narrow the result: the first handler that terminates normally replaces it, and later
  // ones are merged.
  bool terminated = body_terminates;
  const std::vector<bool> used = EVENTS_USED_UNDER(events, body);
  size_t position = 0;
  const bool paired = for_pairs(events, handlers, [&](EVENT e, INSTRUCTION handler) {
    EVENT_BINDING b = e->BINDING;
    VARIABLE_LIST i = initialized, a = assigned;
    // One test is enough for both fields, since record sets them together.
    if (b->INITIALIZED_AT_RAISE != nullptr) {
      i = b->INITIALIZED_AT_RAISE;
      a = b->ASSIGNED_AT_RAISE;
    }
    // USED follows the order of EVENTS, so POSITION must advance exactly once for each pair;
    // moving the increment below the early return would shift the answers for later events.
    if (!used[position++])
      REPORT(MSG_HANDLER_NEVER_EXECUTED, e->NAME.LOCATION, SPELLING_TEXT(e->NAME));
    walk(handler, w, i, a, reachable);
    // A handler that cannot terminate normally adds nothing to the state after the "trap"; this
    // leaves the lambda, and the next pair is still handled.
    if (!IS_EMPTY_CONTINUATION(must(handler, w))) return;
    initialized = terminated ? common(initialized, i) : i;
    terminated = true;
    assigned = common(assigned, a);
  });
  if (!paired) FLOW_IMPOSSIBLE();
}

// After a loop whose label some "break" leaves, the states recorded at
// those breaks.
bool take_break_state(LOOP_OPTION label, VARIABLE_LIST &initialized, VARIABLE_LIST &assigned) {
  // Null means that the walk of the body recorded no "break"; the sets then stay as the caller has
  // them. The body must therefore be walked first.
  if (label.TAG != TAG_PRESENT || label.LOOP->BINDING->INITIALIZED_AT_BREAK == nullptr) return false;
  initialized = label.LOOP->BINDING->INITIALIZED_AT_BREAK;
  assigned = label.LOOP->BINDING->ASSIGNED_AT_BREAK;
  return true;
}

void check_loop(INSTRUCTION i, const WALK &w, VARIABLE_LIST &initialized, VARIABLE_LIST &assigned,
                bool reachable) {
  // The body is walked once, from the entry sets, and what it leaves is not fed back to its start:
  // a variable first assigned late in the body is reported when read earlier in it.
  VARIABLE_LIST body_initialized = initialized, body_assigned = assigned;
  walk(i->I_LOOP.BODY, w, body_initialized, body_assigned, reachable);
  if (must(i->I_LOOP.BODY, w).RETURN) {
    initialized = body_initialized;
    assigned = body_assigned;
    return;
  }
  take_break_state(i->I_LOOP.LABEL, initialized, assigned);
}

void check_while(INSTRUCTION i, const WALK &w, VARIABLE_LIST &initialized, VARIABLE_LIST &assigned,
                 bool reachable) {
  check_value(i->I_WHILE.CONDITION, initialized, assigned);
  // The condition is evaluated at least once, so what it assigns stays in the caller's sets; the
  // body may not run at all, so it gets copies.
  VARIABLE_LIST body_initialized = initialized, body_assigned = assigned;
  walk(i->I_WHILE.BODY, w, body_initialized, body_assigned, reachable);
  if (broken(i->I_WHILE.LABEL, i->I_WHILE.BODY)) take_break_state(i->I_WHILE.LABEL, initialized, assigned);
}

void check_for(INSTRUCTION i, const WALK &w, VARIABLE_LIST &initialized, VARIABLE_LIST &assigned,
               bool reachable) {
  walk(i->I_FOR.INIT, w, initialized, assigned, reachable);
  if (!IS_EMPTY_CONTINUATION(must(i->I_FOR.INIT, w))) reachable = false;
  if (reachable) check_value(i->I_FOR.CONDITION, initialized, assigned);
  // INIT and the first test of the condition precede any turn and act on the caller's sets. Body
  // and step may never run, so they share copies.
  VARIABLE_LIST body_initialized = initialized, body_assigned = assigned;
  walk(i->I_FOR.BODY, w, body_initialized, body_assigned, reachable);
  if (!IS_EMPTY_CONTINUATION(must(i->I_FOR.BODY, w))) reachable = false;
  // The step follows the body and sees what the body assigned; if the body cannot end normally,
  // the step is walked as unreachable.
  walk(i->I_FOR.STEP, w, body_initialized, body_assigned, reachable);
  if (broken(i->I_FOR.LABEL, i->I_FOR.BODY)) take_break_state(i->I_FOR.LABEL, initialized, assigned);
}

void check_array_assign(INSTRUCTION i, VARIABLE_LIST &initialized, VARIABLE_LIST &assigned, bool reachable) {
  if (!reachable) return;
  VARIABLE x = i->I_ARRAY_ASSIGN.VARIABLE;
  // Assigning an element needs an array that already has a value, and does not give it one: X is
  // not inserted in either set.
  if (!is_member(x, initialized))
    REPORT(MSG_ARRAY_MAY_BE_UNINITIALIZED, i->I_ARRAY_ASSIGN.LOCATION, SPELLING_TEXT(x->NAME));
  check_value(i->I_ARRAY_ASSIGN.INDEX, initialized, assigned);
  check_value(i->I_ARRAY_ASSIGN.VALUE, initialized, assigned);
}

void walk(INSTRUCTION i, const WALK &w, VARIABLE_LIST &initialized, VARIABLE_LIST &assigned, bool reachable) {
  switch (i->TAG) {
  case TAG_I_NULL:
  case TAG_I_USE:
  case TAG_I_ACCESS: return;
  // Recorded whether or not REACHABLE holds. Within a sequence ASSIGNED is the running snapshot of
  // check_sequence, so the return sees what all elements before it assigned.
  case TAG_I_RETURN: RECORD_ASSIGNED_AT_RETURN(w.f, assigned); return;
  case TAG_I_RESULT:
    if (reachable) check_value(i->I_RESULT.VALUE, initialized, assigned);
    // Recorded after the value is checked, as a call in that value may itself assign variables
    // through its result arguments.
    RECORD_ASSIGNED_AT_RETURN(w.f, assigned);
    return;
  case TAG_I_BREAK: RECORD_STATE_AT_BREAK(i->I_BREAK.LOOP, initialized, assigned); return;
  case TAG_I_RAISE: RECORD_STATE_AT_RAISE(i->I_RAISE.EVENT, initialized, assigned); return;
  case TAG_I_ASSERT:
    check_value(i->I_ASSERT.VALUE, initialized, assigned);
    RECORD_STATE_AT_OPTIONAL_RAISE(i->I_ASSERT.EXCEPTION, initialized, assigned);
    return;
  case TAG_I_ASSIGN:
    if (reachable) check_value(i->I_ASSIGN.VALUE, initialized, assigned);
    // Inserted after the value is checked, so that "x := x + 1" is reported when x has no value.
    // Unreachable assignments are inserted too.
    insert(i->I_ASSIGN.VARIABLE, initialized, assigned);
    return;
  case TAG_I_ARRAY_ASSIGN: check_array_assign(i, initialized, assigned, reachable); return;
  case TAG_I_VAR:
    CHECK_UNUSED_INSTRUCTION_VARIABLES(i->I_VAR.VARIABLES, i->I_VAR.BODY);
    walk(i->I_VAR.BODY, w, initialized, assigned, reachable);
    // The declared variables end with the body and leave both sets; what the body assigned to
    // outer variables stays.
    initialized = without_all(initialized, i->I_VAR.VARIABLES);
    assigned = without_all(assigned, i->I_VAR.VARIABLES);
    return;
  case TAG_I_SEQUENCE:
    check_sequence(i->I_SEQUENCE.INSTRUCTIONS, w, initialized, assigned, reachable);
    return;
  case TAG_I_IF:
    CHECK_VALUE_LIST_INITIALIZATION(i->I_IF.CONDITIONS, initialized, assigned);
    if (HAS_ELSE_INSTRUCTION(i->I_IF.CONDITIONS, i->I_IF.BRANCHES)) {
      check_if_branches(i->I_IF.BRANCHES, w, initialized, assigned, reachable);
    } else {
      // Without an "else" it may be that no branch runs, so the merge goes to copies that are
      // dropped: after "if c then x := 1" x is not taken to have a value. The branches are still
      // walked for their messages and recorded states.
      VARIABLE_LIST ignored_initialized = initialized, ignored_assigned = assigned;
      check_if_branches(i->I_IF.BRANCHES, w, ignored_initialized, ignored_assigned, reachable);
    }
    return;
  case TAG_I_CASE:
    CHECK_UNUSED_INSTRUCTION_CASE_VARIABLES(i->I_CASE.VARIABLES, i->I_CASE.PATTERNS, i->I_CASE.BRANCHES);
    CHECK_VALUE_LIST_INITIALIZATION(i->I_CASE.VALUES, initialized, assigned);
    check_case_branches(i->I_CASE.BRANCHES, i->I_CASE.PATTERNS, i->I_CASE.VARIABLES, w, initialized, assigned,
                        reachable);
    return;
  case TAG_I_TRAP:
    // The body goes first: its walk fills the event bindings from which the handlers start.
    walk(i->I_TRAP.BODY, w, initialized, assigned, reachable);
    check_trap_handlers(i->I_TRAP.EVENTS, i->I_TRAP.BRANCHES, i->I_TRAP.BODY,
                        IS_EMPTY_CONTINUATION(must(i->I_TRAP.BODY, w)), w, initialized, assigned, reachable);
    return;
  case TAG_I_LOOP: check_loop(i, w, initialized, assigned, reachable); return;
  case TAG_I_WHILE: check_while(i, w, initialized, assigned, reachable); return;
  case TAG_I_FOR: check_for(i, w, initialized, assigned, reachable); return;
  case TAG_I_CALL:
    CHECK_CALL_INITIALIZATION(i->I_CALL.RESULT, i->I_CALL.JUNCTIONS, i->I_CALL.ARGUMENTS, initialized,
                              assigned, reachable);
    return;
  }
  FLOW_IMPOSSIBLE();
}

} // namespace

void CHECK_INSTRUCTION_INITIALIZATION(INSTRUCTION i, EVENT_LIST trapped, VARIABLE_LIST &initialized,
                                      VARIABLE_LIST &assigned, FUNCTION f, bool reachable) {
  walk(i, WALK{trapped, f}, initialized, assigned, reachable);
}
