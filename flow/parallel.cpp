// Checks of a "par" behaviour, run by the "par" step of the initialisation
// walk of process bodies: variables shared by branches that may write them
// (88, 89, each followed by its explanation), gates on which a branch must
// synchronise but never uses (180), gates written before "->" in one
// branch only (158).
#include "flow/parallel.h"

#include "expansion_binding/bind_table.h"
#include "flow/flow_internal.h"
#include "flow/occurrences.h"
#include "notation/explanations.h"

using namespace flow;

namespace {

// The branch queries in the shape the explanations take.
bool modifies(VARIABLE x, BEHAVIOUR b, bool) { return IS_VARIABLE_MODIFIED_IN_BEHAVIOUR(x, b); }
bool reads(VARIABLE x, BEHAVIOUR b, bool any_occurrence) {
  return IS_VARIABLE_USED_IN_BEHAVIOUR(x, b, any_occurrence);
}

// A read of X by another branch is a read-write conflict; else a write of X
// by a later branch is a write-write conflict.  A reported X joins REPORTED.
void check_parallel_conflict(VARIABLE x, VARIABLE_LIST &reported, uint32_t i, BEHAVIOUR_LIST branches,
                             SOURCE_LOCATION at) {
  uint32_t j = 0;
  for (BEHAVIOUR branch : branches) {
    if (++j == i || !IS_VARIABLE_USED_IN_BEHAVIOUR(x, branch, true)) continue;
    REPORT(MSG_READ_WRITE_CONFLICT, at, SPELLING_TEXT(x->NAME));
    EXPLAIN_READ_WRITE_CONFLICT(x, branches, modifies, reads);
    reported = xVARIABLE_LIST_CONS(x, reported);
    return;
  }
  j = 0;
  for (BEHAVIOUR branch : branches) {
    if (++j <= i || !IS_VARIABLE_MODIFIED_IN_BEHAVIOUR(x, branch)) continue;
    REPORT(MSG_WRITE_WRITE_CONFLICT, at, SPELLING_TEXT(x->NAME));
    EXPLAIN_WRITE_WRITE_CONFLICT(x, branches, modifies);
    reported = xVARIABLE_LIST_CONS(x, reported);
    return;
  }
}

} // namespace

void CHECK_PARALLEL_CONFLICTS(VARIABLE_LIST initialized_i, VARIABLE_LIST &reported, BEHAVIOUR b_i, uint32_t i,
                              BEHAVIOUR_LIST branches, SOURCE_LOCATION at) {
  for (VARIABLE x : initialized_i) {
    if (!is_member(x, reported) && IS_VARIABLE_MODIFIED_IN_BEHAVIOUR(x, b_i))
      check_parallel_conflict(x, reported, i, branches, at);
  }
}

void CHECK_PARALLEL_BRANCH_EVENTS(EVENT_LIST gates, BEHAVIOUR b_i, uint32_t i) {
  const std::vector<bool> used = EVENTS_USED_IN_BEHAVIOUR(gates, b_i);
  size_t position = 0;
  for (EVENT e : gates) {
    if (!used[position++])
      REPORT(MSG_NOT_ACCESSED_IN_BRANCH, e->NAME.LOCATION, SPELLING_TEXT(e->NAME), ORDINAL_STRING(i).c_str());
  }
}

// The marks count the occurrences of each gate name in the lists written
// before "->": 0 not seen, 1 once, 2 more than once.

void RESET_EVENT_LIST_MARKS(EVENT_LIST l) {
  for (EVENT e : l) SET_EVENT_MARK(e, 0);
}

void COUNT_EVENT_LIST_MARKS(EVENT_LIST l) {
  for (EVENT e : l) SET_EVENT_MARK(e, GET_EVENT_MARK(e) == 0 ? 1 : 2);
}

void CHECK_EVENT_LIST_MARKS(EVENT_LIST l) {
  for (EVENT e : l)
    if (GET_EVENT_MARK(e) == 1)
      REPORT(MSG_SYNCHRONIZED_IN_ONE_BRANCH, e->NAME.LOCATION, SPELLING_TEXT(e->NAME));
}

void RESET_EVENT_LIST_LIST_MARKS(EVENT_LIST_LIST ll) {
  for (EVENT_LIST l : ll) RESET_EVENT_LIST_MARKS(l);
}

void COUNT_EVENT_LIST_LIST_MARKS(EVENT_LIST_LIST ll) {
  for (EVENT_LIST l : ll) COUNT_EVENT_LIST_MARKS(l);
}

void CHECK_EVENT_LIST_LIST_MARKS(EVENT_LIST_LIST ll) {
  for (EVENT_LIST l : ll) CHECK_EVENT_LIST_MARKS(l);
}
