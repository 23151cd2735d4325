// Routine cells: which routines a trap dump may see (see routine_cells.h).
#include "codegen/routine_cells.h"

#include <unordered_set>
#include <vector>

#include "codegen/body_walk.h"
#include "codegen/generator.h"
#include "codegen/identifiers.h"
#include "codegen/type_section.h"
#include "expansion_binding/bind.h"
#include "tree/query_tree.h"

namespace {

bool is_enumeration(TYPE t) { return t->BINDING->KIND == KIND_ENUMERATION; }

// A constructor, whose C its type's kind writes (the user, for an external
// type): only the recursive constructor of a numeral raises.  Those of a
// generated type count as raising but the constants of an enumeration.
bool is_quiet_constructor(FUNCTION k) {
  const FUNCTION_BINDING b = k->BINDING;
  if (b->EXTERNAL) return b->ORIGIN == ORIGIN_PREDEFINED;
  if (b->ORIGIN == ORIGIN_GENERATED) {
    return b->PARAMETERS->TAG != TAG_CONS && b->RESULT_TYPE.TAG == TAG_PRESENT && is_enumeration(b->RESULT_TYPE.TYPE);
  }
  return !IS_NUMERAL_RECURSIVE_CONSTRUCTOR(k);
}

// A bodiless function (external, or a "with" function that a type's kind
// writes) known to raise nothing and allocate nothing.
bool is_quiet_leaf(FUNCTION f) {
  const FUNCTION_BINDING b = f->BINDING;
  if (b->REQUIRE->TAG == TAG_CONS || b->ENSURE->TAG == TAG_CONS) return false;
  const bool string_result =
      b->RESULT_TYPE.TAG == TAG_PRESENT && b->RESULT_TYPE.TYPE->BINDING == GET_STRING_TYPE()->BINDING;
  if (b->EXTERNAL) return b->ORIGIN == ORIGIN_PREDEFINED && b->EVENTS->TAG != TAG_CONS && !string_result;
  if (b->ORIGIN != ORIGIN_GENERATED || b->EVENTS->TAG == TAG_CONS) return false;
  if (!IS_COMPARISON_OPERATOR(SPELLING_TEXT(f->NAME)) || b->PARAMETERS->TAG != TAG_CONS) return false;
  for (VARIABLE x : b->PARAMETERS) {
    if (!is_enumeration(x->BINDING->TYPE)) return false;
  }
  return true;
}

// A function that the function section writes from its body.
bool has_body(FUNCTION f) {
  const FUNCTION_BINDING b = f->BINDING;
  return !b->EXTERNAL && (b->ORIGIN != ORIGIN_GENERATED || !IS_NULL_INSTRUCTION(b->BODY));
}

// What F shows: its body's facts, or whether it raises by what it is.
BODY_FACTS routine_facts(FUNCTION f) {
  const FUNCTION_BINDING b = f->BINDING;
  BODY_FACTS facts;
  if (b->CONSTRUCTOR) {
    facts.RAISES = !is_quiet_constructor(f);
  } else if (!has_body(f)) {
    facts.RAISES = !is_quiet_leaf(f);
  } else if (b->REQUIRE->TAG == TAG_CONS || b->ENSURE->TAG == TAG_CONS) {
    facts.RAISES = true;
  } else {
    facts = WALK_BODY(b->BODY);
  }
  return facts;
}

} // namespace

bool NEEDS_ROUTINE_CELL(GENERATOR &g, FUNCTION f) { return g.CELLS.needs_cell(f); }

// The routines reachable from F that the memo lacks are explored, then the
// raise spreads from the causes to their callers over the reversed calls:
// what it does not reach is quiet.
bool ROUTINE_CELLS::needs_cell(FUNCTION f) {
  std::unordered_map<FUNCTION_BINDING, bool> &memo = may_raise_;
  if (const auto known = memo.find(f->BINDING); known != memo.end()) return known->second;
  std::unordered_map<FUNCTION_BINDING, std::vector<FUNCTION_BINDING>> callers;
  std::vector<FUNCTION_BINDING> explored, raising;
  std::unordered_set<FUNCTION_BINDING> seen;
  std::vector<FUNCTION> pending{f};
  while (!pending.empty()) {
    const FUNCTION routine = pending.back();
    pending.pop_back();
    if (memo.count(routine->BINDING) != 0 || !seen.insert(routine->BINDING).second) continue;
    explored.push_back(routine->BINDING);
    const BODY_FACTS facts = routine_facts(routine);
    bool raises = facts.RAISES;
    for (FUNCTION callee : facts.CALLEES) {
      const auto known = memo.find(callee->BINDING);
      if (known != memo.end()) {
        raises = raises || known->second;
      } else {
        callers[callee->BINDING].push_back(routine->BINDING);
        pending.push_back(callee);
      }
    }
    if (raises) raising.push_back(routine->BINDING);
  }
  for (FUNCTION_BINDING r : explored) memo[r] = false;
  while (!raising.empty()) {
    const FUNCTION_BINDING r = raising.back();
    raising.pop_back();
    if (memo[r]) continue;
    memo[r] = true;
    for (FUNCTION_BINDING caller : callers[r]) {
      if (!memo[caller]) raising.push_back(caller);
    }
  }
  return memo[f->BINDING];
}
