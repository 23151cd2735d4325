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
#include <unordered_map>
#include <vector>

#include "tree/tree.h"

template <typename X, typename LIST> class REMAINING_FORMALS {
public:
  explicit REMAINING_FORMALS(LIST formals) : tail_(formals) {}

  bool empty() const { return indexed_ ? left_ == 0 : tail_->TAG == TAG_NIL; }

  // The first remaining formal, taken; false when none remains.
  bool take_first(X &x) {
    if (!indexed_) {
      if (tail_->TAG == TAG_NIL) return false;
      x = tail_->HEAD;
      tail_ = tail_->TAIL;
      return true;
    }
    while (first_ < formals_.size() && taken_[first_]) first_++;
    if (first_ == formals_.size()) return false;
    x = take(first_);
    return true;
  }

  // The first remaining formal named NAME (an upper-case name), taken;
  // false when none is.
  bool take_by_name(uint64_t name, X &x) {
    if (!indexed_) {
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

  void index() {
    indexed_ = true;
    for (LIST l = tail_; l->TAG == TAG_CONS; l = l->TAIL) formals_.push_back(l->HEAD);
    taken_.assign(formals_.size(), false);
    left_ = formals_.size();
    if (formals_.size() <= SEARCHED) return;
    // Each name's first position, and from each position the next of the
    // same name.
    same_name_.assign(formals_.size(), NONE);
    for (uint32_t p = formals_.size(); p-- > 0;) {
      auto [found, added] = first_of_name_.emplace(formals_[p]->NAME.UPPER, p);
      if (!added) {
        same_name_[p] = found->second;
        found->second = p;
      }
    }
  }

  uint32_t find(uint64_t name) {
    if (formals_.size() <= SEARCHED) {
      for (uint32_t p = first_; p < formals_.size(); p++)
        if (!taken_[p] && formals_[p]->NAME.UPPER == name) return p;
      return NONE;
    }
    const auto found = first_of_name_.find(name);
    if (found == first_of_name_.end()) return NONE;
    // Taken formals are skipped once: the name's first position moves on.
    uint32_t &p = found->second;
    while (p != NONE && taken_[p]) p = same_name_[p];
    return p;
  }

  X take(uint32_t position) {
    taken_[position] = true;
    left_--;
    return formals_[position];
  }

  LIST tail_;
  bool indexed_ = false;
  std::vector<X> formals_;
  std::vector<bool> taken_;
  size_t left_ = 0;
  uint32_t first_ = 0; // no formal before it remains
  std::unordered_map<uint64_t, uint32_t> first_of_name_;
  std::vector<uint32_t> same_name_;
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
