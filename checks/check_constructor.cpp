// Constructor checking: the FINITE and PRODUCTIVE flags of every type, the
// types that can never be built (message 170), and fields of one name with
// different types among the constructors of a type (message 112).
//
// Both flags follow the strongly connected components of the dependency
// graph of types, which types/dependencies.h computes (dependency lists
// without those of the predefined types, every module's types sorted by
// component).  The module's type lists are given back the order they had on entry before any
// message, so the messages follow the order the type kinds left.
#include "expansion_binding/bind.h"
#include "checks/checks.h"
#include "checks/field_types.h"
#include "checks/check_support.h"
#include "front_end/semantic_frame.h"
#include "tree/array_constructor.h"
#include "types/dependencies.h"

namespace {

bool is_opaque(TYPE t) {
  return t->BINDING->ORIGIN == ORIGIN_PREDEFINED || t->BINDING->EXTERNAL;
}

// Finite: every dependency is of an earlier component and finite.  Types
// without dependencies are finite; predefined and external types keep
// their flag.
void compute_finite_types(const std::vector<TYPE> &component) {
  for (TYPE t : component) {
    if (is_opaque(t)) continue;
    bool finite = true;
    for (TYPE_LIST d = t->BINDING->DEPENDENCIES; d->TAG == TAG_CONS; d = d->TAIL) {
      const TYPE_BINDING b = d->HEAD->BINDING;
      if (b->COMPONENT >= t->BINDING->COMPONENT || !b->FINITE) finite = false;
    }
    t->BINDING->FINITE = finite;
  }
}

// A constructor without parameters, or whose parameter types are all
// productive, makes its type productive.
bool has_productive_constructor(TYPE t) {
  for (FUNCTION_LIST c = t->BINDING->CONSTRUCTORS; c->TAG == TAG_CONS; c = c->TAIL) {
    // An array's constructor whose parameters are not made yet: they are
    // all of the element type.
    TYPE element;
    bool productive = PENDING_PARAMETERS(c->HEAD->BINDING, element) == 0 || element->BINDING->PRODUCTIVE;
    for (VARIABLE_LIST p = c->HEAD->BINDING->PARAMETERS; p->TAG == TAG_CONS; p = p->TAIL)
      productive = productive && p->HEAD->BINDING->TYPE->BINDING->PRODUCTIVE;
    if (productive) return true;
  }
  return false;
}

// Productive types of one component, by passes until nothing changes; the
// other types of the module count as productive meanwhile.  The component's
// types left unproductive are added to UNPRODUCTIVE and set productive
// again for the components that follow.
void compute_productive_types(const std::vector<TYPE> &component, std::vector<TYPE> &unproductive) {
  for (TYPE t : component) t->BINDING->PRODUCTIVE = is_opaque(t);
  for (bool changed = true; changed;) {
    changed = false;
    for (TYPE t : component) {
      if (!t->BINDING->PRODUCTIVE && has_productive_constructor(t)) {
        t->BINDING->PRODUCTIVE = true;
        changed = true;
      }
    }
  }
  for (TYPE t : component) {
    if (!t->BINDING->PRODUCTIVE) unproductive.push_back(t);
    t->BINDING->PRODUCTIVE = true;
  }
}

// TYPES is sorted ascending on COMPONENT: its components are its runs of
// equal numbers, met in order.
void compute_module_type_properties(TYPE_LIST types) {
  for (TYPE_LIST t = types; t->TAG == TAG_CONS; t = t->TAIL) t->HEAD->BINDING->PRODUCTIVE = true;
  std::vector<TYPE> unproductive, component;
  for (TYPE_LIST t = types; t->TAG == TAG_CONS;) {
    const uint32_t number = t->HEAD->BINDING->COMPONENT;
    component.clear();
    for (; t->TAG == TAG_CONS && t->HEAD->BINDING->COMPONENT == number; t = t->TAIL)
      component.push_back(t->HEAD);
    compute_finite_types(component);
    compute_productive_types(component, unproductive);
  }
  for (TYPE t : unproductive) t->BINDING->PRODUCTIVE = false;
}

void compute_finite_and_productive_types() {
  GET_BOOL_TYPE()->BINDING->FINITE = true;
  GET_CHAR_TYPE()->BINDING->FINITE = true;
  for (MODULE_LIST m = PROGRAM_MODULE_LIST; m->TAG == TAG_CONS; m = m->TAIL)
    compute_module_type_properties(m->HEAD->BINDING->TYPES);
}

void report_unproductive_types() {
  for (MODULE_LIST m = PROGRAM_MODULE_LIST; m->TAG == TAG_CONS; m = m->TAIL) {
    for (TYPE_LIST t = m->HEAD->BINDING->TYPES; t->TAG == TAG_CONS; t = t->TAIL) {
      if (!t->HEAD->BINDING->PRODUCTIVE)
        REPORT(MSG_UNPRODUCTIVE_TYPE, t->HEAD->NAME.LOCATION, SPELLING_TEXT(t->HEAD->NAME));
    }
  }
}

// The parameters not made yet of an array's constructor, its only one, have
// distinct names: they are not looked at.
void check_type_field_types() {
  for (MODULE_LIST m = PROGRAM_MODULE_LIST; m->TAG == TAG_CONS; m = m->TAIL) {
    for (TYPE_LIST t = m->HEAD->BINDING->TYPES; t->TAG == TAG_CONS; t = t->TAIL) {
      FIELD_TYPE_CHECK check{"type", t->HEAD->NAME, {}, {}};
      for (FUNCTION_LIST c = t->HEAD->BINDING->CONSTRUCTORS; c->TAG == TAG_CONS; c = c->TAIL) {
        for (VARIABLE_LIST p = c->HEAD->BINDING->PARAMETERS; p->TAG == TAG_CONS; p = p->TAIL)
          CHECK_FIELD_TYPE(p->HEAD, check);
      }
    }
  }
}

} // namespace

void CHECK_FIELD_TYPE(VARIABLE p, FIELD_TYPE_CHECK &check) {
  std::vector<VARIABLE> &seen = check.SEEN[p->NAME.UPPER];
  if (!check.REPORTED.count(p->NAME.UPPER)) {
    for (auto q = seen.rbegin(); q != seen.rend(); ++q) {
      if ((*q)->BINDING->TYPE->BINDING != p->BINDING->TYPE->BINDING) {
        REPORT(MSG_FIELD_TYPES_DIFFER, check.OWNER.LOCATION, SPELLING_TEXT((*q)->NAME),
               check.OWNER_WORD, SPELLING_TEXT(check.OWNER));
        check.REPORTED.insert(p->NAME.UPPER);
        break;
      }
    }
  }
  seen.push_back(p);
}

void CHECK_CONSTRUCTORS() {
  std::vector<TYPE_LIST> saved;
  for (MODULE_LIST m = PROGRAM_MODULE_LIST; m->TAG == TAG_CONS; m = m->TAIL)
    saved.push_back(m->HEAD->BINDING->TYPES);
  COMPUTE_TYPE_DEPENDENCIES(PROGRAM_MODULE_LIST, false);
  SORT_TYPES_BY_DEPENDENCY(PROGRAM_MODULE_LIST);
  compute_finite_and_productive_types();
  auto s = saved.begin();
  for (MODULE_LIST m = PROGRAM_MODULE_LIST; m->TAG == TAG_CONS; m = m->TAIL)
    m->HEAD->BINDING->TYPES = *s++;
  report_unproductive_types();
  check_type_field_types();
}
