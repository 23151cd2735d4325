// Type dependencies, strongly connected components and the sort of each
// module's types (see dependencies.h).
//
// The search, the numbering and the sort give exactly the results of the
// plain descriptions in the header, in linear time for the first two:
// - the depth-first search keeps an explicit stack of frames, so that a
//   chain of many types cannot exhaust the C stack;
// - the members of a component are gathered once, by their common LOWLINK,
//   instead of being looked up among all types for every component;
// - the exchange sort's order is computed without its quadratic scan (see
//   "the sort" below).
#include "types/dependencies.h"

#include <algorithm>
#include <span>
#include <unordered_map>
#include <vector>

#include "front_end/semantic_frame.h"
#include "tree/array_constructor.h"
#include "types/impossible.h"

namespace {

// Every type of every module of MODULES, modules and types in list order.
std::vector<TYPE> all_types(MODULE_LIST modules) {
  std::vector<TYPE> types;
  for (MODULE module : modules) {
    for (TYPE t : module->BINDING->TYPES) types.push_back(t);
  }
  return types;
}

// The list of TYPES, in order, in new cells.
TYPE_LIST list_of(const std::vector<TYPE> &types) {
  TYPE_LIST list = xTYPE_LIST_NIL();
  for (auto t = types.rbegin(); t != types.rend(); ++t) list = xTYPE_LIST_CONS(*t, list);
  return list;
}

// ------------------------------------------------------------ the search

struct SEARCH_FRAME {
  TYPE_BINDING type;
  TYPE_LIST next; // the dependencies not yet looked at
};

// Tarjan's search from ROOT; COUNTER is the last visit number given and
// STACK the component stack (its back is the top).  FRAMES, empty, is
// the search's own stack, shared by the searches from every root.
void visit(TYPE root, uint32_t &counter, std::vector<TYPE_BINDING> &stack, std::vector<SEARCH_FRAME> &frames) {
  using FRAME = SEARCH_FRAME;
  auto enter = [&](TYPE_BINDING v) {
    ++counter;
    v->INDEX = v->LOWLINK = counter;
    v->ON_STACK = true;
    stack.push_back(v);
    frames.push_back({v, v->DEPENDENCIES});
  };
  enter(root->BINDING);
  while (!frames.empty()) {
    FRAME &frame = frames.back();
    TYPE_BINDING v = frame.type;
    if (frame.next->TAG == TAG_CONS) {
      TYPE_BINDING w = frame.next->HEAD->BINDING;
      frame.next = frame.next->TAIL;
      if (w->INDEX == 0) {
        enter(w); // its low link reaches V when its frame ends
      } else if (w->ON_STACK && w->INDEX < v->LOWLINK) {
        v->LOWLINK = w->INDEX;
      }
      continue;
    }
    if (v->LOWLINK == v->INDEX) {
      while (!stack.empty() && stack.back()->INDEX >= v->INDEX) {
        stack.back()->ON_STACK = false;
        stack.back()->LOWLINK = v->LOWLINK;
        stack.pop_back();
      }
    }
    frames.pop_back();
    if (!frames.empty() && v->LOWLINK < frames.back().type->LOWLINK) {
      frames.back().type->LOWLINK = v->LOWLINK;
    }
  }
}

// ------------------------------------------------------------ the numbering

// The types of TYPES grouped by LOWLINK, each group in list order: the
// groups lie one after the other in one vector, placed by a counting sort.
class LOWLINK_GROUPS {
public:
  // LARGEST is the largest LOWLINK.
  LOWLINK_GROUPS(const std::vector<TYPE> &types, uint32_t largest) : first_(largest + 2, 0) {
    for (TYPE t : types) ++first_[t->BINDING->LOWLINK + 1];
    for (size_t l = 1; l < first_.size(); ++l) first_[l] += first_[l - 1];
    members_.resize(types.size());
    std::vector<size_t> next(first_.begin(), first_.end() - 1);
    for (TYPE t : types) members_[next[t->BINDING->LOWLINK]++] = t->BINDING;
  }

