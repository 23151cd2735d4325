// Termination summaries of values, patterns, behaviours and instructions,
// and the words that name them.
//
// The summary of a compound construct is kept while a CONTINUATION_CACHE is
// open: the rules ask for the summary of a part several times (a trap body
// up to three times, each element of a may-mode sequence twice, a loop body
// twice), which without a memo would cost time exponential in the nesting
// depth.
//
// A summary depends on its trapped list only through the answers to "is
// this event in the list": the computation is the same for two lists that
// give the same answers to the tests it makes.  So a summary for a
// non-empty list is kept as a decision: the tests its computation made, in
// order, each event once, and the result, added as a path to a tree per
// construct and mode whose inner nodes test an event and whose leaves hold
// summaries.  Asked again with another list, the tree is walked with that
// list's answers; a leaf is the summary, without asking the parts again.
// A trap asks its body with its own events and with every list the trap is
// asked with, so the lists met grow with the nesting of traps: keyed by
// list, N nested traps would cost N*N/2 summaries.  The tests a summary
// made count for the construct that asked for it, when that one asked with
// the same list.  A computation that makes more than TESTS_KEPT tests is
// kept for its exact list instead, as is every summary for the empty list
// (all answers "no").
#include "flow/continuation.h"

#include <algorithm>
#include <array>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "flow/flow_internal.h"
#include "flow/occurrences.h"

using namespace flow;

// ------------------------------------------------------------------ memo

namespace {

uint64_t memo_hash(const MEMO_KEY &k) {
  uint64_t h = reinterpret_cast<uintptr_t>(k.node) * 0x9E3779B97F4A7C15ull;
  h ^= reinterpret_cast<uintptr_t>(k.context) * 0xC2B2AE3D27D4EB4Full + k.mode;
  return h ^ (h >> 31);
}

// The summaries kept while a cache is open, forgotten when the outermost
// one closes.  The flow analysis opens one per routine, and asks for
// hundreds of thousands of summaries in all, so the memo is one flat table
// (open addressing, linear probing, a power of two of slots) rather than a
// node per entry: a slot holds an entry of the open cache when its stamp is
// the current one, so that closing the cache forgets every entry by moving
// the stamp on instead of clearing the slots, and the next routine of the
// run finds the room made.  A table that a large routine grew is made
// small again.
class MEMO_TABLE {
public:
  bool find(const MEMO_KEY &key, uint32_t &value) const {
    const SLOT &s = slot_of(key);
    if (s.stamp != stamp_) return false;
    value = s.value;
    return true;
  }

  // A key already present keeps its first value.
  void store(const MEMO_KEY &key, uint32_t value) {
    SLOT &s = slot_of(key);
    if (s.stamp == stamp_) return;
    s = SLOT{key, stamp_, value};
    if (++filled_ * 2 > slots_.size()) grow();
  }

  void forget() {
    filled_ = 0;
    if (slots_.size() > SLOTS_KEPT) {
      std::vector<SLOT>(SLOTS_AT_FIRST).swap(slots_);
      return;
    }
    if (++stamp_ != 0) return;
    // The stamp went round: every slot counts as never used again.
    for (SLOT &s : slots_) s.stamp = 0;
    stamp_ = 1;
  }

private:
  struct SLOT {
    MEMO_KEY key;
    uint32_t stamp; // 0: never used
    uint32_t value;
  };

  static constexpr size_t SLOTS_AT_FIRST = 1024;
  static constexpr size_t SLOTS_KEPT = 8192;

  static bool same_key(const MEMO_KEY &x, const MEMO_KEY &y) {
    return x.node == y.node && x.context == y.context && x.mode == y.mode;
  }

  // The slot holding KEY, or the free slot where it would go.
  const SLOT &slot_of(const MEMO_KEY &key) const {
    const size_t mask = slots_.size() - 1;
    for (size_t k = memo_hash(key) & mask;; k = (k + 1) & mask)
      if (slots_[k].stamp != stamp_ || same_key(slots_[k].key, key)) return slots_[k];
  }
  SLOT &slot_of(const MEMO_KEY &key) { return const_cast<SLOT &>(std::as_const(*this).slot_of(key)); }

  // Twice the slots, the current entries moved over.
  void grow() {
    std::vector<SLOT> old(slots_.size() * 2);
    old.swap(slots_);
    for (const SLOT &s : old)
      if (s.stamp == stamp_) slot_of(s.key) = s;
  }

  std::vector<SLOT> slots_ = std::vector<SLOT>(SLOTS_AT_FIRST);
  uint32_t stamp_ = 1; // never 0
  size_t filled_ = 0;       // slots of the current stamp
};

uint64_t summaries_computed = 0;

// A question that a summary asks of its trapped list: is EVENT in it, or,
// when EVENT is null, does it hold an event declared within DECLARER (a
// trap or a "hide" whose declarations have the numbers of SPAN).
struct QUESTION {
  EVENT event;
  const void *declarer;
  DECLARED_SPAN span;

  bool same(const QUESTION &q) const {
    return event != nullptr ? q.event != nullptr && same_event(event, q.event) : declarer == q.declarer;
  }
  bool answer(EVENT_LIST trapped) const {
    return event != nullptr ? holds_event(trapped, event) : lists_declared_event(trapped, span);
  }
  // Its answer follows from the answer to the question on SPAN: it asks of
  // an event declared there, or of a construct within.
  bool within(const QUESTION &q) const {
    return event != nullptr ? q.span.holds(declaration_number(event))
                            : declarer != q.declarer && q.span.holds(span.first);
  }
};

// The decisions of summaries on trapped lists: trees of questions, kept
// while a cache is open like the memo, whose slots of modes 4 and 5 hold
// their roots.  An inner node asks QUESTION and goes on to NEXT [answer]; a
// leaf (LEAF true) holds a summary's bits.
struct DECISION {
  QUESTION question;
  uint32_t next[2];
  bool leaf;
  uint8_t bits;
};

constexpr uint32_t NO_DECISION = UINT32_MAX;

} // namespace

