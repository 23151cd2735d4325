// Live variables, walked backwards from the end of a routine body, and
// useless assignments (message 182).
//
// Every way control can leave a construct is followed: normal termination,
// "break" of a labelled loop (the set live after that loop), "return" (the
// set live at the end of the function), the raise of an event caught around
// the construct (the set live at the start of its handler), and "stop" or an
// uncaught raise (nothing live).  A loop body is walked in one silent
// preliminary pass, whose result stands for the set live at the end of the
// body (the back edge), and one final pass; so each assignment is reported
// at most once.
//
// The silent passes over a body happen in its own loop and again in the
// silent pass of every loop around it; rather than walking the body each
// time, the pass is made once as a summary (live_summary.h) of what it
// makes of the sets flowing into the body, and the summary is applied to
// the sets at hand.  A loop inside no other is passed silently once: its
// body is walked.  N nested loops so cost about N summaries instead of
// N*N/2 walks.  A body whose summary cannot be made (the branches of a
// "par") is walked silently as before.  The walk is written once for both
// kinds of set: SET is VARIABLE_SET in the walk proper and LIVE_SUMMARY
// while a summary is made.  The order of the live sets is never read, so
// the walk proper removes variables keeping the others in place, which
// costs less than the list difference.
#include <cstdint>
#include <optional>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "flow/continuation.h"
#include "flow/flow_internal.h"
#include "flow/live_summary.h"
#include "flow/occurrences.h"
#include "flow/trapped_positions.h"
#include "flow/variable_set.h"
#include "flow/walks.h"

using namespace flow;

LIVENESS ROUTINE_LIVENESS(VARIABLE_LIST exempt, VARIABLE_LIST return_live) {
  return LIVENESS{false, xEVENT_LIST_NIL(), exempt, return_live};
}

namespace {

using CONTEXT = LIVENESS;

// The walk of one routine: its member functions, one per construct, and
// the tables it keeps while it runs (the store of its sets, the scratch
// stacks, the sets at the exits being walked, the trapped positions and
// the summaries of the loop bodies), which live as long as it does.
// LIVE_BEHAVIOUR, LIVE_INSTRUCTION and LIVE_GUARANTEES each make one.
class LIVENESS_WALK {
public:
  LIVENESS_WALK() = default;
  LIVENESS_WALK(const LIVENESS_WALK &) = delete;
  LIVENESS_WALK &operator=(const LIVENESS_WALK &) = delete;

  // LIVE on entry, what is live after the construct, on return what is
  // live before it.
  void routine(BEHAVIOUR b, const CONTEXT &c, VARIABLE_LIST &live) {
    on_set(live, [&](VARIABLE_SET &set) { walk(b, c, set); });
  }
  void routine(INSTRUCTION i, const CONTEXT &c, VARIABLE_LIST &live) {
    on_set(live, [&](VARIABLE_SET &set) { walk(i, c, set); });
  }
  void clauses(GUARANTEE_LIST g, const CONTEXT &c, VARIABLE_LIST &live) {
    on_set(live, [&](VARIABLE_SET &set) {
      for (GUARANTEE clause : g) live_value(clause.CONDITION, c, set);
    });
  }

private:
  // The nodes and labels of the walk's long sets; declared first, so that
  // it outlives every set of the tables below.
  SET_STORE sets_;

  // WALK_SET on the set of LIVE's members, which LIVE then lists.
  template <typename WALK_SET> void on_set(VARIABLE_LIST &live, WALK_SET walk_set) {
    VARIABLE_SET set(live, sets_);
    walk_set(set);
    live = set.list();
  }

  // VISIT on the elements of L, last first.  The lists are singly linked, so
  // the elements are pushed on a scratch stack kept for the whole walk (one
  // per element type) rather than copied into a vector allocated for each
  // list: visiting an element may push a nested list above them, and pops it
  // before returning, so the indexes below stay valid.
  std::tuple<std::vector<PATTERN>, std::vector<BEHAVIOUR>, std::vector<INSTRUCTION>, std::vector<ARGUMENT>,
             std::vector<EVENT>>
      scratch_stacks_;

  template <typename T> std::vector<T> &scratch_stack() { return std::get<std::vector<T>>(scratch_stacks_); }

  template <typename L, typename Visit> void for_each_reversed(L l, Visit visit) {
    using ELEMENT = decltype(l->HEAD);
    std::vector<ELEMENT> &stack = scratch_stack<ELEMENT>();
    const size_t base = stack.size();
    for (ELEMENT element : l) stack.push_back(element);
    for (size_t k = stack.size(); k > base; --k) visit(stack[k - 1]);
    stack.resize(base);
  }

  // A set of variables as a set of either kind: the variables themselves,
  // or a summary whose set is L whatever flows in.
  template <typename SET> SET constant(VARIABLE_LIST l) {
    if constexpr (std::is_same_v<SET, VARIABLE_SET>)
      return VARIABLE_SET(l, sets_);
    else
      return live_constant(l);
  }

  bool is_empty(const VARIABLE_SET &s) { return s.empty(); }
  bool is_empty(const LIVE_SUMMARY &s) { return !s.UNKNOWN && !is_cons(s.GEN) && s.SOURCES == nullptr; }

  // The union of two sets: the other one when either is empty (the list
  // union would copy a set united with an empty one to reverse its order,
  // which nothing reads).
  template <typename SET> SET united(const SET &s1, const SET &s2) {
    if (is_empty(s2)) return s1;
    if (is_empty(s1)) return s2;
    if constexpr (std::is_same_v<SET, VARIABLE_SET>)
      return union_of(s1, s2, sets_);
    else
      return union_of(s1, s2);
  }

