// Exhaustiveness and redundancy of patterns, by symbolic subtraction.
//
// The values a "case" has not matched yet are held as a list of disjoint
// sub-domains, each describing values by their outermost constructors:
// "any value of T", "C applied to values of these sub-domains", or a tuple
// of sub-domains, one per value of the case.  Every alternative, in source
// order, splits each sub-domain into the part it matches and the part it
// does not, and only the unmatched part goes on.  A constructor pattern
// splits "any value of T" into one sub-domain per constructor of T, in
// declaration order; a list pattern of n elements is matched as n nested
// CONS applications ending with NIL.  The order of the list is the order
// in which missing values are listed: the values failing the first
// component of a tuple, then those passing it but failing the second, and
// so on.
//
// Two passes differ for the patterns whose coverage cannot be computed:
// the strict pass lets constants, calls of functions that are not
// constructors and conditional patterns ("where" other than TRUE) match
// nothing, the lenient pass lets them match all their shape allows.  What
// the strict pass leaves is certainly or possibly missing; what the
// lenient pass also leaves is certainly missing.  Only the strict pass
// reports superfluous alternatives.
//
// Sub-domains live in a store of their own for the duration of one case:
// compact nodes in vectors, leaves ("any value of T", constant
// constructors) shared.  Expanding "any" multiplies the list by the
// constructors of the type at every position a pattern reaches, and tuples
// multiply across their components, so a wide case may need a very large
// list; each pass may build at most SUB_DOMAIN_BUDGET sub-domains.  A pass
// that would build more stops (see check_case_exhaustiveness).
#include "checks/exhaustiveness.h"

#include <unordered_map>
#include <utility>
#include <vector>

#include "checks/check_support.h"
#include "notation/explanations.h"
#include "tree/array_constructor.h"

namespace {

// Sub-domains one pass may build: enough for every value tuple of five
// enumerations of twelve constants (12 ** 5 = 248832) several times over,
// while a pass stays within a fraction of a second and some tens of
// megabytes.
constexpr size_t SUB_DOMAIN_BUDGET = 1'000'000;

struct BUDGET_EXCEEDED {};

enum class SHAPE : uint8_t { ANY, CONSTRUCTED, TUPLE };

// A sub-domain: "any value of TYPE", CONSTRUCTOR applied to COUNT
// components, or a tuple of COUNT components; the components are the
// store's COMPONENTS from FIRST on.
struct NODE {
  SHAPE shape;
  uint32_t count;
  uint32_t first;
  TYPE type;
  FUNCTION constructor;
};

using DOMAINS = std::vector<uint32_t>; // node numbers, in list order

class SUB_DOMAIN_STORE {
public:
  NODE node(uint32_t n) const { return nodes[n]; }
  uint32_t component(uint32_t n, uint32_t i) const { return components[nodes[n].first + i]; }

  // Each pass builds at most SUB_DOMAIN_BUDGET sub-domains from here on.
  void start_pass() { pass_start = nodes.size(); }

  // Empty, for the next case.  One store serves every case, so that the
  // thousands of small cases of a module reuse its vectors and tables
  // instead of allocating their own; what a huge case grew is given back.
  void reset() {
    constexpr size_t KEPT = 1 << 16;
    if (nodes.capacity() > KEPT || components.capacity() > KEPT || converted.capacity() > KEPT) {
      *this = SUB_DOMAIN_STORE();
      return;
    }
    nodes.clear();
    components.clear();
    anys.clear();
    constructor_domains.clear();
    converted.clear();
    pass_start = 0;
  }

  uint32_t any(TYPE t) {
    auto [place, added] = anys.try_emplace(t, 0);
    if (added) place->second = add(NODE{SHAPE::ANY, 0, 0, t, nullptr}, {});
    return place->second;
  }

  uint32_t tuple(const std::vector<uint32_t> &parts) {
    return add(NODE{SHAPE::TUPLE, 0, 0, nullptr, nullptr}, parts);
  }

