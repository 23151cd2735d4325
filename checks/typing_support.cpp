// The typing files' shared services: internal failures, the predefined
// types, the overloads of a name, and the algebra of candidate type sets.
#include "checks/typing_support.h"

#include <algorithm>
#include <unordered_map>

#include "expansion_binding/bind.h"
#include "expansion_binding/bind_table.h"

namespace typing {

void impossible(const char *file, int line) {
  MOLVEN_LIB_EVENT_RAISING(MOLVEN_EVENT_UNEXPECTED_0, MOLVEN_LIB_NO_DATA, file, line,
                           MOLVEN_LIB_KIND_RAISE);
}

void library_assertion_failed(int kind) {
  MOLVEN_LIB_EVENT_RAISING(MOLVEN_EVENT_UNEXPECTED_0, MOLVEN_LIB_NO_DATA, GET_FILE_NAME(0), 0,
                           kind);
}

TYPE bool_type() { return GET_BOOL_TYPE(); }
TYPE nat_type() { return GET_NAT_TYPE(); }
TYPE int_type() { return GET_INT_TYPE(); }
TYPE real_type() { return GET_REAL_TYPE(); }
TYPE char_type() { return GET_CHAR_TYPE(); }
TYPE string_type() { return GET_STRING_TYPE(); }

ROUTINE current_routine() {
  ROUTINE r;
  GET_ROUTINE_CONTEXT(r.in_ensure, r.result_type, r.owner_type, r.function);
  return r;
}

FUNCTION_LIST overloads_of(FUNCTION f) { return BIND_TABLE_GET_FUNCTIONS(f->NAME.UPPER); }
FUNCTION_LIST overloads_of_number(uint64_t upper) { return BIND_TABLE_GET_FUNCTIONS(upper); }

FUNCTION_LIST functions_yielding(FUNCTION f, ARGUMENT_LIST a, TYPE t) {
  TYPE_SET ignored;
  return SELECT_FUNCTIONS_BY_PROFILE(overloads_of(f), xJUNCTION_LIST_NIL(), a, false, false,
                                     ignored, single_type_set(t), false);
}

// Lists this short are walked: hashing them would cost more than it saves.
constexpr uint32_t WALKED_TYPES = 8;

bool is_long(TYPE_LIST l) {
  for (uint32_t n = 0; n <= WALKED_TYPES; n++, l = l->TAIL)
    if (l->TAG == TAG_NIL) return false;
  return true;
}

// A shared list: its types, and the place of each name among them.
struct SHARED_TYPE_LIST {
  std::vector<TYPE> types;
  std::unordered_map<uint64_t, uint32_t> places;
};

// The run's part: the shared lists.
struct TYPE_SET_CACHES {
  std::unordered_map<TYPE_LIST, SHARED_TYPE_LIST> shared_lists;
};

RUN_PART<TYPE_SET_CACHES> NEW_TYPE_SET_CACHES() { return RUN_PART<TYPE_SET_CACHES>(new TYPE_SET_CACHES()); }
void DROP_PART::operator()(TYPE_SET_CACHES *part) const { delete part; }

TYPING_CONTEXT *current_run = nullptr;

const SHARED_TYPE_LIST *shared(TYPE_LIST l) {
  const TYPING_CONTEXT *run = context();
  if (run == nullptr || run->type_sets->shared_lists.empty() || !is_long(l)) return nullptr;
  const auto &lists = run->type_sets->shared_lists;
  const auto found = lists.find(l);
  return found != lists.end() ? &found->second : nullptr;
}

void SHARE_TYPE_LIST(TYPE_LIST l) {
  TYPING_CONTEXT *run = context();
  if (run == nullptr || !is_long(l) || run->type_sets->shared_lists.count(l) != 0) return;
  SHARED_TYPE_LIST &s = run->type_sets->shared_lists[l];
  for (TYPE t : l) {
    s.places.emplace(t->NAME.UPPER, s.types.size());
    s.types.push_back(t);
  }
}

TYPE_SET single_type_set_filled(TYPE t) {
  const TYPE_SET set = SOME_TYPES(xTYPE_LIST_CONS(t, xTYPE_LIST_NIL()));
  if (TYPING_CONTEXT *run = context()) run->single_type_sets[t.OFFSET() % SINGLE_TYPE_SLOTS] = {t, set};
  return set;
}

void TYPE_LIST_BUILDER::insert(TYPE t) {
  if (length_ < WALKED_TYPES) {
    if (TYPE_LIST_MEMBER(t, list_, COMPARISON_SPELLING)) return;
  } else {
    if (!names_) {
      names_ = std::make_unique<std::unordered_set<uint64_t>>();
      for (TYPE u : list_) names_->insert(u->NAME.UPPER);
    }
    if (!names_->insert(t->NAME.UPPER).second) return;
  }
  // Most sets hold one type (the result type of the one overload a call
  // fits): the shared list of that type serves, and a longer list ends in
  // it.
  list_ = length_ == 0 ? types_of(single_type_set(t)) : xTYPE_LIST_CONS(t, list_);
  length_++;
}

TYPE_SET_INDEX::TYPE_SET_INDEX(TYPE_SET s) : set_(s) {
  if (s.TAG != TAG_SOME_TYPES || !is_long(types_of(s))) return;
  shared_ = shared(types_of(s));
  if (shared_ != nullptr) return;
  for (TYPE t : types_of(s)) names_.insert(t->NAME.UPPER);
  hashed_ = true;
}

bool TYPE_SET_INDEX::contains(TYPE t) const {
  if (shared_ != nullptr) return shared_->places.count(t->NAME.UPPER) != 0;
  if (hashed_) return names_.count(t->NAME.UPPER) != 0;
  return TYPE_SET_CONTAINS(t, set_);
}

} // namespace typing

