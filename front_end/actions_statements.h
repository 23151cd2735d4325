// The semantic actions that instructions and behaviours share.
//
// Most statements of function bodies have a twin among the behaviours of
// processes, written with the same words: "var", "trap", "case", "loop",
// "while", "for", assignments, "raise", "assert", ... (TWIN in tree.def).
// Their productions put the same symbols at the same places, the family's
// own statement where the other has its own, so each is built once here for
// a family S (INSTRUCTION or BEHAVIOUR) and named by both families' actions
// (actions_instructions.cpp, actions_behaviours.cpp) under their own action
// numbers.  Every node is located at the first token of its production.
#pragma once

#include "front_end/actions_entities.h"

// The attribute stacks of family S: its statements and its statement lists.
template <typename S> struct STATEMENT_STACKS;
template <> struct STATEMENT_STACKS<INSTRUCTION> {
  static constexpr int NODE = STACK_INSTRUCTION, LIST = STACK_INSTRUCTION_LIST;
};
template <> struct STATEMENT_STACKS<BEHAVIOUR> {
  static constexpr int NODE = STACK_BEHAVIOUR, LIST = STACK_BEHAVIOUR_LIST;
};

template <typename S> using STATEMENT_LIST = typename TWINS<S>::LIST;

// Symbol N's statement and statement list; the left-hand side's.
template <typename S> S STATEMENT_OF(int n) { return ATTRIBUTE<STATEMENT_STACKS<S>::NODE>(n); }
template <typename S> STATEMENT_LIST<S> STATEMENTS_OF(int n) {
  return ATTRIBUTE<STATEMENT_STACKS<S>::LIST>(n);
}
template <typename S> S &STATEMENT_RESULT() { return RESULT<STATEMENT_STACKS<S>::NODE>(); }
template <typename S> STATEMENT_LIST<S> &STATEMENTS_RESULT() {
  return RESULT<STATEMENT_STACKS<S>::LIST>();
}

// The statement of symbol N in front of the list of symbol N + 2 (a
// right-recursive list "x" "|" "rest"), and the one-element list.
template <typename S> STATEMENT_LIST<S> STATEMENT_BEFORE_REST(int n) {
  return TWINS<S>::CONS(STATEMENT_OF<S>(n), STATEMENTS_OF<S>(n + 2));
}
template <typename S> STATEMENT_LIST<S> ONE_STATEMENT(S s) { return TWINS<S>::CONS(s, TWINS<S>::NIL()); }

// ------------------------------------------------ auxiliary productions

// handler ::= event-name ":" channel-name "->" S
template <typename S> void HANDLER() {
  RESULT<STACK_EVENT>() = DECLARED_HANDLER_EVENT();
  STATEMENT_RESULT<S>() = STATEMENT_OF<S>(5);
}

// handlers ::= handler  |  handler "|" handlers
template <typename S> void HANDLERS(bool more) {
  EVENT_LIST rest = more ? ATTRIBUTE<STACK_EVENT_LIST>(3) : xEVENT_LIST_NIL();
  RESULT<STACK_EVENT_LIST>() = xEVENT_LIST_CONS(ATTRIBUTE<STACK_EVENT>(1), rest);
  STATEMENTS_RESULT<S>() = more ? STATEMENT_BEFORE_REST<S>(1) : ONE_STATEMENT(STATEMENT_OF<S>(1));
}

// case-branch ::= pattern-alternatives "->" S  (the alternatives, in place)
template <typename S> void CASE_BRANCH() { STATEMENT_RESULT<S>() = STATEMENT_OF<S>(3); }

