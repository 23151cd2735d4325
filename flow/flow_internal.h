// What the files of the flow analysis share and no other folder needs.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/messages.h"
#include "base/outermost_trap.h"
#include "tree/tree.h"

// An impossible case (a tag outside its type, lists that the parser builds
// with one length and that differ): raises the compiler's UNEXPECTED event
// at this file and line.
#define FLOW_IMPOSSIBLE() TREE_SELECTION_FAILED(MOLVEN_EVENT_UNEXPECTED_0, __FILE_NAME__, __LINE__)

// The tags of the constructs that a family shares with the other (its
// twins), in a switch over the tag of a walk's own constructs, whose twins
// the walk handles through TWIN_OF:
//   switch (b->TAG) { case TAG_B_STOP: ...; TWIN_BEHAVIOUR_TAGS: break; }
#define TWIN_BEHAVIOUR_TAGS                                                                                  \
  case TAG_B_NULL:                                                                                           \
  case TAG_B_BREAK:                                                                                          \
  case TAG_B_RAISE:                                                                                          \
  case TAG_B_ASSERT:                                                                                         \
  case TAG_B_USE:                                                                                            \
  case TAG_B_ACCESS:                                                                                         \
  case TAG_B_ASSIGN:                                                                                         \
  case TAG_B_ARRAY_ASSIGN:                                                                                   \
  case TAG_B_VAR:                                                                                            \
  case TAG_B_SEQUENCE:                                                                                       \
  case TAG_B_IF:                                                                                             \
  case TAG_B_CASE:                                                                                           \
  case TAG_B_TRAP:                                                                                           \
  case TAG_B_LOOP:                                                                                           \
  case TAG_B_WHILE:                                                                                          \
  case TAG_B_FOR:                                                                                            \
  case TAG_B_CALL
#define TWIN_INSTRUCTION_TAGS                                                                                \
  case TAG_I_NULL:                                                                                           \
  case TAG_I_BREAK:                                                                                          \
  case TAG_I_RAISE:                                                                                          \
  case TAG_I_ASSERT:                                                                                         \
  case TAG_I_USE:                                                                                            \
  case TAG_I_ACCESS:                                                                                         \
  case TAG_I_ASSIGN:                                                                                         \
  case TAG_I_ARRAY_ASSIGN:                                                                                   \
  case TAG_I_VAR:                                                                                            \
  case TAG_I_SEQUENCE:                                                                                       \
  case TAG_I_IF:                                                                                             \
  case TAG_I_CASE:                                                                                           \
  case TAG_I_TRAP:                                                                                           \
  case TAG_I_LOOP:                                                                                           \
  case TAG_I_WHILE:                                                                                          \
  case TAG_I_FOR:                                                                                            \
  case TAG_I_CALL

