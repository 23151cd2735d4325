// The formals of a profile that a call's arguments have not taken yet, in
// declaration order: a positional argument takes the first of them, a named
// one the first of its name (names compared in upper case).  The
// declaration's list is never changed.  As long as arguments take the
// first formal, the remaining ones are a tail of the declaration's list;
// the first formal taken elsewhere copies them into an array with a mark
// per taken formal and, for long profiles, a hash of their names, so that
// a call naming its arguments in any order costs time linear in their
// number.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "tree/tree.h"

template <typename X, typename LIST> class REMAINING_FORMALS {
public:
  explicit REMAINING_FORMALS(LIST formals) : tail_(formals) {}

  bool empty() const { return index_ ? index_->left == 0 : tail_->TAG == TAG_NIL; }

  // The first remaining formal, taken; false when none remains.
  bool take_first(X &x) {
    if (!index_) {
      if (tail_->TAG == TAG_NIL) return false;
      x = tail_->HEAD;
      tail_ = tail_->TAIL;
      return true;
    }
    INDEX &i = *index_;
    while (i.first < i.formals.size() && i.taken[i.first]) i.first++;
    if (i.first == i.formals.size()) return false;
    x = take(i.first);
    return true;
  }

  // The first remaining formal named NAME (an upper-case name), taken;
  // false when none is.
  bool take_by_name(uint64_t name, X &x) {
    if (!index_) {
      if (tail_->TAG == TAG_NIL) return false;
      if (tail_->HEAD->NAME.UPPER == name) return take_first(x);
      index();
    }
    const uint32_t position = find(name);
    if (position == NONE) return false;
    x = take(position);
    return true;
  }

private:
  static constexpr uint32_t NONE = UINT32_MAX;
  // Profiles up to this length are searched rather than hashed.
  static constexpr size_t SEARCHED = 16;

  // The remaining formals once one was taken out of order.  Allocated only
  // then: overload resolution makes one REMAINING_FORMALS per candidate
  // profile, nearly always matched in order, so the common case builds no
  // container at all.
  struct INDEX {
    std::vector<X> formals;
    std::vector<bool> taken;
    size_t left = 0;
    uint32_t first = 0; // no formal before it remains
    std::unordered_map<uint64_t, uint32_t> first_of_name;
    std::vector<uint32_t> same_name;
  };

  void index() {
    index_ = std::make_unique<INDEX>();
    INDEX &i = *index_;
    for (LIST l = tail_; l->TAG == TAG_CONS; l = l->TAIL) i.formals.push_back(l->HEAD);
    i.taken.assign(i.formals.size(), false);
    i.left = i.formals.size();
    if (i.formals.size() <= SEARCHED) return;
    // Each name's first position, and from each position the next of the
    // same name.
    i.same_name.assign(i.formals.size(), NONE);
    for (uint32_t p = i.formals.size(); p-- > 0;) {
      auto [found, added] = i.first_of_name.emplace(i.formals[p]->NAME.UPPER, p);
      if (!added) {
        i.same_name[p] = found->second;
        found->second = p;
      }
    }
  }

  uint32_t find(uint64_t name) {
    INDEX &i = *index_;
    if (i.formals.size() <= SEARCHED) {
      for (uint32_t p = i.first; p < i.formals.size(); p++)
        if (!i.taken[p] && i.formals[p]->NAME.UPPER == name) return p;
      return NONE;
    }
    const auto found = i.first_of_name.find(name);
    if (found == i.first_of_name.end()) return NONE;
    // Taken formals are skipped once: the name's first position moves on.
    uint32_t &p = found->second;
    while (p != NONE && i.taken[p]) p = i.same_name[p];
    return p;
  }

  X take(uint32_t position) {
    INDEX &i = *index_;
    i.taken[position] = true;
    i.left--;
    return i.formals[position];
  }

  LIST tail_;                    // the remaining formals, while taken in order
  std::unique_ptr<INDEX> index_; // then these
};

typedef REMAINING_FORMALS<VARIABLE, VARIABLE_LIST> REMAINING_VARIABLES;
typedef REMAINING_FORMALS<EVENT, EVENT_LIST> REMAINING_EVENTS;

// The actuals of a call that name their formal ("X -> ..."), the first of
// each name found by that name.  A long list is hashed on the first search,
// so that expanding a call of many named arguments costs linear time.
// NAMED(element, name) tells whether an element is named, and its
// upper-case name.
template <typename LIST, typename ELEMENT, typename NAMED> class NAMED_ACTUALS {
public:
  explicit NAMED_ACTUALS(NAMED named) : named_(named) {}

  // The first element of L named NAME, or null.
  ELEMENT *find(LIST l, uint64_t name) {
    if (l != indexed_) index(l);
    if (hashed_) {
      const auto found = by_name_.find(name);
      return found == by_name_.end() ? nullptr : found->second;
    }
    for (; l->TAG == TAG_CONS; l = l->TAIL) {
      uint64_t n;
      if (named_(l->HEAD, n) && n == name) return &l->HEAD;
    }
    return nullptr;
  }

private:
  // Lists up to this length are searched rather than hashed.
  static constexpr size_t SEARCHED = 16;

  void index(LIST l) {
    indexed_ = l;
    by_name_.clear();
    size_t length = 0;
    for (LIST m = l; m->TAG == TAG_CONS && length <= SEARCHED; m = m->TAIL) length++;
    hashed_ = length > SEARCHED;
    if (!hashed_) return;
    for (; l->TAG == TAG_CONS; l = l->TAIL) {
      uint64_t n;
      if (named_(l->HEAD, n)) by_name_.emplace(n, &l->HEAD);
    }
  }

  NAMED named_;
  LIST indexed_ = nullptr;
  bool hashed_ = false;
  std::unordered_map<uint64_t, ELEMENT *> by_name_;
};