// What a cache keeps for its routine: the memo, the decisions and the
// records.  A run's memo serves the outermost cache of each routine in
// turn, forgotten in between, but for its run records.
struct flow::ROUTINE_MEMO {
  static constexpr size_t DECISIONS_KEPT = 8192;

  MEMO_TABLE table;
  std::vector<DECISION> decisions;
  ROUTINE_RECORDS records;
  RUN_RECORDS run;

  void forget() {
    table.forget();
    decisions.clear();
    if (decisions.capacity() > DECISIONS_KEPT) std::vector<DECISION>().swap(decisions);
    records.uses = records.breaks = records.scopes = PENDING_BODY();
    records.assigning_places.clear();
    records.places_sorted = false;
  }
};

namespace {

// The memo of the outermost open cache, or, when none is open, CLOSED: a
// memo never stored into, which answers no question (see continuation.h
// on why the queries reach it here).
ROUTINE_MEMO &closed = *new ROUTINE_MEMO;
ROUTINE_MEMO *open_memo = &closed;

} // namespace

CONTINUATION_MEMO::CONTINUATION_MEMO() : memo_(new ROUTINE_MEMO) {}

CONTINUATION_MEMO::~CONTINUATION_MEMO() { delete memo_; }

CONTINUATION_MEMO::CONTINUATION_MEMO(CONTINUATION_MEMO &&memo) noexcept
    : memo_(std::exchange(memo.memo_, nullptr)) {}

CONTINUATION_MEMO &CONTINUATION_MEMO::operator=(CONTINUATION_MEMO &&memo) noexcept {
  std::swap(memo_, memo.memo_);
  return *this;
}

CONTINUATION_CACHE::CONTINUATION_CACHE() {
  if (open_memo != &closed) return;
  own_ = new ROUTINE_MEMO;
  open(own_);
}

CONTINUATION_CACHE::CONTINUATION_CACHE(CONTINUATION_MEMO &run) {
  if (open_memo == &closed) open(run.memo_);
}

void CONTINUATION_CACHE::open(ROUTINE_MEMO *memo) {
  open_memo = memo;
  outermost_ = true;
}

CONTINUATION_CACHE::~CONTINUATION_CACHE() {
  if (!outermost_) return;
  open_memo->forget();
  open_memo = &closed;
  delete own_;
}

ROUTINE_RECORDS *flow::OPEN_RECORDS() { return open_memo != &closed ? &open_memo->records : nullptr; }

RUN_RECORDS *flow::OPEN_RUN_RECORDS() { return open_memo != &closed ? &open_memo->run : nullptr; }

bool flow::MEMO_FIND(const MEMO_KEY &key, uint32_t &value) { return open_memo->table.find(key, value); }

void flow::MEMO_STORE(const MEMO_KEY &key, uint32_t value) {
  if (open_memo != &closed) open_memo->table.store(key, value);
}

uint64_t flow::SUMMARIES_COMPUTED() { return summaries_computed; }

bool flow::is_event_in(EVENT e, EVENT_LIST l) { return EVENT_LIST_MEMBER(e, l, COMPARISON_BINDING); }

// ------------------------------------------- trapped lists and declarations
// The lists of trapped events that the walks give are the events of the
// traps around the construct asked about, innermost first: long for deep
// traps, and never holding an event declared within the construct.

namespace {

// What a list's cell keeps of the events from it on: the largest number,
// and whether one has none (an event no trap or "hide" of the routine
// declares).
constexpr uint32_t HOLDS_UNDECLARED = uint32_t{1} << 31;

uint32_t latest_declaration(EVENT_LIST l) {
  std::vector<EVENT_LIST> unknown;
  uint32_t latest = 0;
  for (; is_cons(l); l = l->TAIL) {
    if (MEMO_FIND(MEMO_KEY{l, nullptr, LATEST_DECLARATION_MEMO_MODE}, latest)) break;
    unknown.push_back(l);
  }
  for (auto cell = unknown.rbegin(); cell != unknown.rend(); ++cell) {
    const uint32_t number = declaration_number((*cell)->HEAD);
    latest = std::max(latest & ~HOLDS_UNDECLARED, number) | (latest & HOLDS_UNDECLARED) |
             (number == 0 ? HOLDS_UNDECLARED : 0);
    MEMO_STORE(MEMO_KEY{*cell, nullptr, LATEST_DECLARATION_MEMO_MODE}, latest);
  }
  return latest;
}

// The cells of a list searched before its numbers are looked at.
constexpr int SEARCHED_FIRST = 8;

} // namespace

bool flow::lists_declared_event(EVENT_LIST l, DECLARED_SPAN span) {
  if ((latest_declaration(l) & ~HOLDS_UNDECLARED) < span.first) return false;
  return some(l, [&](EVENT e) { return span.holds(declaration_number(e)); });
}

