// What a condition shows of a routine's NAT variables (see
// condition_facts.h).
#include "codegen/condition_facts.h"

#include <cstdint>

namespace {

// "A and B" holds where both do, fails where A does or A holds and B
// fails; "A or B" the other way round.  The second operand of "and then"
// and "or else" is walked where the first one decided nothing.
bool connective(VALUE c, NAT_OPERATION operation, CONDITION_FACTS &facts, CONDITION_OPERANDS &operands) {
  VALUE both_operands[2];
  if (!VALUE_OPERANDS(c, 2, both_operands)) return operands.call(c->V_CALL.FUNCTION, c->V_CALL.ARGUMENTS);
  const bool conjunction = operation == NAT_OPERATION::AND || operation == NAT_OPERATION::AND_THEN;
  CONDITION_FACTS a, b;
  if (WALK_CONDITION(both_operands[0], a, operands)) return true;
  if (operation == NAT_OPERATION::AND_THEN || operation == NAT_OPERATION::OR_ELSE) {
    if (operands.condition_where(both_operands[1], conjunction ? a.WHEN_TRUE : a.WHEN_FALSE, b)) return true;
  } else if (WALK_CONDITION(both_operands[1], b, operands)) {
    return true;
  }
  // the side that decides alone, and the one where B decides
  NAT_FACTS alone = conjunction ? a.WHEN_FALSE : a.WHEN_TRUE;
  NAT_FACTS both = conjunction ? a.WHEN_TRUE : a.WHEN_FALSE;
  both.MEET(conjunction ? b.WHEN_TRUE : b.WHEN_FALSE);
  NAT_FACTS decided = conjunction ? a.WHEN_TRUE : a.WHEN_FALSE;
  decided.MEET(conjunction ? b.WHEN_FALSE : b.WHEN_TRUE);
  alone.JOIN(decided);
  facts = conjunction ? CONDITION_FACTS{both, alone} : CONDITION_FACTS{alone, both};
  return false;
}

// A comparison of a NAT variable with a literal, either operand first.
bool comparison(VALUE c, NAT_OPERATION operation, CONDITION_FACTS &facts, CONDITION_OPERANDS &operands) {
  if (operands.call(c->V_CALL.FUNCTION, c->V_CALL.ARGUMENTS)) return true;
  VALUE compared[2];
  if (!VALUE_OPERANDS(c, 2, compared)) return false;
  uint64_t k = 0;
  for (const bool mirrored : {false, true}) {
    const VARIABLE_BINDING x = NAT_VARIABLE(compared[mirrored ? 1 : 0]);
    if (x == nullptr || !NAT_LITERAL(compared[mirrored ? 0 : 1], k)) continue;
    facts.WHEN_TRUE = NAT_FACTS::ONE(x, COMPARISON_FACT(operation, k, mirrored, true));
    facts.WHEN_FALSE = NAT_FACTS::ONE(x, COMPARISON_FACT(operation, k, mirrored, false));
    break;
  }
  return false;
}

} // namespace

bool WALK_CONDITION(VALUE c, CONDITION_FACTS &facts, CONDITION_OPERANDS &operands) {
  facts = CONDITION_FACTS();
  if (c->TAG == TAG_V_COERCION) return WALK_CONDITION(c->V_COERCION.VALUE, facts, operands);
  if (c->TAG != TAG_V_CALL) return operands.value(c);
  const NAT_OPERATION operation = NAT_OPERATION_OF(c->V_CALL.FUNCTION);
  switch (operation) {
  case NAT_OPERATION::NOT: {
    VALUE operand[1];
    if (!VALUE_OPERANDS(c, 1, operand)) return operands.call(c->V_CALL.FUNCTION, c->V_CALL.ARGUMENTS);
    CONDITION_FACTS inner;
    if (WALK_CONDITION(operand[0], inner, operands)) return true;
    facts = {inner.WHEN_FALSE, inner.WHEN_TRUE};
    return false;
  }
  case NAT_OPERATION::AND:
  case NAT_OPERATION::AND_THEN:
  case NAT_OPERATION::OR:
  case NAT_OPERATION::OR_ELSE: return connective(c, operation, facts, operands);
  case NAT_OPERATION::EQUAL:
  case NAT_OPERATION::NOT_EQUAL:
  case NAT_OPERATION::LESS:
  case NAT_OPERATION::LESS_EQUAL:
  case NAT_OPERATION::GREATER:
  case NAT_OPERATION::GREATER_EQUAL: return comparison(c, operation, facts, operands);
  case NAT_OPERATION::NONE:
  case NAT_OPERATION::MINUS:
  case NAT_OPERATION::DIV:
  case NAT_OPERATION::MOD: break;
  }
  return operands.value(c);
}
