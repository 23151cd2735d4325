// Variable sets as values (see variable_set.h): short ones are lists, long
// ones persistent treaps by binding whose members carry their place in the
// order as a label.
//
// The treap's priorities are a hash of the key, so that a set has one shape
// whatever the order it was built in, and two sets derived from one another
// share whole subtrees; nodes are never changed once made and are counted
// by the sets and nodes that refer to them, so that a node no set reaches
// any more goes back to the pool at once.  A set made by an operation on
// two long sets walks them together, passing over the subtrees they share,
// so that it costs time in what tells them apart.
//
// Labels come from two counters of the store that only move away from
// each other: a member put in front of a set takes one beyond every label
// given so far on the side of the set's first member, one put at its back
// one beyond every label on the other side.  A long set's order is thus
// that of its labels however many sets share its nodes.
#include "flow/variable_set.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "flow/flow_internal.h"

namespace flow {

struct SET_NODE {
  uint32_t key;      // the offset of the member's binding
  VARIABLE variable; // the member as the set holds it
  int64_t label;     // its place in the order
  SET_NODE *left, *right;
  uint32_t refs, size;
  SET_STORE *store; // where it was taken from
};

} // namespace flow

using namespace flow;

// --------------------------------------------------------------- nodes
// A walk's first long sets take few nodes, so the first block is small.

namespace {

constexpr size_t FIRST_BLOCK = 64;
constexpr size_t LARGEST_BLOCK = 4096;

} // namespace

SET_STORE::SET_STORE() = default;

SET_STORE::~SET_STORE() = default;

SET_NODE *SET_STORE::take() {
  if (free_ != nullptr) {
    SET_NODE *n = free_;
    free_ = n->right;
    return n;
  }
  if (fresh_ == end_) grow();
  return fresh_++;
}

void SET_STORE::give(SET_NODE *n) {
  n->right = free_;
  free_ = n;
}

void SET_STORE::grow() {
  const size_t last = blocks_.empty() ? 0 : static_cast<size_t>(end_ - blocks_.back().get());
  const size_t size = last == 0 ? FIRST_BLOCK : std::min(2 * last, LARGEST_BLOCK);
  blocks_.push_back(std::make_unique_for_overwrite<SET_NODE[]>(size));
  fresh_ = blocks_.back().get();
  end_ = fresh_ + size;
}

namespace {

void retain(SET_NODE *n) {
  if (n != nullptr) n->refs++;
}

// The right spine is followed in a loop: a treap's depth stays small, but
// that of one side of it need not be.
void release(SET_NODE *n) {
  while (n != nullptr && --n->refs == 0) {
    release(n->left);
    SET_NODE *right = n->right;
    n->store->give(n);
    n = right;
  }
}

// A counted reference to a tree.
class REF {
public:
  REF() = default;
  explicit REF(SET_NODE *n) : n_(n) { retain(n_); }
  REF(const REF &r) : n_(r.n_) { retain(n_); }
  REF(REF &&r) noexcept : n_(std::exchange(r.n_, nullptr)) {}
  REF &operator=(REF r) noexcept {
    std::swap(n_, r.n_);
    return *this;
  }
  ~REF() { release(n_); }

  // A node just made, whose count is this reference's.
  static REF adopt(SET_NODE *n) {
    REF r;
    r.n_ = n;
    return r;
  }
  // The count passes to the caller.
  SET_NODE *give() { return std::exchange(n_, nullptr); }