// The events of the traps around a construct, innermost first, make the
// long lists; an event that a trap within declares, or that no trap
// declares, is then found absent from the numbers alone.  Beyond the first
// cells the answer is kept for the cell the search started from, so that
// the search from a longer list sharing that cell stops there (the event
// of an outer trap is asked of the lists of every level below it).
bool flow::holds_event(EVENT_LIST l, EVENT e) {
  for (int k = 0; k < SEARCHED_FIRST; k++, l = l->TAIL) {
    if (!is_cons(l)) return false;
    if (same_event(l->HEAD, e)) return true;
  }
  if (!is_cons(l)) return false;
  const uint32_t latest = latest_declaration(l), number = declaration_number(e);
  if (number == 0 ? (latest & HOLDS_UNDECLARED) == 0 : number > (latest & ~HOLDS_UNDECLARED)) return false;
  uint32_t found = 0;
  for (EVENT_LIST cell = l; is_cons(cell); cell = cell->TAIL) {
    if (same_event(cell->HEAD, e)) {
      found = 1;
      break;
    }
    if (MEMO_FIND(MEMO_KEY{cell, e->BINDING, HOLDS_EVENT_MEMO_MODE}, found)) break;
  }
  MEMO_STORE(MEMO_KEY{l, e->BINDING, HOLDS_EVENT_MEMO_MODE}, found);
  return found != 0;
}

// ---------------------------------------------------- trapped lists asked

namespace {

// The most questions one computation's record keeps (it is copied into the
// record of the construct that asked, so kept short).
constexpr unsigned TESTS_KEPT = 16;

// The questions asked of one trapped list by a computation, each once, in
// the order first asked; OVERFLOWED when there were more than TESTS_KEPT
// (or a part's are not known).
//
// The computation of a trap or a "hide" first asks whether the list holds
// an event declared within it (it never does when the list holds the
// events of traps around it, as the flow analysis and the C generator ask)
// and, when the answer is no, keeps none of the questions whose answer
// that one decides: those on its own events and on the constructs within,
// which the trap's body is asked about with the list around the trap.  So
// the records of N nested traps do not grow with their nesting.
struct TESTS {
  QUESTION question[TESTS_KEPT];
  bool answer[TESTS_KEPT];
  unsigned count = 0;
  bool overflowed = false;
  const QUESTION *deciding = nullptr; // the question on the declarations within, answered no

  void note(const QUESTION &q, bool in) {
    if (overflowed || (deciding != nullptr && q.within(*deciding))) return;
    for (unsigned k = 0; k < count; k++)
      if (question[k].same(q)) return;
    if (count == TESTS_KEPT) {
      overflowed = true;
      return;
    }
    question[count] = q;
    answer[count] = in;
    count++;
  }

  void note_all(const TESTS &t) {
    for (unsigned k = 0; k < t.count; k++) note(t.question[k], t.answer[k]);
    if (t.overflowed) overflowed = true;
  }
};

// A trapped list, and where the tests made against it are noted (nowhere
// when TESTS is null).
struct TRAPPED {
  EVENT_LIST events;
  TESTS *tests;
};

TRAPPED untraced(EVENT_LIST events) { return TRAPPED{events, nullptr}; }
TRAPPED nothing_trapped() { return untraced(xEVENT_LIST_NIL()); }

bool asks(const QUESTION &q, TRAPPED trapped) {
  const bool in = q.answer(trapped.events);
  if (trapped.tests != nullptr) trapped.tests->note(q, in);
  return in;
}

bool is_trapped(EVENT e, TRAPPED trapped) { return asks(QUESTION{e, nullptr, {}}, trapped); }

} // namespace

// ------------------------------------------- values, arguments, patterns

