// The walk that lists the occurrences of names (see the header).
//
// One small function per node family; each visits the parts of its node in
// the order that the binding phases visit them, notes the occurrences there
// and has variable binding bind the variables it meets.
#include "expansion_binding/bind_walk.h"

#include <array>
#include <cstdint>
#include <new>
#include <tuple>
#include <utility>
#include <vector>

#include "base/messages.h"
#include "base/string_tables.h"
#include "expansion_binding/bind_support.h"
#include "front_end/semantic_frame.h"

using namespace binding;

namespace {

// The lists of the later phases (messages only, for variable binding), each
// in the order of the walk.
using LISTS = std::tuple<std::vector<OCCURRENCE<CHANNEL_OCCURRENCE>>, std::vector<VARIABLE_MESSAGE>,
                         std::vector<OCCURRENCE<EVENT_OCCURRENCE>>, std::vector<OCCURRENCE<LOOP_OCCURRENCE>>,
                         std::vector<OCCURRENCE<PROCESS_OCCURRENCE>>, std::vector<OCCURRENCE<FUNCTION_OCCURRENCE>>>;
constexpr size_t LIST_COUNT = std::tuple_size_v<LISTS>;

// The position of the list of ELEMENT among the lists.
template <typename T, typename Tuple> struct index_in;
template <typename T, typename... Rest> struct index_in<T, std::tuple<T, Rest...>> {
  static constexpr size_t value = 0;
};
template <typename T, typename U, typename... Rest> struct index_in<T, std::tuple<U, Rest...>> {
  static constexpr size_t value = 1 + index_in<T, std::tuple<Rest...>>::value;
};
template <typename Element> constexpr size_t index_of() { return index_in<std::vector<Element>, LISTS>::value; }

// Where the occurrences of each routine begin and end in each list.
struct SPANS {
  const void *routine; // the address of its binding record
  std::array<uint32_t, LIST_COUNT> first, last;
};

// The places of the routines of each module and each type.
struct MODULE_ROUTINES {
  WALKED functions, processes;
};
struct TYPE_ROUTINES {
  WALKED condition, with_functions;
};

// What the walk records and the later binding phases read: the lists, the
// spans of each routine with its place by the address of its binding
// record, and the routines of each module and type.
class OCCURRENCE_RECORD {
public:
  template <typename Element> std::vector<Element> &list() { return std::get<std::vector<Element>>(lists_); }
  template <typename Element> const std::vector<Element> &list() const {
    return std::get<std::vector<Element>>(lists_);
  }

  // Room for ROOM elements in every list.
  void reserve(size_t room) {
    std::apply([room](auto &...l) { (l.reserve(room), ...); }, lists_);
  }

  // The size of every list.
  std::array<uint32_t, LIST_COUNT> sizes() const {
    return std::apply([](const auto &...l) { return std::array<uint32_t, LIST_COUNT>{uint32_t(l.size())...}; },
                      lists_);
  }

  // The place of the next routine walked.
  uint32_t next_place() const { return static_cast<uint32_t>(routine_spans_.size()); }

  void add_routine(const void *key, const std::array<uint32_t, LIST_COUNT> &first) {
    routine_spans_.push_back({key, first, sizes()});
  }

  void file_module(MODULE_BINDING m, const MODULE_ROUTINES &routines) {
    file_routines(module_routines_, module_index_, m, routines);
  }
  void file_type(TYPE_BINDING t, const TYPE_ROUTINES &routines) {
    file_routines(type_routines_, type_index_, t, routines);
  }

  const MODULE_ROUTINES &module(MODULE_BINDING m) const { return routines_of(module_routines_, module_index_, m); }
  const TYPE_ROUTINES &type(TYPE_BINDING t) const { return routines_of(type_routines_, type_index_, t); }