  // The listed types whose LOWLINK is L (none for a type that no module
  // lists, which keeps COMPONENT 0).
  std::span<const TYPE_BINDING> operator[](uint32_t l) const {
    if (l + 1 >= first_.size()) return {};
    return {members_.data() + first_[l], first_[l + 1] - first_[l]};
  }

private:
  std::vector<size_t> first_; // where the group of each LOWLINK begins, then the end
  std::vector<TYPE_BINDING> members_;
};

// Numbers the component of every type of TYPES, each after the components
// that its members depend on; MEMBERS[l] holds the listed types whose
// LOWLINK is l, in list order.
void number_components(const std::vector<TYPE> &types, const LOWLINK_GROUPS &members) {
  struct FRAME {
    uint32_t lowlink;
    size_t member;  // the member whose dependencies are being looked at
    TYPE_LIST next; // its dependencies not yet looked at
  };
  uint32_t counter = 0;
  std::vector<FRAME> frames;
  auto enter = [&](TYPE_BINDING v) {
    const auto group = members[v->LOWLINK];
    frames.push_back({v->LOWLINK, 0, group.empty() ? xTYPE_LIST_NIL() : group[0]->DEPENDENCIES});
  };
  for (TYPE t : types) {
    if (t->BINDING->COMPONENT != 0) continue;
    enter(t->BINDING);
    while (!frames.empty()) {
      FRAME &frame = frames.back();
      const auto group = members[frame.lowlink];
      if (frame.next->TAG == TAG_CONS) {
        TYPE_BINDING w = frame.next->HEAD->BINDING;
        frame.next = frame.next->TAIL;
        if (w->LOWLINK != frame.lowlink && w->COMPONENT == 0) enter(w);
        continue;
      }
      if (frame.member + 1 < group.size()) {
        frame.next = group[++frame.member]->DEPENDENCIES;
        continue;
      }
      ++counter;
      for (TYPE_BINDING member : group) member->COMPONENT = counter;
      frames.pop_back();
    }
  }
}

// ------------------------------------------------------------ the sort
//
// The exchange sort of SORT_TYPES_BY_COMPONENT leaves the numbers in
// ascending order; what it decides is the order of the cells that share a
// number.  Consider the cells of one number v and the cells of smaller
// numbers ("smaller cells"); larger numbers play no part.  A cell of number
// v moves only while it is the cell being filled (C in the header) and a
// smaller cell follows: it then goes to the place of the first smaller cell
// after it, passing over the cells of number v in between.  So the cells of
// number v that the scan meets while smaller cells remain ahead slide
// together through each run of smaller cells, the first of them stepping
// into each freed place: after a run of r smaller cells the group of w
// cells of number v met so far is rotated left by r mod w.  The order of
// each number's cells thus follows from the counts of smaller cells between
// them, which a Fenwick tree over positions gives as the numbers are taken
// in ascending order: O(n log n) instead of the sort's n * n / 2 steps.

// Counts of marked positions, prefix sums in O(log n).
class POSITION_COUNTS {
public:
  explicit POSITION_COUNTS(size_t n) : tree_(n + 1, 0) {}
  void mark(size_t position) {
    for (size_t i = position + 1; i < tree_.size(); i += i & (~i + 1)) ++tree_[i];
  }
  // Marked positions below POSITION.
  size_t before(size_t position) const {
    size_t n = 0;
    for (size_t i = position; i > 0; i -= i & (~i + 1)) n += tree_[i];
    return n;
  }

private:
  std::vector<size_t> tree_;
};

// The cells of one number in the order the exchange sort leaves them, from
// their positions (ascending) and the smaller cells marked in SMALLER.
std::vector<size_t> order_within_key(const std::vector<size_t> &positions, const POSITION_COUNTS &smaller,
                                     size_t smaller_total) {
  std::vector<size_t> group;
  for (size_t k = 0; k < positions.size(); ++k) {
    group.push_back(positions[k]);
    const size_t end = k + 1 < positions.size() ? smaller.before(positions[k + 1]) : smaller_total;
    const size_t run = end - smaller.before(positions[k] + 1);
    std::rotate(group.begin(), group.begin() + static_cast<std::ptrdiff_t>(run % group.size()), group.end());
  }
  return group;
}

// The positions of the cells in the order the exchange sort leaves them:
// numbers ascending, the cells of each number in the order above.  The
// cells are taken by (number, position) from one sorted vector; most
// numbers have a single cell, which keeps its place among them.
std::vector<size_t> exchange_sort_order(const std::vector<TYPE_LIST> &cells) {
  std::vector<std::pair<uint32_t, size_t>> keyed;
  keyed.reserve(cells.size());
  for (size_t i = 0; i < cells.size(); ++i) keyed.emplace_back(cells[i]->HEAD->BINDING->COMPONENT, i);
  std::sort(keyed.begin(), keyed.end());
  POSITION_COUNTS smaller(cells.size());
  size_t smaller_total = 0;
  std::vector<size_t> order, positions;
  order.reserve(cells.size());
  for (size_t first = 0; first < keyed.size();) {
    positions.clear();
    size_t next = first;
    for (; next < keyed.size() && keyed[next].first == keyed[first].first; ++next) positions.push_back(keyed[next].second);
    if (positions.size() == 1) {
      order.push_back(positions[0]);
    } else {
      const std::vector<size_t> group = order_within_key(positions, smaller, smaller_total);
      order.insert(order.end(), group.begin(), group.end());
    }
    for (size_t position : positions) smaller.mark(position);
    smaller_total += positions.size();
    first = next;
  }
  return order;
}

} // namespace

