// Patterns compared as a whole and "where" conditions: the expressions
// that a case holds besides its matched values (case_writer.h).  Each is
// written where the tests of its alternative reach it, so that it is
// evaluated only where the tests before it hold.  The operands of one C
// call in it that may raise or run forever are computed first, in KELDAR's
// left-to-right order, as those of a statement are (NEEDS_OPERAND_BLOCK,
// function_section.h): a pattern's by a comma expression that assigns
// temporaries declared around the alternative's "if", a condition's in a
// block and an "if" of their own.
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "codegen/case_writer.h"
#include "codegen/function_section.h"
#include "codegen/operand_order.h"
#include "codegen/pieces.h"
#include "codegen/walk.h"

namespace {

// ------------------------------------------------------------ patterns as values

void write_pattern_argument_values(GENERATOR &g, ARGUMENT_LIST arguments, PATTERN_TEMPORARIES *temporaries) {
  WRITE_STRING(g, " (");
  for (ARGUMENT_LIST l = arguments; l->TAG == TAG_CONS; l = l->TAIL) {
    if (l->HEAD.TAG != TAG_A_PATTERN) GENERATOR_IMPOSSIBLE();
    WRITE_PATTERN_VALUE(g, l->HEAD.A_PATTERN.PATTERN, temporaries);
    if (l->TAIL->TAG == TAG_CONS) WRITE_STRING(g, ", ");
  }
  WRITE_STRING(g, ")");
}

// ---- order of evaluation in patterns compared as a whole
//
// Such a pattern is one C expression among the tests of its alternative,
// which "&&" evaluates in order.  Where two operands of one C call in it
// may raise or run forever (CALL_MAY_ESCAPE: calls of functions that run
// KELDAR code), a comma expression in place of the pattern assigns them,
// in KELDAR's order, to temporaries declared in a block around the
// alternative's "if", and the pattern's value reads the temporaries:
//
//   {
//   ADT_NAT MOLVEN_OPERAND_1;
//   ADT_NAT MOLVEN_OPERAND_2;
//   if (ADT_CMP_NAT (MOLVEN_VAR_N, (MOLVEN_OPERAND_1 = MOLVEN_FUNCTION_F_3 (0), MOLVEN_OPERAND_2 =
//   MOLVEN_FUNCTION_H_4 (0), ADT_PLUS_NAT (MOLVEN_OPERAND_1, MOLVEN_OPERAND_2)))) {
//   ...
//   }
//   }
//
// (Patterns hold no "and then" or "or else": the grammar has them in
// values alone.)

// The operands of a pattern compared as a whole that C evaluates as the
// arguments of one call.
std::vector<PATTERN> pattern_operands(PATTERN p) {
  std::vector<PATTERN> operands;
  switch (p->TAG) {
  case TAG_D_CONSTANT: return operands;
  case TAG_D_COERCION: operands.push_back(p->D_COERCION.PATTERN); return operands;
  case TAG_D_CALL:
    for (const ARGUMENT &a : p->D_CALL.ARGUMENTS) {
      if (a.TAG != TAG_A_PATTERN) GENERATOR_IMPOSSIBLE();
      operands.push_back(a.A_PATTERN.PATTERN);
    }
    return operands;
  case TAG_D_LIST:
    for (PATTERN element : p->D_LIST.ELEMENTS) operands.push_back(element);
    return operands;
  case TAG_D_ANY:
  case TAG_D_VARIABLE:
  case TAG_D_AS:
  case TAG_D_CONDITION: GENERATOR_IMPOSSIBLE();
  }
  GENERATOR_IMPOSSIBLE();
}

// Patterns compared as a whole, for the order of evaluation
// (operand_order.h): calls and brace lists of functions that may run
// KELDAR code, on operands that are constants or such patterns.
struct PATTERN_NODES {
  using NODE = PATTERN;

  template <class VISIT> static void for_each_operand(PATTERN p, const VISIT &visit) {
    for (PATTERN operand : pattern_operands(p)) visit(operand);
  }

  static bool keeps_escapes(PATTERN p) { return p->TAG == TAG_D_LIST; }

  // The calls of CONS and NIL of a list pattern run after its elements.
  static bool runs_after_operand(PATTERN p, const std::vector<bool> &escaped) {
    return p->TAG == TAG_D_LIST && LIST_CALL_AFTER_ELEMENT(p->D_LIST.CONS, p->D_LIST.NIL, escaped);
  }

