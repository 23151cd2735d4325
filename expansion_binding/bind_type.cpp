// Type binding: every type name written in the program is bound to the
// type it names.
//
// All modules share one name space.  A first pass declares every type of
// every module, the predefined library's first; then the walk that lists
// the occurrences of names for the later binding phases (bind_walk.h)
// resolves every type reference it meets (parameter and result types,
// declared variables, channel profiles, scheme element types, coercions,
// "any" patterns and behaviours, the base type of a predicate type).  A type declared twice is
// reported at the later declaration, which then wins every lookup.  The
// parameter and result types of the functions that expansion generated are
// resolved silently: a library's generic profile may name a type that the
// program does not have, and such a function is then never called.  The
// other references are reported each time, but in the bodies of generated
// functions once per record.
//
// The type kinds (types/kinds.h), which function binding and the later
// phases read, are computed right after, once type binding has left no
// delayed error.
#include <iterator>

#include "expansion_binding/bind.h"
#include "expansion_binding/bind_support.h"
#include "expansion_binding/bind_table.h"
#include "expansion_binding/bind_walk.h"
#include "expansion_binding/expansion_binding.h"
#include "front_end/semantic_frame.h"
#include "types/kinds.h"

using namespace binding;

namespace {

// BOOL, NAT, INT, REAL, CHAR, STRING, in this order.
constexpr const char *PREDEFINED_TYPE_NAMES[] = {"BOOL", "NAT", "INT", "REAL", "CHAR", "STRING"};
// The predefined types that type binding finds: a result of this phase that
// the later phases read (GET_BOOL_TYPE ...) for the rest of the run.
TYPE predefined_types[std::size(PREDEFINED_TYPE_NAMES)] = {};

void declare_type(TYPE t) {
  TYPE earlier;
  uint32_t level;
  if (BIND_TABLE_LOOKUP_TYPE(t->NAME.UPPER, earlier, level)) {
    const SOURCE_LOCATION at = earlier->NAME.LOCATION;
    REPORT(MSG_ALREADY_DEFINED, t->NAME.LOCATION, "type", SPELLING_TEXT(t->NAME), "", file_of(at), line_of(at));
  }
  BIND_TABLE_PUSH_TYPE(t->NAME.UPPER, t, 0);
}

void find_predefined_types() {
  for (size_t k = 0; k < std::size(PREDEFINED_TYPE_NAMES); ++k) {
    TYPE t;
    uint32_t level;
    if (BIND_TABLE_LOOKUP_TYPE(SAVE_UPPER_CASE_NAME(PREDEFINED_TYPE_NAMES[k]), t, level)) predefined_types[k] = t;
  }
}

} // namespace

void TYPE_RESOLVER::RESOLVE(TYPE t, TYPE_REFERENCE where) {
  TYPE declaration;
  uint32_t level;
  if (BIND_TABLE_LOOKUP_TYPE(t->NAME.UPPER, declaration, level)) {
    t->BINDING = declaration->BINDING;
    return;
  }
  switch (where) {
  case TYPE_REFERENCE::GENERATED_PROFILE: return;
  case TYPE_REFERENCE::GENERATED_BODY:
    if (!reported_undefined_.insert(t).second) return;
    break;
  case TYPE_REFERENCE::WRITTEN: reported_undefined_.insert(t); break;
  }
  REPORT(MSG_NOT_DEFINED, t->NAME.LOCATION, "type", SPELLING_TEXT(t->NAME));
}

void BIND_TYPES() {
  BIND_TABLE_RESET_TYPES();
  for (MODULE m : PROGRAM_MODULE_LIST)
    for (TYPE t : m->BINDING->TYPES) declare_type(t);
  {
    TYPE_RESOLVER types;
    RECORD_OCCURRENCES(types);
  }
  find_predefined_types();
  STOP_IF_DELAYED_ERRORS();
  COMPUTE_KINDS();
}

TYPE GET_BOOL_TYPE() { return predefined_types[0]; }
TYPE GET_NAT_TYPE() { return predefined_types[1]; }
TYPE GET_INT_TYPE() { return predefined_types[2]; }
TYPE GET_REAL_TYPE() { return predefined_types[3]; }
TYPE GET_CHAR_TYPE() { return predefined_types[4]; }
TYPE GET_STRING_TYPE() { return predefined_types[5]; }
