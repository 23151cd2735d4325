// Event uses, reachable breaks and reachable returns: one function per node
// family, each a switch on the tag.
#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "flow/continuation.h"
#include "flow/flow_internal.h"
#include "flow/occurrences.h"

using namespace flow;

// ------------------------------------------------------------- events
// One walk answers both questions: whether a construct uses one event
// (ONE_EVENT, which stops at the first use), and which events of a list it
// uses (SOME_EVENTS, which walks it all once, so that the events of a trap,
// a "hide" or a routine are checked in one walk instead of one each).  A
// walk sees each occurrence of an event (OCCURS, OCCURS_IN for a list) and
// each construct that declares the events of a list and hides them from
// the part it governs (HIDING: a trap from its body, whose handlers REST
// walks after it, a "hide" from its body).

namespace {

struct ONE_EVENT {
  EVENT e;
  bool occurs(EVENT y) const { return same_event(y, e); }
  bool occurs_in(EVENT_LIST l) const { return is_event_in(e, l); }
  template <typename WALK, typename REST>
  bool hiding(const void *, EVENT_LIST l, const void *, WALK walk, REST rest) const {
    return (!is_event_in(e, l) && walk()) || rest();
  }
};

// Marks the events of its list that occur where no construct hides them;
// answers false so that the walk goes on, and true once every event of the
// list is marked, which ends the walk (most routines use their events early
// or have none).
class SOME_EVENTS {
public:
  explicit SOME_EVENTS(EVENT_LIST events) {
    for (EVENT e : events) bindings_.push_back(e->BINDING);
    used_.assign(bindings_.size(), false);
    hidden_.assign(bindings_.size(), 0);
    unused_ = bindings_.size();
    if (bindings_.size() <= SEARCHED) return;
    for (size_t p = 0; p < bindings_.size(); p++) positions_[bindings_[p]].push_back(p);
  }
  bool occurs(EVENT y) {
    for_each_position(y, [&](size_t p) {
      if (hidden_[p] == 0) mark(p);
    });
    return all_used();
  }
  bool occurs_in(EVENT_LIST l) {
    for (EVENT y : l) occurs(y);
    return all_used();
  }
  template <typename WALK, typename REST> bool hiding(const void *, EVENT_LIST l, const void *, WALK walk, REST rest) {
    count_hidden(l, +1);
    walk();
    count_hidden(l, -1);
    return all_used() || rest();
  }
  bool all_used() const { return unused_ == 0; }
  std::vector<bool> used() const { return used_; }

private:
  // VISIT on the position of each event of the list bound as Y.
  template <typename Visit> void for_each_position(EVENT y, Visit visit) const {
    flow::for_each_position(bindings_, positions_, static_cast<const void *>(y->BINDING), visit);
  }
  void mark(size_t p) {
    if (used_[p]) return;
    used_[p] = true;
    unused_--;
  }
  void count_hidden(EVENT_LIST l, int step) {
    for (EVENT y : l) for_each_position(y, [&](size_t p) { hidden_[p] += step; });
  }