  template <typename Element> LISTED<Element> listed_in(const SPANS &spans) const {
    constexpr size_t k = index_of<Element>();
    const Element *data = list<Element>().data();
    return {data + spans.first[k], data + spans.last[k]};
  }
  template <typename Element> LISTED<Element> listed_at(uint32_t place) const {
    return listed_in<Element>(routine_spans_[place]);
  }
  template <typename Element> LISTED<Element> listed_of(const void *key) { return listed_in<Element>(spans_of(key)); }

private:
  // The spans of the routine KEY.  The phases mostly go through the
  // routines in the order of the walk, so the one after the routine found
  // last is tried before the index, which is made, at its full size, when
  // first needed.
  const SPANS &spans_of(const void *key) {
    const size_t next = found_last_ + 1; // the first routine after NONE_YET
    if (next < routine_spans_.size() && routine_spans_[next].routine == key) {
      found_last_ = next;
    } else {
      if (routine_index_.empty()) index_routines();
      const uint32_t *found = routine_index_.find(reinterpret_cast<uintptr_t>(key));
      if (found == nullptr) TREE_SELECTION_FAILED(MOLVEN_EVENT_UNEXPECTED_0, __FILE__, __LINE__);
      found_last_ = *found;
    }
    return routine_spans_[found_last_];
  }

  void index_routines() {
    routine_index_.reserve(routine_spans_.size());
    for (uint32_t k = 0; k < routine_spans_.size(); ++k)
      routine_index_.at(reinterpret_cast<uintptr_t>(routine_spans_[k].routine), k) = k; // the last walk of a key wins
  }

  template <typename Routines>
  static const Routines &routines_of(const std::vector<Routines> &all, const HASH_INDEX &index, const void *key) {
    const uint32_t *found = index.find(reinterpret_cast<uintptr_t>(key));
    if (found == nullptr) TREE_SELECTION_FAILED(MOLVEN_EVENT_UNEXPECTED_0, __FILE__, __LINE__);
    return all[*found];
  }

  template <typename Routines>
  static void file_routines(std::vector<Routines> &all, HASH_INDEX &index, const void *key, const Routines &routines) {
    index.at(reinterpret_cast<uintptr_t>(key), 0) = static_cast<uint32_t>(all.size());
    all.push_back(routines);
  }

  static constexpr size_t NONE_YET = SIZE_MAX;

  LISTS lists_;
  std::vector<SPANS> routine_spans_;
  HASH_INDEX routine_index_;
  size_t found_last_ = NONE_YET;
  std::vector<MODULE_ROUTINES> module_routines_;
  std::vector<TYPE_ROUTINES> type_routines_;
  HASH_INDEX module_index_, type_index_;
};

// The record of the last walk.  It is the state that the binding phases
// hand on to one another, each called by the driver on its own: type
// binding's walk makes it, the six phases after it read it, and function
// binding, the last of them, empties it (FORGET_OCCURRENCES).
OCCURRENCE_RECORD record;

// One walk over the whole program: the record it fills, type binding's
// resolution of type references, where the walk is for that, and the
// scopes of the variables it binds.
class OCCURRENCE_WALK {
public:
  explicit OCCURRENCE_WALK(TYPE_RESOLVER &types) : types_(types), variables_(record_.list<VARIABLE_MESSAGE>()) {}

  // Walks every module.
  void walk_program() {
    // A few occurrences per name: room taken at once rather than by
    // doubling, which would copy the lists and touch fresh memory each time.
    record_.reserve(4 * static_cast<size_t>(NAME_TABLE.top));
    for (MODULE m : PROGRAM_MODULE_LIST) walk_module(m->BINDING);
  }

  OCCURRENCE_RECORD &result() { return record_; }

private:
  template <typename Kind, typename Node> void note(Kind kind, TREE_REF<Node> node) {
    record_.list<OCCURRENCE<Kind>>().push_back({kind, node.OFFSET()});
  }

  void note_uses(EVENT_LIST l) {
    for (EVENT e : l) note(EVENT_OCCURRENCE::USE, e);
  }

  // The event parameters of a routine, at its beginning, and the end of
  // their scope.
  void note_parameters(EVENT_LIST l) {
    if (l->TAG == TAG_NIL) return;
    note(CHANNEL_OCCURRENCE::EVENTS, l);
    note(EVENT_OCCURRENCE::PARAMETERS, l);
  }

  void note_parameters_end(EVENT_LIST l) {
    if (l->TAG == TAG_CONS) note(EVENT_OCCURRENCE::PARAMETERS_END, l);
  }

  void bind_uses(VARIABLE_LIST l) {
    for (VARIABLE v : l) variables_.BIND_VARIABLE_USE(v);
  }

