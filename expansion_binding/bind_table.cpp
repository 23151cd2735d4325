// The binding table, the counter, the mark table and the routine context
// (see the header).
//
// A slot keeps its list as an untyped cell address together with the kind
// the table was last reset for; each operation names its kind, which must be
// the table's current one, and turns the address back into that kind's
// list.  The cells are the tree's ordinary list cells: a push allocates one
// and a pop only moves to the tail.
#include "expansion_binding/bind_table.h"

#include <algorithm>
#include <new>
#include <stdexcept>
#include <vector>

#include "expansion_binding/bind_support.h"

using namespace binding;

namespace {

enum class SLOT_KIND : uint8_t { NONE, TYPE, CHANNEL, VARIABLE, EVENT, LOOP, PROCESS, FUNCTION };

struct SLOT {
  uint32_t bindings; // the reference of a list cell of the current kind
  uint32_t level;
};

// State of the whole run, shared by several phases (see the header):
// BIND_TABLE with the kind it was last reset for, from BIND_TABLE_ALLOCATE
// to BIND_TABLE_FREE (binding, then the checks that declare names again);
std::vector<SLOT> table;
SLOT_KIND current_kind = SLOT_KIND::NONE;
uint32_t current_empty = 0; // the empty list of the current kind

// BINDING_COUNTER, reset by each binding phase that numbers;
uint32_t binding_counter = 0;

// MARK_TABLE, allocated and freed by each check that marks names;
std::vector<uint8_t> mark_table;

// the routine context that type checking and the argument checks set
// before each routine they type and read inside it.
struct ROUTINE_CONTEXT {
  bool in_ensure = false;
  TYPE_OPTION result_type = ABSENT_TYPE();
  TYPE_OPTION owner_type = ABSENT_TYPE();
  FUNCTION_OPTION function = ABSENT_FUNCTION();
} routine_context;

[[noreturn]] void memory_shortage() {
  REPORT_UNLOCATED(MSG_MEMORY_SHORTAGE); // stops the run
  MOLVEN_LIB_UNREACHEABLE();
}

// The names that binding looks up by their text, interned before the tables
// are sized so that their numbers fall inside.
void intern_names_looked_up_by_text() {
  for (const char *name : {"BOOL", "NAT", "INT", "REAL", "CHAR", "STRING", "NONE", "EXIT", "I",
                           "UNEXPECTED", "AND THEN", "OR ELSE"})
    SAVE_UPPER_CASE_NAME(name);
}

// At least COUNT, and every name interned so far.
uint64_t table_size(uint64_t count) {
  intern_names_looked_up_by_text();
  return std::max<uint64_t>(count, static_cast<uint64_t>(NAME_TABLE.top));
}

// Resizes V to SIZE elements of value FILL; message 190 on failure.
template <typename T> void resize(std::vector<T> &v, uint64_t size, const T &fill) {
  try {
    v.resize(size, fill);
  } catch (const std::bad_alloc &) {
    memory_shortage();
  } catch (const std::length_error &) {
    memory_shortage();
  }
}

void check_kind(SLOT_KIND kind) {
  if (kind != current_kind) TREE_SELECTION_FAILED(MOLVEN_EVENT_UNEXPECTED_0, __FILE__, __LINE__);
}

void reset(SLOT_KIND kind, uint32_t empty) {
  current_kind = kind;
  current_empty = empty;
  std::fill(table.begin(), table.end(), SLOT{empty, 0});
}

// The slot of N for a push; a number beyond the table extends it.
SLOT &slot_for_push(SLOT_KIND kind, uint64_t n) {
  check_kind(kind);
  if (n >= table.size()) resize(table, n + 1, SLOT{current_empty, 0});
  return table[n];
}

// The slot of N for reading, or null beyond the table (nothing pushed yet).
SLOT *slot_for_reading(SLOT_KIND kind, uint64_t n) {
  check_kind(kind);
  return n < table.size() ? &table[n] : nullptr;
}

template <typename List> List list_of(const SLOT &s) { return List::AT(s.bindings); }

template <typename List, typename Entity>
void push(SLOT_KIND kind, List (*cons)(Entity, List), uint64_t n, Entity x, uint32_t level) {
  SLOT &s = slot_for_push(kind, n);
  s.bindings = cons(x, list_of<List>(s)).OFFSET();
  s.level = level;
}

template <typename List, typename Entity>
bool lookup(SLOT_KIND kind, uint64_t n, Entity &x, uint32_t &level) {
  const SLOT *s = slot_for_reading(kind, n);
  level = s != nullptr ? s->level : 0;
  if (s == nullptr) return false;
  const List l = list_of<List>(*s);
  if (l->TAG != TAG_CONS) return false;
  x = l->HEAD;
  return true;
}

template <typename List> void pop(SLOT_KIND kind, uint64_t n) {
  SLOT *s = slot_for_reading(kind, n);
  if (s == nullptr) return;
  const List l = list_of<List>(*s);
  if (l->TAG != TAG_CONS) return;
  s->bindings = l->TAIL.OFFSET();
  s->level = 0;
}

// The mark of number N: 0 beyond the table, where nothing was set yet.
uint8_t get_mark(uint64_t n) { return n < mark_table.size() ? mark_table[n] : 0; }

// Sets the mark of number N, extending the table when N is beyond it.
void set_mark(uint64_t n, uint8_t b) {
  if (n >= mark_table.size()) resize(mark_table, n + 1, uint8_t{0});
  mark_table[n] = b;
}

} // namespace