  // C applied to "any value" of each of its parameters' types.
  uint32_t constructor_domain(FUNCTION c) {
    auto [place, added] = constructor_domains.try_emplace(c, 0);
    if (added) {
      std::vector<uint32_t> parts;
      for (VARIABLE_LIST p = PARAMETERS_OF(c->BINDING); p->TAG == TAG_CONS; p = p->TAIL)
        parts.push_back(any(p->HEAD->BINDING->TYPE));
      place->second = add(NODE{SHAPE::CONSTRUCTED, 0, 0, nullptr, c}, parts);
    }
    return place->second;
  }

  // A copy of N whose component I is X.
  uint32_t with_component(uint32_t n, uint32_t i, uint32_t x) {
    NODE copy = nodes[n];
    check_budget();
    const uint32_t first = static_cast<uint32_t>(components.size());
    if (components.capacity() < first + copy.count) components.reserve(2 * (first + copy.count));
    for (uint32_t k = 0; k < copy.count; ++k) components.push_back(components[copy.first + k]);
    components[first + i] = x;
    copy.first = first;
    nodes.push_back(copy);
    return static_cast<uint32_t>(nodes.size() - 1);
  }

  // The tree's form of the sub-domains of L, in order, for the
  // explanations; a node met again is converted once.
  SUB_DOMAIN_LIST to_tree(const DOMAINS &l) {
    SUB_DOMAIN_LIST result = MOLVEN_FUNCTION_NIL_560();
    for (auto d = l.rbegin(); d != l.rend(); ++d) result = MOLVEN_FUNCTION_CONS_561(tree_node(*d), result);
    return result;
  }

private:
  std::vector<NODE> nodes;
  std::vector<uint32_t> components;
  std::unordered_map<TYPE, uint32_t> anys;
  std::unordered_map<FUNCTION, uint32_t> constructor_domains;
  // Each node converted, as the head of a cell of its own.
  std::vector<SUB_DOMAIN_LIST> converted;
  size_t pass_start = 0;

  void check_budget() const {
    if (nodes.size() - pass_start >= SUB_DOMAIN_BUDGET) throw BUDGET_EXCEEDED{};
  }

  uint32_t add(NODE n, const std::vector<uint32_t> &parts) {
    check_budget();
    n.count = static_cast<uint32_t>(parts.size());
    n.first = static_cast<uint32_t>(components.size());
    components.insert(components.end(), parts.begin(), parts.end());
    nodes.push_back(n);
    return static_cast<uint32_t>(nodes.size() - 1);
  }

  SUB_DOMAIN tree_node(uint32_t n) {
    if (converted.size() < nodes.size()) converted.resize(nodes.size(), nullptr);
    if (converted[n] != nullptr) return converted[n]->HEAD;
    const NODE d = nodes[n];
    SUB_DOMAIN result;
    switch (d.shape) {
    case SHAPE::ANY: result = SUB_DOMAIN_ANY(d.type); break;
    case SHAPE::CONSTRUCTED: result = SUB_DOMAIN_F(d.constructor, tree_components(d)); break;
    case SHAPE::TUPLE: result = SUB_DOMAIN_ANONYMOUS(tree_components(d)); break;
    }
    converted[n] = MOLVEN_FUNCTION_CONS_561(result, MOLVEN_FUNCTION_NIL_560());
    return result;
  }