  // X becomes live, or dead; a set of variables changes in place.
  void make_live(VARIABLE x, VARIABLE_SET &live) { live.insert(x, sets_); }
  void make_live(VARIABLE x, LIVE_SUMMARY &live) { live = with(x, live); }
  void make_dead(VARIABLE x, VARIABLE_SET &live) { live.erase(x); }
  void make_dead(VARIABLE x, LIVE_SUMMARY &live) { live = without(x, live); }

  CONTEXT silenced(CONTEXT c) {
    c.SILENT = true;
    return c;
  }

  // ------------------------------------------------------- primitive steps

  // X is assigned: its earlier value is dead, or the assignment is useless.
  // Summaries are made in silent passes only.
  template <typename SET> void live_assign(VARIABLE x, const CONTEXT &c, SET &live) {
    if constexpr (std::is_same_v<SET, VARIABLE_SET>) {
      if (!c.SILENT && !is_member(x, live) && !is_member(x, c.EXEMPT)) {
        REPORT(MSG_USELESS_ASSIGNMENT, x->NAME.LOCATION, SPELLING_TEXT(x->NAME));
        return;
      }
    }
    make_dead(x, live);
  }

  // The variables V reads become live; the results of calls inside a value
  // are never reported.
  template <typename SET> void live_value(VALUE v, const CONTEXT &c, SET &live) {
    switch (v->TAG) {
    case TAG_V_CONSTANT:
    case TAG_V_RESULT: return;
    case TAG_V_VARIABLE: make_live(v->V_VARIABLE.VARIABLE, live); return;
    case TAG_V_ARRAY:
      live_value(v->V_ARRAY.VALUE, c, live);
      live_value(v->V_ARRAY.INDEX, c, live);
      return;
    case TAG_V_FIELD: live_value(v->V_FIELD.VALUE, c, live); return;
    case TAG_V_UPDATE:
      live_value(v->V_UPDATE.VALUE, c, live);
      live_arguments(v->V_UPDATE.ARGUMENTS, silenced(c), live);
      return;
    case TAG_V_COERCION: live_value(v->V_COERCION.VALUE, c, live); return;
    case TAG_V_CALL: live_arguments(v->V_CALL.ARGUMENTS, silenced(c), live); return;
    case TAG_V_LIST:
      for (VALUE element : v->V_LIST.ELEMENTS) live_value(element, c, live);
      return;
    }
    FLOW_IMPOSSIBLE();
  }

  // A pattern list walked backwards, last pattern first.
  template <typename SET> void live_reversed_patterns(PATTERN_LIST l, const CONTEXT &c, SET &live) {
    for_each_reversed(l, [&](PATTERN p) { live_pattern(p, c, live); });
  }

  // Backwards through the arguments of a call or the offers of an action,
  // which FOR_EACH gives in the order the caller chose: first what they
  // assign or bind, then what they read.
  template <typename SET, typename ForEach>
  void live_arguments_by(ForEach for_each, const CONTEXT &c, SET &live) {
    for_each([&](ARGUMENT a) {
      switch (a.TAG) {
      case TAG_A_VALUE: break;
      case TAG_A_RESULT: live_assign(a.A_RESULT.VARIABLE, c, live); break;
      case TAG_A_VALUE_RESULT: live_assign(a.A_VALUE_RESULT.VARIABLE, c, live); break;
      case TAG_A_PATTERN: live_pattern(a.A_PATTERN.PATTERN, c, live); break;
      }
    });
    for_each([&](ARGUMENT a) {
      switch (a.TAG) {
      case TAG_A_VALUE: live_value(a.A_VALUE.VALUE, c, live); break;
      case TAG_A_VALUE_RESULT: make_live(a.A_VALUE_RESULT.VARIABLE, live); break;
      case TAG_A_RESULT:
      case TAG_A_PATTERN: break;
      }
    });
  }

  // The arguments of a call inside a value, in order.
  template <typename SET> void live_arguments(ARGUMENT_LIST l, const CONTEXT &c, SET &live) {
    live_arguments_by(
        [&](auto visit) {
          for (ARGUMENT a : l) visit(a);
        },
        c, live);
  }

  // The arguments of a statement call, an action or a pattern, last first;
  // they stay on the scratch stack for both passes.
  template <typename SET> void live_reversed_arguments(ARGUMENT_LIST l, const CONTEXT &c, SET &live) {
    std::vector<ARGUMENT> &stack = scratch_stack<ARGUMENT>();
    const size_t base = stack.size();
    for (ARGUMENT a : l) stack.push_back(a);
    const size_t top = stack.size();
    live_arguments_by(
        [&](auto visit) {
          for (size_t k = top; k > base; --k) visit(stack[k - 1]);
        },
        c, live);
    stack.resize(base);
  }