  // By position, in list order.
  std::vector<const void *> bindings_;
  std::vector<bool> used_;
  std::vector<int> hidden_; // the number of constructs hiding the event here
  size_t unused_ = 0;
  std::unordered_map<const void *, std::vector<size_t>> positions_; // long lists only
};

// Records, for every trap and "hide" of the construct walked, which of its
// events its body uses: an occurrence counts for the innermost construct
// around it that hides its event, and for no other.  Keeps the answers in
// the memo of summaries (mode USES_MEMO_MODE, keyed by the hiding
// construct's body and the event's binding); never ends the walk.  Numbers
// the declarations on the way (flow_internal.h): a construct's own events,
// then those within it.
class HIDERS {
public:
  bool occurs(EVENT y) {
    const auto found = bodies_.find(y->BINDING);
    if (found != bodies_.end() && !found->second.empty())
      MEMO_STORE(MEMO_KEY{found->second.back(), y->BINDING, USES_MEMO_MODE}, true);
    return false;
  }
  bool occurs_in(EVENT_LIST l) {
    for (EVENT y : l) occurs(y);
    return false;
  }
  // The events of L that BODY does not use are recorded as unused once the
  // walk of BODY is over (a key keeps its first value).
  template <typename WALK, typename REST>
  bool hiding(const void *node, EVENT_LIST l, const void *body, WALK walk, REST rest) {
    const uint32_t first = next_number_;
    for (EVENT y : l) {
      bodies_[y->BINDING].push_back(body);
      MEMO_STORE(MEMO_KEY{y->BINDING, nullptr, DECLARATION_MEMO_MODE}, next_number_++);
    }
    walk();
    for (EVENT y : l) {
      bodies_[y->BINDING].pop_back();
      MEMO_STORE(MEMO_KEY{body, y->BINDING, USES_MEMO_MODE}, false);
    }
    rest();
    MEMO_STORE(MEMO_KEY{node, nullptr, DECLARED_FIRST_MEMO_MODE}, first);
    MEMO_STORE(MEMO_KEY{node, nullptr, DECLARED_END_MEMO_MODE}, next_number_);
    return false;
  }

private:
  // By binding, the bodies of the constructs around the walk that hide it,
  // the innermost last.
  std::unordered_map<const void *, std::vector<const void *>> bodies_;
  uint32_t next_number_ = 1;
};

// Collects every occurrence in a value, argument list or pattern (which
// hide nothing); never ends the walk.
struct ALL_EVENTS {
  std::vector<EVENT> &events;
  bool occurs(EVENT y) {
    events.push_back(y);
    return false;
  }
  bool occurs_in(EVENT_LIST l) {
    for (EVENT y : l) events.push_back(y);
    return false;
  }
  template <typename WALK, typename REST> bool hiding(const void *, EVENT_LIST, const void *, WALK walk, REST rest) {
    walk();
    rest();
    return false;
  }
};

bool is_option(EVENT_OPTION o, auto &m) { return o.TAG == TAG_PRESENT && m.occurs(o.EVENT); }

template <typename MATCH> class EVENT_USES {
public:
  explicit EVENT_USES(MATCH &m) : m_(m) {}

  bool value(VALUE v) {
    switch (v->TAG) {
    case TAG_V_CONSTANT:
    case TAG_V_RESULT:
    case TAG_V_VARIABLE: return false;
    case TAG_V_ARRAY: return value(v->V_ARRAY.VALUE) || value(v->V_ARRAY.INDEX);
    case TAG_V_FIELD: return is_option(v->V_FIELD.EXCEPTION, m_) || value(v->V_FIELD.VALUE);
    case TAG_V_UPDATE:
      return is_option(v->V_UPDATE.EXCEPTION, m_) || value(v->V_UPDATE.VALUE) || arguments(v->V_UPDATE.ARGUMENTS);
    case TAG_V_COERCION: return value(v->V_COERCION.VALUE);
    case TAG_V_CALL: return junctions(v->V_CALL.JUNCTIONS) || arguments(v->V_CALL.ARGUMENTS);
    case TAG_V_LIST: return values(v->V_LIST.ELEMENTS);
    }
    FLOW_IMPOSSIBLE();
  }

  bool value(VALUE_OPTION o) { return o.TAG == TAG_PRESENT && value(o.VALUE); }
  bool values(VALUE_LIST l) {
    return some(l, [&](VALUE v) { return value(v); });
  }

  bool junctions(JUNCTION_LIST l) {
    return some(l, [&](JUNCTION j) { return m_.occurs(j.ACTUAL); });
  }

  bool argument(ARGUMENT a) {
    switch (a.TAG) {
    case TAG_A_VALUE: return value(a.A_VALUE.VALUE);
    case TAG_A_PATTERN: return pattern(a.A_PATTERN.PATTERN);
    case TAG_A_RESULT:
    case TAG_A_VALUE_RESULT: return false;
    }
    FLOW_IMPOSSIBLE();
  }
  bool arguments(ARGUMENT_LIST l) {
    return some(l, [&](ARGUMENT a) { return argument(a); });
  }

  bool pattern(PATTERN p) {
    switch (p->TAG) {
    case TAG_D_ANY:
    case TAG_D_CONSTANT:
    case TAG_D_VARIABLE: return false;
    case TAG_D_AS: return pattern(p->D_AS.PATTERN);
    case TAG_D_COERCION: return pattern(p->D_COERCION.PATTERN);
    case TAG_D_CONDITION: return pattern(p->D_CONDITION.PATTERN) || value(p->D_CONDITION.CONDITION);
    case TAG_D_CALL: return arguments(p->D_CALL.ARGUMENTS);
    case TAG_D_LIST: return patterns(p->D_LIST.ELEMENTS);
    }
    FLOW_IMPOSSIBLE();
  }
  bool patterns(PATTERN_LIST l) {
    return some(l, [&](PATTERN p) { return pattern(p); });
  }
  bool patterns(PATTERN_LIST_LIST l) {
    return some(l, [&](PATTERN_LIST e) { return patterns(e); });
  }
  bool patterns(PATTERN_LIST_LIST_LIST l) {
    return some(l, [&](PATTERN_LIST_LIST e) { return patterns(e); });
  }

  bool guarantees(GUARANTEE_LIST l) {
    return some(l, [&](GUARANTEE g) { return is_option(g.EXCEPTION, m_) || value(g.CONDITION); });
  }

  template <typename L> bool statements(L l) {
    return some(l, [&](auto element) { return statement(element); });
  }

  // A "trap" catches the uses of its own events in its body: only its
  // handlers can use them.
  template <typename S> bool statement(S s) {
    switch (TWIN_OF(s)) {
    case TWIN_NULL:
    case TWIN_BREAK:
    case TWIN_USE: return false;
    case TWIN_RAISE: return m_.occurs(TWIN_FIELDS<TWIN_RAISE>(s).EVENT);
    case TWIN_ASSERT:
      return is_option(TWIN_FIELDS<TWIN_ASSERT>(s).EXCEPTION, m_) || value(TWIN_FIELDS<TWIN_ASSERT>(s).VALUE);
    case TWIN_ACCESS: return m_.occurs_in(TWIN_FIELDS<TWIN_ACCESS>(s).EVENTS);
    case TWIN_ASSIGN: return value(TWIN_FIELDS<TWIN_ASSIGN>(s).VALUE);
    case TWIN_ARRAY_ASSIGN:
      return value(TWIN_FIELDS<TWIN_ARRAY_ASSIGN>(s).INDEX) || value(TWIN_FIELDS<TWIN_ARRAY_ASSIGN>(s).VALUE);
    case TWIN_VAR: return statement(TWIN_FIELDS<TWIN_VAR>(s).BODY);
    case TWIN_SEQUENCE: return statements(TWINS<S>::ELEMENTS(s));
    case TWIN_IF: return values(TWIN_FIELDS<TWIN_IF>(s).CONDITIONS) || statements(TWIN_FIELDS<TWIN_IF>(s).BRANCHES);
    case TWIN_CASE: {
      const auto &f = TWIN_FIELDS<TWIN_CASE>(s);
      return values(f.VALUES) || patterns(f.PATTERNS) || statements(f.BRANCHES);
    }
    case TWIN_TRAP: {
      const auto &f = TWIN_FIELDS<TWIN_TRAP>(s);
      return m_.hiding(s, f.EVENTS, f.BODY, [&] { return statement(f.BODY); }, [&] { return statements(f.BRANCHES); });
    }
    case TWIN_LOOP: return statement(TWIN_FIELDS<TWIN_LOOP>(s).BODY);
    case TWIN_WHILE: return value(TWIN_FIELDS<TWIN_WHILE>(s).CONDITION) || statement(TWIN_FIELDS<TWIN_WHILE>(s).BODY);
    case TWIN_FOR: {
      const auto &f = TWIN_FIELDS<TWIN_FOR>(s);
      return statement(f.INIT) || value(f.CONDITION) || statement(f.BODY) || statement(f.STEP);
    }
    case TWIN_CALL:
      return junctions(TWIN_FIELDS<TWIN_CALL>(s).JUNCTIONS) || arguments(TWIN_FIELDS<TWIN_CALL>(s).ARGUMENTS);
    case TWIN_NONE: return own(s);
    }
    FLOW_IMPOSSIBLE();
  }

private:
  // A synchronisation on an event in a "par" counts as a use.
  bool own(BEHAVIOUR b) {
    switch (b->TAG) {
    case TAG_B_STOP: return false;
    case TAG_B_ANY: return value(b->B_ANY.WHERE);
    case TAG_B_ACTION:
      return m_.occurs(b->B_ACTION.GATE) || arguments(b->B_ACTION.OFFERS) || value(b->B_ACTION.WHERE);
    case TAG_B_ALT: return statements(b->B_ALT.BRANCHES);
    case TAG_B_PROCESS: return junctions(b->B_PROCESS.JUNCTIONS) || arguments(b->B_PROCESS.ARGUMENTS);
    case TAG_B_HIDE:
      return m_.hiding(b, b->B_HIDE.GATES, b->B_HIDE.BODY, [&] { return statement(b->B_HIDE.BODY); },
                       [] { return false; });
    case TAG_B_DISRUPT: return statement(b->B_DISRUPT.BODY) || statement(b->B_DISRUPT.DISRUPTING);
    case TAG_B_PAR:
      return m_.occurs_in(b->B_PAR.GATES) ||
             some(b->B_PAR.SYNCHRONISATIONS, [&](EVENT_LIST l) { return m_.occurs_in(l); }) ||
             statements(b->B_PAR.BRANCHES);
    TWIN_BEHAVIOUR_TAGS: break;
    }
    FLOW_IMPOSSIBLE();
  }

  bool own(INSTRUCTION i) {
    switch (i->TAG) {
    case TAG_I_RETURN: return false;
    case TAG_I_RESULT: return value(i->I_RESULT.VALUE);
    TWIN_INSTRUCTION_TAGS: break;
    }
    FLOW_IMPOSSIBLE();
  }

  MATCH &m_;
};

// Whether E is used, asking WALK of the walk for one event.
template <typename WALK> bool one_event(EVENT e, WALK walk) {
  ONE_EVENT m{e};
  EVENT_USES<ONE_EVENT> uses(m);
  return walk(uses);
}

// Which events of EVENTS are used, asking WALK of the walk for them all.
template <typename WALK> std::vector<bool> some_events(EVENT_LIST events, WALK walk) {
  if (!is_cons(events)) return {}; // no event to look for
  SOME_EVENTS m(events);
  EVENT_USES<SOME_EVENTS> uses(m);
  walk(uses);
  return m.used();
}

} // namespace