  // The list of D's components.
  SUB_DOMAIN_LIST tree_components(const NODE &d) {
    SUB_DOMAIN_LIST tail = MOLVEN_FUNCTION_NIL_560();
    for (uint32_t i = d.count; i-- > 0;) {
      const uint32_t part = components[d.first + i];
      tail = MOLVEN_FUNCTION_CONS_561(tree_node(part), tail);
    }
    return tail;
  }
};

bool same_constructor(FUNCTION a, FUNCTION b) { return a->BINDING == b->BINDING; }

// Constants, calls of non-constructors and conditions other than TRUE, the
// patterns whose coverage the analysis cannot decide.
struct UNDECIDED {
  bool conditions = false;
  bool constants = false;
};

void note_undecided(PATTERN p, UNDECIDED &u);

void note_undecided_list(PATTERN_LIST l, UNDECIDED &u) {
  for (; l->TAG == TAG_CONS; l = l->TAIL) note_undecided(l->HEAD, u);
}

void note_undecided(PATTERN p, UNDECIDED &u) {
  switch (p->TAG) {
  case TAG_D_ANY: case TAG_D_VARIABLE: return;
  case TAG_D_CONSTANT: u.constants = true; return;
  case TAG_D_AS: return note_undecided(p->D_AS.PATTERN, u);
  case TAG_D_COERCION: return note_undecided(p->D_COERCION.PATTERN, u);
  case TAG_D_CONDITION:
    if (!IS_TRUE_VALUE(p->D_CONDITION.CONDITION)) u.conditions = true;
    return note_undecided(p->D_CONDITION.PATTERN, u);
  case TAG_D_CALL:
    if (!p->D_CALL.FUNCTION->BINDING->CONSTRUCTOR) {
      u.constants = true;
      return;
    }
    for (ARGUMENT_LIST a = p->D_CALL.ARGUMENTS; a->TAG == TAG_CONS; a = a->TAIL) {
      if (a->HEAD.TAG == TAG_A_PATTERN) note_undecided(a->HEAD.A_PATTERN.PATTERN, u);
    }
    return;
  case TAG_D_LIST: return note_undecided_list(p->D_LIST.ELEMENTS, u);
  }
}

// A pattern that matches every value of its type whichever pass.
bool is_irrefutable(PATTERN p) {
  switch (p->TAG) {
  case TAG_D_ANY: case TAG_D_VARIABLE: return true;
  case TAG_D_CONSTANT: case TAG_D_CALL: case TAG_D_LIST: return false;
  case TAG_D_AS: return is_irrefutable(p->D_AS.PATTERN);
  case TAG_D_COERCION: return is_irrefutable(p->D_COERCION.PATTERN);
  case TAG_D_CONDITION:
    return IS_TRUE_VALUE(p->D_CONDITION.CONDITION) && is_irrefutable(p->D_CONDITION.PATTERN);
  }
  return false;
}

bool is_irrefutable_alternative(PATTERN_LIST l) {
  for (; l->TAG == TAG_CONS; l = l->TAIL) {
    if (!is_irrefutable(l->HEAD)) return false;
  }
  return true;
}

void append(DOMAINS &to, const DOMAINS &from) { to.insert(to.end(), from.begin(), from.end()); }

// One pass over the alternatives of a case.  Where it stands (COUNTER
// alternatives processed, the current branch and alternative) is kept for
// the caller when the budget runs out.
class COVERAGE_PASS {
public:
  COVERAGE_PASS(SUB_DOMAIN_STORE &store, bool strict) : store(store), strict(strict) { store.start_pass(); }

  uint32_t counter = 0;      // alternatives processed, over the whole case
  bool reported = false;     // message 163 given
  PATTERN_LIST_LIST_LIST branch = nullptr;
  PATTERN_LIST_LIST alternative = nullptr;

  DOMAINS remaining_after_branches(PATTERN_LIST_LIST_LIST branches, DOMAINS r) {
    for (branch = branches; branch->TAG == TAG_CONS; branch = branch->TAIL) {
      r = remaining_after_alternatives(branch->HEAD, std::move(r));
      if (strict && r.empty() && branch->TAIL->TAG == TAG_CONS && !reported)
        report_superfluous(LOCATION_OF_PATTERN_LIST_LIST_LIST(branch->TAIL), counter);
    }
    return r;
  }

  void report_superfluous(SOURCE_LOCATION location, uint32_t after) {
    REPORT(MSG_SUPERFLUOUS_PATTERNS, location, ORDINAL_STRING(after).c_str());
    reported = true;
  }

private:
  SUB_DOMAIN_STORE &store;
  const bool strict;
  std::vector<uint32_t> path; // positions from the tuple down to the pattern matched