  template <typename SET> void live_pattern(PATTERN p, const CONTEXT &c, SET &live) {
    switch (p->TAG) {
    case TAG_D_ANY:
    case TAG_D_CONSTANT: return;
    case TAG_D_VARIABLE: live_assign(p->D_VARIABLE.VARIABLE, c, live); return;
    case TAG_D_AS:
      live_assign(p->D_AS.VARIABLE, c, live);
      live_pattern(p->D_AS.PATTERN, c, live);
      return;
    case TAG_D_COERCION: live_pattern(p->D_COERCION.PATTERN, c, live); return;
    case TAG_D_CONDITION:
      live_value(p->D_CONDITION.CONDITION, c, live);
      live_pattern(p->D_CONDITION.PATTERN, c, live);
      return;
    case TAG_D_CALL: live_reversed_arguments(p->D_CALL.ARGUMENTS, c, live); return;
    case TAG_D_LIST: live_reversed_patterns(p->D_LIST.ELEMENTS, c, live); return;
    }
    FLOW_IMPOSSIBLE();
  }

  // ------------------------------------------------------------------ exits

  // The sets live at the exits of the constructs being walked, by binding:
  // after each labelled loop whose body is being walked, and at the handler
  // of each event that the traps around catch.  A "break" or a raise finds
  // its set at once however deep the nesting.  A label is there only while
  // its body is walked (not while the initialisation of a "for" is), as it
  // is in the scope of a "break"; the events there are those of TRAPPED,
  // which has each event once.  Each kind of set has its own tables.
  template <typename SET> using BY_BINDING = std::unordered_map<const void *, SET>;

  BY_BINDING<VARIABLE_SET> loop_sets_, handler_sets_;
  BY_BINDING<LIVE_SUMMARY> loop_summaries_, handler_summaries_;

  template <typename SET> BY_BINDING<SET> &loop_live() {
    if constexpr (std::is_same_v<SET, VARIABLE_SET>)
      return loop_sets_;
    else
      return loop_summaries_;
  }

  template <typename SET> BY_BINDING<SET> &handler_live() {
    if constexpr (std::is_same_v<SET, VARIABLE_SET>)
      return handler_sets_;
    else
      return handler_summaries_;
  }

  // The labels whose loop bodies are being walked, of either kind of set.
  std::unordered_map<const void *, uint32_t> labels_in_scope_;
  std::unordered_map<const void *, uint32_t> &labels_in_scope() { return labels_in_scope_; }

  // The unions of the inflows of subtrees of summaries' sources (see
  // exits_inflow ()), each with the generation it was made in; a union of
  // an earlier generation is stale.
  struct KEPT_INFLOWS {
    uint64_t GENERATION = 0;
    std::unordered_map<const SOURCE_NODE *, std::pair<uint64_t, VARIABLE_SET>> UNIONS;
  };

  KEPT_INFLOWS kept_inflows_;
  KEPT_INFLOWS &kept_inflows() { return kept_inflows_; }

  // A set at an exit of the walk proper replaced or removed.
  template <typename SET> void made_stale() {
    if constexpr (std::is_same_v<SET, VARIABLE_SET>) kept_inflows().GENERATION++;
  }

  // Entries put in a table for as long as this lives; then the table gets
  // back what it held before (an entry may hide an earlier one).  Replacing
  // or removing an entry makes the kept unions stale.
  template <typename SET> class ENTRIES {
  public:
    ENTRIES(LIVENESS_WALK &walk, BY_BINDING<SET> &table) : walk_(walk), table_(table) {}
    ~ENTRIES() {
      for (auto k = more_.rbegin(); k != more_.rend(); ++k) restore(*k);
      if (first_.has_value()) restore(*first_);
    }
    ENTRIES(const ENTRIES &) = delete;
    ENTRIES &operator=(const ENTRIES &) = delete;

    void add(const void *binding, const SET &set) {
      const auto [entry, added] = table_.try_emplace(binding, set);
      const SAVED saved{binding, !added, added ? SET{} : entry->second};
      if (!added) {
        entry->second = set;
        walk_.made_stale<SET>();
      }
      if (first_.has_value())
        more_.push_back(saved);
      else
        first_ = saved;
    }

  private:
    struct SAVED {
      const void *binding;
      bool hidden;
      SET earlier;
    };
    void restore(const SAVED &k) {
      walk_.made_stale<SET>();
      if (k.hidden)
        table_[k.binding] = k.earlier;
      else
        table_.erase(k.binding);
    }
    LIVENESS_WALK &walk_;
    BY_BINDING<SET> &table_;
    std::optional<SAVED> first_; // most constructs add one entry
    std::vector<SAVED> more_;
  };

  // A loop's label with the set live after the loop, while its body is
  // walked.
  template <typename SET> class LOOP_LABEL {
  public:
    LOOP_LABEL(LIVENESS_WALK &walk, LOOP_OPTION label, const SET &after)
        : labels_(walk.labels_in_scope()), entries_(walk, walk.loop_live<SET>()) {
      if (label.TAG != TAG_PRESENT) return;
      binding_ = label.LOOP->BINDING;
      entries_.add(binding_, after);
      labels_[binding_]++;
    }
    ~LOOP_LABEL() {
      if (binding_ != nullptr && --labels_[binding_] == 0) labels_.erase(binding_);
    }
    LOOP_LABEL(const LOOP_LABEL &) = delete;
    LOOP_LABEL &operator=(const LOOP_LABEL &) = delete;

  private:
    std::unordered_map<const void *, uint32_t> &labels_;
    ENTRIES<SET> entries_;
    const void *binding_ = nullptr;
  };