bool IS_EVENT_IN_EVENT_LIST(EVENT e, EVENT_LIST l) { return is_event_in(e, l); }

bool IS_EVENT_IN_JUNCTION_LIST(EVENT e, JUNCTION_LIST l) {
  return one_event(e, [&](auto &w) { return w.junctions(l); });
}

bool IS_EVENT_USED_IN_VALUE(EVENT e, VALUE v) {
  return one_event(e, [&](auto &w) { return w.value(v); });
}
bool IS_EVENT_USED_IN_VALUE_OPTION(EVENT e, VALUE_OPTION o) {
  return one_event(e, [&](auto &w) { return w.value(o); });
}
bool IS_EVENT_USED_IN_VALUE_LIST(EVENT e, VALUE_LIST l) {
  return one_event(e, [&](auto &w) { return w.values(l); });
}
bool IS_EVENT_USED_IN_ARGUMENT(EVENT e, ARGUMENT a) {
  return one_event(e, [&](auto &w) { return w.argument(a); });
}
bool IS_EVENT_USED_IN_ARGUMENT_LIST(EVENT e, ARGUMENT_LIST l) {
  return one_event(e, [&](auto &w) { return w.arguments(l); });
}
bool IS_EVENT_USED_IN_PATTERN(EVENT e, PATTERN p) {
  return one_event(e, [&](auto &w) { return w.pattern(p); });
}
bool IS_EVENT_USED_IN_PATTERN_LIST(EVENT e, PATTERN_LIST l) {
  return one_event(e, [&](auto &w) { return w.patterns(l); });
}
bool IS_EVENT_USED_IN_PATTERN_LIST_LIST(EVENT e, PATTERN_LIST_LIST l) {
  return one_event(e, [&](auto &w) { return w.patterns(l); });
}
bool IS_EVENT_USED_IN_PATTERN_LIST_LIST_LIST(EVENT e, PATTERN_LIST_LIST_LIST l) {
  return one_event(e, [&](auto &w) { return w.patterns(l); });
}
bool IS_EVENT_USED_IN_GUARANTEE_LIST(EVENT e, GUARANTEE_LIST l) {
  return one_event(e, [&](auto &w) { return w.guarantees(l); });
}
bool IS_EVENT_USED_IN_BEHAVIOUR(EVENT e, BEHAVIOUR b) {
  return one_event(e, [&](auto &w) { return w.statement(b); });
}
bool IS_EVENT_USED_IN_BEHAVIOUR_LIST(EVENT e, BEHAVIOUR_LIST l) {
  return one_event(e, [&](auto &w) { return w.statements(l); });
}
bool IS_EVENT_USED_IN_INSTRUCTION(EVENT e, INSTRUCTION i) {
  return one_event(e, [&](auto &w) { return w.statement(i); });
}
bool IS_EVENT_USED_IN_INSTRUCTION_LIST(EVENT e, INSTRUCTION_LIST l) {
  return one_event(e, [&](auto &w) { return w.statements(l); });
}

