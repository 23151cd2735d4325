// Routine profile comparison (see the header).
#include "expansion_binding/profile_comparison.h"

#include "tree/array_constructor.h"

namespace {

bool same_type_name(TYPE a, TYPE b) { return a->NAME.UPPER == b->NAME.UPPER; }

// P holds exactly COUNT parameters of a mode compatible with "in" and of
// ELEMENT's type name, as an array's constructor will have.
bool all_in_of_type(VARIABLE_LIST p, uint64_t count, TYPE element) {
  for (; p->TAG == TAG_CONS; p = p->TAIL, --count) {
    const VARIABLE_BINDING x = p->HEAD->BINDING;
    if (count == 0 || !COMPATIBLE_MODES(x->MODE, MODE_IN) || !same_type_name(x->TYPE, element)) return false;
  }
  return count == 0;
}

// The parameters of A and B have the same profile; those of an array's
// constructor that are not made yet (tree/array_constructor.h) are compared
// without being made.
bool same_parameters(FUNCTION_BINDING a, FUNCTION_BINDING b) {
  TYPE e, f;
  const uint64_t m = PENDING_PARAMETERS(a, e), n = PENDING_PARAMETERS(b, f);
  if (m != 0 && n != 0) return m == n && same_type_name(e, f);
  if (m != 0) return all_in_of_type(b->PARAMETERS, m, e);
  if (n != 0) return all_in_of_type(a->PARAMETERS, n, f);
  return SAME_PARAMETER_PROFILE(a->PARAMETERS, b->PARAMETERS);
}

} // namespace

bool COMPATIBLE_MODES(MODE m, MODE n) {
  if (IS_IN_MODE(m)) return IS_IN_MODE(n);
  if (IS_OUT_MODE(m)) return IS_OUT_MODE(n);
  return m == n;
}

bool SAME_PARAMETER_PROFILE(VARIABLE_LIST p, VARIABLE_LIST q) {
  for (; p->TAG == TAG_CONS && q->TAG == TAG_CONS; p = p->TAIL, q = q->TAIL) {
    const VARIABLE_BINDING x = p->HEAD->BINDING, y = q->HEAD->BINDING;
    if (!COMPATIBLE_MODES(x->MODE, y->MODE) || !same_type_name(x->TYPE, y->TYPE)) return false;
  }
  return p->TAG == q->TAG; // both ended
}

bool SAME_RESULT_TYPE(TYPE_OPTION r, TYPE_OPTION s) {
  if (r.TAG != s.TAG) return false;
  return r.TAG == TAG_ABSENT || same_type_name(r.TYPE, s.TYPE);
}

bool SAME_EVENT_COUNT(EVENT_LIST e, EVENT_LIST f) {
  for (; e->TAG == TAG_CONS && f->TAG == TAG_CONS; e = e->TAIL, f = f->TAIL) {
  }
  return e->TAG == f->TAG;
}

bool IS_SAME_PROFILE(FUNCTION_BINDING a, FUNCTION_BINDING b) {
  return same_parameters(a, b) && SAME_RESULT_TYPE(a->RESULT_TYPE, b->RESULT_TYPE) &&
         SAME_EVENT_COUNT(a->EVENTS, b->EVENTS);
}