  // The summary of a loop body is computed with tables of its own: a set of
  // a loop or trap around the body is one of its sources.
  class OWN_SUMMARY_TABLES {
  public:
    explicit OWN_SUMMARY_TABLES(LIVENESS_WALK &walk) : walk_(walk) {
      std::swap(loops_, walk_.loop_live<LIVE_SUMMARY>());
      std::swap(handlers_, walk_.handler_live<LIVE_SUMMARY>());
    }
    ~OWN_SUMMARY_TABLES() {
      std::swap(loops_, walk_.loop_live<LIVE_SUMMARY>());
      std::swap(handlers_, walk_.handler_live<LIVE_SUMMARY>());
    }
    OWN_SUMMARY_TABLES(const OWN_SUMMARY_TABLES &) = delete;
    OWN_SUMMARY_TABLES &operator=(const OWN_SUMMARY_TABLES &) = delete;

  private:
    LIVENESS_WALK &walk_;
    BY_BINDING<LIVE_SUMMARY> loops_, handlers_;
  };

  // The set of an exit of KIND by BINDING, known to be in scope: from the
  // table, or, in a summary, the source it stands for when it lies outside
  // the summarised body.
  template <typename SET> SET exit_set(LIVE_SOURCE_KIND kind, const void *binding) {
    BY_BINDING<SET> &table = kind == LIVE_SOURCE_KIND::LOOP ? loop_live<SET>() : handler_live<SET>();
    const auto found = table.find(binding);
    if (found != table.end()) return found->second;
    if constexpr (std::is_same_v<SET, LIVE_SUMMARY>) return live_source(kind, binding);
    FLOW_IMPOSSIBLE();
  }

  template <typename SET> void live_at_break(LOOP l, SET &live) {
    if (labels_in_scope().count(l->BINDING) != 0) live = exit_set<SET>(LIVE_SOURCE_KIND::LOOP, l->BINDING);
  }

  // The positions of the events of the context's trapped list
  // (trapped_positions.h).
  TRAPPED_POSITIONS trapped_positions_;
  TRAPPED_POSITIONS &trapped_positions() { return trapped_positions_; }

  // A raise of E: with REPLACE control goes there only (nothing is live when
  // no trap catches E); without, it may go there.
  template <typename SET> void live_at_raise(EVENT e, bool replace, SET &live) {
    if (trapped_positions().find(e->BINDING) != TRAPPED_POSITIONS::NOWHERE) {
      const SET handler = exit_set<SET>(LIVE_SOURCE_KIND::HANDLER, e->BINDING);
      live = replace ? handler : united(live, handler);
    } else if (replace) {
      live = constant<SET>(xVARIABLE_LIST_NIL());
    }
  }

  // What is live at the handler of the innermost trapped event that a
  // construct may raise is also live here: OCCURRING adds the events it may
  // raise to a vector; of those trapped, the one nearest the front of the
  // list is taken.
  template <typename SET, typename Occurring>
  void live_at_possible_raise(const CONTEXT &c, Occurring occurring, SET &live) {
    if (!is_cons(c.TRAPPED)) return;
    std::vector<EVENT> &events = scratch_stack<EVENT>();
    const size_t base = events.size();
    occurring(events);
    const void *binding = trapped_positions().innermost(events, base);
    events.resize(base);
    if (binding != nullptr) live = united(live, exit_set<SET>(LIVE_SOURCE_KIND::HANDLER, binding));
  }

  template <typename SET> void live_at_value_raise(VALUE v, const CONTEXT &c, SET &live) {
    live_at_possible_raise(
        c, [&](std::vector<EVENT> &events) { EVENTS_OCCURRING_IN_VALUE(v, events); }, live);
  }

  template <typename SET> void live_at_argument_raise(ARGUMENT_LIST l, const CONTEXT &c, SET &live) {
    live_at_possible_raise(
        c, [&](std::vector<EVENT> &events) { EVENTS_OCCURRING_IN_ARGUMENT_LIST(l, events); }, live);
  }

  template <typename SET>
  void live_at_pattern_raise(PATTERN_LIST_LIST alternatives, const CONTEXT &c, SET &live) {
    live_at_possible_raise(
        c, [&](std::vector<EVENT> &events) { EVENTS_OCCURRING_IN_PATTERN_LIST_LIST(alternatives, events); },
        live);
  }

  template <typename SET> void live_at_junction_raise(JUNCTION_LIST j, SET &live) {
    for (JUNCTION junction : j) live_at_raise(junction.ACTUAL, false, live);
  }

  // Each value in order: what it reads, and what is live where it may raise.
  template <typename SET> void live_values(VALUE_LIST l, const CONTEXT &c, SET &live) {
    for (VALUE v : l) {
      live_value(v, c, live);
      live_at_value_raise(v, c, live);
    }
  }

  // ------------------------------------------- statements of both families
  // NODE is BEHAVIOUR or INSTRUCTION.

  // A sequence, last element first.
  template <typename SET, typename L> void walk_sequence(L l, const CONTEXT &c, SET &live) {
    for_each_reversed(l, [&](auto element) { walk(element, c, live); });
  }

  // X := V, where a call forming the whole right-hand side may assign and
  // raise through its arguments and actual events.
  template <typename SET> void walk_assign(VARIABLE x, VALUE v, const CONTEXT &c, SET &live) {
    live_assign(x, c, live);
    if (v->TAG != TAG_V_CALL) {
      live_value(v, c, live);
      live_at_value_raise(v, c, live);
      return;
    }
    live_reversed_arguments(v->V_CALL.ARGUMENTS, c, live);
    live_at_junction_raise(v->V_CALL.JUNCTIONS, live);
    live_at_argument_raise(v->V_CALL.ARGUMENTS, c, live);
    live_at_value_raise(v, c, live);
  }

