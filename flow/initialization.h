// What the initialisation walks of function and process bodies share: the
// checks of values, arguments, calls and patterns, and the recording of the
// states met at "return", "break" and raises.  INITIALIZED and ASSIGNED are
// passed by reference where an operation may replace them.
#pragma once

#include "flow/continuation.h"
#include "flow/flow_internal.h"
#include "tree/tree.h"

// ------------------------------------------------------------- recording
// The first record sets the fields of the binding; each later one narrows
// them to the intersection.  Null (nothing recorded) differs from the
// empty list (recorded, nothing initialised).

void RECORD_ASSIGNED_AT_RETURN(FUNCTION f, VARIABLE_LIST assigned);
void RECORD_STATE_AT_BREAK(LOOP l, VARIABLE_LIST initialized, VARIABLE_LIST assigned);
void RECORD_STATE_AT_RAISE(EVENT e, VARIABLE_LIST initialized, VARIABLE_LIST assigned);
void RECORD_STATE_AT_OPTIONAL_RAISE(EVENT_OPTION exception, VARIABLE_LIST initialized,
                                    VARIABLE_LIST assigned);
// The exceptions passed to a call.
void RECORD_STATE_AT_JUNCTIONS(JUNCTION_LIST l, VARIABLE_LIST initialized, VARIABLE_LIST assigned);

// ---------------------------------------------- values, calls, patterns

// Message 175 for each variable V reads that is not in INITIALIZED; the
// states at the exceptions its field accesses, updates and calls name or
// pass are recorded.
void CHECK_VALUE_INITIALIZATION(VALUE v, VARIABLE_LIST &initialized, VARIABLE_LIST &assigned);
// The same on each element, on copies of the sets: what an element's
// arguments assign is seen by the following elements only.
void CHECK_VALUE_LIST_INITIALIZATION(VALUE_LIST l, VARIABLE_LIST initialized, VARIABLE_LIST assigned);
// Values read, "!?X" read, "?X" read when its formal is "in out"; "?X" and
// "!?X" then hold a value.
void CHECK_ARGUMENT_LIST_INITIALIZATION(ARGUMENT_LIST l, VARIABLE_LIST &initialized, VARIABLE_LIST &assigned);
// A procedure call ("eval", or a process call): its arguments checked when
// REACHABLE, the states recorded at the exceptions it passes, then its
// result and result arguments hold a value.
void CHECK_CALL_INITIALIZATION(VARIABLE_OPTION result, JUNCTION_LIST junctions, ARGUMENT_LIST arguments,
                               VARIABLE_LIST &initialized, VARIABLE_LIST &assigned, bool reachable);
// The variables P binds hold a value; its "where" conditions, which see
// them, are checked unless NO_CHECK.
void CHECK_PATTERN_INITIALIZATION(PATTERN p, VARIABLE_LIST &initialized, VARIABLE_LIST &assigned,
                                  bool no_check);
// The alternatives of one "case" branch: INITIALIZED gains what every
// alternative binds, ASSIGNED what any binds.
void CHECK_PATTERN_ALTERNATIVES_INITIALIZATION(PATTERN_LIST_LIST alternatives, VARIABLE_LIST &initialized,
                                               VARIABLE_LIST &assigned, bool reachable);

namespace flow {

// Insert X into both sets.
inline void insert(VARIABLE x, VARIABLE_LIST &initialized, VARIABLE_LIST &assigned) {
  initialized = with(x, initialized);
  assigned = with(x, assigned);
}

// The merge of the branches of an "if", "alt" or "case", each walked from
// the same entry state: INITIALIZED becomes the intersection over the
// branches that may terminate normally, ASSIGNED over those whose ending the
// construct counts; a set that no branch reaches keeps its entry value.
struct BRANCH_MERGE {
  VARIABLE_LIST &initialized, &assigned;
  bool first_initialized = true, first_assigned = true;

  void take(VARIABLE_LIST branch_initialized, VARIABLE_LIST branch_assigned, CONTINUATION ending,
            bool assigned_counts) {
    if (IS_EMPTY_CONTINUATION(ending)) {
      initialized = first_initialized ? branch_initialized : intersection(initialized, branch_initialized);
      first_initialized = false;
    }
    if (assigned_counts) {
      assigned = first_assigned ? branch_assigned : intersection(assigned, branch_assigned);
      first_assigned = false;
    }
  }

  // A "case" branch: the first branch taken leaves the variables that the
  // "case" declares out (later intersections keep them out).
  void take_without(VARIABLE_LIST declared, VARIABLE_LIST branch_initialized, VARIABLE_LIST branch_assigned,
                    CONTINUATION ending, bool assigned_counts) {
    if (IS_EMPTY_CONTINUATION(ending) && first_initialized)
      branch_initialized = difference(branch_initialized, declared);
    if (assigned_counts && first_assigned) branch_assigned = difference(branch_assigned, declared);
    take(branch_initialized, branch_assigned, ending, assigned_counts);
  }
};

} // namespace flow