  SET_NODE *get() const { return n_; }
  SET_NODE *operator->() const { return n_; }
  const SET_NODE &operator*() const { return *n_; }
  explicit operator bool() const { return n_ != nullptr; }
  REF left() const { return REF(n_->left); }
  REF right() const { return REF(n_->right); }

private:
  SET_NODE *n_ = nullptr;
};

uint32_t key_of(VARIABLE x) { return x->BINDING.OFFSET(); }

uint32_t size_of(const REF &t) { return t ? t->size : 0; }

// Distinct keys have distinct priorities (a product by an odd constant is
// one to one).
uint64_t priority(uint32_t key) {
  const uint64_t h = key * 0x9E3779B97F4A7C15ULL;
  return h ^ (h >> 31);
}

bool above(uint32_t a, uint32_t b) { return priority(a) > priority(b); }

// A node with MEMBER's key, variable and label above LEFT and RIGHT, from
// MEMBER's store.
REF made(const SET_NODE &member, REF left, REF right) {
  SET_NODE *n = member.store->take();
  n->key = member.key;
  n->variable = member.variable;
  n->label = member.label;
  n->size = 1 + size_of(left) + size_of(right);
  n->left = left.give();
  n->right = right.give();
  n->refs = 1;
  n->store = member.store;
  return REF::adopt(n);
}

const SET_NODE *find(const SET_NODE *t, uint32_t key) {
  while (t != nullptr && t->key != key) t = key < t->key ? t->left : t->right;
  return t;
}

// T cut into the members before KEY and those after it; the member of KEY,
// if any, is returned.
REF split(const REF &t, uint32_t key, REF &less, REF &greater) {
  if (!t) {
    less = greater = REF();
    return REF();
  }
  if (t->key == key) {
    less = t.left();
    greater = t.right();
    return t;
  }
  REF rest;
  if (t->key < key) {
    REF found = split(t.right(), key, rest, greater);
    less = made(*t, t.left(), std::move(rest));
    return found;
  }
  REF found = split(t.left(), key, less, rest);
  greater = made(*t, std::move(rest), t.right());
  return found;
}

// Every key of FIRST is below every key of LAST.
REF joined(const REF &first, const REF &last) {
  if (!first) return last;
  if (!last) return first;
  if (above(first->key, last->key)) return made(*first, first.left(), joined(first.right(), last));
  return made(*last, joined(first, last.left()), last.right());
}

// T with MEMBER, whose key T lacks.
REF inserted(const REF &t, const SET_NODE &member) {
  if (!t || above(member.key, t->key)) {
    REF less, greater;
    split(t, member.key, less, greater);
    return made(member, std::move(less), std::move(greater));
  }
  if (member.key < t->key) return made(*t, inserted(t.left(), member), t.right());
  return made(*t, t.left(), inserted(t.right(), member));
}

// T without the member of KEY, which it holds.
REF removed(const REF &t, uint32_t key) {
  if (t->key == key) return joined(t.left(), t.right());
  if (key < t->key) return made(*t, removed(t.left(), key), t.right());
  return made(*t, t.left(), removed(t.right(), key));
}

// The members of A whose key is in B when IN_B, else those whose key is
// not; A's subtrees that come out whole are shared, and a subtree of A that
// is also one of B is decided at once.
REF sifted(const REF &a, const REF &b, bool in_b) {
  if (!a) return REF();
  if (a.get() == b.get()) return in_b ? a : REF();
  if (!b) return in_b ? REF() : a;
  REF less, greater;
  const bool found = static_cast<bool>(split(b, a->key, less, greater));
  REF left = sifted(a.left(), less, in_b);
  REF right = sifted(a.right(), greater, in_b);
  if (found != in_b) return joined(left, right);
  if (left.get() == a->left && right.get() == a->right) return a;
  return made(*a, std::move(left), std::move(right));
}

void collect(const SET_NODE *t, std::vector<const SET_NODE *> &members) {
  for (; t != nullptr; t = t->right) {
    collect(t->left, members);
    members.push_back(t);
  }
}

// The members of T in the order of a set whose labels come in decreasing
// order when REVERSED.
std::vector<const SET_NODE *> in_order(const SET_NODE *t, bool reversed) {
  std::vector<const SET_NODE *> members;
  members.reserve(t == nullptr ? 0 : t->size);
  collect(t, members);
  std::sort(members.begin(), members.end(), [reversed](const SET_NODE *a, const SET_NODE *b) {
    return reversed ? a->label > b->label : a->label < b->label;
  });
  return members;
}

// -------------------------------------------------------------- labels

// T, whose nodes are from STORE, with X at the front (at the back when
// BACK), unless it holds X.
REF placed(const REF &t, VARIABLE x, bool back, bool reversed, SET_STORE &store) {
  if (find(t.get(), key_of(x)) != nullptr) return t;
  return inserted(t, SET_NODE{key_of(x), x, store.label_at(back, reversed), nullptr, nullptr, 0, 0, &store});
}

uint32_t bounded_length(VARIABLE_LIST l, uint32_t limit) {
  uint32_t length = 0;
  for (; is_cons(l) && length <= limit; l = l->TAIL) length++;
  return length;
}

} // namespace

