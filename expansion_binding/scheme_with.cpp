// The checks of "with" clauses, and GET and SET.
//
// A "with" clause asks for operations of a type's scheme library: in a
// module header (`module M with F, G is`) for every type of the module, at
// the end of a type declaration for that type, each entry with its own
// pragmas.  GET and SET are no library functions: they allow field access
// and update on the type's values and become the flags WITH_GET and
// WITH_SET.  Messages: 57 (unknown function), 58 (useless entry), 59 (an
// entry repeated, once per occurrence but the last), 61 (a type entry that
// the module clause makes redundant).  Names are compared in upper case and
// printed as written.
#include "expansion_binding/expand.h"
#include "base/messages.h"

namespace {

bool named(FUNCTION f, uint64_t name) { return f->NAME.UPPER == name; }

bool is_get_or_set(FUNCTION f) { return named(f, NAME_GET()) || named(f, NAME_SET()); }

bool names_function(FUNCTION_LIST l, FUNCTION f) { return FUNCTION_LIST_MEMBER(f, l, COMPARISON_SPELLING); }

// F's name occurs again after it.
bool is_repeated(FUNCTION_LIST l) { return names_function(l->TAIL, l->HEAD); }

// The kinds as the usefulness test tries them.
constexpr SCHEME_TAG KINDS_IN_NAME_ORDER[] = {
    TAG_SCHEME_ARRAY, TAG_SCHEME_GENERAL,     TAG_SCHEME_LIST,     TAG_SCHEME_RANGE,
    TAG_SCHEME_SET,   TAG_SCHEME_SORTED_LIST, TAG_SCHEME_PREDICATE};

bool is_scheme_function_name(FUNCTION f) {
  if (is_get_or_set(f)) return true;
  for (SCHEME_TAG kind : KINDS_IN_NAME_ORDER) {
    if (names_function(GET_KIND_SCHEME_FUNCTIONS(kind), f)) return true;
  }
  return false;
}

// A module entry is useful when some type of the program can get it.
bool is_useful_module_with_function(FUNCTION f) {
  if (is_get_or_set(f)) return true;
  for (SCHEME_TAG kind : KINDS_IN_NAME_ORDER) {
    if (IS_SCHEME_KIND_USED(kind) && names_function(GET_KIND_SCHEME_FUNCTIONS(kind), f)) {
      return true;
    }
  }
  return HAS_EXTERNAL_TYPES() && names_function(GET_KIND_SCHEME_FUNCTIONS(TAG_SCHEME_GENERAL), f);
}

bool is_known_with_function(FUNCTION f, TYPE t) {
  if (is_get_or_set(f)) return !IS_ENUMERATED_TYPE(t) && !IS_RANGE_TYPE(t);
  if (names_function(GET_SCHEME_FUNCTIONS(t), f)) return true;
  const TYPE_OPTION library_type = GET_SCHEME_TYPE(t);
  return library_type.TAG == TAG_PRESENT && names_function(library_type.TYPE->BINDING->CONSTRUCTORS, f);
}

bool has_implementedby_pragma(PRAGMA_LIST l) {
  for (const PRAGMA &p : l) {
    if (p.TAG == TAG_PRAGMA_IMPLEMENTEDBY) return true;
  }
  return false;
}

template <MESSAGE code>
void report_entry(SOURCE_LOCATION location, FUNCTION f, const char *what, SPELLING owner) {
  REPORT(code, location, SPELLING_TEXT(f->NAME), what, SPELLING_TEXT(owner));
}

void report_unknown(FUNCTION f, const char *what, SPELLING owner) {
  REPORT(MSG_FORBIDDEN_WITH_FUNCTION, f->NAME.LOCATION, "unknown", SPELLING_TEXT(f->NAME), what, SPELLING_TEXT(owner));
}

} // namespace

void CHECK_MODULE_WITH_CLAUSE(FUNCTION_LIST mw, MODULE m) {
  for (FUNCTION_LIST l = mw; l->TAG == TAG_CONS; l = l->TAIL) {
    FUNCTION f = l->HEAD;
    if (named(f, NAME_NIL()) || named(f, NAME_CONS()) || named(f, NAME_INSERT())) {
      report_entry<MSG_USELESS_WITH_CLAUSE>(f->NAME.LOCATION, f, "module", m->NAME);
    } else if (!is_scheme_function_name(f)) {
      report_unknown(f, "module", m->NAME);
    } else if (!is_useful_module_with_function(f)) {
      report_entry<MSG_USELESS_WITH_CLAUSE>(f->NAME.LOCATION, f, "module", m->NAME);
    } else if (is_repeated(l)) {
      report_entry<MSG_REPEATED_WITH_FUNCTION>(m->NAME.LOCATION, f, "module", m->NAME);
    }
  }
}

void CHECK_TYPE_WITH_CLAUSE(FUNCTION_LIST wf, PRAGMA_LIST_LIST wp, FUNCTION_LIST mw, TYPE t) {
  for (; wf->TAG == TAG_CONS; wf = wf->TAIL, wp = wp->TAIL) {
    if (wp->TAG != TAG_CONS) SCHEME_ASSERTION_FAILED();
    FUNCTION f = wf->HEAD;
    if (!is_known_with_function(f, t)) {
      report_unknown(f, "type", t->NAME);
    } else if (wp->HEAD->TAG == TAG_NIL && named(f, NAME_INSERT())) {
      report_entry<MSG_USELESS_WITH_CLAUSE>(f->NAME.LOCATION, f, "type", t->NAME);
    } else if (is_repeated(wf)) {
      report_entry<MSG_REPEATED_WITH_FUNCTION>(t->NAME.LOCATION, f, "type", t->NAME);
    } else if (names_function(mw, f) && !has_implementedby_pragma(wp->HEAD)) {
      REPORT(MSG_REDUNDANT_WITH_CLAUSE, t->NAME.LOCATION, SPELLING_TEXT(f->NAME), SPELLING_TEXT(t->NAME));
    }
  }
  if (wp->TAG != TAG_NIL) SCHEME_ASSERTION_FAILED();
}

void EXTRACT_GET_SET(TYPE t) {
  TYPE_BINDING b = t->BINDING;
  bool found = false;
  for (FUNCTION f : b->WITH_FUNCTIONS) {
    if (named(f, NAME_GET())) b->WITH_GET = found = true;
    if (named(f, NAME_SET())) b->WITH_SET = found = true;
  }
  if (found) REMOVE_WITH_ENTRIES(b, is_get_or_set);
}