void COMPUTE_TYPE_DEPENDENCIES(MODULE_LIST modules, bool all_types_flag) {
  std::vector<TYPE> parameters;
  for (TYPE t : all_types(modules)) {
    TYPE_BINDING b = t->BINDING;
    b->DEPENDENCIES = xTYPE_LIST_NIL();
    if (b->ORIGIN == ORIGIN_PREDEFINED && !all_types_flag) continue;
    parameters.clear();
    const auto depend = [&parameters](TYPE type) {
      // A type that binding left unbound (never, once it ran without error)
      // depends on nothing.
      if (type->BINDING != nullptr) parameters.push_back(type);
    };
    for (FUNCTION constructor : b->CONSTRUCTORS) {
      // The parameters not made yet of an array's constructor are all of
      // one type: once is enough.
      TYPE element;
      if (PENDING_PARAMETERS(constructor->BINDING, element) != 0) depend(element);
      for (VARIABLE x : constructor->BINDING->PARAMETERS) depend(x->BINDING->TYPE);
    }
    b->DEPENDENCIES = list_of(parameters);
  }
}

void SORT_TYPES_BY_DEPENDENCY(MODULE_LIST modules) {
  const std::vector<TYPE> types = all_types(modules);
  for (TYPE t : types) {
    TYPE_BINDING b = t->BINDING;
    b->INDEX = b->LOWLINK = b->COMPONENT = 0;
    b->ON_STACK = false;
  }
  uint32_t counter = 0;
  std::vector<TYPE_BINDING> stack;
  std::vector<SEARCH_FRAME> frames;
  for (TYPE t : types) {
    if (t->BINDING->INDEX == 0) visit(t, counter, stack, frames);
  }
  if (!stack.empty()) TYPES_IMPOSSIBLE();
  number_components(types, LOWLINK_GROUPS(types, counter));
  for (MODULE module : modules) {
    std::vector<TYPE> sorted;
    for (TYPE t : module->BINDING->TYPES) sorted.push_back(t);
    module->BINDING->TYPES = list_of(sorted);
    SORT_TYPES_BY_COMPONENT(module->BINDING->TYPES);
  }
}

void SORT_TYPES_BY_COMPONENT(TYPE_LIST types) {
  std::vector<TYPE_LIST> cells;
  for (TYPE_LIST l = types; l->TAG == TAG_CONS; l = l->TAIL) cells.push_back(l);
  std::vector<TYPE> sorted;
  sorted.reserve(cells.size());
  for (size_t position : exchange_sort_order(cells)) sorted.push_back(cells[position]->HEAD);
  for (size_t i = 0; i < cells.size(); ++i) cells[i]->HEAD = sorted[i];
}

void COMPUTE_REVERSE_DEPENDENCIES(MODULE_LIST modules) {
  // The types whose lists are replaced, and the last user added to each (so
  // that a user with several parameters of a type is listed once).
  std::unordered_map<TYPE_BINDING, TYPE> last_user;
  for (TYPE t : all_types(modules)) {
    t->BINDING->DEPENDENCIES = xTYPE_LIST_NIL();
    if (t->BINDING->ORIGIN != ORIGIN_PREDEFINED) last_user.emplace(t->BINDING, nullptr);
  }
  for (TYPE user : all_types(PROGRAM_MODULE_LIST)) {
    const auto use = [&last_user, user](TYPE type) {
      TYPE_BINDING used = type->BINDING;
      auto entry = last_user.find(used);
      if (entry == last_user.end() || entry->second == user) return;
      entry->second = user;
      used->DEPENDENCIES = xTYPE_LIST_CONS(user, used->DEPENDENCIES);
    };
    for (FUNCTION constructor : user->BINDING->CONSTRUCTORS) {
      TYPE element;
      if (PENDING_PARAMETERS(constructor->BINDING, element) != 0) use(element);
      for (VARIABLE x : constructor->BINDING->PARAMETERS) use(x->BINDING->TYPE);
    }
  }
}

bool HAS_PARAMETER_OF_TYPE(VARIABLE_LIST parameters, TYPE t) {
  for (VARIABLE x : parameters) {
    if (x->BINDING->TYPE->BINDING == t->BINDING) return true;
  }
  return false;
}

bool HAS_CONSTRUCTOR_PARAMETER_OF_TYPE(FUNCTION_LIST constructors, TYPE t) {
  for (FUNCTION constructor : constructors) {
    TYPE element;
    if (PENDING_PARAMETERS(constructor->BINDING, element) != 0 && element->BINDING == t->BINDING) return true;
    if (HAS_PARAMETER_OF_TYPE(constructor->BINDING->PARAMETERS, t)) return true;
  }
  return false;
}
