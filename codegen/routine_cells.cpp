// Routine cells: which routines a trap dump may see (see routine_cells.h).
#include "codegen/routine_cells.h"

#include <vector>

#include "codegen/identifiers.h"
#include "codegen/walk.h"
#include "expansion_binding/bind.h"
#include "tree/query_tree.h"

namespace {

ROUTINE_CELLS *open_cells = nullptr;

// What one routine's body shows: a cause of a raise of its own, else the
// functions it calls.
struct BODY_FACTS {
  bool RAISES = false;
  std::vector<FUNCTION> CALLEES;
};

bool is_enumeration(TYPE t) { return t->BINDING->KIND == KIND_ENUMERATION; }

// A bodiless function (external, or a "with" function that a type's kind
// writes) known to raise nothing and allocate nothing.
bool is_quiet_leaf(FUNCTION g) {
  const FUNCTION_BINDING b = g->BINDING;
  if (b->REQUIRE->TAG == TAG_CONS || b->ENSURE->TAG == TAG_CONS) return false;
  const bool string_result =
      b->RESULT_TYPE.TAG == TAG_PRESENT && b->RESULT_TYPE.TYPE->BINDING == GET_STRING_TYPE()->BINDING;
  if (b->EXTERNAL) return b->ORIGIN == ORIGIN_PREDEFINED && b->EVENTS->TAG != TAG_CONS && !string_result;
  if (b->ORIGIN != ORIGIN_GENERATED || b->EVENTS->TAG == TAG_CONS) return false;
  if (b->CONSTRUCTOR) {
    return b->PARAMETERS->TAG != TAG_CONS && b->RESULT_TYPE.TAG == TAG_PRESENT && is_enumeration(b->RESULT_TYPE.TYPE);
  }
  if (!IS_COMPARISON_OPERATOR(SPELLING_TEXT(g->NAME)) || b->PARAMETERS->TAG != TAG_CONS) return false;
  for (VARIABLE x : b->PARAMETERS) {
    if (!is_enumeration(x->BINDING->TYPE)) return false;
  }
  return true;
}

// A function that the function section writes from its body.
bool has_body(FUNCTION g) {
  const FUNCTION_BINDING b = g->BINDING;
  return !b->EXTERNAL && (b->ORIGIN != ORIGIN_GENERATED || !IS_NULL_INSTRUCTION(b->BODY));
}

// The walk of a body: each returns true at a cause of a raise, and
// collects the functions called on the way.
class BODY_WALK {
public:
  explicit BODY_WALK(BODY_FACTS &facts) : facts_(facts) {}

  bool instruction(INSTRUCTION i) {
    switch (i->TAG) {
    case TAG_I_NULL:
    case TAG_I_RETURN:
    case TAG_I_BREAK:
    case TAG_I_USE:
    case TAG_I_ACCESS: return false;
    case TAG_I_RAISE:
    case TAG_I_ASSERT:
    case TAG_I_TRAP:
    case TAG_I_ARRAY_ASSIGN: return true;
    case TAG_I_RESULT: return value(i->I_RESULT.VALUE);
    case TAG_I_ASSIGN: return value(i->I_ASSIGN.VALUE);
    case TAG_I_VAR: return instruction(i->I_VAR.BODY);
    case TAG_I_SEQUENCE: return instructions(i->I_SEQUENCE.INSTRUCTIONS);
    case TAG_I_IF: return values(i->I_IF.CONDITIONS) || instructions(i->I_IF.BRANCHES);
    case TAG_I_CASE:
      if (!i->I_CASE.EXHAUSTIVE || values(i->I_CASE.VALUES)) return true;
      for (PATTERN_LIST_LIST alternatives : i->I_CASE.PATTERNS) {
        for (PATTERN_LIST alternative : alternatives) {
          for (PATTERN p : alternative) {
            if (pattern(p)) return true;
          }
        }
      }
      return instructions(i->I_CASE.BRANCHES);
    case TAG_I_LOOP: return instruction(i->I_LOOP.BODY);
    case TAG_I_WHILE: return value(i->I_WHILE.CONDITION) || instruction(i->I_WHILE.BODY);
    case TAG_I_FOR:
      return instruction(i->I_FOR.INIT) || value(i->I_FOR.CONDITION) || instruction(i->I_FOR.STEP) ||
             instruction(i->I_FOR.BODY);
    case TAG_I_CALL: return call(i->I_CALL.FUNCTION, i->I_CALL.ARGUMENTS);
    }
    GENERATOR_IMPOSSIBLE();
  }

private:
  bool instructions(INSTRUCTION_LIST l) {
    for (INSTRUCTION i : l) {
      if (instruction(i)) return true;
    }
    return false;
  }