  DOMAINS remaining_after_alternatives(PATTERN_LIST_LIST alternatives, DOMAINS r) {
    for (alternative = alternatives; alternative->TAG == TAG_CONS; alternative = alternative->TAIL) {
      counter += 1;
      r = remaining_after_tuple(alternative->HEAD, std::move(r));
      if (strict && r.empty() && alternative->TAIL->TAG == TAG_CONS && !reported)
        report_superfluous(LOCATION_OF_PATTERN_LIST_LIST(alternative->TAIL), counter);
    }
    return r;
  }

  // The values failing the first component, then those passing it but
  // failing the second, and so on.
  DOMAINS remaining_after_tuple(PATTERN_LIST patterns, DOMAINS r) {
    DOMAINS unmatched, matched;
    uint32_t i = 1;
    for (PATTERN_LIST p = patterns; p->TAG == TAG_CONS; p = p->TAIL, ++i) {
      path.assign(1, i);
      match(p->HEAD, std::move(r), unmatched, matched);
      r = std::move(matched);
    }
    return unmatched;
  }

  // Appends to UNMATCHED the part of R that P (at PATH) does not match and
  // sets MATCHED to the rest.
  void match(PATTERN p, DOMAINS r, DOMAINS &unmatched, DOMAINS &matched) {
    matched.clear();
    if (r.empty()) return;
    switch (p->TAG) {
    case TAG_D_ANY: case TAG_D_VARIABLE: matched = std::move(r); return;
    case TAG_D_CONSTANT: return match_undecided(std::move(r), unmatched, matched);
    case TAG_D_AS: return match(p->D_AS.PATTERN, std::move(r), unmatched, matched);
    case TAG_D_COERCION: return match(p->D_COERCION.PATTERN, std::move(r), unmatched, matched);
    case TAG_D_CONDITION:
      if (strict && !IS_TRUE_VALUE(p->D_CONDITION.CONDITION)) return append(unmatched, r);
      return match(p->D_CONDITION.PATTERN, std::move(r), unmatched, matched);
    case TAG_D_CALL:
      if (!p->D_CALL.FUNCTION->BINDING->CONSTRUCTOR) return match_undecided(std::move(r), unmatched, matched);
      return match_constructor(p->D_CALL.FUNCTION, p->D_CALL.ARGUMENTS, std::move(r), unmatched, matched);
    case TAG_D_LIST:
      return match_list(p->D_LIST.ELEMENTS, p->D_LIST.CONS, p->D_LIST.NIL, std::move(r), unmatched, matched);
    }
  }

  // A pattern whose coverage is not computed: nothing in the strict pass,
  // everything in the lenient one.
  void match_undecided(DOMAINS r, DOMAINS &unmatched, DOMAINS &matched) {
    if (strict) append(unmatched, r);
    else matched = std::move(r);
  }

  // The values of R built by F (its arguments then matched in order),
  // first those failing the arguments, then those not built by F.
  void match_constructor(FUNCTION f, ARGUMENT_LIST arguments, DOMAINS r, DOMAINS &unmatched,
                         DOMAINS &matched) {
    DOMAINS others, same;
    split_all(r, f, others, same);
    uint32_t i = 1;
    for (ARGUMENT_LIST a = arguments; a->TAG == TAG_CONS; a = a->TAIL, ++i) {
      if (a->HEAD.TAG != TAG_A_PATTERN) RAISE_UNEXPECTED();
      path.push_back(i);
      DOMAINS m;
      match(a->HEAD.A_PATTERN.PATTERN, std::move(same), unmatched, m);
      path.pop_back();
      same = std::move(m);
    }
    matched = std::move(same);
    append(unmatched, others);
  }