namespace {

CONTINUATION value_summary(VALUE v, TRAPPED trapped);
CONTINUATION value_list_summary(VALUE_LIST l, TRAPPED trapped);
CONTINUATION argument_list_summary(ARGUMENT_LIST l, TRAPPED trapped);
CONTINUATION pattern_summary(PATTERN p, TRAPPED trapped);
CONTINUATION pattern_list_summary(PATTERN_LIST l, TRAPPED trapped);

CONTINUATION raise_unless_trapped(EVENT e, TRAPPED trapped) {
  return is_trapped(e, trapped) ? EMPTY_CONTINUATION : RAISE_CONTINUATION;
}

// The first non-empty result of SUMMARY over the elements of L.
template <typename L, typename Summary> CONTINUATION first_raise(L l, Summary summary) {
  for (auto element : l) {
    CONTINUATION c = summary(element);
    if (!IS_EMPTY_CONTINUATION(c)) return c;
  }
  return EMPTY_CONTINUATION;
}

// RAISE as soon as an actual event of J is not trapped.
bool passes_untrapped_event(JUNCTION_LIST j, TRAPPED trapped) {
  return some(j, [&](JUNCTION junction) { return !is_trapped(junction.ACTUAL, trapped); });
}

CONTINUATION option_raise(EVENT_OPTION exception, TRAPPED trapped) {
  return exception.TAG == TAG_PRESENT ? raise_unless_trapped(exception.EVENT, trapped) : EMPTY_CONTINUATION;
}

CONTINUATION value_summary(VALUE v, TRAPPED trapped) {
  switch (v->TAG) {
  case TAG_V_CONSTANT:
  case TAG_V_RESULT:
  case TAG_V_VARIABLE: return EMPTY_CONTINUATION;
  case TAG_V_ARRAY: {
    CONTINUATION c = value_summary(v->V_ARRAY.VALUE, trapped);
    return IS_EMPTY_CONTINUATION(c) ? value_summary(v->V_ARRAY.INDEX, trapped) : c;
  }
  case TAG_V_FIELD: {
    CONTINUATION c = option_raise(v->V_FIELD.EXCEPTION, trapped);
    return IS_EMPTY_CONTINUATION(c) ? value_summary(v->V_FIELD.VALUE, trapped) : c;
  }
  case TAG_V_UPDATE: {
    CONTINUATION c = option_raise(v->V_UPDATE.EXCEPTION, trapped);
    if (IS_EMPTY_CONTINUATION(c)) c = value_summary(v->V_UPDATE.VALUE, trapped);
    return IS_EMPTY_CONTINUATION(c) ? argument_list_summary(v->V_UPDATE.ARGUMENTS, trapped) : c;
  }
  case TAG_V_COERCION: return value_summary(v->V_COERCION.VALUE, trapped);
  case TAG_V_CALL:
    if (passes_untrapped_event(v->V_CALL.JUNCTIONS, trapped)) return RAISE_CONTINUATION;
    return argument_list_summary(v->V_CALL.ARGUMENTS, trapped);
  case TAG_V_LIST: return value_list_summary(v->V_LIST.ELEMENTS, trapped);
  }
  FLOW_IMPOSSIBLE();
}

CONTINUATION value_list_summary(VALUE_LIST l, TRAPPED trapped) {
  return first_raise(l, [&](VALUE v) { return value_summary(v, trapped); });
}

CONTINUATION argument_list_summary(ARGUMENT_LIST l, TRAPPED trapped) {
  return first_raise(l, [&](ARGUMENT a) {
    switch (a.TAG) {
    case TAG_A_VALUE: return value_summary(a.A_VALUE.VALUE, trapped);
    case TAG_A_PATTERN: return pattern_summary(a.A_PATTERN.PATTERN, trapped);
    case TAG_A_RESULT:
    case TAG_A_VALUE_RESULT: return EMPTY_CONTINUATION;
    }
    FLOW_IMPOSSIBLE();
  });
}

CONTINUATION pattern_summary(PATTERN p, TRAPPED trapped) {
  switch (p->TAG) {
  case TAG_D_ANY:
  case TAG_D_CONSTANT:
  case TAG_D_VARIABLE: return EMPTY_CONTINUATION;
  case TAG_D_AS: return pattern_summary(p->D_AS.PATTERN, trapped);
  case TAG_D_COERCION: return pattern_summary(p->D_COERCION.PATTERN, trapped);
  case TAG_D_CONDITION: {
    CONTINUATION c = pattern_summary(p->D_CONDITION.PATTERN, trapped);
    return IS_EMPTY_CONTINUATION(c) ? value_summary(p->D_CONDITION.CONDITION, trapped) : c;
  }
  case TAG_D_CALL: return argument_list_summary(p->D_CALL.ARGUMENTS, trapped);
  case TAG_D_LIST: return pattern_list_summary(p->D_LIST.ELEMENTS, trapped);
  }
  FLOW_IMPOSSIBLE();
}

CONTINUATION pattern_list_summary(PATTERN_LIST l, TRAPPED trapped) {
  return first_raise(l, [&](PATTERN p) { return pattern_summary(p, trapped); });
}

CONTINUATION pattern_list_list_summary(PATTERN_LIST_LIST l, TRAPPED trapped) {
  return first_raise(l, [&](PATTERN_LIST e) { return pattern_list_summary(e, trapped); });
}

CONTINUATION pattern_list_list_list_summary(PATTERN_LIST_LIST_LIST l, TRAPPED trapped) {
  return first_raise(l, [&](PATTERN_LIST_LIST e) { return pattern_list_list_summary(e, trapped); });
}

} // namespace

// The interface's forms: the same computations, noting no tests.
CONTINUATION COMPUTE_VALUE_CONTINUATION(VALUE v, EVENT_LIST t) { return value_summary(v, untraced(t)); }
CONTINUATION COMPUTE_VALUE_LIST_CONTINUATION(VALUE_LIST l, EVENT_LIST t) {
  return value_list_summary(l, untraced(t));
}
CONTINUATION COMPUTE_ARGUMENT_LIST_CONTINUATION(ARGUMENT_LIST l, EVENT_LIST t) {
  return argument_list_summary(l, untraced(t));
}
CONTINUATION COMPUTE_PATTERN_CONTINUATION(PATTERN p, EVENT_LIST t) { return pattern_summary(p, untraced(t)); }
CONTINUATION COMPUTE_PATTERN_LIST_CONTINUATION(PATTERN_LIST l, EVENT_LIST t) {
  return pattern_list_summary(l, untraced(t));
}
CONTINUATION COMPUTE_PATTERN_LIST_LIST_CONTINUATION(PATTERN_LIST_LIST l, EVENT_LIST t) {
  return pattern_list_list_summary(l, untraced(t));
}
CONTINUATION COMPUTE_PATTERN_LIST_LIST_LIST_CONTINUATION(PATTERN_LIST_LIST_LIST l, EVENT_LIST t) {
  return pattern_list_list_list_summary(l, untraced(t));
}

// ------------------------------------- behaviours and instructions alike
// The constructs that the two families share (their twins) are summarised
// once; each family adds its own.

