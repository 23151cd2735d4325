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
#include <unordered_map>
#include <vector>

#include "flow/continuation.h"
#include "flow/flow_internal.h"
#include "flow/occurrences.h"
#include "flow/walks.h"

using namespace flow;

LIVENESS ROUTINE_LIVENESS(VARIABLE_LIST exempt, VARIABLE_LIST return_live) {
  return LIVENESS{
false, xEVENT_LIST_NIL(), xVARIABLE_LIST_LIST_NIL(), exempt, return_live};
}

namespace {

using CONTEXT = LIVENESS;

// VISIT on the elements of L, last first.  The lists are singly linked, so
// the elements are pushed on a scratch stack kept for the whole phase (one
// per element type) rather than copied into a vector allocated for each
// list: visiting an element may push a nested list above them, and pops it
// before returning, so the indexes below stay valid.
template <typename T> std::vector<T> &scratch_stack() {
  static std::vector<T> stack;
  return stack;
}

template <typename L, typename Visit> void for_each_reversed(L l, Visit visit) {
  using ELEMENT = decltype(l->HEAD);
  std::vector<ELEMENT> &stack = scratch_stack<ELEMENT>();
  const size_t base = stack.size();
  for (ELEMENT element : l) stack.push_back(element);
  for (size_t k = stack.size(); k > base; --k) visit(stack[k - 1]);
  stack.resize(base);
}

CONTEXT silenced(CONTEXT c) {
  c.SILENT = true;
  return c;
}

// ------------------------------------------------------- primitive steps

// X is assigned: its earlier value is dead, or the assignment is useless.
void live_assign(VARIABLE x, const CONTEXT &c, VARIABLE_LIST &live) {
  if (c.SILENT || is_member(x, live) || is_member(x, c.EXEMPT)) {
    live = without(x, live);
    return;
  }
  REPORT(MSG_USELESS_ASSIGNMENT, x->NAME.LOCATION, SPELLING_TEXT(x->NAME));
}

void live_arguments(ARGUMENT_LIST l, const CONTEXT &c, VARIABLE_LIST &live);

// The variables V reads become live; the results of calls inside a value
// are never reported.
void live_value(VALUE v, const CONTEXT &c, VARIABLE_LIST &live) {
  switch (v->TAG) {
  case TAG_V_CONSTANT:
  case TAG_V_RESULT: return;
  case TAG_V_VARIABLE: live = with(v->V_VARIABLE.VARIABLE, live); return;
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

void live_pattern(PATTERN p, const CONTEXT &c, VARIABLE_LIST &live);

// A pattern list walked backwards, last pattern first.
void live_reversed_patterns(PATTERN_LIST l, const CONTEXT &c, VARIABLE_LIST &live) {
  for_each_reversed(l, [&](PATTERN p) { live_pattern(p, c, live); });
}

// Backwards through the arguments of a call or the offers of an action,
// which FOR_EACH gives in the order the caller chose: first what they
// assign or bind, then what they read.
template <typename ForEach> void live_arguments_by(ForEach for_each, const CONTEXT &c, VARIABLE_LIST &live) {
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
    case TAG_A_VALUE_RESULT: live = with(a.A_VALUE_RESULT.VARIABLE, live); break;
    case TAG_A_RESULT:
    case TAG_A_PATTERN: break;
    }
  });
}

// The arguments of a call inside a value, in order.
void live_arguments(ARGUMENT_LIST l, const CONTEXT &c, VARIABLE_LIST &live) {
  live_arguments_by(
      [&](auto visit) {
        for (ARGUMENT a : l) visit(a);
      },
      c, live);
}

