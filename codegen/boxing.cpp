// Pointer representation of types (see boxing.h).
#include "codegen/boxing.h"

#include <unordered_map>
#include <vector>

#include "base/messages.h"
#include "codegen/walk.h"
#include "front_end/semantic_frame.h"
#include "notation/explanations.h"
#include "types/dependencies.h"

namespace {

// Boxes the types of the module that carry a pointer pragma or use
// themselves; message 185 for a self-recursive type with !nopointer.
void box_by_pragmas(MODULE module) {
  for (TYPE t : module->BINDING->TYPES) {
    const bool self = HAS_CONSTRUCTOR_PARAMETER_OF_TYPE(t->BINDING->CONSTRUCTORS, t);
    switch (t->BINDING->REPRESENTATION.TAG) {
    case TAG_REPRESENTATION_DEFAULT:
      if (self) BOX_TYPE(t);
      break;
    case TAG_REPRESENTATION_NOPOINTER:
      if (self) REPORT(MSG_NOPOINTER_SELF_RECURSIVE, t->NAME.LOCATION, SPELLING_TEXT(t->NAME));
      break;
    case TAG_REPRESENTATION_POINTER:
    case TAG_REPRESENTATION_HASHED_BITS:
    case TAG_REPRESENTATION_HASHED_CARD: BOX_TYPE(t); break;
    }
  }
}

// The first cell of LIST whose next cell holds a type of the same
// component: the first component of more than one type; null when none.
TYPE_LIST first_shared_component(TYPE_LIST list) {
  for (TYPE_LIST l = list; l->TAG == TAG_CONS && l->TAIL->TAG == TAG_CONS; l = l->TAIL) {
    if (l->HEAD->BINDING->COMPONENT == l->TAIL->HEAD->BINDING->COMPONENT) return l;
  }
  return nullptr;
}

TYPE_LIST copy_of(TYPE_LIST list) { return TYPE_LIST_REVERSE(TYPE_LIST_REVERSE(list)); }

// Boxes types of the module's cycles until none is left, or until one can
// only be cut through types that carry !nopointer (message 184).  INITIAL
// is the module's list as it was when its turn began.  True when the
// module ends without a cycle.
bool cut_cycles(MODULE module, TYPE_LIST initial) {
  for (;;) {
    TYPE_LIST first = first_shared_component(module->BINDING->TYPES);
    if (first == nullptr) return true;
    const uint32_t component = first->HEAD->BINDING->COMPONENT;
    TYPE_OPTION choice = CHOOSE_TYPE_TO_BOX(initial, component, 0);
    if (choice.TAG != TAG_PRESENT) choice = CHOOSE_ANY_TYPE_TO_BOX(initial, component, 0);
    if (choice.TAG != TAG_PRESENT) {
      REPORT(MSG_UNSATISFIABLE_NOPOINTER, first->HEAD->NAME.LOCATION);
      EXPLAIN_NOPOINTER_CYCLE(first);
      return false;
    }
    BOX_TYPE(choice.TYPE);
    module->BINDING->TYPES = copy_of(initial);
    SORT_TYPES_BY_DEPENDENCY(PROGRAM_MODULE_LIST);
  }
}

TYPE_OPTION choose(TYPE_LIST types, uint32_t component, uint32_t fewest, bool isomorphic_too) {
  TYPE_OPTION best = ABSENT_TYPE();
  uint32_t most = fewest;
  for (TYPE t : types) {
    TYPE_BINDING b = t->BINDING;
    const uint32_t users = TYPE_LIST_LENGTH(b->DEPENDENCIES);
    const bool candidate = b->REPRESENTATION.TAG != TAG_REPRESENTATION_NOPOINTER && b->COMPONENT == component &&
                           (isomorphic_too || (b->KIND != KIND_ISOMORPHIC && !b->BOXED)) && users > fewest;
    if (candidate && (best.TAG != TAG_PRESENT || users > most)) {
      best = PRESENT_TYPE(t);
      most = users;
    }
  }
  return best;
}

// The types of every module but the predefined library's, in module and
// list order.
TYPE_LIST user_types() {
  std::vector<TYPE> all;
  for (MODULE module : PROGRAM_MODULE_LIST->TAIL) {
    for (TYPE t : module->BINDING->TYPES) all.push_back(t);
  }
  TYPE_LIST list = xTYPE_LIST_NIL();
  for (auto t = all.rbegin(); t != all.rend(); ++t) list = xTYPE_LIST_CONS(*t, list);
  return list;
}

// The types of TYPES in component COMPONENT, in the order of TYPES.
TYPE_LIST members(TYPE_LIST types, uint32_t component) {
  std::vector<TYPE> found;
  for (TYPE t : types) {
    if (t->BINDING->COMPONENT == component) found.push_back(t);
  }
  TYPE_LIST list = xTYPE_LIST_NIL();
  for (auto t = found.rbegin(); t != found.rend(); ++t) list = xTYPE_LIST_CONS(*t, list);
  return list;
}

// The first type of TYPES whose component holds another type of TYPES.
TYPE_OPTION first_in_shared_component(TYPE_LIST types) {
  std::unordered_map<uint32_t, uint32_t> sizes;
  for (TYPE t : types) ++sizes[t->BINDING->COMPONENT];
  for (TYPE t : types) {
    if (sizes[t->BINDING->COMPONENT] > 1) return PRESENT_TYPE(t);
  }
  return ABSENT_TYPE();
}

// A cycle through types of several modules lies in no one module's list,
// so the modules' turns leave it whole: it is cut the same way over the
// types of all modules.  True when a type was boxed here (every module's
// list is then in the order of the last sort, users first).
bool cut_cycles_across_modules() {
  const TYPE_LIST initial = user_types();
  bool boxed = false;
  for (;;) {
    const TYPE_OPTION first = first_in_shared_component(initial);
    if (first.TAG != TAG_PRESENT) return boxed;
    const uint32_t component = first.TYPE->BINDING->COMPONENT;
    TYPE_OPTION choice = CHOOSE_TYPE_TO_BOX(initial, component, 0);
    if (choice.TAG != TAG_PRESENT) choice = CHOOSE_ANY_TYPE_TO_BOX(initial, component, 0);
    if (choice.TAG != TAG_PRESENT) {
      REPORT(MSG_UNSATISFIABLE_NOPOINTER, first.TYPE->NAME.LOCATION);
      EXPLAIN_NOPOINTER_CYCLE(members(initial, component));
      return boxed;
    }
    BOX_TYPE(choice.TYPE);
    boxed = true;
    SORT_TYPES_BY_DEPENDENCY(PROGRAM_MODULE_LIST);
  }
}

} // namespace

