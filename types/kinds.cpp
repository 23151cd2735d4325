// Type kinds (see kinds.h): the decision table and the pragmas each kind
// forbids.
#include "types/kinds.h"

#include <algorithm>
#include <unordered_map>

#include "base/messages.h"
#include "front_end/semantic_frame.h"
#include "tree/array_constructor.h"
#include "types/dependencies.h"
#include "types/impossible.h"

namespace {

// The parameter counts that decide a kind, over all constructors of a type
// (an array's constructor has up to 2^32 parameters).
struct KIND_COUNTS {
  uint64_t constructors = 0; // C
  uint64_t parameters = 0;   // P
  uint64_t singletons = 0;   // S: parameters of a singleton type
  uint64_t enumerations = 0; // E: parameters of an enumeration type
  uint64_t recursive = 0;    // R: parameters of a type named like T

  // COUNT parameters of type TYPE, of a constructor of T.
  void add(TYPE type, uint64_t count, TYPE t) {
    const KIND kind = type->BINDING != nullptr ? type->BINDING->KIND : KIND_ORDINARY; // unbound: none is
    parameters += count;
    if (kind == KIND_SINGLETON) singletons += count;
    if (kind == KIND_ENUMERATION) enumerations += count;
    if (SAME_TYPE(type, t, COMPARISON_SPELLING)) recursive += count;
  }
};

KIND_COUNTS count_parameters(TYPE t) {
  KIND_COUNTS n;
  for (FUNCTION constructor : t->BINDING->CONSTRUCTORS) {
    ++n.constructors;
    TYPE element;
    if (const uint64_t count = PENDING_PARAMETERS(constructor->BINDING, element)) n.add(element, count, t);
    for (VARIABLE x : constructor->BINDING->PARAMETERS) n.add(x->BINDING->TYPE, 1, t);
  }
  return n;
}

// The kind of T, alone in its component (rows 1 to 7 of the table).  A
// cascade whose codes would not fit an unsigned int is ordinary.
KIND kind_alone(TYPE t, const KIND_COUNTS &n) {
  const uint64_t c = n.constructors, p = n.parameters, s = n.singletons;
  if (c == 1 && p == s) return KIND_SINGLETON;
  if (c >= 2 && p == s) return KIND_ENUMERATION;
  if (c >= 2 && p == s + n.enumerations && COUNT_CASCADE_VALUES(t) <= CASCADE_CODES) return KIND_CASCADE;
  if (c == 1 && p == s + 1) return KIND_ISOMORPHIC;
  if (c == 1 && p > s + 1) return KIND_TUPLE;
  if (c >= 2 && p == s + 1 && n.recursive > 0) return KIND_NUMERAL;
  return KIND_ORDINARY;
}

// The word of a kind in message 115; only three kinds forbid pragmas.
const char *kind_word(KIND kind) {
  switch (kind) {
  case KIND_SINGLETON: return "singleton";
  case KIND_ENUMERATION: return "enumeration";
  case KIND_NUMERAL: return "numeral";
  case KIND_ORDINARY:
  case KIND_CASCADE:
  case KIND_TUPLE:
  case KIND_ISOMORPHIC: return nullptr;
  }
  return nullptr;
}

// The word of a representation pragma that KIND forbids, else null; the
// other pragmas do not concern the representation.
const char *forbidden_pragma_word(const PRAGMA &pragma, KIND kind) {
  const bool counted = kind != KIND_NUMERAL; // "!bits" and "!card" suit numerals
  if (pragma.TAG == TAG_PRAGMA_NOPOINTER) return "nopointer";
  if (pragma.TAG == TAG_PRAGMA_POINTER) return "pointer";
  if (pragma.TAG == TAG_PRAGMA_BITS && counted) return "bits";
  if (pragma.TAG == TAG_PRAGMA_CARD && counted) return "card";
  return nullptr;
}

// The kinds of one module's types, in the order of its sorted list.  A type
// is alone when no other type of the module is in its component, nor of
// another module: a module may use the types of a module that imports it,
// and a cycle through two modules is no place for a kind that cannot be
// boxed (SIZES: the number of types of each component).
void compute_module_kinds(MODULE module, const std::unordered_map<uint32_t, uint32_t> &sizes) {
  uint32_t previous = 0;
  for (TYPE_LIST l = module->BINDING->TYPES; l->TAG == TAG_CONS; l = l->TAIL) {
    TYPE_BINDING b = l->HEAD->BINDING;
    const bool next_same = l->TAIL->TAG == TAG_CONS && l->TAIL->HEAD->BINDING->COMPONENT == b->COMPONENT;
    const bool alone = !(b->COMPONENT == previous || next_same) && sizes.at(b->COMPONENT) == 1;
    previous = b->COMPONENT;
    b->KIND = COMPUTE_TYPE_KIND(l->HEAD, alone);
    CHECK_KIND_PRAGMAS(l->HEAD);
  }
}

} // namespace

