// Semantic actions of names: the spellings of identifiers and numerals, the
// named entities made from them, the operator symbols that name functions,
// and the lists of event and variable names.
//
// A name is built as a fresh entity with a null binding; the declaration
// that introduces it binds it later through the set-once services.  An
// operator symbol becomes a FUNCTION named by the operator's fixed text,
// located at its (first) keyword.  Name lists are built right to left and
// carry their last cell beside them, so that declaration lists can be
// joined in place.
#include "front_end/actions_entities.h"

namespace {

// symbol 1's text, as written, located at symbol 1.
void spelling_of_token() {
  RESULT<STACK_SPELLING>() = SYMBOL_SPELLING(1, LOC(1));
}

SPELLING name_spelling() { return ATTRIBUTE<STACK_SPELLING>(1); }

// An operator symbol as a function named SYMBOL (a fixed text) at symbol 1.
void operator_function(const char *symbol) {
  RESULT<STACK_FUNCTION>() = NAMED_FUNCTION(symbol, LOC(1));
}

void adding_function(const char *symbol) {
  operator_function(symbol);
  RESULT<STACK_SIGN_OPERATOR>() = true;
}

// bracketed-name ::= word-name "[" identifier "]"
void bracketed_name() {
  RESULT<STACK_BRACKET_HEAD>() = ATTRIBUTE<STACK_FUNCTION>(1);
  RESULT<STACK_BRACKET_INDEX>() = xVARIABLE(ATTRIBUTE<STACK_SPELLING>(3), nullptr);
}

// channel-name ::= "any"
void any_channel() {
  RESULT<STACK_CHANNEL>() = xCHANNEL(FIXED_SPELLING("any", LOC(1)), ANY_CHANNEL_BINDING());
}

// event-names ::= event-name
void one_event_name() {
  EVENT_LIST list = xEVENT_LIST_CONS(ATTRIBUTE<STACK_EVENT>(1), xEVENT_LIST_NIL());
  RESULT<STACK_EVENT_LIST>() = list;
  RESULT<STACK_EVENT_LIST_LAST>() = list;
}

// event-names ::= event-name "," event-names
void more_event_names() {
  RESULT<STACK_EVENT_LIST>() =
      xEVENT_LIST_CONS(ATTRIBUTE<STACK_EVENT>(1), ATTRIBUTE<STACK_EVENT_LIST>(3));
  RESULT<STACK_EVENT_LIST_LAST>() = ATTRIBUTE<STACK_EVENT_LIST_LAST>(3);
}

// variable-names ::= variable-name
void one_variable_name() {
  VARIABLE_LIST list = xVARIABLE_LIST_CONS(ATTRIBUTE<STACK_VARIABLE>(1), xVARIABLE_LIST_NIL());
  RESULT<STACK_VARIABLE_LIST>() = list;
  RESULT<STACK_VARIABLE_LIST_LAST>() = list;
}

// variable-names ::= variable-name "," variable-names
void more_variable_names() {
  RESULT<STACK_VARIABLE_LIST>() =
      xVARIABLE_LIST_CONS(ATTRIBUTE<STACK_VARIABLE>(1), ATTRIBUTE<STACK_VARIABLE_LIST>(3));
  RESULT<STACK_VARIABLE_LIST_LAST>() = ATTRIBUTE<STACK_VARIABLE_LIST_LAST>(3);
}

} // namespace

