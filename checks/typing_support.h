// What the typing files share in their own code: the predefined types, the
// routine being checked, internal failures and a few list helpers.  Not
// for use outside the typing files.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include "base/location.h"
#include "base/messages.h"
#include "base/outermost_trap.h"
#include "base/string_tables.h"
#include "checks/typing.h"
#include "notation/explanations.h"
#include "tree/tree.h"

namespace typing {

// The name of a declared entity as written at the occurrence.
template <typename ENTITY> const char *name_of(ENTITY x) { return SPELLING_TEXT(x->NAME); }

// ------------------------------------------------------- internal failures

// A case that cannot occur in a bound tree: the compiler's UNEXPECTED event,
// raised at this file and line.
[[noreturn]] void impossible(const char *file, int line);
// The same, as an assertion (or precondition) on the shape of the
// predefined and scheme libraries, located at the predefined library.
[[noreturn]] void library_assertion_failed(int kind);

// ------------------------------------------------------------- type sets

// The set of the one type T (below, with the run's context).
inline TYPE_SET single_type_set(TYPE t);
inline TYPE_LIST types_of(TYPE_SET s) { return s.SOME_TYPES.TYPES; }

// The predefined types, found by type binding.
TYPE bool_type();
TYPE nat_type();
TYPE int_type();
TYPE real_type();
TYPE char_type();
TYPE string_type();

// Whether L has more than the few types that are walked rather than hashed.
bool is_long(TYPE_LIST l);

// A list of types without two of one name, built by putting each new name
// in front of it (the order of INSERT_TYPE_BY_SPELLING), in time linear in
// the number of types put.  A candidate set may hold one type per overload
// of a name (every NIL, every HEAD of a list type), so the membership test
// must not walk the list: beyond a few types the names are also hashed.
class TYPE_LIST_BUILDER {
public:
  void insert(TYPE t);
  TYPE_LIST list() const { return list_; }

private:
  TYPE_LIST list_ = xTYPE_LIST_NIL();
  uint32_t length_ = 0;
  // Made once the list is long: a builder is made for every overload
  // selection, and nearly all stay short.
  std::unique_ptr<std::unordered_set<uint64_t>> names_;
};

// TYPE_SET_CONTAINS asked many times of one set: constant time per
// question, beyond a few types.
class TYPE_SET_INDEX {
public:
  explicit TYPE_SET_INDEX(TYPE_SET s);
  bool contains(TYPE t) const;

private:
  TYPE_SET set_;
  bool hashed_ = false;
  std::unordered_set<uint64_t> names_;
  const struct SHARED_TYPE_LIST *shared_ = nullptr;
};

// Long candidate lists that many constructs share (those of the calls
// without parameters, such as every NIL, which may be of every list type),
// with the place of each name in them, so that testing or intersecting
// them does not walk them.  Kept while the phase runs.
void SHARE_TYPE_LIST(TYPE_LIST l);

// ------------------------------------------------------ the run's context
// What one run of type checking keeps while it runs (TYPING_RUN, typing.h,
// makes it and drops it at its end): the caches of overload resolution
// (typing_calls.cpp), of candidate type sets (typing_support.cpp) and of
// record fields (typing_queries.cpp), the numerals' candidate lists
// (typing_numerals.cpp) and the survey of the calls' events.  Each file
// defines its own part.  Outside a run there is none, and the services
// compute without caches.

struct CALL_CACHES;
struct TYPE_SET_CACHES;
struct FIELD_INDEXES;
struct DROP_PART {
  void operator()(CALL_CACHES *part) const;
  void operator()(TYPE_SET_CACHES *part) const;
  void operator()(FIELD_INDEXES *part) const;
};
template <typename PART> using RUN_PART = std::unique_ptr<PART, DROP_PART>;
RUN_PART<CALL_CACHES> NEW_CALL_CACHES();
RUN_PART<TYPE_SET_CACHES> NEW_TYPE_SET_CACHES();
RUN_PART<FIELD_INDEXES> NEW_FIELD_INDEXES();

// The predefined types of a literal, as candidate lists: NAT, INT for a
// natural numeral, REAL for a real one, CHAR, STRING.  Made once per run
// for the types that type binding found, and shared by every literal
// (candidate lists are never changed in place).
struct NUMERAL_LISTS {
  TYPE nat = nullptr; // null: not made yet
  TYPE_LIST nat_int, real, character, string;
};

// The sets of single_type_set, in a table indexed by the TYPE node's
// address, one set per slot: a slot taken by another type gets a new list.
// Few types are used often (the declared types of variables and formals),
// so nearly every request finds its set, at the cost of an array access
// rather than a hash.  A list is never changed, so which one is handed out
// makes no difference to the result.  The set is kept whole: copying it
// costs less than building the value again.
struct SINGLE_TYPE_SET {
  TYPE type;
  TYPE_SET set;
};
inline constexpr size_t SINGLE_TYPE_SLOTS = 1024;

struct TYPING_CONTEXT {
  SINGLE_TYPE_SET single_type_sets[SINGLE_TYPE_SLOTS] = {};
  RUN_PART<CALL_CACHES> calls = NEW_CALL_CACHES();
  RUN_PART<TYPE_SET_CACHES> type_sets = NEW_TYPE_SET_CACHES();
  RUN_PART<FIELD_INDEXES> fields = NEW_FIELD_INDEXES();
  NUMERAL_LISTS numerals;
  bool junctions_all_positional = true; // of the calls typed so far
};

// The context of the run in progress, or null outside one: set by
// TYPING_RUN for its length, so that the typing services, which call one
// another through the whole walk of the program, reach it without its
// being passed through every call.  Read in line, since typing asks for it
// at every call it types.
//
// Kept as a pointer rather than a parameter: what it holds are caches
// that change no answer (the services compute the same results without
// them, as they do when the tests call them outside a run), and the one
// figure it gathers, the survey of the calls' events, is read by
// CHECK_TYPES, which made the run.  A parameter would go through nearly
// every function of typing_*.cpp, which call one another at every value,
// pattern and call they type, carrying nothing that a caller decides; the
// run itself is made and dropped explicitly by CHECK_TYPES.
extern TYPING_CONTEXT *current_run;
inline TYPING_CONTEXT *context() { return current_run; }

// The set of T in a new list, kept in T's slot during a run: the rare case,
// out of line.
TYPE_SET single_type_set_filled(TYPE t);
// Typing asks for the set of one type for nearly every value it types or
// resolves, so the list is made once per TYPE node and shared while the
// phase runs (candidate lists are never changed in place): the tree does
// not grow by a list cell per value.  Outside a run, a new list.
inline TYPE_SET single_type_set(TYPE t) {
  if (const TYPING_CONTEXT *run = context()) {
    // References count 8-byte units; nodes are at least two units apart.
    const SINGLE_TYPE_SET &s = run->single_type_sets[t.OFFSET() % SINGLE_TYPE_SLOTS];
    if (s.type == t) return s.set;
  }
  return single_type_set_filled(t);
}

inline bool same_declaration(TYPE a, TYPE b) { return a->BINDING == b->BINDING; }
inline bool same_name(TYPE a, TYPE b) { return a->NAME.UPPER == b->NAME.UPPER; }

template <typename LIST> bool is_single(LIST l) {
  return l->TAG == TAG_CONS && l->TAIL->TAG == TAG_NIL;
}

// The declared type of a variable, parameter or field.
inline TYPE type_of(VARIABLE x) { return x->BINDING->TYPE; }

// The routine being checked (the routine context of the binding table).
struct ROUTINE {
  bool in_ensure;
  TYPE_OPTION result_type, owner_type;
  FUNCTION_OPTION function;
};
ROUTINE current_routine();

// The functions of a name: every overload, the one declared last first.
FUNCTION_LIST overloads_of(FUNCTION f);
FUNCTION_LIST overloads_of_number(uint64_t upper);

// The functions named like F that fit the arguments A (no events) and
// yield T, the last declared first.
FUNCTION_LIST functions_yielding(FUNCTION f, ARGUMENT_LIST a, TYPE t);

// The types common to the elements of a brace list, each typed in order by
// COMPUTE; an element that has none in common with those before it is
// reported by CONFLICT (its position from 1, its types, the types before)
// unless its own set is empty, and ends the walk with the empty set.
template <typename LIST, typename ELEMENT, typename CONFLICT>
TYPE_SET common_element_types(LIST elements, void (*compute)(ELEMENT), TYPE_SET (*types)(ELEMENT),
                              CONFLICT conflict) {
  TYPE_SET acc = ANY_TYPE();
  uint32_t position = 0;
  for (LIST l = elements; l->TAG == TAG_CONS; l = l->TAIL) {
    position++;
    compute(l->HEAD);
    const TYPE_SET element = types(l->HEAD);
    const TYPE_SET common = TYPE_SET_INTERSECTION(element, acc);
    if (!IS_EMPTY_TYPE_SET(element) && IS_EMPTY_TYPE_SET(common)) conflict(position, element, acc);
    acc = common;
    if (IS_EMPTY_TYPE_SET(acc)) break;
  }
  return acc;
}

} // namespace typing