// ---------------------------------------------------------------- sets

namespace flow {

// The representation, for the operations below.
struct SET_ACCESS {
  static bool is_long(const VARIABLE_SET &s) { return s.tree_ != nullptr; }
  static VARIABLE_LIST short_list(const VARIABLE_SET &s) { return s.list_; }
  static uint32_t bound(const VARIABLE_SET &s) { return s.bound_; }
  static bool reversed(const VARIABLE_SET &s) { return s.reversed_; }
  // The same members, in one order or the other.
  static bool same(const VARIABLE_SET &s1, const VARIABLE_SET &s2) {
    return s1.list_ == s2.list_ && s1.tree_ == s2.tree_;
  }
  static REF tree(const VARIABLE_SET &s) { return REF(s.tree_); }

  // A short set of L, LENGTH long.
  static VARIABLE_SET of_list(VARIABLE_LIST l, uint32_t bound) { return VARIABLE_SET(l, bound); }
  static VARIABLE_SET of_tree(REF t, bool reversed) {
    VARIABLE_SET s;
    s.tree_ = t.give();
    s.reversed_ = reversed;
    return s;
  }
  // The tree of a long set, or the members of a short one in order, from
  // STORE.
  static REF tree_of(const VARIABLE_SET &s, bool &reversed, SET_STORE &store) {
    reversed = s.reversed_;
    if (s.tree_ != nullptr) return REF(s.tree_);
    REF t;
    for (VARIABLE x : s.list_) t = placed(t, x, true, false, store);
    return t;
  }
  // The store of S1 or S2, one of which is long.
  static SET_STORE &store_of(const VARIABLE_SET &s1, const VARIABLE_SET &s2) {
    return *(s1.tree_ != nullptr ? s1.tree_ : s2.tree_)->store;
  }
};

} // namespace flow

namespace {

using S = SET_ACCESS;

// The result L of a list operation, at most BOUND long: short, or long
// when it came out longer than a short set.  The operations that keep
// part of a short set give a short set (S::of_list).
VARIABLE_SET fitted(VARIABLE_LIST l, uint32_t bound, SET_STORE &store) {
  return bound <= SHORT_SET ? S::of_list(l, bound) : VARIABLE_SET(l, store);
}

// The members of S1 in S2 (not in S2), in reverse order; one of them is
// long.
VARIABLE_SET sieve(const VARIABLE_SET &s1, const VARIABLE_SET &s2, bool in_s2) {
  SET_STORE &store = S::store_of(s1, s2);
  bool reversed1, reversed2;
  const REF t1 = S::tree_of(s1, reversed1, store), t2 = S::tree_of(s2, reversed2, store);
  return S::of_tree(sifted(t1, t2, in_s2), !reversed1);
}

} // namespace

void VARIABLE_SET::take(VARIABLE_LIST l, SET_STORE &store) {
  bound_ = bounded_length(l, SHORT_SET);
  if (bound_ <= SHORT_SET) {
    list_ = l;
    return;
  }
  REF t;
  for (VARIABLE x : l) t = placed(t, x, true, false, store);
  tree_ = t.give();
  bound_ = 0;
}

