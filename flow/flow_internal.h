// What the files of the flow analysis share and no other folder needs.
#pragma once

#include <cstdint>

#include "base/location.h"
#include "base/messages.h"
#include "base/outermost_trap.h"
#include "base/string_tables.h"
#include "tree/tree.h"

// An impossible case (a tag outside its type, lists that the parser builds
// with one length and that differ): raises the compiler's UNEXPECTED event
// at this file and line.
#define FLOW_IMPOSSIBLE() TREE_SELECTION_FAILED(MOLVEN_EVENT_UNEXPECTED_0, __FILE_NAME__, __LINE__)

namespace flow {

template <typename L> bool is_cons(L l) { return l != nullptr && l->TAG == TAG_CONS; }

// Some element E of L satisfies HOLDS (E), walking from the head; false for
// the empty list.
template <typename L, typename Holds> bool some(L l, Holds holds) {
  for (; is_cons(l); l = l->TAIL)
    if (holds(l->HEAD)) return true;
  return false;
}

// Every element satisfies HOLDS; true for the empty list.
template <typename L, typename Holds> bool every(L l, Holds holds) {
  for (; is_cons(l); l = l->TAIL)
    if (!holds(l->HEAD)) return false;
  return true;
}

// Walks two lists that the parser builds with one length (the events and
// handlers of a "trap", the patterns and branches of a "case", the branches
// and synchronisations of a "par") together, calling VISIT (A, B) on each
// pair; false when one list ended before the other, which the caller
// reports as impossible after the common part:
//   if (!for_pairs (events, handlers, visit)) FLOW_IMPOSSIBLE ();
template <typename L1, typename L2, typename Visit>
[[nodiscard]] bool for_pairs(L1 l1, L2 l2, Visit visit) {
  for (; is_cons(l1) && is_cons(l2); l1 = l1->TAIL, l2 = l2->TAIL) visit(l1->HEAD, l2->HEAD);
  return !is_cons(l1) && !is_cons(l2);
}

// ---------------------------------------------------------------- messages

enum FLOW_MESSAGE : MESSAGE_NUMBER {
  MSG_READ_WRITE_CONFLICT = 88,
  MSG_WRITE_WRITE_CONFLICT = 89,
  MSG_DEAD_CODE = 90,
  MSG_IN_OUT_NEVER_MODIFIED = 94,
  MSG_IN_VAR_NEVER_MODIFIED = 95,
  MSG_IN_MODIFIED = 96,
  MSG_IN_OUT_SHOULD_BE_OUT = 97,
  MSG_OUT_VAR_NEVER_USED = 98,
  MSG_IN_OUT_SHOULD_BE_OUT_VAR = 99,
  MSG_OUT_USED_AND_MODIFIED = 100,
  MSG_IN_VAR_SHOULD_BE_LOCAL = 102,
  MSG_IN_SHOULD_BE_LOCAL = 103,
  MSG_PROCESS_IN_OUT_LOOPING = 113,
  MSG_IN_OUT_WITHOUT_TERMINATION = 114,
  MSG_LOOP_BODY_ONCE = 116,
  MSG_MAY_TERMINATE_WITHOUT_VALUE = 121,
  MSG_FUNCTION_LOOPING = 151,
  MSG_PROCESS_OUT_LOOPING = 154,
  MSG_OUT_WITHOUT_TERMINATION = 155,
  MSG_RESULT_WITHOUT_TERMINATION = 157,
  MSG_SYNCHRONIZED_IN_ONE_BRANCH = 158,
  MSG_MAY_RETURN_WITHOUT_ASSIGNING = 171,
  MSG_ILLEGAL_IN_FOR_INITIALIZATION = 172,
  MSG_ILLEGAL_IN_FOR_STEP = 173,
  MSG_ARRAY_MAY_BE_UNINITIALIZED = 174,
  MSG_MAY_BE_UNINITIALIZED = 175,
  MSG_NEVER_ACCESSED = 176,
  MSG_HANDLER_NEVER_EXECUTED = 177,
  MSG_IN_OUT_NEVER_USED = 178,
  MSG_LABEL_NEVER_USED = 179,
  MSG_SYNCHRONIZED_NOT_ACCESSED = 180,
  MSG_NEVER_USED = 181,
  MSG_USELESS_ASSIGNMENT = 182,
};

// Message M at AT (file name and line), with the values its format takes.
template <typename... Values> void report(FLOW_MESSAGE m, SOURCE_LOCATION at, Values... values) {
  SIGNAL_ERROR(m, GET_FILE_NAME(LOCATION_FILE_INDEX(at)), LOCATION_LINE(at), values...);
}

// The name as written at this occurrence.
inline const char *text_of(SPELLING s) { return IDENTIFIER_TABLE.entries[s.TEXT].text; }

// ------------------------------------------------------------ comparisons

bool same_variable(VARIABLE x, VARIABLE y);
bool same_event(EVENT e, EVENT f);
bool same_loop(LOOP l, LOOP m);
bool is_event_in(EVENT e, EVENT_LIST l); // by binding

// Variable lists used as sets, compared by binding.  Every operation makes
// a new list and leaves its operands alone (the orders are those of the
// tree's set operations).
inline bool is_member(VARIABLE x, VARIABLE_LIST l) { return VARIABLE_LIST_MEMBER(x, l, COMPARISON_BINDING); }
inline VARIABLE_LIST with(VARIABLE x, VARIABLE_LIST l) { return VARIABLE_LIST_INSERT(x, l, COMPARISON_BINDING); }
inline VARIABLE_LIST without(VARIABLE x, VARIABLE_LIST l) { return VARIABLE_LIST_REMOVE(x, l, COMPARISON_BINDING); }
inline VARIABLE_LIST union_of(VARIABLE_LIST l1, VARIABLE_LIST l2) {
  return VARIABLE_LIST_UNION(l1, l2, COMPARISON_BINDING);
}
inline VARIABLE_LIST intersection(VARIABLE_LIST l1, VARIABLE_LIST l2) {
  return VARIABLE_LIST_INTERSECTION(l1, l2, COMPARISON_BINDING);
}
inline VARIABLE_LIST difference(VARIABLE_LIST l1, VARIABLE_LIST l2) {
  return VARIABLE_LIST_DIFFERENCE(l1, l2, COMPARISON_BINDING);
}

// ------------------------------------------------------ memo of summaries
// A summary of a node for a context (a trapped list, a label) and a mode,
// kept while a CONTINUATION_CACHE is open.

struct MEMO_KEY {
  const void *node;
  const void *context;
  uint8_t mode;
};

bool MEMO_FIND(const MEMO_KEY &key, uint8_t &value);
void MEMO_STORE(const MEMO_KEY &key, uint8_t value);

} // namespace flow