// case-branches ::= case-branch  |  case-branch "|" case-branches
template <typename S> void CASE_BRANCHES(bool more) {
  STATEMENTS_RESULT<S>() = more ? STATEMENT_BEFORE_REST<S>(1) : ONE_STATEMENT(STATEMENT_OF<S>(1));
  PATTERN_LIST_LIST_LIST rest =
      more ? ATTRIBUTE<STACK_PATTERN_LIST_LIST_LIST>(3) : xPATTERN_LIST_LIST_LIST_NIL();
  RESULT<STACK_PATTERN_LIST_LIST_LIST>() =
      xPATTERN_LIST_LIST_LIST_CONS(ATTRIBUTE<STACK_PATTERN_LIST_LIST>(1), rest);
}

// else-part ::= (empty)  |  "else" S  |  "elsif" value "then" S else-part:
// the conditions and the branches that follow an "if", the "else" branch
// last.
template <typename S> void ELSE_PART_NONE() {
  RESULT<STACK_VALUE_LIST>() = xVALUE_LIST_NIL();
  STATEMENTS_RESULT<S>() = TWINS<S>::NIL();
}
template <typename S> void ELSE_PART_ELSE() {
  RESULT<STACK_VALUE_LIST>() = xVALUE_LIST_NIL();
  STATEMENTS_RESULT<S>() = ONE_STATEMENT(STATEMENT_OF<S>(2));
}
template <typename S> void ELSE_PART_ELSIF() {
  RESULT<STACK_VALUE_LIST>() = xVALUE_LIST_CONS(ATTRIBUTE<STACK_VALUE>(2), ATTRIBUTE<STACK_VALUE_LIST>(5));
  STATEMENTS_RESULT<S>() = TWINS<S>::CONS(STATEMENT_OF<S>(4), STATEMENTS_OF<S>(5));
}

// while-body / for-body ::= "loop" S "end" "loop"
//                         | "loop" loop-name "in" S "end" "loop"
template <typename S> void LOOP_BODY(bool labelled) {
  RESULT<STACK_LOOP_OPTION>() = labelled ? DECLARED_LABEL(2) : ABSENT_LOOP();
  STATEMENT_RESULT<S>() = STATEMENT_OF<S>(labelled ? 4 : 2);
}

// ------------------------------------------------------------ statements

// "null"
template <typename S> S NULL_STATEMENT() { return TWINS<S>::xNULL(LOC(1)); }

// variable-name ":=" value
template <typename S> S ASSIGNMENT() {
  return TWINS<S>::xASSIGN(ATTRIBUTE<STACK_VARIABLE>(1), ATTRIBUTE<STACK_VALUE>(3), LOC(1));
}

// bracketed-name ":=" value
template <typename S> S BRACKETED_ARRAY_ASSIGNMENT() {
  return TWINS<S>::xARRAY_ASSIGN(AS_VARIABLE(ATTRIBUTE<STACK_BRACKET_HEAD>(1)), BRACKET_INDEX_VALUE(),
                                 ATTRIBUTE<STACK_VALUE>(3), LOC(1));
}

// word-name "[" value "]" ":=" value
template <typename S> S ARRAY_ASSIGNMENT() {
  return TWINS<S>::xARRAY_ASSIGN(AS_VARIABLE(ATTRIBUTE<STACK_FUNCTION>(1)), ATTRIBUTE<STACK_VALUE>(3),
                                 ATTRIBUTE<STACK_VALUE>(6), LOC(1));
}

// "eval" [variable-name ":="] call, and the other forms of a call: the
// result variable (absent when none) and the parts of the call.
template <typename S> S CALL_STATEMENT(VARIABLE_OPTION result, const CALL_PARTS &parts) {
  return TWINS<S>::xCALL(result, parts.FUNCTION, parts.JUNCTIONS, parts.ARGUMENTS, parts.JUNCTION_ELLIPSIS,
                         parts.ARGUMENT_ELLIPSIS, LOC(1));
}

// "raise" event-name optional-empty-parentheses
template <typename S> S RAISE_STATEMENT() { return TWINS<S>::xRAISE(ATTRIBUTE<STACK_EVENT>(2), LOC(1)); }