using namespace typing;

TYPING_RUN::TYPING_RUN() : context_(std::make_unique<TYPING_CONTEXT>()), outer_(current_run) {
  current_run = context_.get();
}

TYPING_RUN::~TYPING_RUN() { current_run = outer_; }

TYPE_SET EMPTY_TYPE_SET() {
  // Made once: typing asks for it for every overload selection.
  static const TYPE_SET empty = SOME_TYPES(xTYPE_LIST_NIL());
  return empty;
}

bool IS_EMPTY_TYPE_SET(TYPE_SET s) {
  return s.TAG == TAG_SOME_TYPES && s.SOME_TYPES.TYPES->TAG == TAG_NIL;
}

bool TYPE_SET_CONTAINS(TYPE t, TYPE_SET s) {
  switch (s.TAG) {
  case TAG_VOID_TYPE: return false;
  case TAG_ANY_TYPE: return true;
  case TAG_SOME_TYPES: {
    // The first types are compared in line; a longer list may be shared.
    TYPE_LIST l = types_of(s);
    for (uint32_t n = 0; n <= WALKED_TYPES; n++, l = l->TAIL) {
      if (l->TAG == TAG_NIL) return false;
      if (same_name(l->HEAD, t)) return true;
    }
    if (const SHARED_TYPE_LIST *shared_list = shared(types_of(s)))
      return shared_list->places.count(t->NAME.UPPER) != 0;
    return TYPE_LIST_MEMBER(t, l, COMPARISON_SPELLING);
  }
  }
  MOLVEN_LIB_UNREACHEABLE();
}

TYPE_SET TYPE_SET_INTERSECTION(TYPE_SET a, TYPE_SET b) {
  switch (a.TAG) {
  case TAG_VOID_TYPE: return b.TAG == TAG_VOID_TYPE ? a : EMPTY_TYPE_SET();
  case TAG_ANY_TYPE: return b;
  case TAG_SOME_TYPES:
    if (b.TAG == TAG_ANY_TYPE) return a;
    if (b.TAG == TAG_VOID_TYPE) return EMPTY_TYPE_SET();
    return SOME_TYPES(INTERSECT_TYPE_LISTS(types_of(a), types_of(b)));
  }
  MOLVEN_LIB_UNREACHEABLE();
}

TYPE SINGLE_TYPE(TYPE_SET s) {
  if (s.TAG != TAG_SOME_TYPES || !is_single(types_of(s))) return nullptr;
  return types_of(s)->HEAD;
}

TYPE_LIST INTERSECT_TYPE_LISTS(TYPE_LIST l1, TYPE_LIST l2) {
  // A shared L1 against a few types: their places in L1, in L1's order.
  const SHARED_TYPE_LIST *shared_l1 = shared(l1);
  if (shared_l1 != nullptr && !is_long(l2)) {
    std::vector<uint32_t> places;
    for (TYPE t : l2) {
      const auto found = shared_l1->places.find(t->NAME.UPPER);
      if (found != shared_l1->places.end()) places.push_back(found->second);
    }
    // L2 may name a type twice (the field types of two record types).
    std::sort(places.begin(), places.end());
    places.erase(std::unique(places.begin(), places.end()), places.end());
    TYPE_LIST kept = xTYPE_LIST_NIL();
    for (auto p = places.rbegin(); p != places.rend(); ++p)
      kept = xTYPE_LIST_CONS(shared_l1->types[*p], kept);
    return kept;
  }
  // L1 itself when all its types are kept, as they mostly are; otherwise
  // the kept types are collected, then put back in L1's order.
  const TYPE_SET_INDEX in_l2(SOME_TYPES(l2));
  TYPE_LIST l = l1;
  while (l->TAG == TAG_CONS && in_l2.contains(l->HEAD)) l = l->TAIL;
  if (l->TAG == TAG_NIL) return l1;
  TYPE_LIST kept = xTYPE_LIST_NIL();
  for (l = l1; l->TAG == TAG_CONS; l = l->TAIL)
    if (in_l2.contains(l->HEAD)) kept = xTYPE_LIST_CONS(l->HEAD, kept);
  return TYPE_LIST_REVERSE(kept);
}

TYPE_LIST INSERT_TYPE_BY_SPELLING(TYPE t, TYPE_LIST l) {
  return TYPE_LIST_INSERT(t, l, COMPARISON_SPELLING);
}