std::vector<bool> EVENTS_USED_IN_BEHAVIOUR(EVENT_LIST events, BEHAVIOUR b) {
  return some_events(events, [&](auto &w) { return w.statement(b); });
}
std::vector<bool> EVENTS_USED_IN_ROUTINE(EVENT_LIST events, GUARANTEE_LIST require, BEHAVIOUR body,
                                         GUARANTEE_LIST ensure) {
  return some_events(events, [&](auto &w) { return w.guarantees(require) || w.statement(body) || w.guarantees(ensure); });
}
std::vector<bool> EVENTS_USED_IN_ROUTINE(EVENT_LIST events, GUARANTEE_LIST require, INSTRUCTION body,
                                         GUARANTEE_LIST ensure) {
  return some_events(events, [&](auto &w) { return w.guarantees(require) || w.statement(body) || w.guarantees(ensure); });
}

namespace {

template <typename S> void record_hidden_event_uses(S body) {
  HIDERS m;
  EVENT_USES<HIDERS> uses(m);
  uses.statement(body);
}

// The routine body that RECORD_ROUTINE_BODY named, whose uses of the
// events of traps and "hide"s are recorded at the first question.
bool record_pending_uses() {
  ROUTINE_RECORDS *records = OPEN_RECORDS();
  return records != nullptr && records->uses.walk([](auto body) { record_hidden_event_uses(body); });
}

} // namespace

