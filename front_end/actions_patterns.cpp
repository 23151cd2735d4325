// Semantic actions of patterns: "any", constants, variables, constructor
// applications (prefix, infix, parenthesised), list patterns, coercions,
// "as" and "where".
//
// Patterns mirror values (actions_values.cpp) with two differences: they
// take no actual events, and a list pattern has no INSERT function.  A
// prefix "+" or "-" directly before a natural or real literal is folded into
// the constant; every pattern action sets UNSIGNED_LITERAL, true only for
// such a literal written alone, so that the fold happens at most once.
#include "front_end/actions_entities.h"

namespace {

PATTERN pattern_of(int n) { return ATTRIBUTE<STACK_PATTERN>(n); }
FUNCTION word_of(int n) { return ATTRIBUTE<STACK_FUNCTION>(n); }

ARGUMENT pattern_argument(PATTERN pattern) { return A_PATTERN(ABSENT_VARIABLE(), pattern); }

// name pattern-argument-part, the name at symbol 1.
PATTERN application(FUNCTION function) {
  return xD_CALL(function, ATTRIBUTE<STACK_ARGUMENT_LIST>(2), false, false, ATTRIBUTE<STACK_ARGUMENT_ELLIPSIS>(2),
                 false, ANY_TYPE(), LOC(1));
}

// pattern OP pattern
PATTERN infix_application() {
  ARGUMENT_LIST arguments =
      xARGUMENT_LIST_CONS(pattern_argument(pattern_of(1)), ONE_ARGUMENT(pattern_argument(pattern_of(3))));
  return xD_CALL(word_of(2), arguments, true, false, false, false, ANY_TYPE(), LOC(2));
}

// pattern ::= prefix-operator pattern
PATTERN prefix_application() {
  const FUNCTION op = word_of(1);
  const PATTERN operand = pattern_of(2);
  if (ATTRIBUTE<STACK_SIGN_OPERATOR>(1) && ATTRIBUTE<STACK_UNSIGNED_LITERAL>(2))
    return SET_D_CONSTANT_SIGN(operand, op->NAME);
  return xD_CALL(op, ONE_ARGUMENT(pattern_argument(operand)), false, false, false, false, ANY_TYPE(), LOC(1));
}

// "{" [patterns] "}": the unbound list functions at the "{".
PATTERN list_pattern(PATTERN_LIST elements) {
  const SOURCE_LOCATION at = LOC(1);
  return xD_LIST(elements, NAMED_FUNCTION("CONS", at), NAMED_FUNCTION("NIL", at), ANY_TYPE(), at);
}

PATTERN pattern(int action) {
  switch (action) {
  case 190: // pattern ::= "any"
    return xD_ANY(ABSENT_TYPE(), ANY_TYPE(), LOC(1));
  case 191: // pattern ::= "any" type-name
    return xD_ANY(PRESENT_TYPE(ATTRIBUTE<STACK_TYPE>(2)), ANY_TYPE(), LOC(1));
  case 193: // pattern ::= numeral pattern-argument-part
  case 196: // pattern ::= special-identifier1 optional-pattern-argument-part
    return application(xFUNCTION(ATTRIBUTE<STACK_SPELLING>(1), nullptr));
  case 194: // pattern ::= word-name
    return xD_VARIABLE(AS_VARIABLE(word_of(1)), ANY_TYPE(), LOC(1));
  case 195: // pattern ::= word-name pattern-argument-part
  case 197: // pattern ::= prefix-operator pattern-argument-part
    return application(word_of(1));
  case 198: // pattern ::= "{" "}"
    return list_pattern(xPATTERN_LIST_NIL());
  case 199: // pattern ::= "{" patterns "}"
    return list_pattern(ATTRIBUTE<STACK_PATTERN_LIST>(2));
  case 200: // pattern ::= "(" pattern ")"
    return SET_D_CALL_PARENTHESISED(pattern_of(2));
  case 201: // pattern ::= pattern "of" type-name
    return xD_COERCION(pattern_of(1), ATTRIBUTE<STACK_TYPE>(3), ANY_TYPE(), LOC(2));
  case 202: // pattern ::= prefix-operator pattern
    return prefix_application();
  case 203: // pattern ::= pattern named-infix-operator pattern
  case 204: // pattern ::= pattern power-operator pattern
  case 205: // pattern ::= pattern multiplying-operator pattern
  case 206: // pattern ::= pattern adding-operator pattern
  case 207: // pattern ::= pattern relational-operator pattern
  case 208: // pattern ::= pattern logical-connective pattern
    return infix_application();
  case 209: // pattern ::= variable-name "as" pattern
    return xD_AS(ATTRIBUTE<STACK_VARIABLE>(1), pattern_of(3), ANY_TYPE(), LOC(2));
  case 210: // pattern ::= pattern "where" value
    return xD_CONDITION(pattern_of(1), ATTRIBUTE<STACK_VALUE>(3), ANY_TYPE(), LOC(2));
  default: ACTION_IMPOSSIBLE();
  }
}

} // namespace

bool PERFORM_PATTERNS_ACTION(int action) {
  switch (action) {
  case 192: // pattern ::= constant  (its kind, UNSIGNED_LITERAL, in place)
    RESULT<STACK_PATTERN>() = xD_CONSTANT(ATTRIBUTE<STACK_CONSTANT>(1), ANY_TYPE(), LOC(1));
    return true;
  case 211: // patterns ::= pattern
    RESULT<STACK_PATTERN_LIST>() = xPATTERN_LIST_CONS(pattern_of(1), xPATTERN_LIST_NIL());
    return true;
  case 212: // patterns ::= pattern "," patterns
    RESULT<STACK_PATTERN_LIST>() = xPATTERN_LIST_CONS(pattern_of(1), ATTRIBUTE<STACK_PATTERN_LIST>(3));
    return true;
  default:
    if (action < 190 || action > 210) return false;
    RESULT<STACK_PATTERN>() = pattern(action);
    RESULT<STACK_UNSIGNED_LITERAL>() = false;
    return true;
  }
}