  template <class WALK> static void add_own(PATTERN p, ORDER &order, WALK &) {
    if (p->TAG == TAG_D_CALL) {
      order.ESCAPES = order.ESCAPES || CALL_MAY_ESCAPE(p->D_CALL.FUNCTION, xJUNCTION_LIST_NIL());
    } else if (p->TAG == TAG_D_LIST) {
      const bool elements = p->D_LIST.ELEMENTS->TAG == TAG_CONS;
      order.ESCAPES = order.ESCAPES || LIST_CALLS_MAY_ESCAPE(elements ? p->D_LIST.CONS : nullptr, p->D_LIST.NIL);
    }
  }
};

// The walk of patterns, with its answers kept in MEMO.
ORDER_WALK<PATTERN_NODES> pattern_order(std::unordered_map<PATTERN, ORDER> &memo) {
  return ORDER_WALK<PATTERN_NODES>(PATTERN_NODES(), &memo);
}

// The patterns that the tests of P compare as a whole (the comparisons of
// write_pattern_test), but constants.
void compared_patterns(PATTERN p, std::vector<PATTERN> &compared) {
  switch (p->TAG) {
  case TAG_D_ANY:
  case TAG_D_VARIABLE:
  case TAG_D_CONSTANT: return;
  case TAG_D_AS: compared_patterns(p->D_AS.PATTERN, compared); return;
  case TAG_D_COERCION: compared_patterns(p->D_COERCION.PATTERN, compared); return;
  case TAG_D_CONDITION: compared_patterns(p->D_CONDITION.PATTERN, compared); return;
  case TAG_D_CALL:
    if (!IS_CONSTRUCTOR(p->D_CALL.FUNCTION)) {
      compared.push_back(p);
      return;
    }
    for (const ARGUMENT &a : p->D_CALL.ARGUMENTS) {
      if (a.TAG != TAG_A_PATTERN) GENERATOR_IMPOSSIBLE();
      compared_patterns(a.A_PATTERN.PATTERN, compared);
    }
    return;
  case TAG_D_LIST:
    if (!IS_CONSTRUCTOR(p->D_LIST.ELEMENTS->TAG == TAG_CONS ? p->D_LIST.CONS : p->D_LIST.NIL)) {
      compared.push_back(p);
      return;
    }
    for (PATTERN element : p->D_LIST.ELEMENTS) compared_patterns(element, compared);
    return;
  }
}

} // namespace

// Plans the temporaries of ALTERNATIVE; when there are some, "{\n" and
// their declarations, and true (the block closes after the alternative).
bool PATTERN_TEMPORARIES::declare(GENERATOR &g, PATTERN_LIST alternative) {
  std::vector<PATTERN> compared;
  for (PATTERN p : alternative) compared_patterns(p, compared);
  for (PATTERN p : compared) plan_scope(g, p);
  if (declared_.empty()) return false;
  WRITE_STRING(g, "{\n");
  for (PATTERN p : declared_) WRITE(g, C_NAME(TYPE_OF_PATTERN(p)), " MOLVEN_OPERAND_", numbers_[p], ";\n");
  return true;
}

// P as a value, its operands computed first in order where they must.
void PATTERN_TEMPORARIES::write_scope(GENERATOR &g, PATTERN p) {
  const auto scope = scopes_.find(p);
  if (scope == scopes_.end() || scope->second.empty()) return WRITE_PATTERN_VALUE(g, p, this);
  WRITE_STRING(g, "(");
  for (PATTERN operand : scope->second) {
    WRITE(g, "MOLVEN_OPERAND_", numbers_[operand], " = ");
    WRITE_PATTERN_VALUE(g, operand, this);
    WRITE_STRING(g, ", ");
    assigned_.insert(operand);
  }
  WRITE_PATTERN_VALUE(g, p, this);
  WRITE_STRING(g, ")");
}

// The name of P's temporary when it was assigned.
bool PATTERN_TEMPORARIES::write_assigned(GENERATOR &g, PATTERN p) {
  if (assigned_.count(p) == 0) return false;
  WRITE(g, "MOLVEN_OPERAND_", numbers_[p]);
  return true;
}

// A pattern compared as a whole: its comma expression, where it needs one.
void PATTERN_TEMPORARIES::plan_scope(GENERATOR &g, PATTERN p) {
  if (pattern_order(orders_)(p).CONFLICT) plan_node(g, p, scopes_[p]);
}

// What P needs computed before it, in SCOPE.
void PATTERN_TEMPORARIES::plan_node(GENERATOR &g, PATTERN p, std::vector<PATTERN> &scope) {
  pattern_order(orders_).for_each_computed_first(pattern_operands(p), p, [&](PATTERN operand, bool temporary) {
    plan_node(g, operand, scope);
    if (!temporary) return;
    scope.push_back(operand);
    numbers_[operand] = ++g.TEMPORARIES.count;
    declared_.push_back(operand);
  });
}