// ---------------------------------------------------------- table life

void BIND_TABLE_ALLOCATE(uint64_t count) {
  table.clear();
  current_kind = SLOT_KIND::NONE;
  resize(table, table_size(count), SLOT{0, 0});
}

void BIND_TABLE_FREE() {
  std::vector<SLOT>().swap(table);
  current_kind = SLOT_KIND::NONE;
  current_empty = 0;
}

uint64_t BIND_TABLE_SIZE() { return table.size(); }

void BIND_TABLE_RESET_TYPES() { reset(SLOT_KIND::TYPE, xTYPE_LIST_NIL().OFFSET()); }
void BIND_TABLE_RESET_CHANNELS() { reset(SLOT_KIND::CHANNEL, xCHANNEL_LIST_NIL().OFFSET()); }
void BIND_TABLE_RESET_VARIABLES() { reset(SLOT_KIND::VARIABLE, xVARIABLE_LIST_NIL().OFFSET()); }
void BIND_TABLE_RESET_EVENTS() { reset(SLOT_KIND::EVENT, xEVENT_LIST_NIL().OFFSET()); }
void BIND_TABLE_RESET_LOOPS() { reset(SLOT_KIND::LOOP, xLOOP_LIST_NIL().OFFSET()); }
void BIND_TABLE_RESET_PROCESSES() { reset(SLOT_KIND::PROCESS, xPROCESS_LIST_NIL().OFFSET()); }
void BIND_TABLE_RESET_FUNCTIONS() { reset(SLOT_KIND::FUNCTION, xFUNCTION_LIST_NIL().OFFSET()); }

// ---------------------------------------------------- one slot, by kind

void BIND_TABLE_PUSH_TYPE(uint64_t n, TYPE x, uint32_t level) {
  push(SLOT_KIND::TYPE, xTYPE_LIST_CONS, n, x, level);
}
void BIND_TABLE_PUSH_CHANNEL(uint64_t n, CHANNEL x, uint32_t level) {
  push(SLOT_KIND::CHANNEL, xCHANNEL_LIST_CONS, n, x, level);
}
void BIND_TABLE_PUSH_VARIABLE(uint64_t n, VARIABLE x, uint32_t level) {
  push(SLOT_KIND::VARIABLE, xVARIABLE_LIST_CONS, n, x, level);
}
void BIND_TABLE_PUSH_EVENT(uint64_t n, EVENT x, uint32_t level) {
  push(SLOT_KIND::EVENT, xEVENT_LIST_CONS, n, x, level);
}
void BIND_TABLE_PUSH_LOOP(uint64_t n, LOOP x, uint32_t level) {
  push(SLOT_KIND::LOOP, xLOOP_LIST_CONS, n, x, level);
}
void BIND_TABLE_PUSH_PROCESS(uint64_t n, PROCESS x, uint32_t level) {
  push(SLOT_KIND::PROCESS, xPROCESS_LIST_CONS, n, x, level);
}
void BIND_TABLE_PUSH_FUNCTION(uint64_t n, FUNCTION x, uint32_t level) {
  push(SLOT_KIND::FUNCTION, xFUNCTION_LIST_CONS, n, x, level);
}

