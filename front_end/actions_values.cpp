// Semantic actions of values: constants, variables, calls of functions and
// operators (prefix, infix, parenthesised), list literals, array elements,
// field selections and updates, coercions and "result".
//
// The grammar's precedence settlements give the shape (loosest first:
// logical, relational, adding, multiplying, "**", named infix operators,
// postfix "of", prefix operators on an operand); the actions only build the
// nodes.  Every node starts with ANY_TYPE as its candidate types.  A prefix
// "+" or "-" directly before a natural or real literal is folded into the
// literal's constant instead of becoming a call; the operand carries
// UNSIGNED_LITERAL so that the fold happens only there (not on "-(5)", not
// twice).  Parentheses leave no node: they mark a call PARENTHESISED.
#include "front_end/actions_entities.h"

namespace {

VALUE value_of(int n) { return ATTRIBUTE<STACK_VALUE>(n); }
FUNCTION word_of(int n) { return ATTRIBUTE<STACK_FUNCTION>(n); }

VALUE call(const CALL_PARTS &parts) {
  return xV_CALL(parts.FUNCTION, parts.JUNCTIONS, parts.ARGUMENTS, false, false, parts.JUNCTION_ELLIPSIS,
                 parts.ARGUMENT_ELLIPSIS, false, ANY_TYPE(), LOC(1));
}

FUNCTION spelled_function(int n) { return xFUNCTION(ATTRIBUTE<STACK_SPELLING>(n), nullptr); }

// value OP optional-actual-events value
VALUE infix_call() {
  ARGUMENT_LIST arguments = xARGUMENT_LIST_CONS(
      A_VALUE(ABSENT_VARIABLE(), value_of(1)), ONE_ARGUMENT(A_VALUE(ABSENT_VARIABLE(), value_of(4))));
  return xV_CALL(word_of(2), ATTRIBUTE<STACK_JUNCTION_LIST>(3), arguments, true, false,
                 ATTRIBUTE<STACK_JUNCTION_ELLIPSIS>(3), false, false, ANY_TYPE(), LOC(2));
}

// value ::= prefix-operator optional-actual-events operand
VALUE prefix_call() {
  const FUNCTION op = word_of(1);
  const JUNCTION_LIST junctions = ATTRIBUTE<STACK_JUNCTION_LIST>(2);
  const bool junction_ellipsis = ATTRIBUTE<STACK_JUNCTION_ELLIPSIS>(2);
  const VALUE operand = value_of(3);
  if (junctions->TAG == TAG_NIL && !junction_ellipsis && ATTRIBUTE<STACK_SIGN_OPERATOR>(1) &&
      ATTRIBUTE<STACK_UNSIGNED_LITERAL>(3))
    return SET_V_CONSTANT_SIGN(operand, op->NAME);
  return call({op, junctions, junction_ellipsis, ONE_ARGUMENT(A_VALUE(ABSENT_VARIABLE(), operand)), false});
}

// "{" [values] "}": one node with the unbound list functions at the "{".
VALUE list_value(VALUE_LIST elements) {
  const SOURCE_LOCATION at = LOC(1);
  return xV_LIST(elements, NAMED_FUNCTION("INSERT", at), NAMED_FUNCTION("CONS", at), NAMED_FUNCTION("NIL", at),
                 ANY_TYPE(), at);
}

// The value a postfix form applies to: a word name read as a variable
// (WORD_FIRST) or the postfix value of symbol 1.
VALUE accessed(bool word_first) { return word_first ? NAME_VALUE(word_of(1), QUALIFIER_NONE, LOC(1)) : value_of(1); }

VALUE field(bool word_first) {
  return xV_FIELD(accessed(word_first), ATTRIBUTE<STACK_EVENT_OPTION>(3), ATTRIBUTE<STACK_VARIABLE>(4),
                  ANY_TYPE(), LOC(2));
}

VALUE update(bool word_first, ARGUMENT_LIST updates, bool ellipsis) {
  return xV_UPDATE(accessed(word_first), ATTRIBUTE<STACK_EVENT_OPTION>(3), updates, ellipsis, ANY_TYPE(), LOC(2));
}

VALUE update_of_symbol_5(bool word_first) {
  return update(word_first, ATTRIBUTE<STACK_ARGUMENT_LIST>(5), ATTRIBUTE<STACK_ARGUMENT_ELLIPSIS>(5));
}

// postfix-value ::= bracketed-name: the array element A [I].
VALUE bracketed_element() {
  const SOURCE_LOCATION at = LOC(1);
  return xV_ARRAY(NAME_VALUE(ATTRIBUTE<STACK_BRACKET_HEAD>(1), QUALIFIER_NONE, at), BRACKET_INDEX_VALUE(),
                  ANY_TYPE(), at);
}

// An operand; only a constant can be an unsigned literal.
void operand(VALUE value) {
  RESULT<STACK_VALUE>() = value;
  RESULT<STACK_UNSIGNED_LITERAL>() = false;
}

bool operand_action(int action) {
  switch (action) {
  case 165: // operand ::= postfix-value
    operand(value_of(1));
    return true;
  case 166: // operand ::= constant  (its kind, UNSIGNED_LITERAL, in place)
    RESULT<STACK_VALUE>() = xV_CONSTANT(ATTRIBUTE<STACK_CONSTANT>(1), ANY_TYPE(), LOC(1));
    return true;
  case 167: // operand ::= numeral "[" actual-events "]" optional-argument-part
    operand(call(CALL_WITH_EVENTS(spelled_function(1))));
    return true;
  case 168: // operand ::= numeral argument-part
    operand(call(CALL_WITHOUT_EVENTS(spelled_function(1))));
    return true;
  case 169: // operand ::= word-name
    operand(NAME_VALUE(word_of(1), QUALIFIER_NONE, LOC(1)));
    return true;
  case 170: // operand ::= special-identifier1 optional-actual-events optional-argument-part
    operand(call(CALL_WITH_OPTIONAL_EVENTS(spelled_function(1))));
    return true;
  case 171: // operand ::= prefix-operator optional-actual-events operator-argument-part
    operand(call(CALL_WITH_OPTIONAL_EVENTS(word_of(1))));
    return true;
  default: return false;
  }
}

VALUE postfix_value(int action) {
  switch (action) {
  case 172: // postfix-value ::= bracketed-name
    return bracketed_element();
  case 173: // postfix-value ::= word-name "[" value "]"
  case 174: // postfix-value ::= postfix-value "[" value "]"
    return xV_ARRAY(accessed(action == 173), value_of(3), ANY_TYPE(), LOC(1));
  case 175: // postfix-value ::= word-name "." optional-field-event variable-name
  case 176: // postfix-value ::= postfix-value "." optional-field-event variable-name
    return field(action == 175);
  case 177: // postfix-value ::= word-name "." optional-field-event "{" "}"
  case 178: // postfix-value ::= postfix-value "." optional-field-event "{" "}"
    return update(action == 177, xARGUMENT_LIST_NIL(), false);
  case 179: // postfix-value ::= word-name "." optional-field-event "{" field-updates "}"
  case 180: // postfix-value ::= postfix-value "." optional-field-event "{" field-updates "}"
    return update_of_symbol_5(action == 179);
  case 181: // postfix-value ::= word-name "." "in"
    return NAME_VALUE(word_of(1), QUALIFIER_IN, LOC(1));
  case 182: // postfix-value ::= word-name "." "out"
    return NAME_VALUE(word_of(1), QUALIFIER_OUT, LOC(1));
  case 183: // postfix-value ::= "result"
    return xV_RESULT(ANY_TYPE(), LOC(1));
  case 184: // postfix-value ::= bracketed-name argument-part
    return call(CALL_OF_BRACKETED_NAME());
  case 185: // postfix-value ::= word-name "[" actual-events "]" optional-argument-part
    return call(CALL_WITH_EVENTS(word_of(1)));
  case 186: // postfix-value ::= word-name argument-part
    return call(CALL_WITHOUT_EVENTS(word_of(1)));
  case 187: // postfix-value ::= "(" value ")"
    return SET_V_CALL_PARENTHESISED(value_of(2));
  default: ACTION_IMPOSSIBLE();
  }
}

} // namespace