  void note_use(EVENT_OPTION e) {
    if (e.TAG == TAG_PRESENT) note(EVENT_OCCURRENCE::USE, e.EVENT);
  }

  void type_reference(TYPE t) { types_.RESOLVE(t, type_references_); }

  void type_reference(TYPE_OPTION t) {
    if (t.TAG == TAG_PRESENT) type_reference(t.TYPE);
  }

  void types_of(VARIABLE_LIST l) {
    for (VARIABLE v : l) type_reference(v->BINDING->TYPE);
  }

  void note_call(FUNCTION f, bool bare) {
    note(bare ? FUNCTION_OCCURRENCE::BARE_CALL : FUNCTION_OCCURRENCE::CALL, f);
  }

  void note_actuals(JUNCTION_LIST l) {
    for (JUNCTION j : l) note(EVENT_OCCURRENCE::USE, j.ACTUAL);
  }


  template <typename List> void walk_each(List l) {
    for (auto x : l) walk(x);
  }

  void walk(ARGUMENT_LIST l) {
    for (ARGUMENT a : l) {
      switch (a.TAG) {
      case TAG_A_VALUE: walk(a.A_VALUE.VALUE); break;
      case TAG_A_RESULT: variables_.BIND_VARIABLE_USE(a.A_RESULT.VARIABLE); break;
      case TAG_A_VALUE_RESULT: variables_.BIND_VARIABLE_USE(a.A_VALUE_RESULT.VARIABLE); break;
      case TAG_A_PATTERN: walk(a.A_PATTERN.PATTERN); break;
      }
    }
  }

  void walk_where(VALUE_OPTION where) {
    if (where.TAG == TAG_PRESENT) walk(where.VALUE);
  }

  void walk(VALUE v) {
    switch (v->TAG) {
    case TAG_V_CONSTANT:
    case TAG_V_RESULT: return;
    case TAG_V_VARIABLE:
      if (variables_.BIND_NAME_IN_VALUE(v)) note_call(v->V_CALL.FUNCTION, true);
      return;
    case TAG_V_ARRAY: walk(v->V_ARRAY.VALUE); walk(v->V_ARRAY.INDEX); return;
    case TAG_V_FIELD:
      walk(v->V_FIELD.VALUE);
      note_use(v->V_FIELD.EXCEPTION);
      return;
    case TAG_V_UPDATE:
      walk(v->V_UPDATE.VALUE);
      note_use(v->V_UPDATE.EXCEPTION);
      walk(v->V_UPDATE.ARGUMENTS);
      return;
    case TAG_V_COERCION:
      walk(v->V_COERCION.VALUE);
      type_reference(v->V_COERCION.TYPE);
      return;
    case TAG_V_CALL:
      note_call(v->V_CALL.FUNCTION, v->V_CALL.FROM_IDENTIFIER);
      note_actuals(v->V_CALL.JUNCTIONS);
      walk(v->V_CALL.ARGUMENTS);
      return;
    case TAG_V_LIST: walk_each(v->V_LIST.ELEMENTS); return;
    }
  }

  void walk(PATTERN p) {
    switch (p->TAG) {
    case TAG_D_ANY:
      type_reference(p->D_ANY.OPTIONAL_TYPE);
      return;
    case TAG_D_CONSTANT: return;
    case TAG_D_VARIABLE:
      if (variables_.BIND_NAME_IN_PATTERN(p)) note_call(p->D_CALL.FUNCTION, true);
      return;
    case TAG_D_AS: variables_.BIND_VARIABLE_USE(p->D_AS.VARIABLE); walk(p->D_AS.PATTERN); return;
    case TAG_D_COERCION:
      walk(p->D_COERCION.PATTERN);
      type_reference(p->D_COERCION.TYPE);
      return;
    case TAG_D_CONDITION: walk(p->D_CONDITION.PATTERN); walk(p->D_CONDITION.CONDITION); return;
    case TAG_D_CALL: note_call(p->D_CALL.FUNCTION, p->D_CALL.FROM_IDENTIFIER); walk(p->D_CALL.ARGUMENTS); return;
    case TAG_D_LIST: walk_each(p->D_LIST.ELEMENTS); return;
    }
  }

  // ------------------------------------------------ twin statement forms