bool BIND_TABLE_LOOKUP_TYPE(uint64_t n, TYPE &x, uint32_t &level) {
  return lookup<TYPE_LIST>(SLOT_KIND::TYPE, n, x, level);
}
bool BIND_TABLE_LOOKUP_CHANNEL(uint64_t n, CHANNEL &x, uint32_t &level) {
  return lookup<CHANNEL_LIST>(SLOT_KIND::CHANNEL, n, x, level);
}
bool BIND_TABLE_LOOKUP_VARIABLE(uint64_t n, VARIABLE &x, uint32_t &level) {
  return lookup<VARIABLE_LIST>(SLOT_KIND::VARIABLE, n, x, level);
}
bool BIND_TABLE_LOOKUP_EVENT(uint64_t n, EVENT &x, uint32_t &level) {
  return lookup<EVENT_LIST>(SLOT_KIND::EVENT, n, x, level);
}
bool BIND_TABLE_LOOKUP_LOOP(uint64_t n, LOOP &x, uint32_t &level) {
  return lookup<LOOP_LIST>(SLOT_KIND::LOOP, n, x, level);
}
bool BIND_TABLE_LOOKUP_PROCESS(uint64_t n, PROCESS &x, uint32_t &level) {
  return lookup<PROCESS_LIST>(SLOT_KIND::PROCESS, n, x, level);
}
bool BIND_TABLE_LOOKUP_FUNCTION(uint64_t n, FUNCTION &x, uint32_t &level) {
  return lookup<FUNCTION_LIST>(SLOT_KIND::FUNCTION, n, x, level);
}

void BIND_TABLE_POP_VARIABLE(uint64_t n) { pop<VARIABLE_LIST>(SLOT_KIND::VARIABLE, n); }
void BIND_TABLE_POP_EVENT(uint64_t n) { pop<EVENT_LIST>(SLOT_KIND::EVENT, n); }
void BIND_TABLE_POP_LOOP(uint64_t n) { pop<LOOP_LIST>(SLOT_KIND::LOOP, n); }

FUNCTION_LIST BIND_TABLE_GET_FUNCTIONS(uint64_t n) {
  const SLOT *s = slot_for_reading(SLOT_KIND::FUNCTION, n);
  return s != nullptr ? list_of<FUNCTION_LIST>(*s) : xFUNCTION_LIST_NIL();
}

// ------------------------------------------------------------ numbering

void RESET_BINDING_COUNTER() { binding_counter = 0; }

uint32_t TAKE_BINDING_NUMBER() { return binding_counter++; }

// ------------------------------------------------------------ mark table

void MARK_TABLE_ALLOCATE(uint32_t count) {
  mark_table.clear();
  resize(mark_table, table_size(count), uint8_t{0});
}

void MARK_TABLE_FREE() { std::vector<uint8_t>().swap(mark_table); }

uint8_t GET_VARIABLE_MARK(VARIABLE v) { return get_mark(v->NAME.UPPER); }
void SET_VARIABLE_MARK(VARIABLE v, uint8_t b) { set_mark(v->NAME.UPPER, b); }
uint8_t GET_EVENT_MARK(EVENT e) { return get_mark(e->NAME.UPPER); }
void SET_EVENT_MARK(EVENT e, uint8_t b) { set_mark(e->NAME.UPPER, b); }

// ------------------------------------------------------- routine context

void SET_ROUTINE_CONTEXT(bool in_ensure, TYPE_OPTION result_type, TYPE_OPTION owner_type,
                         FUNCTION_OPTION function) {
  routine_context = {in_ensure, result_type, owner_type, function};
}

void GET_ROUTINE_CONTEXT(bool &in_ensure, TYPE_OPTION &result_type, TYPE_OPTION &owner_type,
                         FUNCTION_OPTION &function) {
  in_ensure = routine_context.in_ensure;
  result_type = routine_context.result_type;
  owner_type = routine_context.owner_type;
  function = routine_context.function;
}
