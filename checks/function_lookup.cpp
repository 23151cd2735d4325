// Lookups of a function by identifier number.
#include "checks/function_lookup.h"

FUNCTION_OPTION FIND_FUNCTION_BY_NUMBER(FUNCTION_LIST l, uint64_t n) {
  // Any tag other than TAG_CONS ends the walk, so an empty list goes straight to the absent
  // result.
  for (; l->TAG == TAG_CONS; l = l->TAIL) {
    if (l->HEAD->NAME.UPPER == n) return PRESENT_FUNCTION(l->HEAD);
  }
  return ABSENT_FUNCTION();
}

bool HAS_TYPE_FUNCTION(TYPE t, uint64_t n) {
  return FIND_FUNCTION_BY_NUMBER(t->BINDING->TYPE_FUNCTIONS, n).TAG == TAG_PRESENT;
}