// The arguments of a statement call, an action or a pattern, last first;
// they stay on the scratch stack for both passes.
void live_reversed_arguments(ARGUMENT_LIST l, const CONTEXT &c, VARIABLE_LIST &live) {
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

void live_pattern(PATTERN p, const CONTEXT &c, VARIABLE_LIST &live) {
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

// The set live after each labelled loop whose body is being walked, by the
// label's binding: a "break" finds its loop at once however deep the
// nesting.  A label is in the table only while its body is walked (not
// while the initialisation of a "for" is), as it is in the scope of a
// "break"; a "break" of a label that is not there leaves LIVE unchanged.
std::unordered_map<LOOP_BINDING, VARIABLE_LIST> &loop_live() {
  static std::unordered_map<LOOP_BINDING, VARIABLE_LIST> table;
  return table;
}

// Puts a loop's label in the table, with the set live after the loop, for
// as long as it lives, and then gives back what the table held before.
class LOOP_LABEL {
public:
  LOOP_LABEL(LOOP_OPTION label, VARIABLE_LIST after) {
    if (label.TAG != TAG_PRESENT) return;
    binding_ = label.LOOP->BINDING;
    const auto [entry, added] = loop_live().try_emplace(binding_, after);
    if (added) return;
    shadowed_ = true;
    earlier_ = entry->second;
    entry->second = after;
  }
  ~LOOP_LABEL() {
    if (binding_ == nullptr) return;
    if (shadowed_)
      loop_live()[binding_] = earlier_;
    else
      loop_live().erase(binding_);
  }
  LOOP_LABEL(const LOOP_LABEL &) = delete;
  LOOP_LABEL &operator=(const LOOP_LABEL &) = delete;

private:
  LOOP_BINDING binding_ = nullptr;
  bool shadowed_ = false;
  VARIABLE_LIST earlier_ = nullptr;
};

void live_at_break(LOOP l, VARIABLE_LIST &live) {
  const auto found = loop_live().find(l->BINDING);
  if (found != loop_live().end()) live = found->second;
}

// The set live at the start of the handler of the innermost trapped event
// for which FOUND holds, if any.
template <typename Found> bool handler_live(const CONTEXT &c, Found found, VARIABLE_LIST &handler) {
  VARIABLE_LIST_LIST sets = c.HANDLER_LIVE;
  for (EVENT_LIST events = c.TRAPPED; is_cons(events) && is_cons(sets);
       events = events->TAIL, sets = sets->TAIL) {
    if (found(events->HEAD)) {
      handler = sets->HEAD;
      return true;
    }
  }
  return false;
}

// A raise of E: with REPLACE control goes there only (nothing is live when
// no trap catches E); without, it may go there.
void live_at_raise(EVENT e, bool replace, const CONTEXT &c, VARIABLE_LIST &live) {
  VARIABLE_LIST handler;
  if (handler_live(
          c, [&](EVENT trapped) { return same_event(trapped, e); }, handler))
    live = replace ? handler : union_of(live, handler);
  else if (replace)
    live = xVARIABLE_LIST_NIL();
}

// What is live at the handler of the innermost trapped event that MAY_RAISE
// is also live here.
template <typename MayRaise>
void live_at_possible_raise(const CONTEXT &c, MayRaise may_raise, VARIABLE_LIST &live) {
  VARIABLE_LIST handler;
  if (handler_live(c, may_raise, handler)) live = union_of(live, handler);
}

void live_at_value_raise(VALUE v, const CONTEXT &c, VARIABLE_LIST &live) {
  live_at_possible_raise(
      c, [&](EVENT e) { return IS_EVENT_USED_IN_VALUE(e, v); }, live);
}

void live_at_argument_raise(ARGUMENT_LIST l, const CONTEXT &c, VARIABLE_LIST &live) {
  live_at_possible_raise(
      c, [&](EVENT e) { return IS_EVENT_USED_IN_ARGUMENT_LIST(e, l); }, live);
}

void live_at_pattern_raise(PATTERN_LIST_LIST alternatives, const CONTEXT &c, VARIABLE_LIST &live) {
  live_at_possible_raise(
      c, [&](EVENT e) { return IS_EVENT_USED_IN_PATTERN_LIST_LIST(e, alternatives); }, live);
}

void live_at_junction_raise(JUNCTION_LIST j, const CONTEXT &c, VARIABLE_LIST &live) {
  for (JUNCTION junction : j) live_at_raise(junction.ACTUAL, false, c, live);
}

// Each value in order: what it reads, and what is live where it may raise.
void live_values(VALUE_LIST l, const CONTEXT &c, VARIABLE_LIST &live) {
  for (VALUE v : l) {
    live_value(v, c, live);
    live_at_value_raise(v, c, live);
  }
}

// ------------------------------------------- statements of both families
// NODE is BEHAVIOUR or INSTRUCTION.

void walk(BEHAVIOUR b, const CONTEXT &c, VARIABLE_LIST &live);
void walk(INSTRUCTION i, const CONTEXT &c, VARIABLE_LIST &live);

// A sequence, last element first.
template <typename L> void walk_sequence(L l, const CONTEXT &c, VARIABLE_LIST &live) {
  for_each_reversed(l, [&](auto element) { walk(element, c, live); });
}

// X := V, where a call forming the whole right-hand side may assign and
// raise through its arguments and actual events.
void walk_assign(VARIABLE x, VALUE v, const CONTEXT &c, VARIABLE_LIST &live) {
  live_assign(x, c, live);
  if (v->TAG != TAG_V_CALL) {
    live_value(v, c, live);
    live_at_value_raise(v, c, live);
    return;
  }
  live_reversed_arguments(v->V_CALL.ARGUMENTS, c, live);
  live_at_junction_raise(v->V_CALL.JUNCTIONS, c, live);
  live_at_argument_raise(v->V_CALL.ARGUMENTS, c, live);
  live_at_value_raise(v, c, live);
}

// X [I] := V: the other elements of X keep their values, so X stays live.
void walk_array_assign(VARIABLE x, VALUE index, VALUE v, const CONTEXT &c, VARIABLE_LIST &live) {
  live_assign(x, c, live);
  live = with(x, live);
  live_value(index, c, live);
  live_value(v, c, live);
  live_at_value_raise(index, c, live);
  live_at_value_raise(v, c, live);
}

void walk_call(VARIABLE_OPTION result, JUNCTION_LIST j, ARGUMENT_LIST a, const CONTEXT &c,
               VARIABLE_LIST &live) {
  if (result.TAG == TAG_PRESENT) live_assign(result.VARIABLE, c, live);
  live_reversed_arguments(a, c, live);
  live_at_junction_raise(j, c, live);
  live_at_argument_raise(a, c, live);
}

void walk_var(VARIABLE_LIST declared, VARIABLE_LIST &live) { live = difference(live, declared); }

// Alternatives or parallel branches, each walked from the set live after
// the construct; a variable that some parallel branch overwrites before
// reading it is not live before the composition.
template <typename L> void walk_branches(L branches, bool parallel, const CONTEXT &c, VARIABLE_LIST &live) {
  const VARIABLE_LIST after = live;
  VARIABLE_LIST all = xVARIABLE_LIST_NIL(), every = nullptr;
  for (auto element : branches) {
    VARIABLE_LIST branch = after;
    walk(element, c, branch);
    all = union_of(branch, all);
    if (parallel) every = every == nullptr ? branch : intersection(every, branch);
  }
  live = all;
  if (every != nullptr) live = difference(live, difference(after, every));
}

// "if": without an else part, the path on which no branch is taken keeps
// what is live after the "if".
template <typename L>
void walk_if(bool has_else, VALUE_LIST conditions, L branches, const CONTEXT &c, VARIABLE_LIST &live) {
  if (has_else) {
    walk_branches(branches, false, c, live);
  } else {
    VARIABLE_LIST taken = live;
    walk_branches(branches, false, c, taken);
    live = union_of(taken, live);
  }
  live_values(conditions, c, live);
}

// The alternatives of one branch of a "case", each a pattern list walked
// backwards from the set live at the start of the branch.
void live_case_patterns(PATTERN_LIST_LIST alternatives, const CONTEXT &c, VARIABLE_LIST &live) {
  if (!is_cons(alternatives)) return;
  const VARIABLE_LIST before = live;
  VARIABLE_LIST all = xVARIABLE_LIST_NIL();
  for (PATTERN_LIST patterns : alternatives) {
    VARIABLE_LIST alternative = before;
    live_reversed_patterns(patterns, c, alternative);
    all = union_of(alternative, all);
  }
  live = all;
}

template <typename L>
void walk_case(VALUE_LIST values, VARIABLE_LIST declared, PATTERN_LIST_LIST_LIST patterns, L branches,
               const CONTEXT &c, VARIABLE_LIST &live) {
  const VARIABLE_LIST after = live;
  VARIABLE_LIST all = xVARIABLE_LIST_NIL();
  const bool paired = for_pairs(patterns, branches, [&](PATTERN_LIST_LIST alternatives, auto branch) {
    VARIABLE_LIST set = after;
    walk(branch, c, set);
    live_case_patterns(alternatives, c, set);
    live_at_pattern_raise(alternatives, c, set);
    all = union_of(set, all);
  });
  if (!paired) FLOW_IMPOSSIBLE();
  live = difference(all, declared);
  live_values(values, c, live);
}

// The handlers first, each from the set live after the trap and with the
// traps around it; then the body, with the trap's events and the sets live
// at their handlers in front of the context.
template <typename NODE, typename L>
void walk_trap(EVENT_LIST events, L handlers, NODE body, const CONTEXT &c, VARIABLE_LIST &live) {
  CONTEXT inner = c;
  const bool paired = for_pairs(events, handlers, [&](EVENT e, NODE handler) {
    VARIABLE_LIST set = live;
    walk(handler, c, set);
    if (!is_event_in(e, inner.TRAPPED)) {
      inner.TRAPPED = xEVENT_LIST_CONS(e, inner.TRAPPED);
      inner.HANDLER_LIVE = xVARIABLE_LIST_LIST_CONS(set, inner.HANDLER_LIVE);
      return;
    }
    // E is caught by an enclosing trap too: its entry is replaced, and the
    // rebuilt lists come out in reverse order.
    EVENT_LIST rebuilt_events = xEVENT_LIST_NIL();
    VARIABLE_LIST_LIST rebuilt_sets = xVARIABLE_LIST_LIST_NIL();
    VARIABLE_LIST_LIST sets = inner.HANDLER_LIVE;
    for (EVENT_LIST t = inner.TRAPPED; is_cons(t) && is_cons(sets); t = t->TAIL, sets = sets->TAIL) {
      rebuilt_events = xEVENT_LIST_CONS(t->HEAD, rebuilt_events);
      rebuilt_sets = xVARIABLE_LIST_LIST_CONS(same_event(t->HEAD, e) ? set : sets->HEAD, rebuilt_sets);
    }
    inner.TRAPPED = rebuilt_events;
    inner.HANDLER_LIVE = rebuilt_sets;
  });
  if (!paired) FLOW_IMPOSSIBLE();
  walk(body, inner, live);
}

bool may_terminate(BEHAVIOUR b, EVENT_LIST trapped) {
  return IS_EMPTY_CONTINUATION(COMPUTE_BEHAVIOUR_CONTINUATION(b, trapped, false));
}
bool may_terminate(INSTRUCTION i, EVENT_LIST trapped) {
  return IS_EMPTY_CONTINUATION(COMPUTE_INSTRUCTION_CONTINUATION(i, trapped, false));
}

// "loop": the preliminary pass carries what the start of the body reads
// around the back edge.  A function's loop starts it from nothing, a
// process's from the set live after the loop.
template <typename NODE>
void walk_loop(LOOP_OPTION label, NODE body, bool empties, const CONTEXT &c, VARIABLE_LIST &live) {
  const LOOP_LABEL scope(label, live);
  if (!c.SILENT && may_terminate(body, c.TRAPPED)) {
    if (empties) live = xVARIABLE_LIST_NIL();
    walk(body, silenced(c), live);
  }
  walk(body, c, live);
}

// One iteration backwards: the body, preceded in the walk by the step.
template <typename NODE> void walk_iteration(NODE step, NODE body, const CONTEXT &c, VARIABLE_LIST &live) {
  if (step != nullptr) walk(step, c, live);
  walk(body, c, live);
}

// "while" and "for" (STEP null for "while"): what the condition reads is
// live before every iteration and after the loop.
template <typename NODE>
void walk_while(NODE init, VALUE condition, NODE step, LOOP_OPTION label, NODE body, const CONTEXT &c,
                VARIABLE_LIST &live) {
  {
    const LOOP_LABEL scope(label, live);
    live_value(condition, c, live);
    VARIABLE_LIST around = live;
    if (!c.SILENT) {
      walk_iteration(step, body, silenced(c), around);
      live_value(condition, c, around);
      around = union_of(around, live);
    }
    walk_iteration(step, body, c, around);
    live_value(condition, c, around);
    live = union_of(live, around);
  }
  live_at_value_raise(condition, c, live);
  if (init != nullptr) walk(init, c, live);
}

// ----------------------------------------------------------- behaviours

void walk_disrupt(BEHAVIOUR b, const CONTEXT &c, VARIABLE_LIST &live) {
  VARIABLE_LIST disrupting = live;
  walk(b->B_DISRUPT.BODY, c, live);
  walk(b->B_DISRUPT.DISRUPTING, c, disrupting);
  live = union_of(live, disrupting);
}

void walk_any(BEHAVIOUR b, const CONTEXT &c, VARIABLE_LIST &live) {
  live_assign(b->B_ANY.VARIABLE, c, live);
  if (b->B_ANY.WHERE.TAG != TAG_PRESENT) return;
  // The condition reads the new value.
  live_value(b->B_ANY.WHERE.VALUE, c, live);
  live = without(b->B_ANY.VARIABLE, live);
  live_at_value_raise(b->B_ANY.WHERE.VALUE, c, live);
}

void walk_action(BEHAVIOUR b, const CONTEXT &c, VARIABLE_LIST &live) {
  if (b->B_ACTION.WHERE.TAG == TAG_PRESENT) {
    live_value(b->B_ACTION.WHERE.VALUE, c, live);
    live_at_value_raise(b->B_ACTION.WHERE.VALUE, c, live);
  }
  live_reversed_arguments(b->B_ACTION.OFFERS, c, live);
  live_at_argument_raise(b->B_ACTION.OFFERS, c, live);
}

void walk_own(BEHAVIOUR b, const CONTEXT &c, VARIABLE_LIST &live) {
  switch (b->TAG) {
  case TAG_B_STOP: live = xVARIABLE_LIST_NIL(); return;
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

void walk_own(INSTRUCTION i, const CONTEXT &c, VARIABLE_LIST &live) {
  switch (i->TAG) {
  case TAG_I_RETURN: live = c.RETURN_LIVE; return;
  case TAG_I_RESULT:
    live = c.RETURN_LIVE;
    live_value(i->I_RESULT.VALUE, c, live);
    live_at_value_raise(i->I_RESULT.VALUE, c, live);
    return;
  TWIN_INSTRUCTION_TAGS: break;
  }
  FLOW_IMPOSSIBLE();
}

// ------------------------------------------------------------------ both

bool has_else(BEHAVIOUR b) { return HAS_ELSE_BEHAVIOUR(b->B_IF.ONLY, b->B_IF.CONDITIONS, b->B_IF.BRANCHES); }
bool has_else(INSTRUCTION i) { return HAS_ELSE_INSTRUCTION(i->I_IF.CONDITIONS, i->I_IF.BRANCHES); }

// A function's loop starts its preliminary pass from nothing live, a
// process's from the set live after the loop.
constexpr bool empties_before_loop(BEHAVIOUR) { return false; }
constexpr bool empties_before_loop(INSTRUCTION) { return true; }

template <typename S> void walk_statement(S s, const CONTEXT &c, VARIABLE_LIST &live) {
  switch (TWIN_OF(s)) {
  case TWIN_NULL:
  case TWIN_ACCESS: return;
  case TWIN_BREAK: live_at_break(TWIN_FIELDS<TWIN_BREAK>(s).LOOP, live); return;
  case TWIN_RAISE: live_at_raise(TWIN_FIELDS<TWIN_RAISE>(s).EVENT, true, c, live); return;
  case TWIN_ASSERT:
    live_value(TWIN_FIELDS<TWIN_ASSERT>(s).VALUE, c, live);
    live_at_value_raise(TWIN_FIELDS<TWIN_ASSERT>(s).VALUE, c, live);
    return;
  case TWIN_USE: live = union_of(TWIN_FIELDS<TWIN_USE>(s).VARIABLES, live); return;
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
    walk_while<S>(nullptr, f.CONDITION, nullptr, f.LABEL, f.BODY, c, live);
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

void walk(BEHAVIOUR b, const CONTEXT &c, VARIABLE_LIST &live) { walk_statement(b, c, live); }
void walk(INSTRUCTION i, const CONTEXT &c, VARIABLE_LIST &live) { walk_statement(i, c, live); }

} // namespace

void LIVE_BEHAVIOUR(BEHAVIOUR b, const LIVENESS &context, VARIABLE_LIST &live) { walk(b, context, live); }

void LIVE_INSTRUCTION(INSTRUCTION i, const LIVENESS &context, VARIABLE_LIST &live) { walk(i, context, live); }

void LIVE_GUARANTEES(GUARANTEE_LIST g, VARIABLE_LIST &live) {
  const LIVENESS context = ROUTINE_LIVENESS(xVARIABLE_LIST_NIL(), xVARIABLE_LIST_NIL());
  for (GUARANTEE clause : g) live_value(clause.CONDITION, context, live);
}
