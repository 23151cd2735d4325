// Routine cells: which routines a trap dump may see (see routine_cells.h).
#include "codegen/routine_cells.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "codegen/function_section.h"
#include "codegen/identifiers.h"
#include "codegen/type_section.h"
#include "codegen/walk.h"
#include "expansion_binding/bind.h"
#include "flow/occurrences.h"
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
bool is_quiet_leaf(FUNCTION g) {
  const FUNCTION_BINDING b = g->BINDING;
  if (b->REQUIRE->TAG == TAG_CONS || b->ENSURE->TAG == TAG_CONS) return false;
  const bool string_result =
      b->RESULT_TYPE.TAG == TAG_PRESENT && b->RESULT_TYPE.TYPE->BINDING == GET_STRING_TYPE()->BINDING;
  if (b->EXTERNAL) return b->ORIGIN == ORIGIN_PREDEFINED && b->EVENTS->TAG != TAG_CONS && !string_result;
  if (b->ORIGIN != ORIGIN_GENERATED || b->EVENTS->TAG == TAG_CONS) return false;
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

bool is_nat(TYPE t) { return t->BINDING == GET_NAT_TYPE()->BINDING; }

// The text of a NAT literal written in decimal digits, else null.
const char *decimal_text(const CONSTANT &k) {
  if (k.TAG != TAG_K_NATURAL) return nullptr;
  const char *text = SPELLING_TEXT(k.K_NATURAL.DIGITS);
  for (const char *c = text; *c != '\0'; ++c) {
    if ((*c < '0' || *c > '9') && *c != '_') return nullptr;
  }
  return text;
}

const char *decimal_literal(VALUE v) { return v->TAG == TAG_V_CONSTANT ? decimal_text(v->V_CONSTANT.CONSTANT) : nullptr; }

// The value of a decimal NAT literal, if V is one (beyond the NAT range
// when more digits are written).
bool literal_value(VALUE v, uint64_t &value) {
  const char *text = decimal_literal(v);
  if (text == nullptr) return false;
  value = 0;
  for (const char *c = text; *c != '\0'; ++c) {
    if (*c != '_') value = std::min<uint64_t>(value * 10 + static_cast<uint64_t>(*c - '0'), UINT64_C(1) << 33);
  }
  return true;
}

bool is_nonzero_literal(VALUE v) {
  uint64_t value = 0;
  return literal_value(v, value) && value != 0;
}

// V is a call of the predefined operation NAME on NAT (the one without an
// event, which raises UNEXPECTED), with two values as arguments.
bool is_nat_operation(VALUE v, const char *name) {
  if (v->TAG != TAG_V_CALL) return false;
  const FUNCTION_BINDING b = v->V_CALL.FUNCTION->BINDING;
  if (b->ORIGIN != ORIGIN_PREDEFINED || std::strcmp(SPELLING_TEXT(v->V_CALL.FUNCTION->NAME), name) != 0 ||
      b->PARAMETERS->TAG != TAG_CONS || !is_nat(b->PARAMETERS->HEAD->BINDING->TYPE)) {
    return false;
  }
  const ARGUMENT_LIST a = v->V_CALL.ARGUMENTS;
  return a->TAG == TAG_CONS && a->HEAD.TAG == TAG_A_VALUE && a->TAIL->TAG == TAG_CONS &&
         a->TAIL->HEAD.TAG == TAG_A_VALUE && a->TAIL->TAIL->TAG != TAG_CONS;
}

// The literal 0, or the constructor 0 of NAT.
bool is_zero_pattern(PATTERN p) {
  if (p->TAG == TAG_D_CONSTANT) {
    const char *text = decimal_text(p->D_CONSTANT.CONSTANT);
    return text != nullptr && std::strcmp(text, "0") == 0;
  }
  if (p->TAG != TAG_D_CALL) return false;
  const FUNCTION_BINDING b = p->D_CALL.FUNCTION->BINDING;
  return b->CONSTRUCTOR && b->ORIGIN == ORIGIN_PREDEFINED && b->PARAMETERS->TAG != TAG_CONS &&
         b->RESULT_TYPE.TAG == TAG_PRESENT && is_nat(b->RESULT_TYPE.TYPE);
}

VALUE first_operand(VALUE v) { return v->V_CALL.ARGUMENTS->HEAD.A_VALUE.VALUE; }
VALUE second_operand(VALUE v) { return v->V_CALL.ARGUMENTS->TAIL->HEAD.A_VALUE.VALUE; }

// The instruction ends its routine's run: a return or a raise last.
bool ends_run(INSTRUCTION i) {
  switch (i->TAG) {
  case TAG_I_RETURN:
  case TAG_I_RESULT:
  case TAG_I_RAISE: return true;
  case TAG_I_SEQUENCE: {
    INSTRUCTION last = nullptr;
    for (INSTRUCTION j : i->I_SEQUENCE.INSTRUCTIONS) last = j;
    return last != nullptr && ends_run(last);
  }
  case TAG_I_NULL:
  case TAG_I_BREAK:
  case TAG_I_ASSERT:
  case TAG_I_USE:
  case TAG_I_ACCESS:
  case TAG_I_ASSIGN:
  case TAG_I_ARRAY_ASSIGN:
  case TAG_I_VAR:
  case TAG_I_IF:
  case TAG_I_CASE:
  case TAG_I_TRAP:
  case TAG_I_LOOP:
  case TAG_I_WHILE:
  case TAG_I_FOR:
  case TAG_I_CALL: return false;
  }
  GENERATOR_IMPOSSIBLE();
}

// A NAT parameter's lower bound before the walk raised it.
struct LOWER_BOUND {
  VARIABLE_BINDING VARIABLE = nullptr;
  uint64_t LEAST = 0;
};

// The walk of a body: each returns true at a cause of a raise, and
// collects the functions called on the way.  It knows lower bounds of NAT
// parameters that the body never assigns where it is: past an "if X < 2"
// that ends the run when true, in the branches where a comparison of X
// with a literal holds or failed, so that "X - 2" there raises nothing (as
// "div" and "mod" by a literal other than 0 do not).
class BODY_WALK {
public:
  BODY_WALK(BODY_FACTS &facts, INSTRUCTION body) : facts_(facts), body_(body) {}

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
    case TAG_I_SEQUENCE: {
      const size_t known = undo_.size();
      for (INSTRUCTION j : i->I_SEQUENCE.INSTRUCTIONS) {
        if (instruction(j)) return true;
        add_bound(test_ending_run(j), false);
      }
      restore(known);
      return false;
    }
    case TAG_I_IF: {
      if (values(i->I_IF.CONDITIONS)) return true;
      // A branch runs where its condition holds and those before it are
      // false.
      const size_t known = undo_.size();
      VALUE_LIST condition = i->I_IF.CONDITIONS;
      for (INSTRUCTION branch : i->I_IF.BRANCHES) {
        const size_t before = undo_.size();
        if (condition->TAG == TAG_CONS) add_bound(condition->HEAD, true);
        if (instruction(branch)) return true;
        restore(before);
        if (condition->TAG != TAG_CONS) break;
        add_bound(condition->HEAD, false);
        condition = condition->TAIL;
      }
      restore(known);
      return false;
    }
    case TAG_I_CASE: return case_instruction(i);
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

  // A "case": the branches run in order, each where the alternatives of
  // those before it do not match; "0" alone in an alternative (the other
  // patterns matching every value) shows that value not 0 in the branches
  // after it.
  bool case_instruction(INSTRUCTION i) {
    if (!i->I_CASE.EXHAUSTIVE || values(i->I_CASE.VALUES)) return true;
    const size_t known = undo_.size();
    INSTRUCTION_LIST branch = i->I_CASE.BRANCHES;
    for (PATTERN_LIST_LIST alternatives : i->I_CASE.PATTERNS) {
      for (PATTERN_LIST alternative : alternatives) {
        for (PATTERN p : alternative) {
          if (pattern(p)) return true;
        }
      }
      if (branch->TAG != TAG_CONS) GENERATOR_IMPOSSIBLE();
      if (instruction(branch->HEAD)) return true;
      branch = branch->TAIL;
      for (PATTERN_LIST alternative : alternatives) {
        const VARIABLE_BINDING x = matched_zero_alone(i->I_CASE.VALUES, alternative);
        if (x != nullptr) raise_bound(x, 1);
      }
    }
    restore(known);
    return false;
  }

  // The parameter whose value an alternative matches with "0" alone.
  VARIABLE_BINDING matched_zero_alone(VALUE_LIST values, PATTERN_LIST alternative) {
    VARIABLE_BINDING zero = nullptr;
    for (PATTERN p : alternative) {
      if (values->TAG != TAG_CONS) return nullptr;
      const VALUE v = values->HEAD;
      values = values->TAIL;
      if (IS_IRREFUTABLE_PATTERN(p) && !HAS_CONDITION_IN_PATTERN(p)) continue;
      if (zero != nullptr || !is_zero_pattern(p)) return nullptr;
      zero = nat_parameter(v);
      if (zero == nullptr) return nullptr;
    }
    return zero;
  }

  // V, when it is a NAT parameter that the body never assigns (asked once
  // per parameter: the body is walked for it).
  VARIABLE_BINDING nat_parameter(VALUE v) {
    if (v->TAG != TAG_V_VARIABLE || v->V_VARIABLE.QUALIFIER != QUALIFIER_NONE) return nullptr;
    const VARIABLE variable = v->V_VARIABLE.VARIABLE;
    if (!is_nat(variable->BINDING->TYPE) || !IS_IN_MODE(variable->BINDING->MODE)) return nullptr;
    const auto known = unassigned_.find(variable->BINDING);
    const bool unassigned = known != unassigned_.end()
                                ? known->second
                                : (unassigned_[variable->BINDING] =
                                       !IS_VARIABLE_MODIFIED_IN_INSTRUCTION(variable, body_, false));
    return unassigned ? variable->BINDING : nullptr;
  }

  // What a comparison of a NAT parameter with a literal, "X < K",
  // "K < X" and the other five, tells of X where it is true (HOLDS) or
  // false: a lower bound, with nothing for a bound of 0.
  void add_bound(VALUE c, bool holds) {
    if (c == nullptr) return;
    static const struct {
      const char *operation;
      int if_true, if_false; // the bound: K + this, or none (-1)
    } comparisons[] = {{"==", -1, -1}, {"!=", -1, -1}, {"<", -1, 0}, {"<=", -1, 1}, {">", 1, -1}, {">=", 0, -1}};
    for (const auto &k : comparisons) {
      if (!is_nat_operation(c, k.operation)) continue;
      uint64_t literal = 0;
      VARIABLE_BINDING x = nullptr;
      bool mirrored = false; // "K op X"
      if (literal_value(second_operand(c), literal)) {
        x = nat_parameter(first_operand(c));
      } else if (literal_value(first_operand(c), literal)) {
        x = nat_parameter(second_operand(c));
        mirrored = true;
      }
      if (x == nullptr) return;
      // "X == 0" false and "X != 0" true: X >= 1; "K op X" is "X op' K".
      const bool zero_test = literal == 0 && std::strcmp(k.operation, holds ? "!=" : "==") == 0;
      int offset = holds ? k.if_true : k.if_false;
      if (mirrored) {
        // K < X is X > K, K <= X is X >= K, K > X is X < K, K >= X is X <= K.
        const char *turned = std::strcmp(k.operation, "<") == 0    ? ">"
                             : std::strcmp(k.operation, "<=") == 0 ? ">="
                             : std::strcmp(k.operation, ">") == 0  ? "<"
                             : std::strcmp(k.operation, ">=") == 0 ? "<="
                                                                   : k.operation;
        for (const auto &t : comparisons) {
          if (std::strcmp(t.operation, turned) == 0) offset = holds ? t.if_true : t.if_false;
        }
      }
      if (zero_test) offset = 1, literal = 0;
      if (offset >= 0) raise_bound(x, literal + static_cast<uint64_t>(offset));
      return;
    }
  }

  // The condition of "if C then ... end if" whose branch ends the run,
  // which is false past it.
  VALUE test_ending_run(INSTRUCTION i) const {
    if (i->TAG != TAG_I_IF) return nullptr;
    const VALUE_LIST c = i->I_IF.CONDITIONS;
    const INSTRUCTION_LIST b = i->I_IF.BRANCHES;
    if (c->TAG != TAG_CONS || c->TAIL->TAG == TAG_CONS || b->TAIL->TAG == TAG_CONS || !ends_run(b->HEAD)) {
      return nullptr;
    }
    return c->HEAD;
  }

  uint64_t least(VALUE v) const {
    if (v->TAG != TAG_V_VARIABLE || v->V_VARIABLE.QUALIFIER != QUALIFIER_NONE) return 0;
    const auto known = least_.find(v->V_VARIABLE.VARIABLE->BINDING);
    return known == least_.end() ? 0 : known->second;
  }

  void raise_bound(VARIABLE_BINDING x, uint64_t at_least) {
    uint64_t &least = least_[x];
    undo_.push_back({x, least});
    least = std::max(least, at_least);
  }

  // The bounds as they were when the log held SIZE entries.
  void restore(size_t size) {
    for (; undo_.size() > size; undo_.pop_back()) least_[undo_.back().VARIABLE] = undo_.back().LEAST;
  }

  // "X - K" where X is at least K, "X div K" and "X mod K" with K a literal
  // other than 0.
  bool is_safe_nat_arithmetic(VALUE v) const {
    uint64_t k = 0;
    if (is_nat_operation(v, "-")) return literal_value(second_operand(v), k) && least(first_operand(v)) >= k;
    return (is_nat_operation(v, "div") || is_nat_operation(v, "mod")) && is_nonzero_literal(second_operand(v));
  }

  bool value(VALUE v) {
    if (is_safe_nat_arithmetic(v)) return value(first_operand(v));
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
  INSTRUCTION body_;
  std::unordered_map<VARIABLE_BINDING, uint64_t> least_; // the bounds where the walk is
  std::vector<LOWER_BOUND> undo_;                       // how to give them back
  std::unordered_map<VARIABLE_BINDING, bool> unassigned_;
};

BODY_FACTS body_facts(FUNCTION g) {
  BODY_FACTS facts;
  const FUNCTION_BINDING b = g->BINDING;
  if (b->CONSTRUCTOR) {
    facts.RAISES = !is_quiet_constructor(g);
  } else if (!has_body(g)) {
    facts.RAISES = !is_quiet_leaf(g);
  } else if (b->REQUIRE->TAG == TAG_CONS || b->ENSURE->TAG == TAG_CONS) {
    facts.RAISES = true;
  } else {
    facts.RAISES = BODY_WALK(facts, b->BODY).instruction(b->BODY);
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