bool flow::declared_span(const void *node, DECLARED_SPAN &span) {
  const MEMO_KEY first{node, nullptr, DECLARED_FIRST_MEMO_MODE};
  if (!MEMO_FIND(first, span.first) && !(record_pending_uses() && MEMO_FIND(first, span.first))) return false;
  return MEMO_FIND(MEMO_KEY{node, nullptr, DECLARED_END_MEMO_MODE}, span.end);
}

uint32_t flow::declaration_number(EVENT e) {
  record_pending_uses();
  uint32_t number = 0;
  MEMO_FIND(MEMO_KEY{e->BINDING, nullptr, DECLARATION_MEMO_MODE}, number);
  return number;
}

namespace {

// The answers for EVENTS and BODY in the memo into USED, if all are there.
bool kept_uses(EVENT_LIST events, const void *body, std::vector<bool> &used) {
  used.clear();
  for (EVENT e : events) {
    uint32_t answer = 0;
    if (!MEMO_FIND(MEMO_KEY{body, e->BINDING, USES_MEMO_MODE}, answer)) return false;
    used.push_back(answer != 0);
  }
  return true;
}

// The events of EVENTS, those that a trap or a "hide" hides from BODY, that
// BODY uses: from the memo when they are all there (after recording the
// pending body's), else found by one walk and kept.
template <typename S> std::vector<bool> events_used_under(EVENT_LIST events, S body) {
  std::vector<bool> used;
  if (kept_uses(events, body, used) || (record_pending_uses() && kept_uses(events, body, used))) return used;
  used = some_events(events, [&](auto &w) { return w.statement(body); });
  size_t position = 0;
  for (EVENT e : events) MEMO_STORE(MEMO_KEY{body, e->BINDING, USES_MEMO_MODE}, used[position++]);
  return used;
}

} // namespace

void EVENTS_OCCURRING_IN_VALUE(VALUE v, std::vector<EVENT> &events) {
  ALL_EVENTS m{events};
  EVENT_USES<ALL_EVENTS>(m).value(v);
}
void EVENTS_OCCURRING_IN_ARGUMENT_LIST(ARGUMENT_LIST l, std::vector<EVENT> &events) {
  ALL_EVENTS m{events};
  EVENT_USES<ALL_EVENTS>(m).arguments(l);
}
void EVENTS_OCCURRING_IN_PATTERN_LIST_LIST(PATTERN_LIST_LIST l, std::vector<EVENT> &events) {
  ALL_EVENTS m{events};
  EVENT_USES<ALL_EVENTS>(m).patterns(l);
}