namespace {

CONTINUATION summary(BEHAVIOUR b, TRAPPED trapped, bool may);
CONTINUATION summary(INSTRUCTION i, TRAPPED trapped, bool may);

// Whether the body S of a trap uses E, one of the trap's EVENTS: asked of
// the trap in every context and mode its summary is computed in, so kept in
// the memo with the answers for the trap's other events, all found at once
// (for every trap of a routine when the flow analysis recorded them first).
template <typename S> bool uses_event(EVENT e, EVENT_LIST events, S s) {
  uint32_t answer;
  if (MEMO_FIND(MEMO_KEY{s, e->BINDING, USES_MEMO_MODE}, answer)) return answer != 0;
  const std::vector<bool> used = EVENTS_USED_UNDER(events, s);
  size_t position = 0;
  bool found = false;
  for (EVENT f : events) {
    if (same_event(f, e)) found = found || used[position];
    position++;
  }
  return found;
}

// A choice between START and the elements of L, one of which is taken: in
// must mode, empty as soon as one alternative may terminate normally.
template <typename L> CONTINUATION choice_fold(L l, CONTINUATION start, TRAPPED trapped, bool may) {
  if (!may && IS_EMPTY_CONTINUATION(start)) return start;
  CONTINUATION running = start;
  for (auto element : l) {
    CONTINUATION c = summary(element, trapped, may);
    if (!may && IS_EMPTY_CONTINUATION(c)) return c;
    running = CONTINUATION_UNION(running, c);
  }
  return running;
}

// A choice among the elements of the non-empty L.
template <typename L> CONTINUATION alternative_fold(L l, TRAPPED trapped, bool may) {
  if (!is_cons(l)) FLOW_IMPOSSIBLE();
  return choice_fold(l->TAIL, summary(l->HEAD, trapped, may), trapped, may);
}

// START folded with the handlers whose events BODY uses.
template <typename S, typename L>
CONTINUATION handler_fold(EVENT_LIST events, L handlers, S body, EVENT_LIST trap_events, CONTINUATION start,
                          TRAPPED trapped, bool may) {
  if (!may && IS_EMPTY_CONTINUATION(start)) return start;
  CONTINUATION running = start;
  bool found_empty = false;
  const bool paired = for_pairs(events, handlers, [&](EVENT e, S handler) {
    if (found_empty || !uses_event(e, trap_events, body)) return;
    CONTINUATION c = summary(handler, trapped, may);
    if (!may && IS_EMPTY_CONTINUATION(c)) found_empty = true;
    running = CONTINUATION_UNION(running, c);
  });
  if (found_empty) return EMPTY_CONTINUATION;
  if (!paired) FLOW_IMPOSSIBLE();
  return running;
}

// A sequence: in must mode the first element that cannot terminate
// normally decides; in may mode the elements up to that one are united.
template <typename L> CONTINUATION sequence_summary(L l, TRAPPED trapped, bool may) {
  CONTINUATION running = EMPTY_CONTINUATION;
  for (auto element : l) {
    if (!may) {
      running = summary(element, trapped, false);
      if (!IS_EMPTY_CONTINUATION(running)) return running;
      continue;
    }
    running = CONTINUATION_UNION(running, summary(element, trapped, true));
    if (!IS_EMPTY_CONTINUATION(summary(element, nothing_trapped(), false))) return running;
  }
  return running;
}

// A trap: its body with the trap's own events as the trapped list, then the
// handlers that the body can reach.  An instruction trap whose body raises
// nothing even in may mode ends there.
template <typename S> CONTINUATION trap_summary(S trap, TRAPPED trapped, bool may) {
  const auto &f = TWIN_FIELDS<TWIN_TRAP>(trap);
  CONTINUATION c = summary(f.BODY, untraced(f.EVENTS), may);
  EVENT_LIST remaining_events = f.EVENTS;
  auto remaining_handlers = f.BRANCHES;
  if (c.BREAK || c.RAISE || c.RETURN) {
    if (c.RAISE && !summary(f.BODY, trapped, false).RAISE) c.RAISE = false;
  } else {
    CONTINUATION d = summary(f.BODY, trapped, false);
    if (d.RAISE && !d.BREAK && !d.RETURN) {
      // The first handler whose event the body uses.
      for (;;) {
        if (!is_cons(remaining_events) || !is_cons(remaining_handlers)) FLOW_IMPOSSIBLE();
        EVENT e = remaining_events->HEAD;
        S handler = remaining_handlers->HEAD;
        remaining_events = remaining_events->TAIL;
        remaining_handlers = remaining_handlers->TAIL;
        if (uses_event(e, f.EVENTS, f.BODY)) {
          c = summary(handler, trapped, may);
          break;
        }
      }
    } else if (d.RAISE) {
      c = CONTINUATION(d.BREAK, false, false, d.RETURN, d.STOP);
    } else if (std::is_same_v<S, INSTRUCTION> && !summary(f.BODY, trapped, true).RAISE) {
      return c;
    }
  }
  if (!may || IS_EMPTY_CONTINUATION(c))
    c = handler_fold(remaining_events, remaining_handlers, f.BODY, f.EVENTS, c, trapped, may);
  return c;
}

// A loop whose body is left only through an exit that the loop cannot see
// loops forever; one broken by its own label terminates.
template <typename S> CONTINUATION loop_summary(LOOP_OPTION label, S body, TRAPPED trapped) {
  if (broken(label, body)) return EMPTY_CONTINUATION;
  if (IS_EMPTY_CONTINUATION(summary(body, nothing_trapped(), true))) return INFINITE_LOOP_CONTINUATION;
  return summary(body, trapped, true);
}

// "while", and "for" in behaviours: only a condition that is the constant
// TRUE can keep the loop from terminating.
template <typename S>
CONTINUATION while_summary(VALUE condition, LOOP_OPTION label, S body, TRAPPED trapped) {
  if (!IS_TRUE_VALUE(condition)) return EMPTY_CONTINUATION;
  return loop_summary(label, body, trapped);
}

CONTINUATION assert_summary(VALUE v, EVENT_OPTION exception, TRAPPED trapped, bool may) {
  if (!may || IS_TRUE_VALUE(v)) return EMPTY_CONTINUATION;
  if (exception.TAG == TAG_PRESENT && is_trapped(exception.EVENT, trapped)) return value_summary(v, trapped);
  return RAISE_CONTINUATION;
}

CONTINUATION call_summary(JUNCTION_LIST j, ARGUMENT_LIST a, TRAPPED trapped, bool may) {
  if (!may) return EMPTY_CONTINUATION;
  if (passes_untrapped_event(j, trapped)) return RAISE_CONTINUATION;
  return argument_list_summary(a, trapped);
}

CONTINUATION may_value(VALUE v, TRAPPED trapped, bool may) {
  return may ? value_summary(v, trapped) : EMPTY_CONTINUATION;
}

CONTINUATION may_option(VALUE_OPTION o, TRAPPED trapped, bool may) {
  return may && o.TAG == TAG_PRESENT ? value_summary(o.VALUE, trapped) : EMPTY_CONTINUATION;
}

// A "case": its branches, and in may mode, when they raise nothing, its
// values and then its patterns.
template <typename S> CONTINUATION case_summary(S s, TRAPPED trapped, bool may) {
  const auto &f = TWIN_FIELDS<TWIN_CASE>(s);
  CONTINUATION c = alternative_fold(f.BRANCHES, trapped, may);
  if (!may || !IS_EMPTY_CONTINUATION(c)) return c;
  c = value_list_summary(f.VALUES, trapped);
  return IS_EMPTY_CONTINUATION(c) ? pattern_list_list_list_summary(f.PATTERNS, trapped) : c;
}

// "if": with an "else" one branch is taken; without, the missing "else"
// terminates, and in a behaviour "only if" blocks.
CONTINUATION if_summary(BEHAVIOUR b, TRAPPED trapped, bool may) {
  if (b->B_IF.ONLY) return choice_fold(b->B_IF.BRANCHES, STOP_CONTINUATION, trapped, may);
  if (HAS_ELSE_BEHAVIOUR(false, b->B_IF.CONDITIONS, b->B_IF.BRANCHES))
    return alternative_fold(b->B_IF.BRANCHES, trapped, may);
  return choice_fold(b->B_IF.BRANCHES, EMPTY_CONTINUATION, trapped, may);
}

CONTINUATION if_summary(INSTRUCTION i, TRAPPED trapped, bool may) {
  if (HAS_ELSE_INSTRUCTION(i->I_IF.CONDITIONS, i->I_IF.BRANCHES))
    return alternative_fold(i->I_IF.BRANCHES, trapped, may);
  return choice_fold(i->I_IF.BRANCHES, EMPTY_CONTINUATION, trapped, may);
}

CONTINUATION for_summary(BEHAVIOUR b, TRAPPED trapped, bool) {
  return while_summary(b->B_FOR.CONDITION, b->B_FOR.LABEL, b->B_FOR.BODY, trapped);
}

// A "for" instruction whose initialisation cannot terminate ends as it
// does; its step may leave the loop too.
CONTINUATION for_summary(INSTRUCTION i, TRAPPED trapped, bool may) {
  const auto &f = i->I_FOR;
  if (!IS_EMPTY_CONTINUATION(summary(f.INIT, nothing_trapped(), false))) return summary(f.INIT, trapped, may);
  if (broken(f.LABEL, f.BODY) || !IS_TRUE_VALUE(f.CONDITION)) return EMPTY_CONTINUATION;
  if (IS_EMPTY_CONTINUATION(summary(f.BODY, nothing_trapped(), true)) &&
      IS_EMPTY_CONTINUATION(summary(f.STEP, nothing_trapped(), true)))
    return INFINITE_LOOP_CONTINUATION;
  return CONTINUATION_UNION(summary(f.BODY, trapped, true), summary(f.STEP, trapped, true));
}

// ------------------------------------------- the constructs of one family

CONTINUATION disrupt_summary(BEHAVIOUR b, TRAPPED trapped, bool may) {
  CONTINUATION body = summary(b->B_DISRUPT.BODY, trapped, may);
  if (may) return CONTINUATION_UNION(body, summary(b->B_DISRUPT.DISRUPTING, trapped, true));
  return IS_EMPTY_CONTINUATION(body) ? body : summary(b->B_DISRUPT.DISRUPTING, trapped, false);
}

// All branches of a "par" must terminate for the composition to terminate.
CONTINUATION par_summary(BEHAVIOUR b, TRAPPED trapped, bool may) {
  if (may) return alternative_fold(b->B_PAR.BRANCHES, trapped, true);
  CONTINUATION c = EMPTY_CONTINUATION;
  for (BEHAVIOUR branch : b->B_PAR.BRANCHES) c = CONTINUATION_UNION(c, summary(branch, trapped, false));
  return c;
}

CONTINUATION action_summary(BEHAVIOUR b, TRAPPED trapped, bool may) {
  if (!may) return EMPTY_CONTINUATION;
  return CONTINUATION_UNION(argument_list_summary(b->B_ACTION.OFFERS, trapped),
                            may_option(b->B_ACTION.WHERE, trapped, true));
}

CONTINUATION own_summary(BEHAVIOUR b, TRAPPED trapped, bool may) {
  switch (b->TAG) {
  case TAG_B_STOP: return STOP_CONTINUATION;
  case TAG_B_ANY: return may_option(b->B_ANY.WHERE, trapped, may);
  case TAG_B_ACTION: return action_summary(b, trapped, may);
  case TAG_B_ALT: return alternative_fold(b->B_ALT.BRANCHES, trapped, may);
  case TAG_B_HIDE: return summary(b->B_HIDE.BODY, trapped, may);
  case TAG_B_DISRUPT: return disrupt_summary(b, trapped, may);
  case TAG_B_PAR: return par_summary(b, trapped, may);
  case TAG_B_PROCESS: return argument_list_summary(b->B_PROCESS.ARGUMENTS, trapped);
  TWIN_BEHAVIOUR_TAGS: break;
  }
  FLOW_IMPOSSIBLE();
}

CONTINUATION own_summary(INSTRUCTION i, TRAPPED trapped, bool may) {
  switch (i->TAG) {
  case TAG_I_RETURN: return RETURN_CONTINUATION;
  case TAG_I_RESULT:
    return CONTINUATION_UNION(RETURN_CONTINUATION, may_value(i->I_RESULT.VALUE, trapped, may));
  TWIN_INSTRUCTION_TAGS: break;
  }
  FLOW_IMPOSSIBLE();
}

// The summary of a statement, computed; see summary() for the memo.
template <typename S> CONTINUATION compute(S s, TRAPPED trapped, bool may) {
  switch (TWIN_OF(s)) {
  case TWIN_NULL:
  case TWIN_USE:
  case TWIN_ACCESS: return EMPTY_CONTINUATION;
  case TWIN_BREAK: return BREAK_CONTINUATION;
  case TWIN_RAISE: return raise_unless_trapped(TWIN_FIELDS<TWIN_RAISE>(s).EVENT, trapped);
  case TWIN_ASSERT:
    return assert_summary(TWIN_FIELDS<TWIN_ASSERT>(s).VALUE, TWIN_FIELDS<TWIN_ASSERT>(s).EXCEPTION, trapped,
                          may);
  case TWIN_ASSIGN: return may_value(TWIN_FIELDS<TWIN_ASSIGN>(s).VALUE, trapped, may);
  case TWIN_ARRAY_ASSIGN: return may_value(TWIN_FIELDS<TWIN_ARRAY_ASSIGN>(s).VALUE, trapped, may);
  case TWIN_VAR: return summary(TWIN_FIELDS<TWIN_VAR>(s).BODY, trapped, may);
  case TWIN_SEQUENCE: return sequence_summary(TWINS<S>::ELEMENTS(s), trapped, may);
  case TWIN_IF: return if_summary(s, trapped, may);
  case TWIN_CASE: return case_summary(s, trapped, may);
  case TWIN_TRAP: return trap_summary(s, trapped, may);
  case TWIN_LOOP:
    return loop_summary(TWIN_FIELDS<TWIN_LOOP>(s).LABEL, TWIN_FIELDS<TWIN_LOOP>(s).BODY, trapped);
  case TWIN_WHILE: {
    const auto &f = TWIN_FIELDS<TWIN_WHILE>(s);
    return while_summary(f.CONDITION, f.LABEL, f.BODY, trapped);
  }
  case TWIN_FOR: return for_summary(s, trapped, may);
  case TWIN_CALL:
    return call_summary(TWIN_FIELDS<TWIN_CALL>(s).JUNCTIONS, TWIN_FIELDS<TWIN_CALL>(s).ARGUMENTS, trapped,
                        may);
  case TWIN_NONE: return own_summary(s, trapped, may);
  }
  FLOW_IMPOSSIBLE();
}

// The statements whose summary is made of their parts' summaries are kept
// in the memo; the others cost less to compute than to look up.
bool is_compound_own(BEHAVIOUR b) {
  return b->TAG == TAG_B_ALT || b->TAG == TAG_B_HIDE || b->TAG == TAG_B_DISRUPT || b->TAG == TAG_B_PAR;
}
bool is_compound_own(INSTRUCTION) { return false; }

template <typename S> bool is_compound(S s) {
  switch (TWIN_OF(s)) {
  case TWIN_VAR:
  case TWIN_SEQUENCE:
  case TWIN_IF:
  case TWIN_CASE:
  case TWIN_TRAP:
  case TWIN_LOOP:
  case TWIN_WHILE:
  case TWIN_FOR: return true;
  case TWIN_NULL:
  case TWIN_BREAK:
  case TWIN_RAISE:
  case TWIN_ASSERT:
  case TWIN_USE:
  case TWIN_ACCESS:
  case TWIN_ASSIGN:
  case TWIN_ARRAY_ASSIGN:
  case TWIN_CALL: return false;
  case TWIN_NONE: return is_compound_own(s);
  }
  FLOW_IMPOSSIBLE();
}

MEMO_KEY decision_key(const void *s, bool may) {
  return MEMO_KEY{s, nullptr, static_cast<uint8_t>(DECISION_MEMO_MODE + may)};
}

// The summary that the decisions from ROOT give for TRAPPED, the
// questions asked on the way noted; false when they do not decide it yet.
bool decided(uint32_t root, TRAPPED trapped, uint8_t &bits) {
  const std::vector<DECISION> &decisions = open_memo->decisions;
  for (uint32_t k = root; k != NO_DECISION;) {
    const DECISION &d = decisions[k];
    if (d.leaf) {
      bits = d.bits;
      return true;
    }
    k = d.next[asks(d.question, trapped)];
  }
  return false;
}

// A new chain of decisions: the questions of T from position FROM on, then
// BITS.
uint32_t new_chain(const TESTS &t, unsigned from, uint8_t bits) {
  std::vector<DECISION> &decisions = open_memo->decisions;
  decisions.push_back(DECISION{{}, {NO_DECISION, NO_DECISION}, true, bits});
  for (unsigned p = t.count; p-- > from;) {
    DECISION d{t.question[p], {NO_DECISION, NO_DECISION}, false, 0};
    d.next[t.answer[p]] = static_cast<uint32_t>(decisions.size() - 1);
    decisions.push_back(d);
  }
  return static_cast<uint32_t>(decisions.size() - 1);
}

// ROOT (NO_DECISION: no tree yet) with the path of T to BITS added; the
// root.  A computation is a function of the answers to its questions, so
// the path follows the tree's questions until its answers part from every
// path already there, and never ends in a leaf or asks another question.
uint32_t add_path(uint32_t root, const TESTS &t, uint8_t bits) {
  if (root == NO_DECISION) return new_chain(t, 0, bits);
  std::vector<DECISION> &decisions = open_memo->decisions;
  uint32_t k = root;
  for (unsigned p = 0;; p++) {
    if (p == t.count || decisions[k].leaf || !decisions[k].question.same(t.question[p])) FLOW_IMPOSSIBLE();
    const uint32_t next = decisions[k].next[t.answer[p]];
    if (next == NO_DECISION) {
      const uint32_t chain = new_chain(t, p + 1, bits);
      decisions[k].next[t.answer[p]] = chain;
      return root;
    }
    k = next;
  }
}

// For a trap or a "hide" whose declarations are numbered: the question on
// the events declared within it.
bool declaration_question(const void *s, EVENT_LIST events, QUESTION &q) {
  if (!is_cons(events)) return false;
  q = QUESTION{nullptr, s, {}};
  return declared_span(s, q.span);
}

template <typename S> bool declares_events(S s, QUESTION &q) {
  if (TWIN_OF(s) == TWIN_TRAP) return declaration_question(s, TWIN_FIELDS<TWIN_TRAP>(s).EVENTS, q);
  if constexpr (std::is_same_v<S, BEHAVIOUR>) {
    if (s->TAG == TAG_B_HIDE) return declaration_question(s, s->B_HIDE.GATES, q);
  }
  return false;
}

// The summary kept for the exact trapped list (the empty list, or one for
// which the tests overflowed), or computed and kept.
template <typename S> CONTINUATION kept_for_list(S s, TRAPPED trapped, bool may) {
  const MEMO_KEY key{s, trapped.events, static_cast<uint8_t>(may)};
  uint32_t bits;
  if (MEMO_FIND(key, bits)) return CONTINUATION_OF_BITS(static_cast<uint8_t>(bits));
  summaries_computed++;
  CONTINUATION c = compute(s, trapped, may);
  MEMO_STORE(key, CONTINUATION_BITS(c));
  return c;
}

// A summary for a non-empty trapped list: decided by the tree when it can
// be, else kept for the exact list when its questions overflowed, else
// computed with its questions noted and added to the tree.  The questions
// count for the caller too.
template <typename S> CONTINUATION decided_for_list(S s, TRAPPED trapped, bool may) {
  const MEMO_KEY root_key = decision_key(s, may);
  uint32_t root = NO_DECISION;
  MEMO_FIND(root_key, root);
  uint8_t bits;
  if (decided(root, trapped, bits)) return CONTINUATION_OF_BITS(bits);
  const MEMO_KEY exact{s, trapped.events, static_cast<uint8_t>(may)};
  uint32_t exact_bits;
  if (MEMO_FIND(exact, exact_bits)) {
    if (trapped.tests != nullptr) trapped.tests->overflowed = true;
    return CONTINUATION_OF_BITS(static_cast<uint8_t>(exact_bits));
  }
  summaries_computed++;
  TESTS tests;
  QUESTION deciding;
  if (declares_events(s, deciding)) {
    // Asked first, so that every path of the tree starts with it; when the
    // answer is yes, the questions within are kept by keeping the summary
    // for the exact list.
    if (asks(deciding, TRAPPED{trapped.events, &tests}))
      tests.overflowed = true;
    else
      tests.deciding = &deciding;
  }
  const CONTINUATION c = compute(s, TRAPPED{trapped.events, &tests}, may);
  if (tests.overflowed) {
    MEMO_STORE(exact, CONTINUATION_BITS(c));
  } else {
    const uint32_t new_root = add_path(root, tests, CONTINUATION_BITS(c));
    if (root == NO_DECISION) MEMO_STORE(root_key, new_root);
  }
  if (trapped.tests != nullptr) trapped.tests->note_all(tests);
  return c;
}

template <typename S> CONTINUATION memoised(S s, TRAPPED trapped, bool may) {
  if (!is_compound(s)) return compute(s, trapped, may);
  if (!is_cons(trapped.events)) return kept_for_list(s, trapped, may);
  return decided_for_list(s, trapped, may);
}

CONTINUATION summary(BEHAVIOUR b, TRAPPED trapped, bool may) { return memoised(b, trapped, may); }
CONTINUATION summary(INSTRUCTION i, TRAPPED trapped, bool may) { return memoised(i, trapped, may); }

} // namespace