bool PERFORM_VALUES_ACTION(int action) {
  switch (action) {
  case 150: // optional-field-event ::= (empty)
    RESULT<STACK_EVENT_OPTION>() = ABSENT_EVENT();
    return true;
  case 151: // optional-field-event ::= "[" event-name "]"
    RESULT<STACK_EVENT_OPTION>() = PRESENT_EVENT(ATTRIBUTE<STACK_EVENT>(2));
    return true;
  // 154 value ::= operand: no action (the operand passes on in place)
  case 155: // value ::= value "of" type-name
    RESULT<STACK_VALUE>() = xV_COERCION(value_of(1), ATTRIBUTE<STACK_TYPE>(3), ANY_TYPE(), LOC(2));
    return true;
  case 156: // value ::= prefix-operator optional-actual-events operand
    RESULT<STACK_VALUE>() = prefix_call();
    return true;
  case 157: // value ::= value named-infix-operator optional-actual-events value
  case 158: // value ::= value power-operator optional-actual-events value
  case 159: // value ::= value multiplying-operator optional-actual-events value
  case 160: // value ::= value adding-operator optional-actual-events value
  case 161: // value ::= value relational-operator optional-actual-events value
  case 162: // value ::= value logical-operator optional-actual-events value
    RESULT<STACK_VALUE>() = infix_call();
    return true;
  case 163: // value ::= "{" "}"
    RESULT<STACK_VALUE>() = list_value(xVALUE_LIST_NIL());
    return true;
  case 164: // value ::= "{" values "}"
    RESULT<STACK_VALUE>() = list_value(ATTRIBUTE<STACK_VALUE_LIST>(2));
    return true;
  case 188: // values ::= value
    RESULT<STACK_VALUE_LIST>() = xVALUE_LIST_CONS(value_of(1), xVALUE_LIST_NIL());
    return true;
  case 189: // values ::= value "," values
    RESULT<STACK_VALUE_LIST>() = xVALUE_LIST_CONS(value_of(1), ATTRIBUTE<STACK_VALUE_LIST>(3));
    return true;
  default:
    if (operand_action(action)) return true;
    if (action < 172 || action > 187) return false;
    RESULT<STACK_VALUE>() = postfix_value(action);
    return true;
  }
}