  // {P1, rest} as CONS (P1, {rest}), {} as NIL: here the values not built
  // by CONS come first.
  void match_list(PATTERN_LIST elements, FUNCTION cons, FUNCTION nil, DOMAINS r, DOMAINS &unmatched,
                  DOMAINS &matched) {
    if (elements->TAG != TAG_CONS) return match_constructor(nil, xARGUMENT_LIST_NIL(), std::move(r), unmatched, matched);
    DOMAINS others, same, first;
    split_all(r, cons, others, same);
    append(unmatched, others);
    path.push_back(1);
    match(elements->HEAD, std::move(same), unmatched, first);
    path.back() = 2;
    match_list(elements->TAIL, cons, nil, std::move(first), unmatched, matched);
    path.pop_back();
  }

  void split_all(const DOMAINS &r, FUNCTION f, DOMAINS &others, DOMAINS &same) {
    for (uint32_t d : r) split(d, f, path.data(), path.size(), others, same);
  }

  // The values of D whose value at PATH is built by F go to SAME, the
  // others to OTHERS.  "Any value" is expanded into its constructors only
  // at the position reached.
  void split(uint32_t d, FUNCTION f, const uint32_t *at, size_t length, DOMAINS &others, DOMAINS &same) {
    const NODE n = store.node(d);
    if (length == 0) {
      switch (n.shape) {
      case SHAPE::ANY:
        for (FUNCTION_LIST c = n.type->BINDING->CONSTRUCTORS; c->TAG == TAG_CONS; c = c->TAIL) {
          if (same_constructor(c->HEAD, f)) same.push_back(store.constructor_domain(f));
          else others.push_back(store.constructor_domain(c->HEAD));
        }
        return;
      case SHAPE::CONSTRUCTED: (same_constructor(n.constructor, f) ? same : others).push_back(d); return;
      case SHAPE::TUPLE: others.push_back(d); return;
      }
    }
    if (n.shape == SHAPE::ANY) return others.push_back(d);
    const uint32_t i = at[0] - 1;
    if (i >= n.count) return;
    DOMAINS o, s;
    split(store.component(d, i), f, at + 1, length - 1, o, s);
    for (uint32_t x : o) others.push_back(store.with_component(d, i, x));
    for (uint32_t x : s) same.push_back(store.with_component(d, i, x));
  }
};

// After the strict pass ran out of budget: the case is exhaustive when an
// alternative from the one being processed on matches everything (message
// 163 then marks the alternatives after it, unless given already).
bool exhaustive_by_irrefutable_alternative(const COVERAGE_PASS &pass) {
  uint32_t counter = pass.counter;
  PATTERN_LIST_LIST alternative = pass.alternative;
  for (PATTERN_LIST_LIST_LIST branch = pass.branch; branch->TAG == TAG_CONS;) {
    if (alternative->TAG != TAG_CONS) {
      branch = branch->TAIL;
      if (branch->TAG == TAG_CONS) alternative = branch->HEAD;
      continue;
    }
    if (alternative != pass.alternative) counter += 1;
    if (is_irrefutable_alternative(alternative->HEAD)) {
      if (!pass.reported) {
        if (alternative->TAIL->TAG == TAG_CONS)
          REPORT(MSG_SUPERFLUOUS_PATTERNS, LOCATION_OF_PATTERN_LIST_LIST(alternative->TAIL),
                 ORDINAL_STRING(counter).c_str());
        else if (branch->TAIL->TAG == TAG_CONS)
          REPORT(MSG_SUPERFLUOUS_PATTERNS, LOCATION_OF_PATTERN_LIST_LIST_LIST(branch->TAIL),
                 ORDINAL_STRING(counter).c_str());
      }
      return true;
    }
    alternative = alternative->TAIL;
  }
  return false;
}

// The analysis of one case: the types of its values, the undecided
// patterns it holds, and its sub-domains, starting from the tuple of "any
// value" of each type.
class CASE_COVERAGE {
public:
  CASE_COVERAGE(SUB_DOMAIN_STORE &store, VALUE_LIST values, PATTERN_LIST_LIST_LIST patterns)
      : patterns(patterns), store(store) {
    store.reset();
    for (VALUE_LIST v = values; v->TAG == TAG_CONS; v = v->TAIL) types.push_back(TYPE_OF_VALUE(v->HEAD));
    std::vector<uint32_t> anys;
    for (auto t = types.rbegin(); t != types.rend(); ++t) anys.insert(anys.begin(), store.any(*t));
    universe = DOMAINS{store.tuple(anys)};
    for (PATTERN_LIST_LIST_LIST b = patterns; b->TAG == TAG_CONS; b = b->TAIL) {
      for (PATTERN_LIST_LIST a = b->HEAD; a->TAG == TAG_CONS; a = a->TAIL) note_undecided_list(a->HEAD, undecided);
    }
  }