void COMPUTE_BOXED_TYPES() {
  COMPUTE_REVERSE_DEPENDENCIES(PROGRAM_MODULE_LIST);
  if (PROGRAM_MODULE_LIST->TAG != TAG_CONS) GENERATOR_IMPOSSIBLE();
  std::vector<MODULE> done;
  bool unsatisfied = false;
  for (MODULE module : PROGRAM_MODULE_LIST->TAIL) {
    box_by_pragmas(module);
    TYPE_LIST initial = module->BINDING->TYPES;
    SORT_TYPES_BY_DEPENDENCY(PROGRAM_MODULE_LIST);
    // On the users relation the sort puts users first: reversed, every
    // type follows the types it embeds.
    if (cut_cycles(module, initial)) {
      module->BINDING->TYPES = TYPE_LIST_REVERSE(module->BINDING->TYPES);
    } else {
      unsatisfied = true;
    }
    done.push_back(module);
  }
  // After message 184 the program is not generated; a cycle left there may
  // run through other modules too.
  const bool resorted = !unsatisfied && cut_cycles_across_modules();
  // Each sort re-sorted every module's list, so the modules before the last
  // one (all of them after a sort of the step above) hold their users first
  // again: put them in embedding order too.
  for (size_t i = 0; i < done.size(); ++i) {
    if (resorted || i + 1 < done.size()) done[i]->BINDING->TYPES = TYPE_LIST_REVERSE(done[i]->BINDING->TYPES);
  }
}

void BOX_TYPE(TYPE t) {
  t->BINDING->BOXED = true;
  t->BINDING->DEPENDENCIES = xTYPE_LIST_NIL();
}

TYPE_OPTION CHOOSE_TYPE_TO_BOX(TYPE_LIST types, uint32_t component, uint32_t fewest) {
  return choose(types, component, fewest, false);
}

TYPE_OPTION CHOOSE_ANY_TYPE_TO_BOX(TYPE_LIST types, uint32_t component, uint32_t fewest) {
  return choose(types, component, fewest, true);
}