// A pattern compared as a whole: a constant, a call of a function that is
// no constructor, a brace list whose functions are none.
void WRITE_PATTERN_VALUE(GENERATOR &g, PATTERN p, PATTERN_TEMPORARIES *temporaries) {
  if (temporaries != nullptr && temporaries->write_assigned(g, p)) return;
  switch (p->TAG) {
  case TAG_D_CONSTANT: GENERATE_CONSTANT(g, p->D_CONSTANT.CONSTANT); return;
  case TAG_D_COERCION: WRITE_PATTERN_VALUE(g, p->D_COERCION.PATTERN, temporaries); return;
  case TAG_D_CALL:
    WRITE_FUNCTION_C_NAME(g, p->D_CALL.FUNCTION);
    write_pattern_argument_values(g, p->D_CALL.ARGUMENTS, temporaries);
    return;
  case TAG_D_LIST: {
    uint32_t open = 0;
    for (PATTERN element : p->D_LIST.ELEMENTS) {
      WRITE(g, FUNCTION_C_NAME(p->D_LIST.CONS), " (");
      WRITE_PATTERN_VALUE(g, element, temporaries);
      WRITE_STRING(g, ", ");
      ++open;
    }
    WRITE(g, FUNCTION_C_NAME(p->D_LIST.NIL), "()");
    for (; open > 0; --open) WRITE_STRING(g, ")");
    return;
  }
  case TAG_D_ANY:
  case TAG_D_VARIABLE:
  case TAG_D_AS:
  case TAG_D_CONDITION: GENERATOR_IMPOSSIBLE();
  }
}

namespace {

// ------------------------------------------------------------ "where"
//
// The conditions of an alternative, in pattern order (inner ones before
// outer ones: (P where V1) where V2 gives V1, V2), are joined by " && ",
// which evaluates each only where the ones before it hold.  A condition
// whose operands must be computed first (NEEDS_OPERAND_BLOCK) starts an
// "if" of its own, inside those of the conditions before it, after the
// block of its temporaries, and these close after the branch:
//
//   if (V1 && V2 && V3) {          where no condition needs them
//
//   if (V1) {                      where V2 needs them
//   {
//   <the temporaries of V2>
//   if (V2 && V3) {

void where_conditions(PATTERN_LIST patterns, std::vector<VALUE> &conditions);

void pattern_where_conditions(PATTERN p, std::vector<VALUE> &conditions) {
  switch (p->TAG) {
  case TAG_D_ANY:
  case TAG_D_CONSTANT:
  case TAG_D_VARIABLE: return;
  case TAG_D_AS: pattern_where_conditions(p->D_AS.PATTERN, conditions); return;
  case TAG_D_COERCION: pattern_where_conditions(p->D_COERCION.PATTERN, conditions); return;
  case TAG_D_CONDITION:
    pattern_where_conditions(p->D_CONDITION.PATTERN, conditions);
    conditions.push_back(p->D_CONDITION.CONDITION);
    return;
  case TAG_D_CALL:
    if (!IS_CONSTRUCTOR(p->D_CALL.FUNCTION)) return;
    for (const ARGUMENT &a : p->D_CALL.ARGUMENTS) {
      if (a.TAG != TAG_A_PATTERN) GENERATOR_IMPOSSIBLE();
      pattern_where_conditions(a.A_PATTERN.PATTERN, conditions);
    }
    return;
  case TAG_D_LIST: where_conditions(p->D_LIST.ELEMENTS, conditions); return;
  }
}

void where_conditions(PATTERN_LIST patterns, std::vector<VALUE> &conditions) {
  for (PATTERN p : patterns) pattern_where_conditions(p, conditions);
}

} // namespace

// "if (", the conditions of the alternative, ") {\n"; the blocks and "if"s
// opened before the last "if", which close after the branch.
uint32_t WRITE_WHERE_TEST(GENERATOR &g, PATTERN_LIST alternative, const CASE_WRITER &c, VARIABLE_LIST bound) {
  std::vector<VALUE> conditions;
  where_conditions(alternative, conditions);
  uint32_t opened = 0;
  bool first = true;
  for (VALUE condition : conditions) {
    if (NEEDS_OPERAND_BLOCK(g, condition)) {
      if (!first) {
        WRITE_STRING(g, ") {\n");
        ++opened;
      }
      WRITE_OPERAND_BLOCK(g, condition, c.NAME, bound);
      ++opened;
      first = true;
    }
    WRITE_STRING(g, first ? "if (" : " && ");
    first = false;
    GENERATE_VALUE(g, condition, bound, c.NAME);
  }
  WRITE_STRING(g, ") {\n");
  return opened;
}