CONTINUATION COMPUTE_BEHAVIOUR_CONTINUATION(BEHAVIOUR b, EVENT_LIST trapped, bool may) {
  CONTINUATION_CACHE cache;
  return summary(b, untraced(trapped), may);
}

CONTINUATION COMPUTE_INSTRUCTION_CONTINUATION(INSTRUCTION i, EVENT_LIST trapped, bool may) {
  CONTINUATION_CACHE cache;
  return summary(i, untraced(trapped), may);
}

// ----------------------------------------------------------------- words

namespace {

// The flags named in a fixed order, two names joined by " and ", three or
// four by ", " with ", and " before the last.
std::string phrase_of(CONTINUATION c) {
  const char *names[5];
  int n = 0;
  if (c.INFINITE_LOOP) names[n++] = "infinite loop";
  if (c.BREAK) names[n++] = "\"break\"";
  if (c.RAISE) names[n++] = "\"raise\"";
  if (c.RETURN) names[n++] = "\"return\"";
  if (c.STOP) names[n++] = "\"stop\"";
  std::string text;
  for (int k = 0; k < n; k++) {
    if (k > 0) text += n == 2 ? " and " : k == n - 1 ? ", and " : ", ";
    text += names[k];
  }
  return text;
}

} // namespace

const char *CONTINUATION_PHRASE(CONTINUATION c) {
  static const std::array<std::string, 32> phrases = [] {
    std::array<std::string, 32> all;
    for (unsigned bits = 0; bits < all.size(); bits++) all[bits] = phrase_of(CONTINUATION_OF_BITS(bits));
    return all;
  }();
  if (IS_EMPTY_CONTINUATION(c) || (c.RETURN && c.STOP)) FLOW_IMPOSSIBLE();
  return phrases[CONTINUATION_BITS(c)].c_str();
}