  // "var": the types of its variables, then their scope over its body.
  template <typename Var> void walk_var(const Var &block) {
    types_of(block.VARIABLES);
    variables_.BEGIN_VARIABLE_SCOPE(block.VARIABLES);
    walk(block.BODY);
    variables_.END_VARIABLE_SCOPE(block.VARIABLES);
  }

  // "case": its values, the types of its variables, then their scope over
  // its patterns and branches.
  template <typename Case> void walk_case(const Case &c) {
    walk_each(c.VALUES);
    types_of(c.VARIABLES);
    variables_.BEGIN_VARIABLE_SCOPE(c.VARIABLES);
    for (PATTERN_LIST_LIST alternatives : c.PATTERNS)
      for (PATTERN_LIST patterns : alternatives) walk_each(patterns);
    walk_each(c.BRANCHES);
    variables_.END_VARIABLE_SCOPE(c.VARIABLES);
  }

  // "trap": the channels of its events, its handlers (outside the scope of
  // its events), then its body.
  template <typename Trap> void walk_trap(const Trap &t) {
    note(CHANNEL_OCCURRENCE::EVENTS, t.EVENTS);
    walk_each(t.BRANCHES);
    note(EVENT_OCCURRENCE::SCOPE_BEGIN, t.EVENTS);
    walk(t.BODY);
    note(EVENT_OCCURRENCE::SCOPE_END, t.EVENTS);
  }

  // A loop's body, in the scope of its label.
  template <typename Body> void walk_loop_body(LOOP_OPTION label, Body body) {
    const LOOP l = label.TAG == TAG_PRESENT ? label.LOOP : nullptr;
    note(LOOP_OCCURRENCE::BEGIN, l);
    walk(body);
    note(LOOP_OCCURRENCE::END, l);
  }

  template <typename For> void walk_for(const For &loop) {
    walk(loop.INIT);
    walk(loop.CONDITION);
    walk(loop.STEP);
    walk_loop_body(loop.LABEL, loop.BODY);
  }

  // A call of a function as a statement, with its result variable.
  template <typename Call> void walk_call(const Call &c) {
    note_call(c.FUNCTION, false);
    if (c.RESULT.TAG == TAG_PRESENT) variables_.BIND_VARIABLE_USE(c.RESULT.VARIABLE);
    note_actuals(c.JUNCTIONS);
    walk(c.ARGUMENTS);
  }

  template <typename Assert> void walk_assert(const Assert &a) {
    walk(a.VALUE);
    note_use(a.EXCEPTION);
  }

  template <typename Assign> void walk_assign(const Assign &a) {
    variables_.BIND_VARIABLE_USE(a.VARIABLE);
    walk(a.VALUE);
  }

  template <typename Assign> void walk_array_assign(const Assign &a) {
    variables_.BIND_VARIABLE_USE(a.VARIABLE);
    walk(a.INDEX);
    walk(a.VALUE);
  }

  void walk(INSTRUCTION i) {
    switch (i->TAG) {
    case TAG_I_NULL:
    case TAG_I_RETURN: return;
    case TAG_I_RESULT: walk(i->I_RESULT.VALUE); return;
    case TAG_I_BREAK: note(LOOP_OCCURRENCE::BREAK, i->I_BREAK.LOOP); return;
    case TAG_I_RAISE: note(EVENT_OCCURRENCE::USE, i->I_RAISE.EVENT); return;
    case TAG_I_ASSERT: walk_assert(i->I_ASSERT); return;
    case TAG_I_USE: bind_uses(i->I_USE.VARIABLES); return;
    case TAG_I_ACCESS: note_uses(i->I_ACCESS.EVENTS); return;
    case TAG_I_ASSIGN: walk_assign(i->I_ASSIGN); return;
    case TAG_I_ARRAY_ASSIGN: walk_array_assign(i->I_ARRAY_ASSIGN); return;
    case TAG_I_VAR: walk_var(i->I_VAR); return;
    case TAG_I_SEQUENCE: walk_each(i->I_SEQUENCE.INSTRUCTIONS); return;
    case TAG_I_IF: walk_each(i->I_IF.CONDITIONS); walk_each(i->I_IF.BRANCHES); return;
    case TAG_I_CASE: walk_case(i->I_CASE); return;
    case TAG_I_TRAP: walk_trap(i->I_TRAP); return;
    case TAG_I_LOOP: walk_loop_body(i->I_LOOP.LABEL, i->I_LOOP.BODY); return;
    case TAG_I_WHILE: walk(i->I_WHILE.CONDITION); walk_loop_body(i->I_WHILE.LABEL, i->I_WHILE.BODY); return;
    case TAG_I_FOR: walk_for(i->I_FOR); return;
    case TAG_I_CALL: walk_call(i->I_CALL); return;
    }
  }

