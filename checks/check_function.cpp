// Function checking: the declarations of functions with a special
// identifier (one that does not begin with a letter: an operator, a
// numeral), and the support that a comparison or STRING function of a
// type's "with" clause needs from the types of the constructors' fields.
#include <cctype>

#include "expansion_binding/bind.h"
#include "checks/checks.h"
#include "checks/function_lookup.h"
#include "checks/operator_classes.h"
#include "checks/check_support.h"
#include "front_end/semantic_frame.h"

namespace {

bool is_of_type(TYPE_OPTION t, TYPE predefined) {
  return t.TAG == TAG_PRESENT && t.TYPE->BINDING == predefined->BINDING;
}

// A constant function named by a numeric literal of its own result type
// clashes with the literal (message 156).
void check_constant_clash(FUNCTION f) {
  const FUNCTION_BINDING b = f->BINDING;
  if (b->EVENTS->TAG == TAG_CONS || b->PARAMETERS->TAG == TAG_CONS || b->RESULT_TYPE.TAG == TAG_ABSENT)
    return;
  TYPE clash = nullptr;
  if (IS_NATURAL_LITERAL(f->NAME.TEXT)) {
    if (is_of_type(b->RESULT_TYPE, GET_INT_TYPE())) clash = GET_INT_TYPE();
    else if (is_of_type(b->RESULT_TYPE, GET_NAT_TYPE())) clash = GET_NAT_TYPE();
  } else if (IS_REAL_LITERAL(f->NAME.TEXT) && is_of_type(b->RESULT_TYPE, GET_REAL_TYPE())) {
    clash = GET_REAL_TYPE();
  }
  if (clash != nullptr)
    REPORT(MSG_FUNCTION_CLASHES_WITH_CONSTANT, f->NAME.LOCATION, SPELLING_TEXT(f->NAME), SPELLING_TEXT(clash->NAME));
}

// Messages 159, 156 and 160, in this order, for a user function whose name
// does not begin with a letter.
void check_special_identifier(FUNCTION f) {
  if (f->BINDING->RESULT_TYPE.TAG == TAG_ABSENT)
    REPORT(MSG_SPECIAL_WITHOUT_RESULT, f->NAME.LOCATION, SPELLING_TEXT(f->NAME));
  check_constant_clash(f);
  for (VARIABLE_LIST p = f->BINDING->PARAMETERS; p->TAG == TAG_CONS; p = p->TAIL) {
    const MODE m = p->HEAD->BINDING->MODE;
    if (m == MODE_OUT || m == MODE_OUT_VAR || m == MODE_IN_OUT) {
      REPORT(MSG_SPECIAL_WITH_OUT_PARAMETERS, f->NAME.LOCATION, SPELLING_TEXT(f->NAME));
      return;
    }
  }
}

// The distinct types (by binding) of the fields of T's constructors, each
// represented by one occurrence: per constructor the types in reverse order
// of first occurrence, merged over the constructors so that a type used by
// several is represented by its occurrence in the last of them.
TYPE_LIST component_types(TYPE t) {
  TYPE_LIST gathered = xTYPE_LIST_NIL();
  for (FUNCTION_LIST c = t->BINDING->CONSTRUCTORS; c->TAG == TAG_CONS; c = c->TAIL) {
    TYPE_LIST own = xTYPE_LIST_NIL();
    for (VARIABLE_LIST p = c->HEAD->BINDING->PARAMETERS; p->TAG == TAG_CONS; p = p->TAIL)
      own = TYPE_LIST_INSERT(p->HEAD->BINDING->TYPE, own, COMPARISON_BINDING);
    gathered = TYPE_LIST_UNION(gathered, own, COMPARISON_BINDING);
  }
  return gathered;
}

bool has_function_named(TYPE u, uint64_t n) {
  return FIND_FUNCTION_BY_NUMBER(u->BINDING->WITH_FUNCTIONS, n).TAG == TAG_PRESENT ||
         FIND_FUNCTION_BY_NUMBER(u->BINDING->TYPE_FUNCTIONS, n).TAG == TAG_PRESENT;
}

// Message 118 for every non-predefined field type of T that lacks F, a
// comparison or STRING of T's "with" clause.  A type reported gets an
// unbound function of that name, so that it is reported once per name.
void check_with_function_support(FUNCTION f, TYPE t) {
  if (t->BINDING->SCHEME.TAG != TAG_SCHEME_GENERAL) return;
  if (!IS_COMPARISON_OPERATOR(f) && f->NAME.UPPER != NAME_STRING()) return;
  for (TYPE_LIST u = component_types(t); u->TAG == TAG_CONS; u = u->TAIL) {
    const TYPE component = u->HEAD;
    if (component->BINDING->ORIGIN == ORIGIN_PREDEFINED || has_function_named(component, f->NAME.UPPER))
      continue;
    const char *name = SPELLING_TEXT(f->NAME);
    REPORT(MSG_LACKS_FUNCTION_FOR_OPERATION, component->NAME.LOCATION, SPELLING_TEXT(component->NAME), name,
           name, SPELLING_TEXT(t->NAME));
    component->BINDING->TYPE_FUNCTIONS =
        xFUNCTION_LIST_CONS(xFUNCTION(f->NAME, nullptr), component->BINDING->TYPE_FUNCTIONS);
  }
}

void check_function_declaration(FUNCTION f, TYPE owner) {
  switch (f->BINDING->ORIGIN) {
  case ORIGIN_GENERATED:
    if (!IS_NULL_INSTRUCTION(f->BINDING->BODY)) return;
    if (owner == nullptr) RAISE_UNEXPECTED();
    return check_with_function_support(f, owner);
  case ORIGIN_PREDEFINED:
    return;
  case ORIGIN_USER_DEFINED:
    if (!isalpha(static_cast<unsigned char>(SPELLING_TEXT(f->NAME)[0]))) check_special_identifier(f);
    return;
  }
}

} // namespace

void CHECK_FUNCTIONS() {
  for (MODULE_LIST m = PROGRAM_MODULE_LIST; m->TAG == TAG_CONS; m = m->TAIL) {
    for (FUNCTION_LIST f = m->HEAD->BINDING->FUNCTIONS; f->TAG == TAG_CONS; f = f->TAIL)
      check_function_declaration(f->HEAD, nullptr);
    for (TYPE_LIST t = m->HEAD->BINDING->TYPES; t->TAG == TAG_CONS; t = t->TAIL) {
      for (FUNCTION_LIST f = t->HEAD->BINDING->WITH_FUNCTIONS; f->TAG == TAG_CONS; f = f->TAIL)
        check_function_declaration(f->HEAD, t->HEAD);
    }
  }
}
