// Routine profile comparison (see the header).
#include "expansion_binding/profile_comparison.h"

namespace {

bool same_type_name(TYPE a, TYPE b) { return a->NAME.UPPER == b->NAME.UPPER; }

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
  return SAME_PARAMETER_PROFILE(a->PARAMETERS, b->PARAMETERS) &&
         SAME_RESULT_TYPE(a->RESULT_TYPE, b->RESULT_TYPE) && SAME_EVENT_COUNT(a->EVENTS, b->EVENTS);
}