  void walk(BEHAVIOUR b) {
    switch (b->TAG) {
    case TAG_B_STOP:
    case TAG_B_NULL: return;
    case TAG_B_BREAK: note(LOOP_OCCURRENCE::BREAK, b->B_BREAK.LOOP); return;
    case TAG_B_RAISE: note(EVENT_OCCURRENCE::USE, b->B_RAISE.EVENT); return;
    case TAG_B_ASSERT: walk_assert(b->B_ASSERT); return;
    case TAG_B_USE: bind_uses(b->B_USE.VARIABLES); return;
    case TAG_B_ACCESS: note_uses(b->B_ACCESS.EVENTS); return;
    case TAG_B_ASSIGN: walk_assign(b->B_ASSIGN); return;
    case TAG_B_ARRAY_ASSIGN: walk_array_assign(b->B_ARRAY_ASSIGN); return;
    case TAG_B_ANY:
      type_reference(b->B_ANY.OPTIONAL_TYPE);
      variables_.BIND_VARIABLE_USE(b->B_ANY.VARIABLE);
      walk_where(b->B_ANY.WHERE);
      return;
    case TAG_B_ACTION:
      note(EVENT_OCCURRENCE::ACTION, b);
      note(PROCESS_OCCURRENCE::ACTION, b);
      walk(b->B_ACTION.OFFERS);
      walk_where(b->B_ACTION.WHERE);
      return;
    case TAG_B_VAR: walk_var(b->B_VAR); return;
    case TAG_B_SEQUENCE: walk_each(b->B_SEQUENCE.BEHAVIOURS); return;
    case TAG_B_IF: walk_each(b->B_IF.CONDITIONS); walk_each(b->B_IF.BRANCHES); return;
    case TAG_B_ALT: walk_each(b->B_ALT.BRANCHES); return;
    case TAG_B_CASE: walk_case(b->B_CASE); return;
    case TAG_B_TRAP: walk_trap(b->B_TRAP); return;
    case TAG_B_LOOP: walk_loop_body(b->B_LOOP.LABEL, b->B_LOOP.BODY); return;
    case TAG_B_WHILE: walk(b->B_WHILE.CONDITION); walk_loop_body(b->B_WHILE.LABEL, b->B_WHILE.BODY); return;
    case TAG_B_FOR: walk_for(b->B_FOR); return;
    case TAG_B_CALL: walk_call(b->B_CALL); return;
    case TAG_B_HIDE:
      note(CHANNEL_OCCURRENCE::EVENTS, b->B_HIDE.GATES);
      note(EVENT_OCCURRENCE::SCOPE_BEGIN, b->B_HIDE.GATES);
      walk(b->B_HIDE.BODY);
      note(EVENT_OCCURRENCE::SCOPE_END, b->B_HIDE.GATES);
      return;
    case TAG_B_DISRUPT: walk(b->B_DISRUPT.BODY); walk(b->B_DISRUPT.DISRUPTING); return;
    case TAG_B_PAR:
      note_uses(b->B_PAR.GATES);
      for (EVENT_LIST synchronisation : b->B_PAR.SYNCHRONISATIONS)
        note_uses(synchronisation);
      walk_each(b->B_PAR.BRANCHES);
      return;
    case TAG_B_PROCESS:
      note(PROCESS_OCCURRENCE::CALL, b);
      note_actuals(b->B_PROCESS.JUNCTIONS);
      walk(b->B_PROCESS.ARGUMENTS);
      return;
    }
  }

  // ------------------------------------------------------------ routines

  // A clause: its condition, then the exception it raises when one is given.
  void walk_guarantees(GUARANTEE_LIST l) {
    for (GUARANTEE g : l) {
      walk(g.CONDITION);
      note_use(g.EXCEPTION);
    }
  }

