// Live sets as functions of the sets flowing into a loop body (see
// live_summary.h).  Removing a variable adds it to what each source loses;
// a union keeps each source once, losing what both operands lose.
//
// The sources are a treap by binding whose priorities are a hash of the
// binding, so that a set of sources has one shape whatever the order it
// was built in; nodes are never changed, a change copies the path to the
// node it touches.  What every source of a subtree loses besides its own
// is kept at the subtree's root (LOST), so that a removal from a summary
// with many sources copies one node: an operation that goes down the
// tree hands LOST on to the nodes below it on its way.
#include "flow/live_summary.h"

#include <functional>
#include <optional>
#include <utility>

#include "flow/flow_internal.h"

namespace flow {

struct SOURCE_NODE {
  LIVE_SOURCE SOURCE;
  uint64_t PRIORITY;
  SOURCE_TREE LEFT, RIGHT;
  size_t SIZE;
  VARIABLE_LIST LOST; // lost by every source of the subtree besides its own
};

namespace {

bool before(const void *a, const void *b) { return std::less<const void *>()(a, b); }

uint64_t priority_of(const void *binding) {
  return static_cast<uint64_t>(std::hash<const void *>()(binding)) * 0x9E3779B97F4A7C15ULL;
}

size_t size_of(const SOURCE_TREE &t) { return t ? t->SIZE : 0; }

SOURCE_TREE node(const LIVE_SOURCE &source, uint64_t priority, SOURCE_TREE left, SOURCE_TREE right,
                 VARIABLE_LIST lost = xVARIABLE_LIST_NIL()) {
  const size_t size = 1 + size_of(left) + size_of(right);
  return std::make_shared<const SOURCE_NODE>(
      SOURCE_NODE{source, priority, std::move(left), std::move(right), size, lost});
}

// K and what is lost besides it.
VARIABLE_LIST with_lost(VARIABLE_LIST k, VARIABLE_LIST lost) {
  return !is_cons(lost) ? k : !is_cons(k) ? lost : union_of(lost, k);
}

// T whose every source also loses LOST: its root copied.
SOURCE_TREE losing(const SOURCE_TREE &t, VARIABLE_LIST lost) {
  if (!t || !is_cons(lost)) return t;
  return node(t->SOURCE, t->PRIORITY, t->LEFT, t->RIGHT, with_lost(t->LOST, lost));
}

// T with its root's LOST handed on to its source and its subtrees.
SOURCE_TREE handed_on(const SOURCE_TREE &t) {
  if (!t || !is_cons(t->LOST)) return t;
  LIVE_SOURCE source = t->SOURCE;
  source.KILLED = with_lost(source.KILLED, t->LOST);
  return node(source, t->PRIORITY, losing(t->LEFT, t->LOST), losing(t->RIGHT, t->LOST));
}

// T cut into the sources before BINDING, the one of BINDING if any, and
// those after it.
void split(const SOURCE_TREE &tree, const void *binding, SOURCE_TREE &first, std::optional<LIVE_SOURCE> &at,
           SOURCE_TREE &last) {
  if (!tree) {
    first = last = nullptr;
    return;
  }
  const SOURCE_TREE t = handed_on(tree);
  if (before(t->SOURCE.BINDING, binding)) {
    SOURCE_TREE rest;
    split(t->RIGHT, binding, rest, at, last);
    first = node(t->SOURCE, t->PRIORITY, t->LEFT, std::move(rest));
  } else if (before(binding, t->SOURCE.BINDING)) {
    SOURCE_TREE rest;
    split(t->LEFT, binding, first, at, rest);
    last = node(t->SOURCE, t->PRIORITY, std::move(rest), t->RIGHT);
  } else {
    first = t->LEFT;
    last = t->RIGHT;
    at = t->SOURCE;
  }
}

// Every source of FIRST comes before every source of LAST.
SOURCE_TREE join(const SOURCE_TREE &first_tree, const SOURCE_TREE &last_tree) {
  if (!first_tree) return last_tree;
  if (!last_tree) return first_tree;
  if (first_tree->PRIORITY > last_tree->PRIORITY) {
    const SOURCE_TREE first = handed_on(first_tree);
    return node(first->SOURCE, first->PRIORITY, first->LEFT, join(first->RIGHT, last_tree));
  }
  const SOURCE_TREE last = handed_on(last_tree);
  return node(last->SOURCE, last->PRIORITY, join(first_tree, last->LEFT), last->RIGHT);
}

// The source of BINDING with all it loses.
std::optional<LIVE_SOURCE> find(const SOURCE_TREE &t, const void *binding) {
  VARIABLE_LIST lost = xVARIABLE_LIST_NIL();
  for (const SOURCE_NODE *n = t.get(); n != nullptr;) {
    lost = with_lost(lost, n->LOST);
    if (before(n->SOURCE.BINDING, binding)) {
      n = n->RIGHT.get();
    } else if (before(binding, n->SOURCE.BINDING)) {
      n = n->LEFT.get();
    } else {
      LIVE_SOURCE source = n->SOURCE;
      source.KILLED = with_lost(source.KILLED, lost);
      return source;
    }
  }
  return std::nullopt;
}

// VISIT on each source with all it loses, LOST lost above T.
template <typename Visit> void for_each_source(const SOURCE_TREE &t, Visit &visit, VARIABLE_LIST lost) {
  if (!t) return;
  lost = with_lost(lost, t->LOST);
  for_each_source(t->LEFT, visit, lost);
  LIVE_SOURCE source = t->SOURCE;
  source.KILLED = with_lost(source.KILLED, lost);
  visit(source);
  for_each_source(t->RIGHT, visit, lost);
}

// Every variable of K1 is in K2.
bool included(VARIABLE_LIST k1, VARIABLE_LIST k2) {
  if (k1 == k2) return true;
  for (VARIABLE x : k1)
    if (!is_member(x, k2)) return false;
  return true;
}

// T with SOURCE, joined with the source of its binding already there.
SOURCE_TREE inserted(const SOURCE_TREE &t, const LIVE_SOURCE &source) {
  const std::optional<LIVE_SOURCE> there = find(t, source.BINDING);
  LIVE_SOURCE added = source;
  // One source flowing in along two ways loses what both ways lose.
  if (there.has_value()) {
    if (included(there->KILLED, source.KILLED)) return t;
    added.KILLED = intersection(there->KILLED, source.KILLED);
  }
  SOURCE_TREE first, last;
  std::optional<LIVE_SOURCE> at;
  split(t, source.BINDING, first, at, last);
  return join(join(first, node(added, priority_of(added.BINDING), nullptr, nullptr)), last);
}

bool depends(const LIVE_SUMMARY &s) { return s.SOURCES != nullptr; }

LIVE_SUMMARY made(VARIABLE_LIST gen, SOURCE_TREE sources) {
  return LIVE_SUMMARY{false, gen, std::move(sources)};
}

} // namespace

LIVE_SUMMARY live_constant(VARIABLE_LIST l) { return made(l, nullptr); }

LIVE_SUMMARY live_source(LIVE_SOURCE_KIND kind, const void *binding) {
  return made(xVARIABLE_LIST_NIL(),
              node(LIVE_SOURCE{kind, binding, xVARIABLE_LIST_NIL()}, priority_of(binding), nullptr, nullptr));
}

LIVE_SUMMARY live_unknown() { return LIVE_SUMMARY{true, xVARIABLE_LIST_NIL(), nullptr}; }

std::vector<LIVE_SOURCE> sources_of(const LIVE_SUMMARY &s) {
  std::vector<LIVE_SOURCE> all;
  all.reserve(size_of(s.SOURCES));
  auto visit = [&all](const LIVE_SOURCE &source) { all.push_back(source); };
  for_each_source(s.SOURCES, visit, xVARIABLE_LIST_NIL());
  return all;
}

const LIVE_SOURCE &source_at(const SOURCE_NODE *n) { return n->SOURCE; }
VARIABLE_LIST lost_at(const SOURCE_NODE *n) { return n->LOST; }
const SOURCE_NODE *left_of(const SOURCE_NODE *n) { return n->LEFT.get(); }
const SOURCE_NODE *right_of(const SOURCE_NODE *n) { return n->RIGHT.get(); }

bool take_source(LIVE_SUMMARY &s, const void *binding, VARIABLE_LIST &killed) {
  if (!find(s.SOURCES, binding).has_value()) return false;
  SOURCE_TREE first, last;
  std::optional<LIVE_SOURCE> at;
  split(s.SOURCES, binding, first, at, last);
  killed = at->KILLED;
  s.SOURCES = join(first, last);
  return true;
}

LIVE_SUMMARY with(VARIABLE x, const LIVE_SUMMARY &s) {
  return s.UNKNOWN ? s : made(with(x, s.GEN), s.SOURCES);
}

LIVE_SUMMARY without(VARIABLE x, const LIVE_SUMMARY &s) {
  if (s.UNKNOWN) return s;
  return made(without(x, s.GEN), losing(s.SOURCES, xVARIABLE_LIST_CONS(x, xVARIABLE_LIST_NIL())));
}

LIVE_SUMMARY union_of(VARIABLE_LIST l, const LIVE_SUMMARY &s) {
  return s.UNKNOWN ? s : made(union_of(l, s.GEN), s.SOURCES);
}

LIVE_SUMMARY difference(const LIVE_SUMMARY &s, VARIABLE_LIST l) {
  if (s.UNKNOWN || !is_cons(l)) return s;
  return made(difference(s.GEN, l), losing(s.SOURCES, l));
}

// The smaller tree's sources are put in the larger one.
LIVE_SUMMARY union_of(const LIVE_SUMMARY &s1, const LIVE_SUMMARY &s2) {
  if (s1.UNKNOWN || s2.UNKNOWN) return live_unknown();
  const VARIABLE_LIST gen = union_of(s1.GEN, s2.GEN);
  const bool larger_first = size_of(s1.SOURCES) >= size_of(s2.SOURCES);
  SOURCE_TREE sources = larger_first ? s1.SOURCES : s2.SOURCES;
  const SOURCE_TREE &added = larger_first ? s2.SOURCES : s1.SOURCES;
  if (added != sources) {
    auto visit = [&sources](const LIVE_SOURCE &source) { sources = inserted(sources, source); };
    for_each_source(added, visit, xVARIABLE_LIST_NIL());
  }
  return made(gen, std::move(sources));
}

LIVE_SUMMARY intersection(const LIVE_SUMMARY &s1, const LIVE_SUMMARY &s2) {
  if (s1.UNKNOWN || s2.UNKNOWN || depends(s1) || depends(s2)) return live_unknown();
  return live_constant(intersection(s1.GEN, s2.GEN));
}

LIVE_SUMMARY difference(const LIVE_SUMMARY &s1, const LIVE_SUMMARY &s2) {
  if (s2.UNKNOWN || depends(s2)) return live_unknown();
  return difference(s1, s2.GEN);
}

} // namespace flow
