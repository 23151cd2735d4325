// A set of variables compared by binding, held by the flow walks as a value,
// whose members come in the order that the tree's list operations would
// give them (VARIABLE_LIST_INSERT, _UNION, _INTERSECTION, _DIFFERENCE).
//
// A short set is a list, and its operations are those of the lists
// (variable_sets.cpp), so that the sets of most routines cost what lists
// cost.  Past SHORT_SET members a set becomes a persistent search tree by
// binding in which every member carries a label: the members come in
// increasing order of their labels, or in decreasing order once the set is
// reversed, as a difference or an intersection reverses a list, so that
// reversing costs nothing.  A change copies the path to the member it
// touches and shares the rest, and the operations on two sets skip the
// parts the sets share, so that a walk that keeps deriving its sets from
// one another pays for their differences, not for their sizes.
//
// The nodes of long sets come from a SET_STORE, which also gives their
// labels: the walk that uses sets holds one (the liveness walk of a
// routine), made before its sets and dropped after the last of them.  The
// operations that may make a long set of short ones (a set made from a
// list, an insertion, a union) are given the store; a node knows the store
// it came from, so that the others, and a set let go, need none.  The sets
// that one operation is given come from one store.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "flow/flow_internal.h"
#include "tree/tree.h"

namespace flow {

// A set of at most this many members is a list.
constexpr uint32_t SHORT_SET = 32;

struct SET_NODE;
struct SET_ACCESS;

// The nodes and labels of the long sets of one walk.
class SET_STORE {
public:
  SET_STORE();
  ~SET_STORE();
  SET_STORE(const SET_STORE &) = delete;
  SET_STORE &operator=(const SET_STORE &) = delete;

  // For the operations of variable_set.cpp: a node to fill, a node that no
  // set needs any more given back, and a label before every member of a
  // set (after every one, for BACK) in the order of a set reversed or not.
  SET_NODE *take();
  void give(SET_NODE *n);
  int64_t label_at(bool back, bool reversed) { return back != reversed ? ++highest_ : --lowest_; }

private:
  void grow();

  std::vector<std::unique_ptr<SET_NODE[]>> blocks_; // each twice the one before, up to a limit
  SET_NODE *fresh_ = nullptr, *end_ = nullptr;      // the nodes of the last block never taken
  SET_NODE *free_ = nullptr;                        // the nodes given back, chained by RIGHT
  // The labels given so far only move away from each other: one beyond
  // every label given, on the side of a set's first member or of its last.
  int64_t lowest_ = 0, highest_ = 0;
};

// The copies, the short sets' membership and insertion are inline: the
// walks ask for them at almost every step.
class VARIABLE_SET {
public:
  VARIABLE_SET() = default;
  // The members of L in its order (a repeated one counts where it comes
  // first); null is the empty set.  A long set's nodes come from STORE.
  VARIABLE_SET(VARIABLE_LIST l, SET_STORE &store) {
    if (is_cons(l)) take(l, store);
  }
  VARIABLE_SET(const VARIABLE_SET &s) : list_(s.list_), tree_(s.tree_), bound_(s.bound_), reversed_(s.reversed_) {
    if (tree_ != nullptr) retain(tree_);
  }
  VARIABLE_SET(VARIABLE_SET &&s) noexcept
      : list_(s.list_), tree_(std::exchange(s.tree_, nullptr)), bound_(s.bound_), reversed_(s.reversed_) {}
  VARIABLE_SET &operator=(const VARIABLE_SET &s) {
    VARIABLE_SET copy(s);
    return *this = std::move(copy);
  }
  VARIABLE_SET &operator=(VARIABLE_SET &&s) noexcept {
    std::swap(tree_, s.tree_);
    list_ = s.list_;
    bound_ = s.bound_;
    reversed_ = s.reversed_;
    return *this;
  }
  ~VARIABLE_SET() {
    if (tree_ != nullptr) release(tree_);
  }

  // The members in order, as a list: the set's own list when it is short.
  VARIABLE_LIST list() const;
  bool empty() const { return tree_ == nullptr && !is_cons(list_); }

  friend bool is_member(VARIABLE x, const VARIABLE_SET &s) {
    return s.tree_ == nullptr ? is_member(x, s.list_) : s.holds(x);
  }
  // S itself when X is a member, else X in front.
  friend VARIABLE_SET with(VARIABLE x, const VARIABLE_SET &s, SET_STORE &store) {
    if (s.tree_ != nullptr) return s.with_long(x);
    const VARIABLE_LIST l = with(x, s.list_);
    if (l == s.list_) return s;
    return s.bound_ < SHORT_SET ? VARIABLE_SET(l, s.bound_ + 1) : VARIABLE_SET(l, store);
  }
  // S without X, the others in their order.
  friend VARIABLE_SET without(VARIABLE x, const VARIABLE_SET &s) {
    if (s.tree_ != nullptr) return s.without_long(x);
    const VARIABLE_LIST l = without(x, s.list_);
    return l == s.list_ ? s : VARIABLE_SET(l, s.bound_ - 1);
  }

  // The same in place.
  void insert(VARIABLE x, SET_STORE &store) {
    if (tree_ != nullptr || bound_ >= SHORT_SET) {
      *this = with(x, *this, store);
      return;
    }
    const VARIABLE_LIST l = with(x, list_);
    if (l != list_) bound_++;
    list_ = l;
  }
  void erase(VARIABLE x) {
    if (tree_ != nullptr) {
      *this = without_long(x);
      return;
    }
    const VARIABLE_LIST l = without(x, list_);
    if (l != list_) bound_--;
    list_ = l;
  }

private:
  friend struct SET_ACCESS;
  VARIABLE_SET(VARIABLE_LIST l, uint32_t bound) : list_(l), bound_(bound) {}
  void take(VARIABLE_LIST l, SET_STORE &store);
  static void retain(SET_NODE *tree);
  static void release(SET_NODE *tree);
  bool holds(VARIABLE x) const;
  VARIABLE_SET with_long(VARIABLE x) const;
  VARIABLE_SET without_long(VARIABLE x) const;

  VARIABLE_LIST list_ = xVARIABLE_LIST_NIL(); // a short set
  SET_NODE *tree_ = nullptr;                  // a long set, when not null
  uint32_t bound_ = 0;                        // at least the length of the short set's list
  bool reversed_ = false;                     // a long set's members by decreasing label
};

bool is_member(VARIABLE x, const VARIABLE_SET &s);
VARIABLE_SET with(VARIABLE x, const VARIABLE_SET &s, SET_STORE &store);
VARIABLE_SET without(VARIABLE x, const VARIABLE_SET &s);
// S without the variables of DECLARED, the others in their order.
VARIABLE_SET without_all(const VARIABLE_SET &s, VARIABLE_LIST declared);
// The list operations' orders: S2 with the members of S1 it lacks put in
// front one by one in S1's order; the members of S1 that are (are not) in
// S2, in reverse order.
VARIABLE_SET union_of(const VARIABLE_SET &s1, const VARIABLE_SET &s2, SET_STORE &store);
VARIABLE_SET intersection(const VARIABLE_SET &s1, const VARIABLE_SET &s2);
VARIABLE_SET difference(const VARIABLE_SET &s1, const VARIABLE_SET &s2);
// S1 and S2 as sets, for sets whose order nothing reads: short sets share
// their common tail (common () of the lists).
VARIABLE_SET common(const VARIABLE_SET &s1, const VARIABLE_SET &s2);

} // namespace flow