  // Notes the occurrences that WALK_PARTS notes as those of the routine KEY.
  template <typename Walk> void routine(const void *key, Walk walk_parts) {
    const std::array<uint32_t, LIST_COUNT> first = record_.sizes();
    walk_parts();
    record_.add_routine(key, first);
  }

  void walk_function(FUNCTION f) {
    const FUNCTION_BINDING b = f->BINDING;
    const bool generated = b->ORIGIN == ORIGIN_GENERATED;
    routine(b, [this, b, generated] {
      type_references_ = generated ? TYPE_REFERENCE::GENERATED_PROFILE : TYPE_REFERENCE::WRITTEN;
      types_of(b->PARAMETERS);
      if (b->RESULT_TYPE.TAG == TAG_PRESENT) type_reference(b->RESULT_TYPE.TYPE);
      type_references_ = generated ? TYPE_REFERENCE::GENERATED_BODY : TYPE_REFERENCE::WRITTEN;
      variables_.ENTER_ROUTINE_VARIABLES(b->PARAMETERS);
      note_parameters(b->EVENTS);
      walk_guarantees(b->REQUIRE);
      walk_guarantees(b->ENSURE);
      walk(b->BODY);
      note_parameters_end(b->EVENTS);
      variables_.LEAVE_ROUTINE_VARIABLES(b->PARAMETERS);
      type_references_ = TYPE_REFERENCE::WRITTEN;
    });
  }

  void walk_process(PROCESS p) {
    const PROCESS_BINDING b = p->BINDING;
    routine(b, [this, b] {
      types_of(b->PARAMETERS);
      variables_.ENTER_ROUTINE_VARIABLES(b->PARAMETERS);
      note_parameters(b->EVENTS);
      walk_guarantees(b->REQUIRE);
      walk_guarantees(b->ENSURE);
      walk(b->BODY);
      note_parameters_end(b->EVENTS);
      variables_.LEAVE_ROUTINE_VARIABLES(b->PARAMETERS);
    });
  }

  void walk_scheme(const SCHEME &s) {
    switch (s.TAG) {
    case TAG_SCHEME_GENERAL: return;
    case TAG_SCHEME_LIST: type_reference(s.SCHEME_LIST.TYPE); return;
    case TAG_SCHEME_SORTED_LIST: type_reference(s.SCHEME_SORTED_LIST.TYPE); return;
    case TAG_SCHEME_SET: type_reference(s.SCHEME_SET.TYPE); return;
    case TAG_SCHEME_ARRAY: type_reference(s.SCHEME_ARRAY.TYPE); return;
    case TAG_SCHEME_RANGE: type_reference(s.SCHEME_RANGE.TYPE); return;
    case TAG_SCHEME_PREDICATE:
      type_reference(s.SCHEME_PREDICATE.TYPE);
      return; // its condition is walked as a routine of its own
    }
  }

  void walk_type(TYPE t) {
    const TYPE_BINDING b = t->BINDING;
    walk_scheme(b->SCHEME);
    TYPE_ROUTINES routines;
    routines.condition.first = record_.next_place();
    if (b->SCHEME.TAG == TAG_SCHEME_PREDICATE) {
      routine(b, [this, b] {
        const auto &predicate = b->SCHEME.SCHEME_PREDICATE;
        variables_.ENTER_CONDITION_VARIABLE(predicate.VARIABLE);
        walk(predicate.CONDITION);
        variables_.LEAVE_CONDITION_VARIABLE(predicate.VARIABLE);
      });
    }
    routines.condition.last = record_.next_place();
    VISIT_ROUTINES(b->CONSTRUCTORS, [this](FUNCTION f) { walk_function(f); });
    routines.with_functions.first = record_.next_place();
    VISIT_ROUTINES(b->WITH_FUNCTIONS, [this](FUNCTION f) { walk_function(f); });
    routines.with_functions.last = record_.next_place();
    record_.file_type(b, routines);
  }

  void walk_channel(CHANNEL c) {
    for (VARIABLE_LIST profile : c->BINDING->PROFILES) types_of(profile);
  }