std::vector<bool> EVENTS_USED_UNDER(EVENT_LIST events, BEHAVIOUR body) {
  return events_used_under(events, body);
}
std::vector<bool> EVENTS_USED_UNDER(EVENT_LIST events, INSTRUCTION body) {
  return events_used_under(events, body);
}

// -------------------------------------------------------------- breaks
// The answer for a loop's own label is asked again and again (by its
// summary in each mode, by the dead-code walk, by the initialisation
// walks): it is kept in the memo of summaries, keyed by the node and the
// label's binding.  The first question in a routine named by
// RECORD_ROUTINE_BODY answers for every labelled loop of the routine by one
// walk, and a question about a body it has not answered for every
// labelled loop inside that body: N nested loops are walked once, not
// once per level.
//
// A "break" of a loop counts when no sequence between the loop's body and
// the "break" has, before it, an element that cannot terminate normally
// (the elements after such an element are unreachable).  The walk keeps
// the depth of each labelled loop's body around the node it visits, and
// the depth of the deepest sequence that makes the node unreachable, so
// that a "break" counts for its loop when that sequence, if any, lies
// above the loop's body.  A sequence asks for the summary of an element
// after walking it, when the answers for the loops inside are known.

namespace {

CONTINUATION must(BEHAVIOUR b) { return COMPUTE_BEHAVIOUR_CONTINUATION(b, xEVENT_LIST_NIL(), false); }
CONTINUATION must(INSTRUCTION i) { return COMPUTE_INSTRUCTION_CONTINUATION(i, xEVENT_LIST_NIL(), false); }

class BREAK_SEARCH {
public:
  // The loop of LABEL, whose body BODY is about to be walked.
  void open(LOOP label, const void *body) {
    loops_.push_back(LOOP_FOUND{label->BINDING, body, depth_ + 1, false});
    const auto [entry, added] = open_.try_emplace(label->BINDING, loops_.size() - 1);
    hidden_.push_back(added ? NONE : entry->second);
    entry->second = loops_.size() - 1;
  }
  // The body walked, the loop's answer is known: into the memo, before the
  // sequence around asks for the loop's summary, which asks it.
  void close(LOOP label) {
    const LOOP_FOUND &loop = loops_[open_[label->BINDING]];
    MEMO_STORE(MEMO_KEY{loop.body, loop.binding, BREAK_MEMO_MODE}, loop.found);
    const size_t earlier = hidden_.back();
    hidden_.pop_back();
    if (earlier == NONE)
      open_.erase(label->BINDING);
    else
      open_[label->BINDING] = earlier;
  }

  // Some labelled loop's body lies around the node visited.
  bool inside_loop() const { return !open_.empty(); }

  void enter() { depth_++; }
  void leave() { depth_--; }
  int64_t depth() const { return depth_; }
  // The nodes from here on lie after an element that cannot terminate
  // normally in the sequence at DEPTH, or a deeper one; back to BLOCKED.
  int64_t block(int64_t depth) {
    const int64_t earlier = blocked_;
    blocked_ = std::max(blocked_, depth);
    return earlier;
  }
  void unblock(int64_t earlier) { blocked_ = earlier; }