  // X [I] := V: the other elements of X keep their values, so X stays live.
  template <typename SET>
  void walk_array_assign(VARIABLE x, VALUE index, VALUE v, const CONTEXT &c, SET &live) {
    live_assign(x, c, live);
    make_live(x, live);
    live_value(index, c, live);
    live_value(v, c, live);
    live_at_value_raise(index, c, live);
    live_at_value_raise(v, c, live);
  }

  template <typename SET>
  void walk_call(VARIABLE_OPTION result, JUNCTION_LIST j, ARGUMENT_LIST a, const CONTEXT &c, SET &live) {
    if (result.TAG == TAG_PRESENT) live_assign(result.VARIABLE, c, live);
    live_reversed_arguments(a, c, live);
    live_at_junction_raise(j, live);
    live_at_argument_raise(a, c, live);
  }

  template <typename SET> void walk_var(VARIABLE_LIST declared, SET &live) {
    if constexpr (std::is_same_v<SET, VARIABLE_SET>)
      live = without_all(live, declared);
    else
      live = difference(live, declared);
  }

  // Alternatives or parallel branches, each walked from the set live after
  // the construct; a variable that some parallel branch overwrites before
  // reading it is not live before the composition.
  template <typename SET, typename L>
  void walk_branches(L branches, bool parallel, const CONTEXT &c, SET &live) {
    const SET after = live;
    SET all = constant<SET>(xVARIABLE_LIST_NIL());
    std::optional<SET> every;
    for (auto element : branches) {
      SET branch = after;
      walk(element, c, branch);
      all = united(branch, all);
      if (parallel) every = every.has_value() ? intersection(*every, branch) : branch;
    }
    live = all;
    if (every.has_value()) live = difference(live, difference(after, *every));
  }

  // "if": without an else part, the path on which no branch is taken keeps
  // what is live after the "if".
  template <typename SET, typename L>
  void walk_if(bool has_else, VALUE_LIST conditions, L branches, const CONTEXT &c, SET &live) {
    if (has_else) {
      walk_branches(branches, false, c, live);
    } else {
      SET taken = live;
      walk_branches(branches, false, c, taken);
      live = united(taken, live);
    }
    live_values(conditions, c, live);
  }

  // The alternatives of one branch of a "case", each a pattern list walked
  // backwards from the set live at the start of the branch.
  template <typename SET>
  void live_case_patterns(PATTERN_LIST_LIST alternatives, const CONTEXT &c, SET &live) {
    if (!is_cons(alternatives)) return;
    const SET before = live;
    SET all = constant<SET>(xVARIABLE_LIST_NIL());
    for (PATTERN_LIST patterns : alternatives) {
      SET alternative = before;
      live_reversed_patterns(patterns, c, alternative);
      all = united(alternative, all);
    }
    live = all;
  }

  template <typename SET, typename L>
  void walk_case(VALUE_LIST values, VARIABLE_LIST declared, PATTERN_LIST_LIST_LIST patterns, L branches,
                 const CONTEXT &c, SET &live) {
    const SET after = live;
    SET all = constant<SET>(xVARIABLE_LIST_NIL());
    const bool paired = for_pairs(patterns, branches, [&](PATTERN_LIST_LIST alternatives, auto branch) {
      SET set = after;
      walk(branch, c, set);
      live_case_patterns(alternatives, c, set);
      live_at_pattern_raise(alternatives, c, set);
      all = united(set, all);
    });
    if (!paired) FLOW_IMPOSSIBLE();
    live = all;
    walk_var(declared, live);
    live_values(values, c, live);
  }

  // The handlers first, each from the set live after the trap and with the
  // traps around it; then the body, with the trap's events in front of the
  // context and the sets live at their handlers in the table.
  template <typename SET, typename NODE, typename L>
  void walk_trap(EVENT_LIST events, L handlers, NODE body, const CONTEXT &c, SET &live) {
    std::vector<std::pair<EVENT, SET>> caught;
    const bool paired = for_pairs(events, handlers, [&](EVENT e, NODE handler) {
      SET set = live;
      walk(handler, c, set);
      caught.emplace_back(e, set);
    });
    if (!paired) FLOW_IMPOSSIBLE();
    TRAPPED_INSIDE trapped(trapped_positions(), c.TRAPPED);
    for (const auto &[e, set] : caught) trapped.add(e);
    CONTEXT inner = c;
    inner.TRAPPED = trapped.list();
    ENTRIES<SET> entries(*this, handler_live<SET>());
    for (const auto &[e, set] : caught) entries.add(e->BINDING, set);
    walk(body, inner, live);
  }

  bool may_terminate(BEHAVIOUR b, EVENT_LIST trapped) {
    return IS_EMPTY_CONTINUATION(COMPUTE_BEHAVIOUR_CONTINUATION(b, trapped, false));
  }
  bool may_terminate(INSTRUCTION i, EVENT_LIST trapped) {
    return IS_EMPTY_CONTINUATION(COMPUTE_INSTRUCTION_CONTINUATION(i, trapped, false));
  }

  // ------------------------------------------------------- silent passes

  // The summaries of the loop bodies of the routine being walked, by body,
  // with the events trapped around each.
  struct MEMO {
    EVENT_LIST trapped;
    LIVE_SUMMARY summary;
  };

  std::unordered_map<const void *, MEMO> summaries_;
  std::unordered_map<const void *, MEMO> &summaries() { return summaries_; }