  void walk_module(MODULE_BINDING b) {
    for (TYPE t : b->TYPES) walk_type(t);
    for (CHANNEL c : b->CHANNELS) walk_channel(c);
    MODULE_ROUTINES routines;
    routines.functions.first = record_.next_place();
    VISIT_ROUTINES(b->FUNCTIONS, [this](FUNCTION f) { walk_function(f); });
    routines.functions.last = routines.processes.first = record_.next_place();
    VISIT_ROUTINES(b->PROCESSES, [this](PROCESS p) { walk_process(p); });
    routines.processes.last = record_.next_place();
    record_.file_module(b, routines);
  }

  OCCURRENCE_RECORD record_; // before the scopes, which keep its messages
  TYPE_RESOLVER &types_;
  TYPE_REFERENCE type_references_ = TYPE_REFERENCE::WRITTEN;
  VARIABLE_SCOPES variables_;
};

} // namespace

void RECORD_OCCURRENCES(TYPE_RESOLVER &types) {
  FORGET_OCCURRENCES();
  try {
    OCCURRENCE_WALK walk(types);
    walk.walk_program();
    record = std::move(walk.result());
  } catch (const std::bad_alloc &) {
    REPORT_UNLOCATED(MSG_MEMORY_SHORTAGE);
  }
}

template <typename Kind> OCCURRENCES<Kind> OCCURRENCES_OF(FUNCTION_BINDING f) {
  return record.listed_of<OCCURRENCE<Kind>>(f);
}
template <typename Kind> OCCURRENCES<Kind> OCCURRENCES_OF(PROCESS_BINDING p) {
  return record.listed_of<OCCURRENCE<Kind>>(p);
}
template <typename Kind> OCCURRENCES<Kind> OCCURRENCES_OF(TYPE_BINDING t) {
  return record.listed_of<OCCURRENCE<Kind>>(t);
}

WALKED WALKED_FUNCTIONS(MODULE_BINDING m) { return record.module(m).functions; }
WALKED WALKED_PROCESSES(MODULE_BINDING m) { return record.module(m).processes; }
WALKED WALKED_CONDITION(TYPE_BINDING t) { return record.type(t).condition; }
WALKED WALKED_WITH_FUNCTIONS(TYPE_BINDING t) { return record.type(t).with_functions; }

template <typename Kind> OCCURRENCES<Kind> OCCURRENCES_AT(uint32_t place) {
  return record.listed_at<OCCURRENCE<Kind>>(place);
}

LISTED<VARIABLE_MESSAGE> VARIABLE_MESSAGES_OF(FUNCTION_BINDING f) { return record.listed_of<VARIABLE_MESSAGE>(f); }
LISTED<VARIABLE_MESSAGE> VARIABLE_MESSAGES_OF(PROCESS_BINDING p) { return record.listed_of<VARIABLE_MESSAGE>(p); }
LISTED<VARIABLE_MESSAGE> VARIABLE_MESSAGES_OF(TYPE_BINDING t) { return record.listed_of<VARIABLE_MESSAGE>(t); }
bool ANY_VARIABLE_MESSAGES() { return !record.list<VARIABLE_MESSAGE>().empty(); }

void FORGET_OCCURRENCES() { record = OCCURRENCE_RECORD(); }

// The accessors of the six lists.
#define MOLVEN_OCCURRENCE_ACCESSORS(Kind)                                                           \
  template OCCURRENCES<Kind> OCCURRENCES_OF<Kind>(FUNCTION_BINDING);                                 \
  template OCCURRENCES<Kind> OCCURRENCES_OF<Kind>(PROCESS_BINDING);                                  \
  template OCCURRENCES<Kind> OCCURRENCES_OF<Kind>(TYPE_BINDING);                                     \
  template OCCURRENCES<Kind> OCCURRENCES_AT<Kind>(uint32_t);
MOLVEN_OCCURRENCE_ACCESSORS(CHANNEL_OCCURRENCE)
MOLVEN_OCCURRENCE_ACCESSORS(EVENT_OCCURRENCE)
MOLVEN_OCCURRENCE_ACCESSORS(LOOP_OCCURRENCE)
MOLVEN_OCCURRENCE_ACCESSORS(PROCESS_OCCURRENCE)
MOLVEN_OCCURRENCE_ACCESSORS(FUNCTION_OCCURRENCE)
#undef MOLVEN_OCCURRENCE_ACCESSORS
