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
#include <type_traits>
#include <utility>
#include <vector>

#include "base/messages.h"
#include "base/string_tables.h"
#include "expansion_binding/bind_support.h"
#include "front_end/semantic_frame.h"

using namespace binding;

namespace {

// Type binding's resolution of a type reference, and where the walk is.
void (*resolve_type)(TYPE reference, TYPE_REFERENCE where) = nullptr;
TYPE_REFERENCE type_references = TYPE_REFERENCE::WRITTEN;

// The lists of the later phases (messages only, for variable binding), each
// in the order of the walk.
std::tuple<std::vector<OCCURRENCE<CHANNEL_OCCURRENCE>>, std::vector<VARIABLE_MESSAGE>,
           std::vector<OCCURRENCE<EVENT_OCCURRENCE>>, std::vector<OCCURRENCE<LOOP_OCCURRENCE>>,
           std::vector<OCCURRENCE<PROCESS_OCCURRENCE>>, std::vector<OCCURRENCE<FUNCTION_OCCURRENCE>>>
    lists;
constexpr size_t LIST_COUNT = std::tuple_size_v<decltype(lists)>;

template <typename Element> std::vector<Element> &list() { return std::get<std::vector<Element>>(lists); }

// The size of every list.
std::array<uint32_t, LIST_COUNT> sizes() {
  return std::apply([](const auto &...l) { return std::array<uint32_t, LIST_COUNT>{uint32_t(l.size())...}; }, lists);
}

// Where the occurrences of each routine begin and end in each list, and
// the routine's place there by the address of its binding record.
struct SPANS {
  const void *routine;
  std::array<uint32_t, LIST_COUNT> first, last;
};
std::vector<SPANS> routine_spans;
HASH_INDEX routine_index;

// The routine found last: the phases mostly go through the routines in the
// order of the walk, so the next one is tried before the index, which is
// made, at its full size, when first needed.
constexpr size_t NONE_YET = SIZE_MAX;
size_t found_last = NONE_YET;

void index_routines() {
  routine_index.reserve(routine_spans.size());
  for (uint32_t k = 0; k < routine_spans.size(); ++k)
    routine_index.at(reinterpret_cast<uintptr_t>(routine_spans[k].routine), k) = k; // the last walk of a key wins
}

// The places of the routines of each module and each type, found by the
// address of its binding record.
struct MODULE_ROUTINES {
  WALKED functions, processes;
};
struct TYPE_ROUTINES {
  WALKED condition, with_functions;
};
std::vector<MODULE_ROUTINES> module_routines;
std::vector<TYPE_ROUTINES> type_routines;
HASH_INDEX module_index, type_index;

// The place of the next routine walked.
uint32_t next_place() { return static_cast<uint32_t>(routine_spans.size()); }

template <typename Routines> const Routines &routines_of(const std::vector<Routines> &all, const HASH_INDEX &index,
                                                         const void *key) {
  const uint32_t *found = index.find(reinterpret_cast<uintptr_t>(key));
  if (found == nullptr) TREE_SELECTION_FAILED(MOLVEN_EVENT_UNEXPECTED_0, __FILE__, __LINE__);
  return all[*found];
}

template <typename Routines> void file_routines(std::vector<Routines> &all, HASH_INDEX &index, const void *key,
                                                const Routines &routines) {
  index.at(reinterpret_cast<uintptr_t>(key), 0) = static_cast<uint32_t>(all.size());
  all.push_back(routines);
}

// The position of the list of ELEMENT among the lists.
template <typename T, typename Tuple> struct index_in;
template <typename T, typename... Rest> struct index_in<T, std::tuple<T, Rest...>> {
  static constexpr size_t value = 0;
};
template <typename T, typename U, typename... Rest> struct index_in<T, std::tuple<U, Rest...>> {
  static constexpr size_t value = 1 + index_in<T, std::tuple<Rest...>>::value;
};
template <typename Element> constexpr size_t index_of() {
  return index_in<std::vector<Element>, decltype(lists)>::value;
}

// The spans of the routine KEY.
const SPANS &spans_of(const void *key) {
  const size_t next = found_last + 1; // the first routine after NONE_YET
  if (next < routine_spans.size() && routine_spans[next].routine == key) {
    found_last = next;
  } else {
    if (routine_index.empty()) index_routines();
    const uint32_t *found = routine_index.find(reinterpret_cast<uintptr_t>(key));
    if (found == nullptr) TREE_SELECTION_FAILED(MOLVEN_EVENT_UNEXPECTED_0, __FILE__, __LINE__);
    found_last = *found;
  }
  return routine_spans[found_last];
}

template <typename Element> LISTED<Element> listed_in(const SPANS &spans) {
  constexpr size_t k = index_of<Element>();
  const Element *data = list<Element>().data();
  return {data + spans.first[k], data + spans.last[k]};
}

template <typename Element> LISTED<Element> listed_of(const void *key) { return listed_in<Element>(spans_of(key)); }

template <typename Kind, typename Node> void note(Kind kind, TREE_REF<Node> node) {
  list<OCCURRENCE<Kind>>().push_back({kind, node.OFFSET()});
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
  for (VARIABLE v : l) BIND_VARIABLE_USE(v);
}

void note_use(EVENT_OPTION e) {
  if (e.TAG == TAG_PRESENT) note(EVENT_OCCURRENCE::USE, e.EVENT);
}

void type_reference(TYPE t) { resolve_type(t, type_references); }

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

void walk(VALUE v);
void walk(PATTERN p);
void walk(INSTRUCTION i);
void walk(BEHAVIOUR b);

template <typename List> void walk_each(List l) {
  for (auto x : l) walk(x);
}

void walk(ARGUMENT_LIST l) {
  for (ARGUMENT a : l) {
    switch (a.TAG) {
    case TAG_A_VALUE: walk(a.A_VALUE.VALUE); break;
    case TAG_A_RESULT: BIND_VARIABLE_USE(a.A_RESULT.VARIABLE); break;
    case TAG_A_VALUE_RESULT: BIND_VARIABLE_USE(a.A_VALUE_RESULT.VARIABLE); break;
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
    if (BIND_NAME_IN_VALUE(v)) note_call(v->V_CALL.FUNCTION, true);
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
    if (BIND_NAME_IN_PATTERN(p)) note_call(p->D_CALL.FUNCTION, true);
    return;
  case TAG_D_AS: BIND_VARIABLE_USE(p->D_AS.VARIABLE); walk(p->D_AS.PATTERN); return;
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
  BEGIN_VARIABLE_SCOPE(block.VARIABLES);
  walk(block.BODY);
  END_VARIABLE_SCOPE(block.VARIABLES);
}

// "case": its values, the types of its variables, then their scope over
// its patterns and branches.
template <typename Case> void walk_case(const Case &c) {
  walk_each(c.VALUES);
  types_of(c.VARIABLES);
  BEGIN_VARIABLE_SCOPE(c.VARIABLES);
  for (PATTERN_LIST_LIST alternatives : c.PATTERNS)
    for (PATTERN_LIST patterns : alternatives) walk_each(patterns);
  walk_each(c.BRANCHES);
  END_VARIABLE_SCOPE(c.VARIABLES);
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
  if (c.RESULT.TAG == TAG_PRESENT) BIND_VARIABLE_USE(c.RESULT.VARIABLE);
  note_actuals(c.JUNCTIONS);
  walk(c.ARGUMENTS);
}

template <typename Assert> void walk_assert(const Assert &a) {
  walk(a.VALUE);
  note_use(a.EXCEPTION);
}

template <typename Assign> void walk_assign(const Assign &a) {
  BIND_VARIABLE_USE(a.VARIABLE);
  walk(a.VALUE);
}

template <typename Assign> void walk_array_assign(const Assign &a) {
  BIND_VARIABLE_USE(a.VARIABLE);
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
    BIND_VARIABLE_USE(b->B_ANY.VARIABLE);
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
  const std::array<uint32_t, LIST_COUNT> first = sizes();
  walk_parts();
  routine_spans.push_back({key, first, sizes()});
}

void walk_function(FUNCTION f) {
  const FUNCTION_BINDING b = f->BINDING;
  const bool generated = b->ORIGIN == ORIGIN_GENERATED;
  routine(b, [b, generated] {
    type_references = generated ? TYPE_REFERENCE::GENERATED_PROFILE : TYPE_REFERENCE::WRITTEN;
    types_of(b->PARAMETERS);
    if (b->RESULT_TYPE.TAG == TAG_PRESENT) type_reference(b->RESULT_TYPE.TYPE);
    type_references = generated ? TYPE_REFERENCE::GENERATED_BODY : TYPE_REFERENCE::WRITTEN;
    ENTER_ROUTINE_VARIABLES(b->PARAMETERS);
    note_parameters(b->EVENTS);
    walk_guarantees(b->REQUIRE);
    walk_guarantees(b->ENSURE);
    walk(b->BODY);
    note_parameters_end(b->EVENTS);
    LEAVE_ROUTINE_VARIABLES(b->PARAMETERS);
    type_references = TYPE_REFERENCE::WRITTEN;
  });
}

void walk_process(PROCESS p) {
  const PROCESS_BINDING b = p->BINDING;
  routine(b, [b] {
    types_of(b->PARAMETERS);
    ENTER_ROUTINE_VARIABLES(b->PARAMETERS);
    note_parameters(b->EVENTS);
    walk_guarantees(b->REQUIRE);
    walk_guarantees(b->ENSURE);
    walk(b->BODY);
    note_parameters_end(b->EVENTS);
    LEAVE_ROUTINE_VARIABLES(b->PARAMETERS);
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
  routines.condition.first = next_place();
  if (b->SCHEME.TAG == TAG_SCHEME_PREDICATE) {
    routine(b, [b] {
      const auto &predicate = b->SCHEME.SCHEME_PREDICATE;
      ENTER_CONDITION_VARIABLE(predicate.VARIABLE);
      walk(predicate.CONDITION);
      LEAVE_CONDITION_VARIABLE(predicate.VARIABLE);
    });
  }
  routines.condition.last = next_place();
  VISIT_ROUTINES(b->CONSTRUCTORS, walk_function);
  routines.with_functions.first = next_place();
  VISIT_ROUTINES(b->WITH_FUNCTIONS, walk_function);
  routines.with_functions.last = next_place();
  file_routines(type_routines, type_index, b, routines);
}

void walk_channel(CHANNEL c) {
  for (VARIABLE_LIST profile : c->BINDING->PROFILES) types_of(profile);
}

} // namespace

void RECORD_OCCURRENCES(void (*resolve)(TYPE reference, TYPE_REFERENCE where)) {
  FORGET_OCCURRENCES();
  resolve_type = resolve;
  try {
    // A few occurrences per name: room taken at once rather than by
    // doubling, which would copy the lists and touch fresh memory each time.
    const size_t room = 4 * static_cast<size_t>(NAME_TABLE.top);
    std::apply([room](auto &...l) { (l.reserve(room), ...); }, lists);
    START_WALK_VARIABLES();
    for (MODULE m : PROGRAM_MODULE_LIST) {
      const MODULE_BINDING b = m->BINDING;
      for (TYPE t : b->TYPES) walk_type(t);
      for (CHANNEL c : b->CHANNELS) walk_channel(c);
      MODULE_ROUTINES routines;
      routines.functions.first = next_place();
      VISIT_ROUTINES(b->FUNCTIONS, walk_function);
      routines.functions.last = routines.processes.first = next_place();
      VISIT_ROUTINES(b->PROCESSES, walk_process);
      routines.processes.last = next_place();
      file_routines(module_routines, module_index, b, routines);
    }
    END_WALK_VARIABLES();
  } catch (const std::bad_alloc &) {
    REPORT_UNLOCATED(MSG_MEMORY_SHORTAGE);
  }
}

template <typename Kind> OCCURRENCES<Kind> OCCURRENCES_OF(FUNCTION_BINDING f) {
  return listed_of<OCCURRENCE<Kind>>(f);
}
template <typename Kind> OCCURRENCES<Kind> OCCURRENCES_OF(PROCESS_BINDING p) {
  return listed_of<OCCURRENCE<Kind>>(p);
}
template <typename Kind> OCCURRENCES<Kind> OCCURRENCES_OF(TYPE_BINDING t) {
  return listed_of<OCCURRENCE<Kind>>(t);
}

WALKED WALKED_FUNCTIONS(MODULE_BINDING m) { return routines_of(module_routines, module_index, m).functions; }
WALKED WALKED_PROCESSES(MODULE_BINDING m) { return routines_of(module_routines, module_index, m).processes; }
WALKED WALKED_CONDITION(TYPE_BINDING t) { return routines_of(type_routines, type_index, t).condition; }
WALKED WALKED_WITH_FUNCTIONS(TYPE_BINDING t) { return routines_of(type_routines, type_index, t).with_functions; }

template <typename Kind> OCCURRENCES<Kind> OCCURRENCES_AT(uint32_t place) {
  return listed_in<OCCURRENCE<Kind>>(routine_spans[place]);
}

LISTED<VARIABLE_MESSAGE> VARIABLE_MESSAGES_OF(FUNCTION_BINDING f) { return listed_of<VARIABLE_MESSAGE>(f); }
LISTED<VARIABLE_MESSAGE> VARIABLE_MESSAGES_OF(PROCESS_BINDING p) { return listed_of<VARIABLE_MESSAGE>(p); }
LISTED<VARIABLE_MESSAGE> VARIABLE_MESSAGES_OF(TYPE_BINDING t) { return listed_of<VARIABLE_MESSAGE>(t); }
bool ANY_VARIABLE_MESSAGES() { return !list<VARIABLE_MESSAGE>().empty(); }

void binding::NOTE_VARIABLE_MESSAGE(VARIABLE variable, VARIABLE earlier) {
  list<VARIABLE_MESSAGE>().push_back({variable, earlier});
}

void FORGET_OCCURRENCES() {
  std::apply([](auto &...l) { (std::decay_t<decltype(l)>().swap(l), ...); }, lists);
  std::vector<SPANS>().swap(routine_spans);
  routine_index.clear();
  std::vector<MODULE_ROUTINES>().swap(module_routines);
  std::vector<TYPE_ROUTINES>().swap(type_routines);
  module_index.clear();
  type_index.clear();
  found_last = NONE_YET;
}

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