bool PERFORM_NAMES_ACTION(int action) {
  switch (action) {
  // bracketed-name ::= word-name "[" identifier "]"
  case 4: bracketed_name(); return true;

  // named-infix-operator ::= identifier-function | special-identifier2-function
  // (5, 6): no action, symbol 1's function passes on in place; and so for
  // the other operator and name rules of one symbol marked "in place".
  // identifier-function ::= identifier
  // special-identifier2-function ::= special-identifier2
  case 7:
  case 8: RESULT<STACK_FUNCTION>() = xFUNCTION(name_spelling(), nullptr); return true;
  // power-operator ::= power-symbol (9): in place
  // power-symbol ::= "**"
  case 10: operator_function("**"); return true;
  // multiplying-operator ::= word-multiplying-operator | symbol-multiplying-operator
  // (11, 12): in place
  // word-multiplying-operator ::= "div" | "mod" | "rem"
  case 13: operator_function("div"); return true;
  case 14: operator_function("mod"); return true;
  case 15: operator_function("rem"); return true;
  // symbol-multiplying-operator ::= "*" | "/"
  case 16: operator_function("*"); return true;
  case 17: operator_function("/"); return true;
  // adding-operator ::= adding-symbol (18): in place
  // adding-symbol ::= "+" | "-"
  case 19: adding_function("+"); return true;
  case 20: adding_function("-"); return true;
  // relational-operator ::= relational-symbol (21): in place
  // relational-symbol ::= "==" | "=" | "!=" | "<>" | ">" | ">=" | "<" | "<="
  case 22: operator_function("=="); return true;
  case 23: operator_function("="); return true;
  case 24: operator_function("!="); return true;
  case 25: operator_function("<>"); return true;
  case 26: operator_function(">"); return true;
  case 27: operator_function(">="); return true;
  case 28: operator_function("<"); return true;
  case 29: operator_function("<="); return true;
  // logical-operator ::= "and" "then" | "or" "else" | logical-connective
  case 30: operator_function("and then"); return true;
  case 31: operator_function("or else"); return true;
  // (32, the logical connective: in place)
  // logical-connective ::= word-logical-operator | symbol-logical-operator
  // (33, 34): in place
  // word-logical-operator ::= "and" | "or" | "xor"
  case 35: operator_function("and"); return true;
  case 36: operator_function("or"); return true;
  case 37: operator_function("xor"); return true;
  // symbol-logical-operator ::= "=>" | "<=>"
  case 38: operator_function("=>"); return true;
  case 39: operator_function("<=>"); return true;

  // identifier ::= %IDENTIFIER
  // special-identifier1 ::= %SPECIAL_IDENTIFIER1
  // special-identifier2 ::= %SPECIAL_IDENTIFIER2
  // numeral ::= %NATURAL | %REAL2
  case 40:
  case 41:
  case 42:
  case 43:
  case 44: spelling_of_token(); return true;

  // channel-name ::= identifier | "any"
  case 45: RESULT<STACK_CHANNEL>() = xCHANNEL(name_spelling(), nullptr); return true;
  case 46: any_channel(); return true;
  // event-name ::= identifier
  case 47: RESULT<STACK_EVENT>() = xEVENT(name_spelling(), nullptr); return true;
  // event-names ::= event-name | event-name "," event-names
  case 48: one_event_name(); return true;
  case 49: more_event_names(); return true;

  // function-name ::= word-name | special-function-name | prefix-operator
  // word-name ::= identifier-function | word-multiplying-operator
  //             | word-logical-operator
  // (50 to 55): in place
  // special-function-name ::= special-identifier1 | numeral
  case 56:
  case 57: RESULT<STACK_FUNCTION>() = xFUNCTION(name_spelling(), nullptr); return true;
  // prefix-operator ::= special-identifier2-function | power-symbol
  //   | symbol-multiplying-operator | adding-symbol | relational-symbol
  //   | symbol-logical-operator
  // (symbol 1's function, in place; only an adding symbol is a sign, and
  // its flag is in place too)
  case 58:
  case 59:
  case 60: RESULT<STACK_SIGN_OPERATOR>() = false; return true;
  // (61, the adding symbol: in place)
  case 62:
  case 63: RESULT<STACK_SIGN_OPERATOR>() = false; return true;

  // loop-name, module-name, process-name, type-name, variable-name ::= identifier
  case 68: RESULT<STACK_LOOP>() = xLOOP(name_spelling(), nullptr); return true;
  case 69: RESULT<STACK_MODULE>() = xMODULE(name_spelling(), nullptr); return true;
  case 70: RESULT<STACK_PROCESS>() = xPROCESS(name_spelling(), nullptr); return true;
  case 71: RESULT<STACK_TYPE>() = xTYPE(name_spelling(), nullptr); return true;
  case 72: RESULT<STACK_VARIABLE>() = xVARIABLE(name_spelling(), nullptr); return true;
  // variable-names ::= variable-name | variable-name "," variable-names
  case 73: one_variable_name(); return true;
  case 74: more_variable_names(); return true;

  default: return false;
  }
}