  void found(LOOP l) {
    const auto entry = open_.find(l->BINDING);
    if (entry != open_.end() && loops_[entry->second].depth > blocked_) loops_[entry->second].found = true;
  }

private:
  static constexpr size_t NONE = SIZE_MAX;
  struct LOOP_FOUND {
    const void *binding;
    const void *body;
    int64_t depth; // of the body
    bool found;
  };
  std::vector<LOOP_FOUND> loops_;
  std::unordered_map<const void *, size_t> open_; // the loops around, by binding
  std::vector<size_t> hidden_;
  int64_t depth_ = -1;
  int64_t blocked_ = -1;
};

template <typename S> void search_breaks(S s, BREAK_SEARCH &w);

template <typename L> void search_each(L l, BREAK_SEARCH &w) {
  for (auto element : l) search_breaks(element, w);
}

// The elements after one that cannot terminate normally are unreachable
// (which matters to the loops around only: outside every labelled loop
// the summaries are not asked for).
template <typename L> void search_sequence(L l, BREAK_SEARCH &w) {
  const int64_t depth = w.depth();
  int64_t earlier = 0;
  bool blocked = false;
  for (auto element : l) {
    search_breaks(element, w);
    if (!blocked && w.inside_loop() && !IS_EMPTY_CONTINUATION(must(element))) {
      earlier = w.block(depth);
      blocked = true;
    }
  }
  if (blocked) w.unblock(earlier);
}

template <typename NODE> void search_loop(LOOP_OPTION label, NODE body, BREAK_SEARCH &w) {
  if (label.TAG == TAG_PRESENT) w.open(label.LOOP, body);
  search_breaks(body, w);
  if (label.TAG == TAG_PRESENT) w.close(label.LOOP);
}

// The initialisation and step of a "for" are walked for the loops inside
// them only: a "break" there counts for no loop around.
template <typename NODE> void search_clauses(NODE init, NODE step, BREAK_SEARCH &w) {
  const int64_t earlier = w.block(w.depth());
  search_breaks(init, w);
  search_breaks(step, w);
  w.unblock(earlier);
}

void search_own(BEHAVIOUR b, BREAK_SEARCH &w) {
  switch (b->TAG) {
  case TAG_B_STOP:
  case TAG_B_ANY:
  case TAG_B_ACTION:
  case TAG_B_PROCESS: return;
  case TAG_B_ALT: search_each(b->B_ALT.BRANCHES, w); return;
  case TAG_B_PAR: search_each(b->B_PAR.BRANCHES, w); return;
  case TAG_B_HIDE: search_breaks(b->B_HIDE.BODY, w); return;
  case TAG_B_DISRUPT:
    search_breaks(b->B_DISRUPT.BODY, w);
    search_breaks(b->B_DISRUPT.DISRUPTING, w);
    return;
  TWIN_BEHAVIOUR_TAGS: break;
  }
  FLOW_IMPOSSIBLE();
}

void search_own(INSTRUCTION i, BREAK_SEARCH &) {
  switch (i->TAG) {
  case TAG_I_RETURN:
  case TAG_I_RESULT: return;
  TWIN_INSTRUCTION_TAGS: break;
  }
  FLOW_IMPOSSIBLE();
}

// A loop is entered through its body only: the initialisation and step of
// a "for" are not searched.
template <typename S> void search_statement(S s, BREAK_SEARCH &w) {
  switch (TWIN_OF(s)) {
  case TWIN_BREAK: w.found(TWIN_FIELDS<TWIN_BREAK>(s).LOOP); return;
  case TWIN_NULL:
  case TWIN_RAISE:
  case TWIN_ASSERT:
  case TWIN_USE:
  case TWIN_ACCESS:
  case TWIN_ASSIGN:
  case TWIN_ARRAY_ASSIGN:
  case TWIN_CALL: return;
  case TWIN_SEQUENCE: search_sequence(TWINS<S>::ELEMENTS(s), w); return;
  case TWIN_IF: search_each(TWIN_FIELDS<TWIN_IF>(s).BRANCHES, w); return;
  case TWIN_CASE: search_each(TWIN_FIELDS<TWIN_CASE>(s).BRANCHES, w); return;
  case TWIN_TRAP:
    search_breaks(TWIN_FIELDS<TWIN_TRAP>(s).BODY, w);
    search_each(TWIN_FIELDS<TWIN_TRAP>(s).BRANCHES, w);
    return;
  case TWIN_VAR: search_breaks(TWIN_FIELDS<TWIN_VAR>(s).BODY, w); return;
  case TWIN_LOOP: search_loop(TWIN_FIELDS<TWIN_LOOP>(s).LABEL, TWIN_FIELDS<TWIN_LOOP>(s).BODY, w); return;
  case TWIN_WHILE: search_loop(TWIN_FIELDS<TWIN_WHILE>(s).LABEL, TWIN_FIELDS<TWIN_WHILE>(s).BODY, w); return;
  case TWIN_FOR: {
    const auto &f = TWIN_FIELDS<TWIN_FOR>(s);
    search_clauses(f.INIT, f.STEP, w);
    search_loop(f.LABEL, f.BODY, w);
    return;
  }
  case TWIN_NONE: search_own(s, w); return;
  }
  FLOW_IMPOSSIBLE();
}

template <typename S> void search_breaks(S s, BREAK_SEARCH &w) {
  w.enter();
  search_statement(s, w);
  w.leave();
}

template <typename S> void record_loop_breaks(S body) {
  BREAK_SEARCH w;
  search_breaks(body, w);
}

// The routine body that RECORD_ROUTINE_BODY named, walked at the first
// question (a routine without labelled loops is never walked).
bool record_pending() {
  ROUTINE_RECORDS *records = OPEN_RECORDS();
  return records != nullptr && records->breaks.walk([](auto body) { record_loop_breaks(body); });
}

template <typename S> bool memoised_breaks(LOOP loop, S s) {
  CONTINUATION_CACHE cache;
  const MEMO_KEY key{s, loop->BINDING, BREAK_MEMO_MODE};
  uint32_t answer;
  if (MEMO_FIND(key, answer) || (record_pending() && MEMO_FIND(key, answer))) return answer != 0;
  BREAK_SEARCH w;
  w.open(loop, s);
  search_breaks(s, w);
  w.close(loop);
  if (!MEMO_FIND(key, answer)) FLOW_IMPOSSIBLE();
  return answer != 0;
}

} // namespace