// "assert" value optional-raise-clause
template <typename S> S ASSERTION() {
  return TWINS<S>::xASSERT(ATTRIBUTE<STACK_VALUE>(2), ATTRIBUTE<STACK_EVENT_OPTION>(3), LOC(1));
}

// "break" loop-name
template <typename S> S BREAK_STATEMENT() { return TWINS<S>::xBREAK(ATTRIBUTE<STACK_LOOP>(2), LOC(1)); }

// "use" variable-names
template <typename S> S USE_STATEMENT() { return TWINS<S>::xUSE(ATTRIBUTE<STACK_VARIABLE_LIST>(2), LOC(1)); }

// "access" event-names
template <typename S> S ACCESS_STATEMENT() { return TWINS<S>::xACCESS(ATTRIBUTE<STACK_EVENT_LIST>(2), LOC(1)); }

// "var" variable-declarations "in" S "end" "var"
template <typename S> S VAR_STATEMENT() {
  return TWINS<S>::xVAR(ATTRIBUTE<STACK_VARIABLE_LIST>(2), STATEMENT_OF<S>(4), LOC(1));
}

// "trap" handlers "in" S "end" "trap"
template <typename S> S TRAP_STATEMENT() {
  return TWINS<S>::xTRAP(ATTRIBUTE<STACK_EVENT_LIST>(2), STATEMENTS_OF<S>(2), STATEMENT_OF<S>(4), LOC(1));
}

// "case" values ... case-branches ... "end" "case", with the declared
// variables of symbol VARIABLES (none when 0) and the branches at BRANCHES.
template <typename S> S CASE_STATEMENT(int variables, int branches) {
  VARIABLE_LIST declared = variables == 0 ? xVARIABLE_LIST_NIL() : ATTRIBUTE<STACK_VARIABLE_LIST>(variables);
  return TWINS<S>::xCASE(ATTRIBUTE<STACK_VALUE_LIST>(2), declared, ATTRIBUTE<STACK_PATTERN_LIST_LIST_LIST>(branches),
                         STATEMENTS_OF<S>(branches), false, LOC(1));
}

// The conditions and branches of "if" value "then" S else-part "end" "if"
// with the value at symbol CONDITION (the first "if" condition, then those
// of the "elsif" parts; the first branch, then the others).
inline VALUE_LIST IF_CONDITIONS(int condition) {
  return xVALUE_LIST_CONS(ATTRIBUTE<STACK_VALUE>(condition), ATTRIBUTE<STACK_VALUE_LIST>(condition + 3));
}
template <typename S> STATEMENT_LIST<S> IF_BRANCHES(int condition) {
  return TWINS<S>::CONS(STATEMENT_OF<S>(condition + 2), STATEMENTS_OF<S>(condition + 3));
}

// "loop" S "end" "loop"  |  "loop" loop-name "in" S "end" "loop"
template <typename S> S LOOP_STATEMENT(bool labelled) {
  if (!labelled) return TWINS<S>::xLOOP(ABSENT_LOOP(), STATEMENT_OF<S>(2), LOC(1));
  return TWINS<S>::xLOOP(DECLARED_LABEL(2), STATEMENT_OF<S>(4), LOC(1));
}

// "while" value while-body
template <typename S> S WHILE_STATEMENT() {
  return TWINS<S>::xWHILE(ATTRIBUTE<STACK_VALUE>(2), ATTRIBUTE<STACK_LOOP_OPTION>(3), STATEMENT_OF<S>(3), LOC(1));
}

// "for" S "while" value "by" S for-body
template <typename S> S FOR_STATEMENT() {
  return TWINS<S>::xFOR(STATEMENT_OF<S>(2), ATTRIBUTE<STACK_VALUE>(4), STATEMENT_OF<S>(6),
                        ATTRIBUTE<STACK_LOOP_OPTION>(7), STATEMENT_OF<S>(7), LOC(1));
}
