// The constructors of scheme types.
//
// Lists, sorted lists, sets, ranges and predicate types take the
// constructors of their library's type KDR_T1, copied with KDR_T1 replaced
// by the user's type and KDR_T2 by its element or base type, each named at
// the user's declaration (message 78 when the library has no type).  An
// array [K1 .. K2] of E gets one constructor named like the type, with one
// parameter X_K1, ..., X_K2 of type E per index (message 91 for an empty
// range), made only when asked for, so that a type costs its text whatever
// its number of elements.  For every kind but arrays, a "with" entry that names a
// constructor gives it its pragmas (or is useless: warning 58) and leaves
// the type's "with" lists, which from then on hold functions only: no
// library function has a constructor's name, so such an entry would
// otherwise stay unbound.
#include "expansion_binding/expand.h"
#include "base/messages.h"
#include "front_end/build_tree.h"

namespace {

// The library's constructors for T; message 78 (which ends the run) when
// the library declares no type.
FUNCTION_LIST library_constructors(TYPE t) {
  const TYPE_OPTION library_type = GET_SCHEME_TYPE(t);
  if (library_type.TAG != TAG_PRESENT) REPORT(MSG_MISSING_SCHEME_TYPE, t->NAME.LOCATION);
  return INSTANTIATE_FUNCTIONS(library_type.TYPE->BINDING->CONSTRUCTORS, t,
                               KDR_T2_SUBSTITUTE(t), t->NAME.LOCATION);
}

// The pragmas of a "with" entry named like a constructor go to it.
void attach_constructor_pragmas(FUNCTION_LIST constructors, TYPE t) {
  TYPE_BINDING b = t->BINDING;
  for (FUNCTION c : constructors) {
    const WITH_ENTRY entry = FIND_WITH_ENTRY(c, b->WITH_FUNCTIONS, b->WITH_PRAGMAS);
    if (entry.FUNCTION.TAG != TAG_PRESENT) continue;
    if (entry.PRAGMAS->TAG == TAG_NIL) {
      FUNCTION f = entry.FUNCTION.FUNCTION;
      REPORT(MSG_USELESS_WITH_CLAUSE, f->NAME.LOCATION, SPELLING_TEXT(f->NAME), "type", SPELLING_TEXT(t->NAME));
    } else {
      c->BINDING->PRAGMAS = APPEND_PRAGMA_LISTS(c->BINDING->PRAGMAS, entry.PRAGMAS);
    }
  }
}

// The library's constructors, and the "with" entries named like them
// settled.
void instantiate_library_constructors(TYPE t) {
  TYPE_BINDING b = t->BINDING;
  b->CONSTRUCTORS = library_constructors(t);
  attach_constructor_pragmas(b->CONSTRUCTORS, t);
  // The entries named like some constructor leave both "with" lists.
  REMOVE_WITH_ENTRIES(b, [b](FUNCTION f) { return FUNCTION_LIST_MEMBER(f, b->CONSTRUCTORS, COMPARISON_SPELLING); });
}

// array [K1 .. K2] of E: the constructor T (X_K1 : E, ..., X_K2 : E) : T,
// made without its parameters, which are made when a phase first asks for
// them (tree/array_constructor.h); its result type, a record named like T
// at T's location, is bound to T at once, which tells it apart.
void instantiate_array_type(TYPE t) {
  TYPE_BINDING b = t->BINDING;
  const auto &scheme = b->SCHEME.SCHEME_ARRAY;
  const uint32_t low = NATURAL_CONSTANT_VALUE(scheme.LOWER);
  const uint32_t high = NATURAL_CONSTANT_VALUE(scheme.UPPER);
  const SOURCE_LOCATION location = t->NAME.LOCATION;
  if (high < low) {
    REPORT(MSG_EMPTY_ARRAY_RANGE, location, SPELLING_TEXT(t->NAME));
    return;
  }
  const TYPE result = xTYPE(SPELLING(t->NAME.TEXT, t->NAME.UPPER, location), b);
  FUNCTION constructor = xFUNCTION(t->NAME, nullptr);
  SET_FUNCTION_BINDING(constructor, MAKE_FUNCTION_BINDING(xVARIABLE_LIST_NIL(), PRESENT_TYPE(result),
                                                          xEVENT_LIST_NIL(), xI_NULL(location), true,
                                                          xPRAGMA_LIST_NIL()));
  b->CONSTRUCTORS = xFUNCTION_LIST_CONS(constructor, xFUNCTION_LIST_NIL());
}

void instantiate_scheme_type(TYPE t) {
  TYPE_BINDING b = t->BINDING;
  switch (b->SCHEME.TAG) {
  case TAG_SCHEME_GENERAL: return;
  case TAG_SCHEME_LIST:
  case TAG_SCHEME_SORTED_LIST:
  case TAG_SCHEME_SET:
  case TAG_SCHEME_RANGE:
  case TAG_SCHEME_PREDICATE: instantiate_library_constructors(t); return;
  case TAG_SCHEME_ARRAY: instantiate_array_type(t); return;
  }
  MOLVEN_LIB_UNREACHEABLE();
}

} // namespace

void INSTANTIATE_SCHEME_TYPES(TYPE_LIST types) {
  for (TYPE t : types) instantiate_scheme_type(t);
}
