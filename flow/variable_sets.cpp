// Membership, insertion and removal on the variable lists that the flow
// walks use as sets (compared by binding).
//
// A short list is walked.  A long one is hashed (the bindings of its
// members) the first time a walk of it would go far, and kept in a small
// cache keyed by the list's first cell: lists are never changed in place
// and their cells never freed, so a cell stands for the same set as long
// as the compiler runs.  When a cached set grows by one variable or loses
// one, its hash moves to the new list, so that the usual walk, which keeps
// replacing its set by a slightly different one, asks each question in
// constant time.  A few sets are cached at once because the walks consult
// several in turn (the live set and the exempt one, the initialised and
// the assigned ones).
#include <array>
#include <unordered_set>
#include <vector>

#include "flow/flow_internal.h"

namespace {

// Lists up to this length are walked.
constexpr uint32_t WALKED = 32;

struct HASHED_SET {
  VARIABLE_LIST list = nullptr;
  std::unordered_set<const void *> bindings;
};

std::array<HASHED_SET, 4> cache;
uint32_t next_replaced = 0;

HASHED_SET *cached(VARIABLE_LIST l) {
  for (HASHED_SET &s : cache)
    if (s.list == l) return &s;
  return nullptr;
}

HASHED_SET &hashed(VARIABLE_LIST l) {
  HASHED_SET &s = cache[next_replaced];
  next_replaced = (next_replaced + 1) % cache.size();
  s.list = l;
  s.bindings.clear();
  for (VARIABLE_LIST cell = l; flow::is_cons(cell); cell = cell->TAIL) s.bindings.insert(cell->HEAD->BINDING);
  return s;
}

} // namespace

// A list that ends within WALKED cells is walked; a longer one is answered
// by its hash, made the first time.
bool flow::is_member(VARIABLE x, VARIABLE_LIST l) {
  uint32_t walked = 0;
  for (VARIABLE_LIST cell = l; is_cons(cell); cell = cell->TAIL) {
    if (walked++ == WALKED) {
      const HASHED_SET *s = cached(l);
      return (s != nullptr ? *s : hashed(l)).bindings.count(x->BINDING) != 0;
    }
    if (same_variable(cell->HEAD, x)) return true;
  }
  return false;
}

VARIABLE_LIST flow::with(VARIABLE x, VARIABLE_LIST l) {
  if (is_member(x, l)) return l;
  const VARIABLE_LIST grown = xVARIABLE_LIST_CONS(x, l);
  if (HASHED_SET *s = l == nullptr ? nullptr : cached(l)) {
    s->list = grown;
    s->bindings.insert(x->BINDING);
  }
  return grown;
}

VARIABLE_LIST flow::without(VARIABLE x, VARIABLE_LIST l) {
  if (!is_member(x, l)) return l;
  VARIABLE_LIST found = l;
  while (!same_variable(found->HEAD, x)) found = found->TAIL;
  VARIABLE_LIST result = found->TAIL;
  VARIABLE_LIST *end = &result;
  for (VARIABLE_LIST cell = l; cell != found; cell = cell->TAIL) {
    *end = xVARIABLE_LIST_CONS(cell->HEAD, found->TAIL);
    end = &(*end)->TAIL;
  }
  if (HASHED_SET *s = cached(l)) {
    s->list = result;
    s->bindings.erase(x->BINDING);
  }
  return result;
}

// The variables of DECLARED in L, found through L's hash when it is long;
// the cells of L before the last of them are copied, the rest shared, and
// L's hash, if kept, moves to the result.
VARIABLE_LIST flow::without_all(VARIABLE_LIST l, VARIABLE_LIST declared) {
  std::unordered_set<const void *> removed;
  for (VARIABLE x : declared)
    if (is_member(x, l)) removed.insert(x->BINDING);
  if (removed.empty()) return l;
  size_t left = removed.size();
  VARIABLE_LIST rest = l;
  std::vector<VARIABLE> kept;
  for (; left > 0; rest = rest->TAIL) {
    if (removed.count(rest->HEAD->BINDING) != 0)
      left--;
    else
      kept.push_back(rest->HEAD);
  }
  VARIABLE_LIST result = rest;
  for (auto x = kept.rbegin(); x != kept.rend(); ++x) result = xVARIABLE_LIST_CONS(*x, result);
  if (HASHED_SET *s = cached(l)) {
    s->list = result;
    for (const void *b : removed) s->bindings.erase(b);
  }
  return result;
}