  bool same_events(EVENT_LIST l1, EVENT_LIST l2) {
    for (; l1 != l2; l1 = l1->TAIL, l2 = l2->TAIL)
      if (!is_cons(l1) || !is_cons(l2) || !same_event(l1->HEAD, l2->HEAD)) return false;
    return true;
  }

  // What a silent pass over BODY makes of the sets flowing into it.  The
  // traps and labels around a body are the same wherever it is walked, so
  // one summary serves every silent pass over it (a body met again under
  // other traps, were the tree to share it, gets a summary of its own).
  template <typename NODE> const LIVE_SUMMARY *made_summary(NODE body, const CONTEXT &c) {
    const auto found = summaries().find(body);
    if (found == summaries().end() || !same_events(found->second.trapped, c.TRAPPED)) return nullptr;
    return &found->second.summary;
  }

  template <typename NODE> const LIVE_SUMMARY &summary_of(NODE body, const CONTEXT &c) {
    if (const LIVE_SUMMARY *made = made_summary(body, c)) return *made;
    LIVE_SUMMARY live = live_source(LIVE_SOURCE_KIND::AFTER, nullptr);
    {
      const OWN_SUMMARY_TABLES own(*this);
      walk(body, silenced(c), live);
    }
    MEMO &memo = summaries()[body];
    // The unions kept by subtree of a summary replaced could be taken for
    // those of new subtrees at the same addresses.
    if (memo.summary.SOURCES != nullptr) kept_inflows().GENERATION++;
    memo = MEMO{c.TRAPPED, std::move(live)};
    return memo.summary;
  }

  // The set flowing in from source FROM less what it loses.
  VARIABLE_SET inflow(const LIVE_SOURCE &from, const VARIABLE_SET &set) {
    return is_cons(from.KILLED) ? without_all(set, from.KILLED) : set;
  }

  // The inflows of the sources of subtree N other than AFTER, united.  The
  // summaries of nested bodies share most of their subtrees of sources, so
  // the union of each subtree is kept: each body applied costs the subtrees
  // its summary does not share with one applied before, not all its
  // sources.  A kept union holds while the sets at the exits it read stay:
  // replacing or removing an exit's set makes every kept union stale.
  VARIABLE_SET exits_inflow(const SOURCE_NODE *n) {
    if (n == nullptr) return VARIABLE_SET();
    KEPT_INFLOWS &kept = kept_inflows();
    const auto found = kept.UNIONS.find(n);
    if (found != kept.UNIONS.end() && found->second.first == kept.GENERATION) return found->second.second;
    const LIVE_SOURCE &from = source_at(n);
    VARIABLE_SET live = united(exits_inflow(left_of(n)), exits_inflow(right_of(n)));
    if (from.KIND != LIVE_SOURCE_KIND::AFTER)
      live = united(inflow(from, exit_set<VARIABLE_SET>(from.KIND, from.BINDING)), live);
    if (is_cons(lost_at(n))) live = without_all(live, lost_at(n));
    kept.UNIONS[n] = {kept.GENERATION, live};
    return live;
  }

  // The summary S applied to the sets flowing in now, AFTER the body's own:
  // each source's set less what the source loses, united with GEN.
  VARIABLE_SET applied(const LIVE_SUMMARY &s, const VARIABLE_SET &after) {
    VARIABLE_SET live = united(VARIABLE_SET(s.GEN, sets_), exits_inflow(s.SOURCES.get()));
    VARIABLE_SET set = after;
    for (const SOURCE_NODE *n = s.SOURCES.get(); n != nullptr;) {
      // AFTER's binding, null, comes first; it loses what the nodes above it
      // lose.
      if (is_cons(lost_at(n))) set = without_all(set, lost_at(n));
      const LIVE_SOURCE &from = source_at(n);
      if (from.KIND == LIVE_SOURCE_KIND::AFTER) return united(inflow(from, set), live);
      n = left_of(n);
    }
    return live;
  }

  // The same inside the summary of an enclosing body, where the sources of
  // S that lie outside that body too stay as they are; only the set after
  // and those of the loops and traps of that body replace theirs.
  LIVE_SUMMARY applied(const LIVE_SUMMARY &s, const LIVE_SUMMARY &after) {
    LIVE_SUMMARY live = s;
    std::vector<LIVE_SUMMARY> replacing;
    VARIABLE_LIST killed;
    if (take_source(live, nullptr, killed)) replacing.push_back(difference(after, killed));
    for (const BY_BINDING<LIVE_SUMMARY> *table : {&loop_live<LIVE_SUMMARY>(), &handler_live<LIVE_SUMMARY>()})
      for (const auto &[binding, set] : *table)
        if (take_source(live, binding, killed)) replacing.push_back(difference(set, killed));
    for (const LIVE_SUMMARY &set : replacing) live = union_of(live, set);
    return live;
  }

  // A pass over a loop body inside the silent pass of a loop around it (C
  // is silent): through the body's summary, made at the first such pass.
  template <typename SET, typename NODE> void walk_silently(NODE body, const CONTEXT &c, SET &live) {
    const LIVE_SUMMARY &s = summary_of(body, c);
    if (s.UNKNOWN)
      walk(body, c, live);
    else
      live = applied(s, live);
  }

  // A pass over a loop body, silent when C is.
  template <typename SET, typename NODE> void walk_pass(NODE body, const CONTEXT &c, SET &live) {
    if (c.SILENT)
      walk_silently(body, c, live);
    else
      walk(body, c, live);
  }

