// The operations a type gets from its scheme library.
//
// For each type of a module, in order: its own "with" clause is checked;
// the module clause's entries that the type's library declares join the
// type's entries (in front, at the type's location); GET and SET become
// flags; an entry whose name the library overloads n times is followed by
// n - 1 more of that name; the auxiliary operations its kind always needs
// are added in front (lists: INSERT, and KDR_REVAPPEND when APPEND, DELETE,
// REMOVE or UNION is asked for; sorted lists and sets: INSERT and
// KDR_REVAPPEND; ranges and predicate types: the conversions KDR_T1 and
// KDR_T2).  Then every entry is bound to a copy of its library function
// (the k-th entry of a group to the k-th overload), KDR_T1 and KDR_T2
// replaced by the type and its element or base type, and its pragmas are
// checked; the C names of the further entries of a group are made distinct
// by the prefix "MOLVEN_DUP_".  Last, an array of two elements or more
// gets its fill function, named like the type.
//
// Resulting order of WITH_FUNCTIONS: auxiliaries, module entries, own
// entries (each followed by its group), the fill function.  WITH_PRAGMAS
// stays parallel to it, the fill function excepted.
#include <cstring>
#include <string>

#include "expansion_binding/expand.h"
#include "front_end/build_tree.h"

namespace {

bool named(FUNCTION f, uint64_t name) { return f->NAME.UPPER == name; }

bool has_entry_named(FUNCTION_LIST wf, FUNCTION f) { return FUNCTION_LIST_MEMBER(f, wf, COMPARISON_SPELLING); }

void push_front(TYPE_BINDING b, FUNCTION f, PRAGMA_LIST pragmas) {
  b->WITH_FUNCTIONS = xFUNCTION_LIST_CONS(f, b->WITH_FUNCTIONS);
  b->WITH_PRAGMAS = xPRAGMA_LIST_LIST_CONS(pragmas, b->WITH_PRAGMAS);
}

// The module clause's entries that T's library declares and T does not
// have yet, in front, at T's location; MW is the clause reversed, so they
// come out in the clause's order.
void add_module_with_functions(TYPE t, FUNCTION_LIST mw) {
  TYPE_BINDING b = t->BINDING;
  const FUNCTION_LIST library = GET_SCHEME_FUNCTIONS(t);
  for (FUNCTION f : mw) {
    if (!has_entry_named(library, f) || has_entry_named(b->WITH_FUNCTIONS, f)) continue;
    FUNCTION copy = COPY_FUNCTION(f);
    copy->NAME.LOCATION = t->NAME.LOCATION;
    push_front(b, copy, xPRAGMA_LIST_NIL());
  }
}

void add_module_get_set(TYPE_BINDING b, FUNCTION_LIST mw) {
  for (FUNCTION f : mw) {
    if (named(f, NAME_GET())) b->WITH_GET = true;
    if (named(f, NAME_SET())) b->WITH_SET = true;
  }
}

// Each entry whose name the library overloads n times gets n - 1 followers
// of its name, location and pragma list.
void duplicate_overloaded_entries(TYPE t) {
  const FUNCTION_LIST library = GET_SCHEME_FUNCTIONS(t);
  FUNCTION_LIST wf = t->BINDING->WITH_FUNCTIONS;
  PRAGMA_LIST_LIST wp = t->BINDING->WITH_PRAGMAS;
  for (; wf->TAG == TAG_CONS; wf = wf->TAIL, wp = wp->TAIL) {
    if (wp->TAG != TAG_CONS) SCHEME_ASSERTION_FAILED();
    for (uint32_t count = COUNT_FUNCTIONS_NAMED(wf->HEAD, library); count > 1; --count) {
      wf->TAIL = xFUNCTION_LIST_CONS(xFUNCTION(wf->HEAD->NAME, nullptr), wf->TAIL);
      wf = wf->TAIL;
      wp->TAIL = xPRAGMA_LIST_LIST_CONS(wp->HEAD, wp->TAIL);
      wp = wp->TAIL;
    }
  }
}

// An auxiliary operation, unless T has an entry of its name; the library
// must declare it once.
void add_with_function(TYPE t, FUNCTION f) {
  if (COUNT_FUNCTIONS_NAMED(f, GET_SCHEME_FUNCTIONS(t)) != 1) SCHEME_ASSERTION_FAILED();
  if (has_entry_named(t->BINDING->WITH_FUNCTIONS, f)) return;
  push_front(t->BINDING, COPY_FUNCTION(f), xPRAGMA_LIST_NIL());
}

void add_auxiliary_functions(TYPE t) {
  const FUNCTION_LIST wf = t->BINDING->WITH_FUNCTIONS;
  switch (t->BINDING->SCHEME.TAG) {
  case TAG_SCHEME_GENERAL:
  case TAG_SCHEME_ARRAY: return;
  case TAG_SCHEME_LIST:
    add_with_function(t, GET_INSERT_FUNCTION());
    if (FUNCTION_LIST_HAS_NAME("APPEND", wf) || FUNCTION_LIST_HAS_NAME("DELETE", wf) ||
        FUNCTION_LIST_HAS_NAME("REMOVE", wf) || FUNCTION_LIST_HAS_NAME("UNION", wf)) {
      add_with_function(t, GET_KDR_REVAPPEND_FUNCTION());
    }
    return;
  case TAG_SCHEME_SORTED_LIST:
  case TAG_SCHEME_SET:
    add_with_function(t, GET_INSERT_FUNCTION());
    add_with_function(t, GET_KDR_REVAPPEND_FUNCTION());
    return;
  case TAG_SCHEME_RANGE:
  case TAG_SCHEME_PREDICATE:
    add_with_function(t, GET_KDR_T1_FUNCTION());
    add_with_function(t, GET_KDR_T2_FUNCTION());
    return;
  }
  MOLVEN_LIB_UNREACHEABLE();
}

// "MOLVEN_DUP_" for the second entry of a group, "MOLVEN_DUP_<I-1>_" for
// the (I+1)-th, before every C name of "!implementedby"; the list comes
// out reversed.
PRAGMA_LIST prefix_duplicate_c_names(PRAGMA_LIST pragmas, uint32_t i) {
  if (i == 0) SCHEME_ASSERTION_FAILED();
  const std::string prefix = i == 1 ? "MOLVEN_DUP_" : "MOLVEN_DUP_" + std::to_string(i - 1) + "_";
  PRAGMA_LIST result = xPRAGMA_LIST_NIL();
  for (PRAGMA p : pragmas) {
    if (p.TAG == TAG_PRAGMA_IMPLEMENTEDBY && (p.PRAGMA_IMPLEMENTEDBY.LANGUAGE.TAG == TAG_LANGUAGE_C ||
                                              p.PRAGMA_IMPLEMENTEDBY.LANGUAGE.TAG == TAG_LANGUAGE_DEFAULT_C)) {
      const std::string name = prefix + p.PRAGMA_IMPLEMENTEDBY.NAME;
      p = PRAGMA_IMPLEMENTEDBY(p.PRAGMA_IMPLEMENTEDBY.LANGUAGE, TREE_TEXT(name.data(), name.size()), p.PRAGMA_IMPLEMENTEDBY.LOCATION);
    }
    result = xPRAGMA_LIST_CONS(p, result);
  }
  return result;
}

// F named KDR_T1 (KDR_T2) takes the upper-case name of T (of its element
// or base type), at its own location.
void rename_conversion(FUNCTION f, TYPE t) {
  TYPE target = named(f, GET_KDR_T1_FUNCTION()->NAME.UPPER)   ? t
                : named(f, GET_KDR_T2_FUNCTION()->NAME.UPPER) ? KDR_T2_SUBSTITUTE(t)
                                                               : nullptr;
  if (target != nullptr) f->NAME = MAKE_SPELLING(NAME_TEXT(target->NAME.UPPER), f->NAME.LOCATION);
}

// Binds F to a copy of the I-th library function of its name.
void instantiate_scheme_function(FUNCTION f, PRAGMA_LIST pragmas, TYPE t, uint32_t i) {
  const FUNCTION_OPTION s = NTH_FUNCTION_NAMED(f, GET_SCHEME_FUNCTIONS(t), i);
  if (s.TAG != TAG_PRESENT) return;
  FUNCTION_BINDING library = s.FUNCTION->BINDING;
  TYPE e = KDR_T2_SUBSTITUTE(t);
  VARIABLE_LIST parameters = INSTANTIATE_VARIABLES(library->PARAMETERS, t, e);
  TYPE_OPTION result = INSTANTIATE_TYPE_OPTION(library->RESULT_TYPE, t, e);
  GUARANTEE_LIST require = INSTANTIATE_GUARANTEES(library->REQUIRE, t, e);
  GUARANTEE_LIST ensure = INSTANTIATE_GUARANTEES(library->ENSURE, t, e);
  INSTRUCTION body = INSTANTIATE_INSTRUCTION(library->BODY, t, e);
  SET_FUNCTION_BINDING(
      f, xFUNCTION_BINDING(parameters, result, INSTANTIATE_EVENTS(library->EVENTS), require, ensure, body,
                           library->CONSTRUCTOR, ORIGIN_GENERATED, APPEND_PRAGMA_LISTS(library->PRAGMAS, pragmas),
                           library->EXTERNAL || t->BINDING->EXTERNAL, library->IMPLEMENTED_BY, library->NUMBER,
                           library->BOUND, library->ASSIGNED_AT_RETURN));
  rename_conversion(f, t);
}

void instantiate_with_entry(FUNCTION f, PRAGMA_LIST pragmas, TYPE t, uint32_t n, uint32_t i) {
  if (i >= n) SCHEME_ASSERTION_FAILED();
  instantiate_scheme_function(f, pragmas, t, i);
  if (f->BINDING == nullptr) return;
  if (i != 0) f->BINDING->PRAGMAS = prefix_duplicate_c_names(f->BINDING->PRAGMAS, i);
  const bool external = t->BINDING->EXTERNAL;
  CHECK_FUNCTION_PRAGMAS(f, external, external && f->NAME.LOCATION == t->NAME.LOCATION);
}

// The k-th entry of each group of same-named entries takes the k-th
// library function of that name; an entry the library does not declare
// (already refused by message 57) stays unbound.
void instantiate_with_functions(TYPE t) {
  const FUNCTION_LIST library = GET_SCHEME_FUNCTIONS(t);
  FUNCTION_LIST wf = t->BINDING->WITH_FUNCTIONS;
  PRAGMA_LIST_LIST wp = t->BINDING->WITH_PRAGMAS;
  while (wf->TAG == TAG_CONS) {
    if (wp->TAG != TAG_CONS) SCHEME_ASSERTION_FAILED();
    FUNCTION first = wf->HEAD;
    const uint32_t n = COUNT_FUNCTIONS_NAMED(first, library);
    for (uint32_t i = 0; i < n; ++i) {
      if (wf->TAG != TAG_CONS || wp->TAG != TAG_CONS || wf->HEAD->NAME.UPPER != first->NAME.UPPER) {
        SCHEME_ASSERTION_FAILED();
      }
      instantiate_with_entry(wf->HEAD, wp->HEAD, t, n, i);
      if (i + 1 < n) wf = wf->TAIL, wp = wp->TAIL;
    }
    wf = wf->TAIL;
    wp = wp->TAIL;
  }
}

// array [K1 .. K2] of E with K1 < K2: the fill function T (X : E) : T.
void add_fill_function(TYPE t) {
  const auto &scheme = t->BINDING->SCHEME.SCHEME_ARRAY;
  if (NATURAL_CONSTANT_VALUE(scheme.LOWER) >= NATURAL_CONSTANT_VALUE(scheme.UPPER)) return;
  const SOURCE_LOCATION location = t->NAME.LOCATION;
  VARIABLE x = xVARIABLE(MAKE_SPELLING("X", location), nullptr);
  SET_VARIABLE_BINDING(x, xVARIABLE_BINDING(MODE_IN, scheme.TYPE, false, 0));
  TYPE result = xTYPE(SPELLING(t->NAME.TEXT, t->NAME.UPPER, location), nullptr);
  FUNCTION fill = xFUNCTION(SPELLING(t->NAME.TEXT, t->NAME.UPPER, location), nullptr);
  SET_FUNCTION_BINDING(fill, MAKE_FUNCTION_BINDING(xVARIABLE_LIST_CONS(x, xVARIABLE_LIST_NIL()),
                                                   PRESENT_TYPE(result), xEVENT_LIST_NIL(), xI_NULL(location),
                                                   false, xPRAGMA_LIST_NIL()));
  APPEND_TYPE_FUNCTIONS(t->BINDING, xFUNCTION_LIST_CONS(fill, xFUNCTION_LIST_NIL()));
}

void expand_type_functions(TYPE t, FUNCTION_LIST mw) {
  TYPE_BINDING b = t->BINDING;
  CHECK_TYPE_WITH_CLAUSE(b->WITH_FUNCTIONS, b->WITH_PRAGMAS, mw, t);
  if (mw->TAG == TAG_CONS) {
    add_module_with_functions(t, mw);
    add_module_get_set(b, mw);
  }
  EXTRACT_GET_SET(t);
  if (b->ORIGIN != ORIGIN_PREDEFINED) duplicate_overloaded_entries(t);
  add_auxiliary_functions(t);
  instantiate_with_functions(t);
  if (b->SCHEME.TAG == TAG_SCHEME_ARRAY) add_fill_function(t);
}

} // namespace

void EXPAND_SCHEME_FUNCTIONS(TYPE_LIST types, FUNCTION_LIST mw) {
  for (TYPE t : types) expand_type_functions(t, mw);
}