  bool values(VALUE_LIST l) {
    for (VALUE v : l) {
      if (value(v)) return true;
    }
    return false;
  }

  bool call(FUNCTION g, ARGUMENT_LIST arguments) {
    facts_.CALLEES.push_back(g);
    for (const ARGUMENT &a : arguments) {
      if (a.TAG == TAG_A_VALUE && value(a.A_VALUE.VALUE)) return true;
    }
    return false;
  }

  bool value(VALUE v) {
    switch (v->TAG) {
    case TAG_V_CONSTANT: return v->V_CONSTANT.CONSTANT.TAG == TAG_K_STRING;
    case TAG_V_RESULT:
    case TAG_V_VARIABLE: return false;
    case TAG_V_ARRAY:
    case TAG_V_FIELD:
    case TAG_V_UPDATE:
    case TAG_V_LIST: return true;
    case TAG_V_COERCION: return value(v->V_COERCION.VALUE);
    case TAG_V_CALL: return call(v->V_CALL.FUNCTION, v->V_CALL.ARGUMENTS);
    }
    GENERATOR_IMPOSSIBLE();
  }

  bool pattern(PATTERN p) {
    switch (p->TAG) {
    case TAG_D_ANY:
    case TAG_D_CONSTANT:
    case TAG_D_VARIABLE: return false;
    case TAG_D_AS: return pattern(p->D_AS.PATTERN);
    case TAG_D_COERCION: return pattern(p->D_COERCION.PATTERN);
    case TAG_D_CONDITION: return pattern(p->D_CONDITION.PATTERN) || value(p->D_CONDITION.CONDITION);
    case TAG_D_CALL:
      if (!p->D_CALL.FUNCTION->BINDING->CONSTRUCTOR) return true;
      for (const ARGUMENT &a : p->D_CALL.ARGUMENTS) {
        if (a.TAG != TAG_A_PATTERN || pattern(a.A_PATTERN.PATTERN)) return true;
      }
      return false;
    case TAG_D_LIST: return true;
    }
    GENERATOR_IMPOSSIBLE();
  }

  BODY_FACTS &facts_;
};

BODY_FACTS body_facts(FUNCTION g) {
  BODY_FACTS facts;
  const FUNCTION_BINDING b = g->BINDING;
  if (!has_body(g)) {
    facts.RAISES = !is_quiet_leaf(g);
  } else if (b->REQUIRE->TAG == TAG_CONS || b->ENSURE->TAG == TAG_CONS) {
    facts.RAISES = true;
  } else {
    facts.RAISES = BODY_WALK(facts).instruction(b->BODY);
  }
  return facts;
}

} // namespace

ROUTINE_CELLS::ROUTINE_CELLS() : around_(open_cells) { open_cells = this; }
ROUTINE_CELLS::~ROUTINE_CELLS() { open_cells = around_; }

// The routines reachable from F that the memo lacks are explored, then the
// raise spreads from the causes to their callers over the reversed calls:
// what it does not reach is quiet.
bool NEEDS_ROUTINE_CELL(FUNCTION f) {
  if (open_cells == nullptr) GENERATOR_IMPOSSIBLE();
  std::unordered_map<FUNCTION_BINDING, bool> &memo = open_cells->may_raise;
  if (const auto known = memo.find(f->BINDING); known != memo.end()) return known->second;
  std::unordered_map<FUNCTION_BINDING, std::vector<FUNCTION_BINDING>> callers;
  std::vector<FUNCTION_BINDING> explored, raising;
  std::unordered_map<FUNCTION_BINDING, bool> seen;
  std::vector<FUNCTION> pending{f};
  while (!pending.empty()) {
    const FUNCTION g = pending.back();
    pending.pop_back();
    if (memo.count(g->BINDING) != 0 || !seen.emplace(g->BINDING, true).second) continue;
    explored.push_back(g->BINDING);
    BODY_FACTS facts = body_facts(g);
    bool raises = facts.RAISES;
    for (FUNCTION callee : facts.CALLEES) {
      const auto known = memo.find(callee->BINDING);
      if (known != memo.end()) {
        raises = raises || known->second;
      } else {
        callers[callee->BINDING].push_back(g->BINDING);
        pending.push_back(callee);
      }
    }
    if (raises) raising.push_back(g->BINDING);
  }
  for (FUNCTION_BINDING g : explored) memo[g] = false;
  while (!raising.empty()) {
    const FUNCTION_BINDING g = raising.back();
    raising.pop_back();
    if (memo[g]) continue;
    memo[g] = true;
    for (FUNCTION_BINDING caller : callers[g]) {
      if (!memo[caller]) raising.push_back(caller);
    }
  }
  return memo[f->BINDING];
}