  // The types of the values, as the explanations take them (made only
  // for a case that is reported).
  TYPE_LIST type_list() const {
    TYPE_LIST l = xTYPE_LIST_NIL();
    for (auto t = types.rbegin(); t != types.rend(); ++t) l = xTYPE_LIST_CONS(*t, l);
    return l;
  }

  PATTERN_LIST_LIST_LIST patterns;
  std::vector<TYPE> types;
  UNDECIDED undecided;
  SUB_DOMAIN_STORE &store;
  DOMAINS universe;
};

} // namespace

struct CASE_STORE::CONTENTS {
  SUB_DOMAIN_STORE store;
};

CASE_STORE::CASE_STORE() : contents_(std::make_unique<CONTENTS>()) {}
CASE_STORE::~CASE_STORE() = default;

COVERAGE REMAINING_VALUES(CASE_STORE &store, VALUE_LIST values, PATTERN_LIST_LIST_LIST patterns, bool strict) {
  CASE_COVERAGE c(store.contents().store, values, patterns);
  COVERAGE result{MOLVEN_FUNCTION_NIL_560(), c.undecided.conditions, c.undecided.constants, true};
  try {
    result.REMAINING = c.store.to_tree(COVERAGE_PASS(c.store, strict).remaining_after_branches(patterns, c.universe));
  } catch (BUDGET_EXCEEDED) {
    result.COMPLETE = false;
  }
  return result;
}

bool CHECK_CASE_EXHAUSTIVENESS(CASE_STORE &store, VALUE_LIST values, PATTERN_LIST_LIST_LIST patterns,
                               SOURCE_LOCATION location) {
  CASE_COVERAGE c(store.contents().store, values, patterns);
  COVERAGE_PASS strict(c.store, true);
  DOMAINS strict_remainder;
  try {
    strict_remainder = strict.remaining_after_branches(patterns, c.universe);
  } catch (BUDGET_EXCEEDED) {
    // The values left are unknown: exhaustive when a later alternative
    // matches everything, else possibly incomplete (without a list).
    if (exhaustive_by_irrefutable_alternative(strict)) return true;
    REPORT(MSG_POSSIBLY_INCOMPLETE_CASE, location);
    return false;
  }
  if (strict_remainder.empty()) return true;
  if (!c.undecided.conditions && !c.undecided.constants) {
    REPORT(MSG_INCOMPLETE_CASE, location);
    EXPLAIN_MISSING_PATTERNS(c.type_list(), c.store.to_tree(strict_remainder));
    return false;
  }
  // A lenient pass out of budget leaves the values at risk of the strict
  // one: possibly missing.
  DOMAINS lenient_remainder;
  try {
    lenient_remainder = COVERAGE_PASS(c.store, false).remaining_after_branches(patterns, c.universe);
  } catch (BUDGET_EXCEEDED) {
    lenient_remainder.clear();
  }
  if (!lenient_remainder.empty()) {
    REPORT(MSG_INCOMPLETE_CASE, location);
    EXPLAIN_MISSING_PATTERNS(c.type_list(), c.store.to_tree(lenient_remainder));
  } else {
    REPORT(MSG_POSSIBLY_INCOMPLETE_CASE, location);
    EXPLAIN_POSSIBLY_UNMATCHED_VALUES(c.type_list(), c.store.to_tree(strict_remainder), c.undecided.conditions,
                                      c.undecided.constants);
  }
  return false;
}