  // A loop's own preliminary pass (C is not silent): through the body's
  // summary when the silent pass of a loop around made one, else walked (a
  // loop inside no other is passed silently this once only, and a walk
  // costs less than a summary).
  template <typename SET, typename NODE> void walk_preliminary(NODE body, const CONTEXT &c, SET &live) {
    const LIVE_SUMMARY *s = made_summary(body, c);
    if (s == nullptr || s->UNKNOWN)
      walk(body, silenced(c), live);
    else
      live = applied(*s, live);
  }

  // ----------------------------------------------------------------- loops

  // "loop": the preliminary pass carries what the start of the body reads
  // around the back edge.  A function's loop starts it from nothing, a
  // process's from the set live after the loop.
  template <typename SET, typename NODE>
  void walk_loop(LOOP_OPTION label, NODE body, bool empties, const CONTEXT &c, SET &live) {
    const LOOP_LABEL<SET> scope(*this, label, live);
    if (!c.SILENT && may_terminate(body, c.TRAPPED)) {
      if (empties) live = constant<SET>(xVARIABLE_LIST_NIL());
      walk_preliminary(body, c, live);
    }
    walk_pass(body, c, live);
  }

  // One iteration backwards: the body, preceded in the walk by the step.
  template <typename SET, typename NODE>
  void walk_iteration(NODE step, NODE body, const CONTEXT &c, SET &live) {
    if (step != nullptr) walk(step, c, live);
    walk_pass(body, c, live);
  }

  // "while" and "for" (STEP null for "while"): what the condition reads is
  // live before every iteration and after the loop.
  template <typename SET, typename NODE>
  void walk_while(NODE init, VALUE condition, NODE step, LOOP_OPTION label, NODE body, const CONTEXT &c,
                  SET &live) {
    {
      const LOOP_LABEL<SET> scope(*this, label, live);
      live_value(condition, c, live);
      SET around = live;
      if (!c.SILENT) {
        if (step != nullptr) walk(step, silenced(c), around);
        walk_preliminary(body, c, around);
        live_value(condition, c, around);
        around = united(around, live);
      }
      walk_iteration(step, body, c, around);
      live_value(condition, c, around);
      live = united(live, around);
    }
    live_at_value_raise(condition, c, live);
    if (init != nullptr) walk(init, c, live);
  }

  // ----------------------------------------------------------- behaviours

  template <typename SET> void walk_disrupt(BEHAVIOUR b, const CONTEXT &c, SET &live) {
    SET disrupting = live;
    walk(b->B_DISRUPT.BODY, c, live);
    walk(b->B_DISRUPT.DISRUPTING, c, disrupting);
    live = united(live, disrupting);
  }

  template <typename SET> void walk_any(BEHAVIOUR b, const CONTEXT &c, SET &live) {
    live_assign(b->B_ANY.VARIABLE, c, live);
    if (b->B_ANY.WHERE.TAG != TAG_PRESENT) return;
    // The condition reads the new value.
    live_value(b->B_ANY.WHERE.VALUE, c, live);
    make_dead(b->B_ANY.VARIABLE, live);
    live_at_value_raise(b->B_ANY.WHERE.VALUE, c, live);
  }

  template <typename SET> void walk_action(BEHAVIOUR b, const CONTEXT &c, SET &live) {
    if (b->B_ACTION.WHERE.TAG == TAG_PRESENT) {
      live_value(b->B_ACTION.WHERE.VALUE, c, live);
      live_at_value_raise(b->B_ACTION.WHERE.VALUE, c, live);
    }
    live_reversed_arguments(b->B_ACTION.OFFERS, c, live);
    live_at_argument_raise(b->B_ACTION.OFFERS, c, live);
  }

  template <typename SET> void walk_own(BEHAVIOUR b, const CONTEXT &c, SET &live) {
    switch (b->TAG) {
    case TAG_B_STOP: live = constant<SET>(xVARIABLE_LIST_NIL()); return;
    case TAG_B_ANY: walk_any(b, c, live); return;
    case TAG_B_ACTION: walk_action(b, c, live); return;
    case TAG_B_PROCESS:
      live_reversed_arguments(b->B_PROCESS.ARGUMENTS, c, live);
      live_at_argument_raise(b->B_PROCESS.ARGUMENTS, c, live);
      return;
    case TAG_B_HIDE: walk(b->B_HIDE.BODY, c, live); return;
    case TAG_B_ALT: walk_branches(b->B_ALT.BRANCHES, false, c, live); return;
    case TAG_B_PAR: walk_branches(b->B_PAR.BRANCHES, true, c, live); return;
    case TAG_B_DISRUPT: walk_disrupt(b, c, live); return;
    TWIN_BEHAVIOUR_TAGS: break;
    }
    FLOW_IMPOSSIBLE();
  }

  // ---------------------------------------------------------- instructions

  template <typename SET> void walk_own(INSTRUCTION i, const CONTEXT &c, SET &live) {
    switch (i->TAG) {
    case TAG_I_RETURN: live = constant<SET>(c.RETURN_LIVE); return;
    case TAG_I_RESULT:
      live = constant<SET>(c.RETURN_LIVE);
      live_value(i->I_RESULT.VALUE, c, live);
      live_at_value_raise(i->I_RESULT.VALUE, c, live);
      return;
    TWIN_INSTRUCTION_TAGS: break;
    }
    FLOW_IMPOSSIBLE();
  }

  // ------------------------------------------------------------------ both