void COMPUTE_KINDS() {
  COMPUTE_TYPE_DEPENDENCIES(PROGRAM_MODULE_LIST, true);
  SORT_TYPES_BY_DEPENDENCY(PROGRAM_MODULE_LIST);
  std::unordered_map<uint32_t, uint32_t> sizes;
  for (MODULE module : PROGRAM_MODULE_LIST) {
    for (TYPE t : module->BINDING->TYPES) ++sizes[t->BINDING->COMPONENT];
  }
  for (MODULE module : PROGRAM_MODULE_LIST) compute_module_kinds(module, sizes);
}

KIND COMPUTE_TYPE_KIND(TYPE t, bool alone) {
  if (t->BINDING->ORIGIN != ORIGIN_USER_DEFINED) return KIND_ORDINARY;
  const KIND_COUNTS n = count_parameters(t);
  if (alone) return kind_alone(t, n);
  return n.constructors == 1 && n.parameters > n.singletons + 1 ? KIND_TUPLE : KIND_ORDINARY;
}

// Products and sums stop at CASCADE_CODES + 1: a product's factors are at
// most that and a constructor count (below 2^32), so no step overflows.
uint64_t COUNT_CONSTRUCTOR_VALUES(FUNCTION k) {
  uint64_t n = 1;
  const auto times = [&n](TYPE type, uint64_t count) {
    if (type->BINDING->KIND == KIND_SINGLETON) return;
    const uint64_t m = FUNCTION_LIST_LENGTH(type->BINDING->CONSTRUCTORS);
    if (m == 0) n = 0;
    // Once 0 or at the cap, N stays there under factors of 2 or more.
    for (uint64_t i = 0; i < count && m > 1 && n != 0 && n <= CASCADE_CODES; ++i)
      n = std::min(n * m, CASCADE_CODES + 1);
  };
  TYPE element;
  if (const uint64_t count = PENDING_PARAMETERS(k->BINDING, element)) times(element, count);
  for (VARIABLE x : k->BINDING->PARAMETERS) times(x->BINDING->TYPE, 1);
  return n;
}

uint64_t COUNT_CASCADE_VALUES(TYPE t) {
  uint64_t m = 0;
  for (FUNCTION k : t->BINDING->CONSTRUCTORS) m = std::min(m + COUNT_CONSTRUCTOR_VALUES(k), CASCADE_CODES + 1);
  return m;
}

void CHECK_KIND_PRAGMAS(TYPE t) {
  const KIND kind = t->BINDING->KIND;
  const char *kind_text = kind_word(kind);
  if (kind_text == nullptr) return;
  for (const PRAGMA &pragma : t->BINDING->PRAGMAS) {
    const char *word = forbidden_pragma_word(pragma, kind);
    if (word != nullptr) {
      REPORT(MSG_FORBIDDEN_TYPE_PRAGMA, GET_PRAGMA_LOCATION(pragma), word, kind_text, SPELLING_TEXT(t->NAME));
    }
  }
}

TYPE GET_ISOMORPHIC_BASE_TYPE(TYPE t) {
  FUNCTION_LIST constructors = t->BINDING->CONSTRUCTORS;
  if (constructors->TAG != TAG_CONS || constructors->TAIL->TAG == TAG_CONS) TYPES_IMPOSSIBLE();
  TYPE element;
  const uint64_t pending = PENDING_PARAMETERS(constructors->HEAD->BINDING, element);
  if (pending != 0 && element->BINDING->KIND != KIND_SINGLETON) return element;
  for (VARIABLE x : constructors->HEAD->BINDING->PARAMETERS) {
    if (x->BINDING->TYPE->BINDING->KIND != KIND_SINGLETON) return x->BINDING->TYPE;
  }
  TYPES_IMPOSSIBLE();
}