namespace {

template <typename S> void name_routine_body(S body) {
  ROUTINE_RECORDS *records = OPEN_RECORDS();
  if (records == nullptr) return;
  records->uses.name(body);
  records->breaks.name(body);
  records->scopes.name(body);
}

} // namespace

void RECORD_ROUTINE_BODY(BEHAVIOUR body) { name_routine_body(body); }
void RECORD_ROUTINE_BODY(INSTRUCTION body) { name_routine_body(body); }

bool HAS_BREAK_IN_BEHAVIOUR(LOOP loop, BEHAVIOUR b) { return memoised_breaks(loop, b); }
bool HAS_BREAK_IN_INSTRUCTION(LOOP loop, INSTRUCTION i) { return memoised_breaks(loop, i); }

bool flow::broken(LOOP_OPTION label, BEHAVIOUR body) {
  return label.TAG == TAG_PRESENT && HAS_BREAK_IN_BEHAVIOUR(label.LOOP, body);
}
bool flow::broken(LOOP_OPTION label, INSTRUCTION body) {
  return label.TAG == TAG_PRESENT && HAS_BREAK_IN_INSTRUCTION(label.LOOP, body);
}

bool HAS_BREAK_IN_BEHAVIOUR_LIST(LOOP loop, BEHAVIOUR_LIST l) {
  return some(l, [&](BEHAVIOUR b) { return HAS_BREAK_IN_BEHAVIOUR(loop, b); });
}

bool HAS_BREAK_IN_INSTRUCTION_LIST(LOOP loop, INSTRUCTION_LIST l) {
  return some(l, [&](INSTRUCTION i) { return HAS_BREAK_IN_INSTRUCTION(loop, i); });
}

// ------------------------------------------------------------- returns

// "return" and a result count; a sequence stops at an element that
// cannot terminate; any other instruction has one when an instruction
// inside it has.
bool HAS_RETURN_IN_INSTRUCTION(INSTRUCTION i, EVENT_LIST trapped) {
  if (i->TAG == TAG_I_RETURN || i->TAG == TAG_I_RESULT) return true;
  if (i->TAG == TAG_I_SEQUENCE) return HAS_RETURN_IN_INSTRUCTION_LIST(i->I_SEQUENCE.INSTRUCTIONS, trapped, true);
  bool found = false;
  VISIT_CHILDREN(i, VISITOR{[&](INSTRUCTION inner) { found = found || HAS_RETURN_IN_INSTRUCTION(inner, trapped); },
                            [](auto &&) {}});
  return found;
}

bool HAS_RETURN_IN_INSTRUCTION_LIST(INSTRUCTION_LIST l, EVENT_LIST trapped, bool sequence) {
  for (; is_cons(l); l = l->TAIL) {
    if (HAS_RETURN_IN_INSTRUCTION(l->HEAD, trapped)) return true;
    if (sequence && !IS_TERMINATING_CONTINUATION(COMPUTE_INSTRUCTION_CONTINUATION(l->HEAD, trapped, false)))
      return false;
  }
  return false;
}