void VARIABLE_SET::retain(SET_NODE *tree) { ::retain(tree); }

void VARIABLE_SET::release(SET_NODE *tree) { ::release(tree); }

VARIABLE_LIST VARIABLE_SET::list() const {
  if (tree_ == nullptr) return list_;
  const std::vector<const SET_NODE *> members = in_order(tree_, reversed_);
  VARIABLE_LIST l = xVARIABLE_LIST_NIL();
  for (auto m = members.rbegin(); m != members.rend(); ++m) l = xVARIABLE_LIST_CONS((*m)->variable, l);
  return l;
}

bool VARIABLE_SET::holds(VARIABLE x) const { return find(tree_, key_of(x)) != nullptr; }

VARIABLE_SET VARIABLE_SET::with_long(VARIABLE x) const {
  return S::of_tree(placed(REF(tree_), x, false, reversed_, *tree_->store), reversed_);
}

VARIABLE_SET VARIABLE_SET::without_long(VARIABLE x) const {
  if (find(tree_, key_of(x)) == nullptr) return *this;
  return S::of_tree(removed(REF(tree_), key_of(x)), reversed_);
}

VARIABLE_SET flow::without_all(const VARIABLE_SET &s, VARIABLE_LIST declared) {
  if (!S::is_long(s)) return S::of_list(without_all(S::short_list(s), declared), S::bound(s));
  REF t = S::tree(s);
  for (VARIABLE x : declared)
    if (find(t.get(), key_of(x)) != nullptr) t = removed(t, key_of(x));
  return S::of_tree(std::move(t), S::reversed(s));
}

// The members of S1 that S2 lacks are put in front of S2 in S1's order, or,
// when they outnumber S2's members, S2's members at the back of them.
VARIABLE_SET flow::union_of(const VARIABLE_SET &s1, const VARIABLE_SET &s2, SET_STORE &store) {
  if (s1.empty() || S::same(s1, s2)) return s2;
  if (!S::is_long(s1) && !S::is_long(s2))
    return fitted(union_of(S::short_list(s1), S::short_list(s2)), S::bound(s1) + S::bound(s2), store);
  bool reversed1, reversed2;
  const REF t1 = S::tree_of(s1, reversed1, store), t2 = S::tree_of(s2, reversed2, store);
  REF added = sifted(t1, t2, false);
  if (!added) return s2;
  if (size_of(added) <= size_of(t2)) {
    REF t = t2;
    for (const SET_NODE *m : in_order(added.get(), reversed1)) t = placed(t, m->variable, false, reversed2, store);
    return S::of_tree(std::move(t), reversed2);
  }
  // The members added come in reverse order: those of ADDED in the order
  // of its labels reversed.
  const bool reversed = !reversed1;
  for (const SET_NODE *m : in_order(t2.get(), reversed2)) added = placed(added, m->variable, true, reversed, store);
  return S::of_tree(std::move(added), reversed);
}

VARIABLE_SET flow::intersection(const VARIABLE_SET &s1, const VARIABLE_SET &s2) {
  if (!S::is_long(s1) && !S::is_long(s2)) return S::of_list(intersection(S::short_list(s1), S::short_list(s2)), S::bound(s1));
  return sieve(s1, s2, true);
}

VARIABLE_SET flow::difference(const VARIABLE_SET &s1, const VARIABLE_SET &s2) {
  if (!S::is_long(s1) && !S::is_long(s2)) return S::of_list(difference(S::short_list(s1), S::short_list(s2)), S::bound(s1));
  return sieve(s1, s2, false);
}

VARIABLE_SET flow::common(const VARIABLE_SET &s1, const VARIABLE_SET &s2) {
  if (!S::is_long(s1) && !S::is_long(s2)) return S::of_list(common(S::short_list(s1), S::short_list(s2)), S::bound(s1));
  return sieve(s1, s2, true);
}
