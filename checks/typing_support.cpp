// The typing files' shared services: internal failures, the predefined
// types, the overloads of a name, and the algebra of candidate type sets.
#include "checks/typing_support.h"

#include "expansion_binding/bind.h"
#include "expansion_binding/bind_table.h"

namespace typing {

void impossible(const char *file, int line) {
  MOLVEN_LIB_EVENT_RAISING(MOLVEN_EVENT_UNEXPECTED_0, MOLVEN_LIB_NO_DATA, file, line,
                           MOLVEN_LIB_KIND_RAISE);
}

void library_assertion_failed(int kind) {
  MOLVEN_LIB_EVENT_RAISING(MOLVEN_EVENT_UNEXPECTED_0, MOLVEN_LIB_NO_DATA, GET_FILE_NAME(0), 0,
                           kind);
}

TYPE bool_type() { return GET_BOOL_TYPE(); }
TYPE nat_type() { return GET_NAT_TYPE(); }
TYPE int_type() { return GET_INT_TYPE(); }
TYPE real_type() { return GET_REAL_TYPE(); }
TYPE char_type() { return GET_CHAR_TYPE(); }
TYPE string_type() { return GET_STRING_TYPE(); }

ROUTINE current_routine() {
  ROUTINE r;
  GET_ROUTINE_CONTEXT(r.in_ensure, r.result_type, r.owner_type, r.function);
  return r;
}

FUNCTION_LIST overloads_of(FUNCTION f) { return BIND_TABLE_GET_FUNCTIONS(f->NAME.UPPER); }
FUNCTION_LIST overloads_of_number(uint64_t upper) { return BIND_TABLE_GET_FUNCTIONS(upper); }

FUNCTION_LIST functions_yielding(FUNCTION f, ARGUMENT_LIST a, TYPE t) {
  TYPE_SET ignored;
  return SELECT_FUNCTIONS_BY_PROFILE(overloads_of(f), xJUNCTION_LIST_NIL(), a, false, false,
                                     ignored, single_type_set(t), false);
}

} // namespace typing

using namespace typing;

TYPE_SET EMPTY_TYPE_SET() { return SOME_TYPES(xTYPE_LIST_NIL()); }

bool IS_EMPTY_TYPE_SET(TYPE_SET s) {
  return s.TAG == TAG_SOME_TYPES && s.SOME_TYPES.TYPES->TAG == TAG_NIL;
}

bool TYPE_SET_CONTAINS(TYPE t, TYPE_SET s) {
  switch (s.TAG) {
  case TAG_VOID_TYPE: return false;
  case TAG_ANY_TYPE: return true;
  case TAG_SOME_TYPES: return TYPE_LIST_MEMBER(t, s.SOME_TYPES.TYPES, COMPARISON_SPELLING);
  }
  MOLVEN_LIB_UNREACHEABLE();
}

TYPE_SET TYPE_SET_INTERSECTION(TYPE_SET a, TYPE_SET b) {
  switch (a.TAG) {
  case TAG_VOID_TYPE: return b.TAG == TAG_VOID_TYPE ? a : EMPTY_TYPE_SET();
  case TAG_ANY_TYPE: return b;
  case TAG_SOME_TYPES:
    if (b.TAG == TAG_ANY_TYPE) return a;
    if (b.TAG == TAG_VOID_TYPE) return EMPTY_TYPE_SET();
    return SOME_TYPES(INTERSECT_TYPE_LISTS(types_of(a), types_of(b)));
  }
  MOLVEN_LIB_UNREACHEABLE();
}

TYPE SINGLE_TYPE(TYPE_SET s) {
  if (s.TAG != TAG_SOME_TYPES || !is_single(types_of(s))) return nullptr;
  return types_of(s)->HEAD;
}

TYPE_LIST INTERSECT_TYPE_LISTS(TYPE_LIST l1, TYPE_LIST l2) {
  // L1 itself when all its types are kept, as they mostly are; otherwise
  // the kept types are collected, then put back in L1's order.
  TYPE_LIST l = l1;
  while (l->TAG == TAG_CONS && TYPE_LIST_MEMBER(l->HEAD, l2, COMPARISON_SPELLING)) l = l->TAIL;
  if (l->TAG == TAG_NIL) return l1;
  TYPE_LIST kept = xTYPE_LIST_NIL();
  for (l = l1; l->TAG == TAG_CONS; l = l->TAIL)
    if (TYPE_LIST_MEMBER(l->HEAD, l2, COMPARISON_SPELLING)) kept = xTYPE_LIST_CONS(l->HEAD, kept);
  return TYPE_LIST_REVERSE(kept);
}

TYPE_LIST INSERT_TYPE_BY_SPELLING(TYPE t, TYPE_LIST l) {
  return TYPE_LIST_INSERT(t, l, COMPARISON_SPELLING);
}