  bool has_else(BEHAVIOUR b) {
    return HAS_ELSE_BEHAVIOUR(b->B_IF.ONLY, b->B_IF.CONDITIONS, b->B_IF.BRANCHES);
  }
  bool has_else(INSTRUCTION i) { return HAS_ELSE_INSTRUCTION(i->I_IF.CONDITIONS, i->I_IF.BRANCHES); }

  // A function's loop starts its preliminary pass from nothing live, a
  // process's from the set live after the loop.
  constexpr bool empties_before_loop(BEHAVIOUR) { return false; }
  constexpr bool empties_before_loop(INSTRUCTION) { return true; }

  template <typename SET, typename S> void walk_statement(S s, const CONTEXT &c, SET &live) {
    switch (TWIN_OF(s)) {
    case TWIN_NULL:
    case TWIN_ACCESS: return;
    case TWIN_BREAK: live_at_break(TWIN_FIELDS<TWIN_BREAK>(s).LOOP, live); return;
    case TWIN_RAISE: live_at_raise(TWIN_FIELDS<TWIN_RAISE>(s).EVENT, true, live); return;
    case TWIN_ASSERT:
      live_value(TWIN_FIELDS<TWIN_ASSERT>(s).VALUE, c, live);
      live_at_value_raise(TWIN_FIELDS<TWIN_ASSERT>(s).VALUE, c, live);
      return;
    case TWIN_USE: live = united(constant<SET>(TWIN_FIELDS<TWIN_USE>(s).VARIABLES), live); return;
    case TWIN_ASSIGN:
      walk_assign(TWIN_FIELDS<TWIN_ASSIGN>(s).VARIABLE, TWIN_FIELDS<TWIN_ASSIGN>(s).VALUE, c, live);
      return;
    case TWIN_ARRAY_ASSIGN: {
      const auto &f = TWIN_FIELDS<TWIN_ARRAY_ASSIGN>(s);
      walk_array_assign(f.VARIABLE, f.INDEX, f.VALUE, c, live);
      return;
    }
    case TWIN_CALL: {
      const auto &f = TWIN_FIELDS<TWIN_CALL>(s);
      walk_call(f.RESULT, f.JUNCTIONS, f.ARGUMENTS, c, live);
      return;
    }
    case TWIN_VAR:
      walk(TWIN_FIELDS<TWIN_VAR>(s).BODY, c, live);
      walk_var(TWIN_FIELDS<TWIN_VAR>(s).VARIABLES, live);
      return;
    case TWIN_SEQUENCE: walk_sequence(TWINS<S>::ELEMENTS(s), c, live); return;
    case TWIN_IF:
      walk_if(has_else(s), TWIN_FIELDS<TWIN_IF>(s).CONDITIONS, TWIN_FIELDS<TWIN_IF>(s).BRANCHES, c, live);
      return;
    case TWIN_CASE: {
      const auto &f = TWIN_FIELDS<TWIN_CASE>(s);
      walk_case(f.VALUES, f.VARIABLES, f.PATTERNS, f.BRANCHES, c, live);
      return;
    }
    case TWIN_TRAP:
      walk_trap(TWIN_FIELDS<TWIN_TRAP>(s).EVENTS, TWIN_FIELDS<TWIN_TRAP>(s).BRANCHES,
                TWIN_FIELDS<TWIN_TRAP>(s).BODY, c, live);
      return;
    case TWIN_LOOP:
      walk_loop(TWIN_FIELDS<TWIN_LOOP>(s).LABEL, TWIN_FIELDS<TWIN_LOOP>(s).BODY, empties_before_loop(s), c,
                live);
      return;
    case TWIN_WHILE: {
      const auto &f = TWIN_FIELDS<TWIN_WHILE>(s);
      walk_while<SET, S>(nullptr, f.CONDITION, nullptr, f.LABEL, f.BODY, c, live);
      return;
    }
    case TWIN_FOR: {
      const auto &f = TWIN_FIELDS<TWIN_FOR>(s);
      walk_while(f.INIT, f.CONDITION, f.STEP, f.LABEL, f.BODY, c, live);
      return;
    }
    case TWIN_NONE: walk_own(s, c, live); return;
    }
    FLOW_IMPOSSIBLE();
  }

  template <typename SET> void walk(BEHAVIOUR b, const CONTEXT &c, SET &live) { walk_statement(b, c, live); }
  template <typename SET> void walk(INSTRUCTION i, const CONTEXT &c, SET &live) {
    walk_statement(i, c, live);
  }
};

} // namespace

void LIVE_BEHAVIOUR(BEHAVIOUR b, const LIVENESS &context, VARIABLE_LIST &live) {
  if (is_cons(context.TRAPPED)) FLOW_IMPOSSIBLE(); // the table of positions starts empty
  LIVENESS_WALK walk;
  walk.routine(b, context, live);
}

void LIVE_INSTRUCTION(INSTRUCTION i, const LIVENESS &context, VARIABLE_LIST &live) {
  if (is_cons(context.TRAPPED)) FLOW_IMPOSSIBLE(); // the table of positions starts empty
  LIVENESS_WALK walk;
  walk.routine(i, context, live);
}

void LIVE_GUARANTEES(GUARANTEE_LIST g, VARIABLE_LIST &live) {
  const LIVENESS context = ROUTINE_LIVENESS(xVARIABLE_LIST_NIL(), xVARIABLE_LIST_NIL());
  if (!is_cons(g)) return;
  LIVENESS_WALK walk;
  walk.clauses(g, context, live);
}