namespace flow {

template <typename L> bool is_cons(L l) { return l != nullptr && l->TAG == TAG_CONS; }

// Some element E of L satisfies HOLDS (E), walking from the head; false for
// the empty list.
template <typename L, typename Holds> bool some(L l, Holds holds) {
  for (auto element : l)
    if (holds(element)) return true;
  return false;
}

// Every element satisfies HOLDS; true for the empty list.
template <typename L, typename Holds> bool every(L l, Holds holds) {
  for (auto element : l)
    if (!holds(element)) return false;
  return true;
}

// Walks two lists that the parser builds with one length (the events and
// handlers of a "trap", the patterns and branches of a "case", the branches
// and synchronisations of a "par") together, calling VISIT (A, B) on each
// pair; false when one list ended before the other, which the caller
// reports as impossible after the common part:
//   if (!for_pairs (events, handlers, visit)) FLOW_IMPOSSIBLE ();
template <typename L1, typename L2, typename Visit> [[nodiscard]] bool for_pairs(L1 l1, L2 l2, Visit visit) {
  for (; is_cons(l1) && is_cons(l2); l1 = l1->TAIL, l2 = l2->TAIL) visit(l1->HEAD, l2->HEAD);
  return !is_cons(l1) && !is_cons(l2);
}

// The walks that look for the members of a list (the variables of a
// block, the events of a routine) keep the list's keys by position: a
// short list is searched, and a long one found through BY_KEY, a map from
// key to positions that its owner fills for long lists only.
constexpr size_t SEARCHED = 16;

// VISIT on each position of KEY among KEYS.
template <typename K, typename P, typename Visit>
void for_each_position(const std::vector<K> &keys, const std::unordered_map<K, std::vector<P>> &by_key, K key,
                       Visit visit) {
  if (keys.size() <= SEARCHED) {
    for (size_t p = 0; p < keys.size(); p++)
      if (keys[p] == key) visit(static_cast<P>(p));
    return;
  }
  const auto found = by_key.find(key);
  if (found == by_key.end()) return;
  for (P p : found->second) visit(p);
}

// ------------------------------------------------------------ comparisons

// By binding; inline because the set operations of the walks ask it for
// almost every element they pass.
inline bool same_variable(VARIABLE x, VARIABLE y) { return x->BINDING == y->BINDING; }
inline bool same_event(EVENT e, EVENT f) { return e->BINDING == f->BINDING; }
inline bool same_loop(LOOP l, LOOP m) { return l->BINDING == m->BINDING; }
bool is_event_in(EVENT e, EVENT_LIST l); // by binding

// Variable lists used as sets, compared by binding.  Every operation makes
// a new list and leaves its operands alone (the orders are those of the
// tree's set operations).  Membership and insertion go through a hash of
// the members of the last long set asked about (variable_sets.cpp), kept
// up to date as that set grows or shrinks, so that a walk that keeps
// growing one set (every variable of a block initialised, read or
// assigned in turn) costs linear time.
bool is_member(VARIABLE x, VARIABLE_LIST l);
VARIABLE_LIST with(VARIABLE x, VARIABLE_LIST l);
// L without X: L itself when X is not in it, else the cells before X copied
// in order and those after it shared, so that removing a variable that came
// in last costs little (a backward walk over a block of assignments
// removes each variable near the front of the live set).  Only liveness
// removes, and only asks membership of its sets, never their order.
VARIABLE_LIST without(VARIABLE x, VARIABLE_LIST l);
// L without the variables of DECLARED, the cells before the last one
// removed copied in order and those after it shared: the leaving of a
// scope, whose variables came in last, costs little.  The order differs
// from that of difference (), so only for sets whose order nothing reads
// (not the initialised set of a process, whose order is that of the
// messages on conflicts between parallel branches).
VARIABLE_LIST without_all(VARIABLE_LIST l, VARIABLE_LIST declared);
// L1 and L2 as sets, sharing the cells of the tail they share: the join of
// a state with one kept where it parted from it costs the parts in front.
// Its order differs from that of intersection (), so likewise only for
// sets whose order nothing reads.
VARIABLE_LIST common(VARIABLE_LIST l1, VARIABLE_LIST l2);
inline VARIABLE_LIST union_of(VARIABLE_LIST l1, VARIABLE_LIST l2) {
  return VARIABLE_LIST_UNION(l1, l2, COMPARISON_BINDING);
}
inline VARIABLE_LIST intersection(VARIABLE_LIST l1, VARIABLE_LIST l2) {
  return VARIABLE_LIST_INTERSECTION(l1, l2, COMPARISON_BINDING);
}
inline VARIABLE_LIST difference(VARIABLE_LIST l1, VARIABLE_LIST l2) {
  return VARIABLE_LIST_DIFFERENCE(l1, l2, COMPARISON_BINDING);
}

// ------------------------------------------------------------------ loops

// LABEL is present and BODY, the body of its loop, holds a reachable
// "break" of it.
bool broken(LOOP_OPTION label, BEHAVIOUR body);
bool broken(LOOP_OPTION label, INSTRUCTION body);

// ------------------------------------------------------ memo of summaries
// A summary of a node for a context (a trapped list, a label) and a mode,
// kept while a CONTINUATION_CACHE is open.  The modes: 0 and 1 the
// summaries in must and may mode, 2 the reachable breaks of a loop, 3 the
// uses of a trap's events, 4 and 5 the summaries' decisions on trapped
// lists, 6 to 10 the numbers of event declarations and the events of long
// lists (event_occurrences.cpp, continuation.cpp), 11 what the scope of a
// local variable does with it, 12 and 13 the behaviours that the body and
// the branches of a "par" of a process span (unused.cpp).

struct MEMO_KEY {
  const void *node;
  const void *context;
  uint8_t mode;
};

constexpr uint8_t BREAK_MEMO_MODE = 2;
constexpr uint8_t USES_MEMO_MODE = 3;
constexpr uint8_t DECISION_MEMO_MODE = 4; // and 5
constexpr uint8_t DECLARED_FIRST_MEMO_MODE = 6;
constexpr uint8_t DECLARED_END_MEMO_MODE = 7;
constexpr uint8_t DECLARATION_MEMO_MODE = 8;
constexpr uint8_t LATEST_DECLARATION_MEMO_MODE = 9;
constexpr uint8_t HOLDS_EVENT_MEMO_MODE = 10;
constexpr uint8_t VARIABLE_USES_MEMO_MODE = 11;
constexpr uint8_t ASSIGNING_FIRST_MEMO_MODE = 12;
constexpr uint8_t ASSIGNING_END_MEMO_MODE = 13;

bool MEMO_FIND(const MEMO_KEY &key, uint32_t &value);
void MEMO_STORE(const MEMO_KEY &key, uint32_t value);

// The number of summaries of compound constructs computed so far (asked
// for and not found in the memo), by which the tests see that each is
// computed once per routine.
uint64_t SUMMARIES_COMPUTED();

// A routine body named for a walk that records answers in the memo, made
// at the first question that the memo cannot answer, so that a routine
// without the constructs asked about is never walked for them.
class PENDING_BODY {
public:
  void name(BEHAVIOUR b) {
    behaviour_ = b;
    instruction_ = nullptr;
  }
  void name(INSTRUCTION i) {
    behaviour_ = nullptr;
    instruction_ = i;
  }
  // RECORD (the body), if one is named, which it no longer is; true if it
  // was.
  template <typename RECORD> bool walk(RECORD record) {
    const BEHAVIOUR b = behaviour_;
    const INSTRUCTION i = instruction_;
    behaviour_ = nullptr;
    instruction_ = nullptr;
    if (b != nullptr) record(b);
    if (i != nullptr) record(i);
    return b != nullptr || i != nullptr;
  }

private:
  BEHAVIOUR behaviour_ = nullptr;
  INSTRUCTION instruction_ = nullptr;
};

// What the walks of one routine leave for the queries, besides the memo,
// while the routine's outermost CONTINUATION_CACHE is open (it owns them):
// the routine body named by RECORD_ROUTINE_BODY for each walk made at the
// first question, and, in a process, the places that may assign a
// variable (unused.cpp).
struct ROUTINE_RECORDS {
  PENDING_BODY uses;   // the events that traps and "hide"s hide from their bodies
  PENDING_BODY breaks; // the reachable "break"s of labelled loops
  PENDING_BODY scopes; // what the scopes of local variables do with them
  // The binding of a variable and the number of a behaviour that may
  // assign it, in the order walked, sorted at the first question.
  std::vector<std::pair<const void *, uint32_t>> assigning_places;
  bool places_sorted = false;
};

// The records of the open cache; null when no cache is open.
ROUTINE_RECORDS *OPEN_RECORDS();

// What the walks leave in the memo that the open cache was lent for as
// long as the memo lasts, routine after routine: what each variable of the
// blocks of a function body walked is used for (unused.cpp), by binding,
// which stays true since bindings and bodies never change.  Flow checking
// hands its memo to the C generator (GENERATOR.FLOW), which so asks its
// questions of a function without walking the body again.
struct RUN_RECORDS {
  std::unordered_map<const void *, uint8_t> function_uses;
};

// The run records of the open cache's memo; null when no cache is open.
RUN_RECORDS *OPEN_RUN_RECORDS();

// --------------------------------------------------- declarations of events
// The events that the traps and "hide"s of the routine named by
// RECORD_ROUTINE_BODY declare are numbered from 1 by the walk that records
// which events their bodies use (event_occurrences.cpp), so that those
// declared within one trap or "hide" (its own events, then those of the
// constructs in its body and handlers) have the numbers of its span.

struct DECLARED_SPAN {
  uint32_t first, end; // [first, end)
  bool holds(uint32_t number) const { return first <= number && number < end; }
};

// The span of NODE, a trap or a "hide"; false when it lies in no routine
// named (or no cache is open).
bool declared_span(const void *node, DECLARED_SPAN &span);
// The number of E's declaration; 0 for an event that no trap or "hide" of
// the routine declares.
uint32_t declaration_number(EVENT e);
// L holds an event declared within SPAN (continuation.cpp).
bool lists_declared_event(EVENT_LIST l, DECLARED_SPAN span);
// E is in L (by binding), as is_event_in answers, the numbers answering
// for long lists where they can (continuation.cpp).
bool holds_event(EVENT_LIST l, EVENT e);

// Whether B, the body of the process named or a branch of one of its "par",
// may assign X, found by the same walk; false when B is not one of those
// (or no cache is open).
bool assigned_in_branch(VARIABLE x, BEHAVIOUR b, bool &assigned);

} // namespace flow
