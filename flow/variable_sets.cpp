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
#include <algorithm>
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

// The hash of the long list L, or of the first of its first WALKED cells
// that has one (X, not among the cells before, is in L when it is there).
const HASHED_SET &hash_of(VARIABLE_LIST l) {
  VARIABLE_LIST cell = l;
  for (uint32_t k = 0; k <= WALKED; k++, cell = cell->TAIL)
    if (const HASHED_SET *s = cached(cell)) return *s;
  return hashed(l);
}

} // namespace

// A list that ends within WALKED cells is walked; a longer one is answered
// by the hash of the first of its cells that has one, within WALKED cells
// (a set kept at a raise is often the current one with a few variables in
// front), else by its own hash, made the first time.
bool flow::is_member(VARIABLE x, VARIABLE_LIST l) {
  uint32_t walked = 0;
  for (VARIABLE_LIST cell = l; is_cons(cell); cell = cell->TAIL) {
    if (walked++ == WALKED) return hash_of(l).bindings.count(x->BINDING) != 0;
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
// A block declares few variables: they are searched in a vector, and
// hashed only past SEARCHED.
VARIABLE_LIST flow::without_all(VARIABLE_LIST l, VARIABLE_LIST declared) {
  constexpr size_t SEARCHED = 8;
  std::vector<const void *> removed;
  for (VARIABLE x : declared)
    if (is_member(x, l)) removed.push_back(x->BINDING);
  if (removed.empty()) return l;
  std::unordered_set<const void *> hashed;
  if (removed.size() > SEARCHED) {
    hashed.insert(removed.begin(), removed.end());
  } else {
    std::sort(removed.begin(), removed.end());
    removed.erase(std::unique(removed.begin(), removed.end()), removed.end());
  }
  auto is_removed = [&](const void *b) {
    return removed.size() > SEARCHED ? hashed.count(b) != 0
                                     : std::find(removed.begin(), removed.end(), b) != removed.end();
  };
  size_t left = removed.size() > SEARCHED ? hashed.size() : removed.size();
  VARIABLE_LIST rest = l;
  std::vector<VARIABLE> kept;
  for (; left > 0; rest = rest->TAIL) {
    if (is_removed(rest->HEAD->BINDING))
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

namespace {

// The first cell that L1 and L2 share (NIL when they share none but end),
// found by walking both in step, so in time of the parts in front of it;
// false when SHARED cells of each were walked without finding it.
bool shared_tail(VARIABLE_LIST l1, VARIABLE_LIST l2, VARIABLE_LIST &tail) {
  constexpr uint32_t SHARED = 64;
  std::unordered_set<VARIABLE_LIST> seen1, seen2;
  VARIABLE_LIST a = l1, b = l2;
  tail = nullptr;
  for (uint32_t k = 0; k < SHARED && tail == nullptr && (flow::is_cons(a) || flow::is_cons(b)); k++) {
    if (flow::is_cons(a)) {
      if (seen2.count(a) != 0) tail = a;
      seen1.insert(a);
      a = a->TAIL;
    }
    if (tail == nullptr && flow::is_cons(b)) {
      if (seen1.count(b) != 0) tail = b;
      seen2.insert(b);
      b = b->TAIL;
    }
  }
  if (tail != nullptr) return true;
  if (flow::is_cons(a) || flow::is_cons(b)) return false;
  tail = a;
  return true;
}

} // namespace

// With the cells of L1 and L2 up to their first common one (the tail T
// they share), the variables of L1's part also in L2's part, in front of
// T: L1 and L2 as sets.  Lists that share no tail within the cells walked
// are intersected as lists.  L1's hash, or else L2's, moves to the result.
VARIABLE_LIST flow::common(VARIABLE_LIST l1, VARIABLE_LIST l2) {
  if (l1 == l2) return l1;
  VARIABLE_LIST tail;
  if (!shared_tail(l1, l2, tail)) return intersection(l1, l2);
  std::unordered_set<const void *> in2;
  for (VARIABLE_LIST cell = l2; cell != tail; cell = cell->TAIL) in2.insert(cell->HEAD->BINDING);
  std::vector<VARIABLE> kept;
  std::vector<const void *> lost1;
  for (VARIABLE_LIST cell = l1; cell != tail; cell = cell->TAIL) {
    if (in2.count(cell->HEAD->BINDING) != 0)
      kept.push_back(cell->HEAD);
    else
      lost1.push_back(cell->HEAD->BINDING);
  }
  VARIABLE_LIST result = tail;
  for (auto x = kept.rbegin(); x != kept.rend(); ++x) result = xVARIABLE_LIST_CONS(*x, result);
  if (HASHED_SET *s = cached(l1)) {
    s->list = result;
    for (const void *binding : lost1) s->bindings.erase(binding);
  } else if (HASHED_SET *s = cached(l2)) {
    s->list = result;
    for (VARIABLE_LIST cell = l2; cell != tail; cell = cell->TAIL)
      if (std::find(kept.begin(), kept.end(), cell->HEAD) == kept.end()) s->bindings.erase(cell->HEAD->BINDING);
  }
  return result;
}
