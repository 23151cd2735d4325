// Semantic actions of instructions, the statements of function bodies.
//
// Lists (handlers, case branches, "elsif" parts, pattern alternatives) are
// right-recursive, so CONS keeps the source order and the parallel lists of
// one construct stay aligned element by element.  An "if" keeps all its
// conditions in one list and all its branches in another (the "else" branch
// last); "elsif" parts are not nested.  A handler's event and a loop's label
// are declared by their occurrence (they get their binding here).  Every
// node is located at the first token of its production.  The sequence
// "I1 ; I2" is built with the declarations' actions.
//
// Deprecated forms still parse and are counted for the warnings given when
// the parse closes: "eval" before a call, "case ... in var".
#include "front_end/actions_entities.h"

namespace {

INSTRUCTION instruction_of(int n) { return ATTRIBUTE<STACK_INSTRUCTION>(n); }
VALUE value_of(int n) { return ATTRIBUTE<STACK_VALUE>(n); }

INSTRUCTION_LIST instructions(INSTRUCTION head, INSTRUCTION_LIST tail) { return xINSTRUCTION_LIST_CONS(head, tail); }
INSTRUCTION_LIST one_instruction(INSTRUCTION head) { return instructions(head, xINSTRUCTION_LIST_NIL()); }

INSTRUCTION call(VARIABLE_OPTION result, const CALL_PARTS &parts) {
  return xI_CALL(result, parts.FUNCTION, parts.JUNCTIONS, parts.ARGUMENTS, parts.JUNCTION_ELLIPSIS,
                 parts.ARGUMENT_ELLIPSIS, LOC(1));
}

// "case" values ... instruction-case-branches ..., with the declared
// variables of symbol VARIABLES (none when 0) and the branches at BRANCHES.
INSTRUCTION case_instruction(int variables, int branches) {
  VARIABLE_LIST declared = variables == 0 ? xVARIABLE_LIST_NIL() : ATTRIBUTE<STACK_VARIABLE_LIST>(variables);
  return xI_CASE(ATTRIBUTE<STACK_VALUE_LIST>(2), declared, ATTRIBUTE<STACK_PATTERN_LIST_LIST_LIST>(branches),
                 ATTRIBUTE<STACK_INSTRUCTION_LIST>(branches), false, LOC(1));
}

// The loop body of "while" and "for", with or without its label.
void loop_body(LOOP_OPTION label, int body) {
  RESULT<STACK_LOOP_OPTION>() = label;
  RESULT<STACK_INSTRUCTION>() = instruction_of(body);
}

bool auxiliary_action(int action) {
  switch (action) {
  case 213: // optional-empty-parentheses ::= (empty)
  case 214: // optional-empty-parentheses ::= "(" ")"
    return true;
  case 215: // optional-raise-clause ::= (empty)
    RESULT<STACK_EVENT_OPTION>() = ABSENT_EVENT();
    return true;
  case 216: // optional-raise-clause ::= "raise" event-name optional-empty-parentheses
    RESULT<STACK_EVENT_OPTION>() = PRESENT_EVENT(ATTRIBUTE<STACK_EVENT>(2));
    return true;
  case 217: // call ::= function-name optional-argument-part
    SET_CALL(CALL_WITHOUT_EVENTS(ATTRIBUTE<STACK_FUNCTION>(1)));
    return true;
  case 218: // call ::= function-name "[" actual-events "]" optional-argument-part
    SET_CALL(CALL_WITH_EVENTS(ATTRIBUTE<STACK_FUNCTION>(1)));
    return true;
  case 219: // instruction-handler ::= event-name ":" channel-name "->" instruction
    RESULT<STACK_EVENT>() = DECLARED_HANDLER_EVENT();
    RESULT<STACK_INSTRUCTION>() = instruction_of(5);
    return true;
  case 220: // instruction-handlers ::= instruction-handler
    RESULT<STACK_EVENT_LIST>() = xEVENT_LIST_CONS(ATTRIBUTE<STACK_EVENT>(1), xEVENT_LIST_NIL());
    RESULT<STACK_INSTRUCTION_LIST>() = one_instruction(instruction_of(1));
    return true;
  case 221: // instruction-handlers ::= instruction-handler "|" instruction-handlers
    RESULT<STACK_EVENT_LIST>() = xEVENT_LIST_CONS(ATTRIBUTE<STACK_EVENT>(1), ATTRIBUTE<STACK_EVENT_LIST>(3));
    RESULT<STACK_INSTRUCTION_LIST>() = instructions(instruction_of(1), ATTRIBUTE<STACK_INSTRUCTION_LIST>(3));
    return true;
  case 222: // pattern-alternatives ::= patterns
    RESULT<STACK_PATTERN_LIST_LIST>() =
        xPATTERN_LIST_LIST_CONS(ATTRIBUTE<STACK_PATTERN_LIST>(1), xPATTERN_LIST_LIST_NIL());
    return true;
  case 223: // pattern-alternatives ::= patterns "|" pattern-alternatives
    RESULT<STACK_PATTERN_LIST_LIST>() =
        xPATTERN_LIST_LIST_CONS(ATTRIBUTE<STACK_PATTERN_LIST>(1), ATTRIBUTE<STACK_PATTERN_LIST_LIST>(3));
    return true;
  case 224: // instruction-case-branch ::= pattern-alternatives "->" instruction
            // (the alternatives, in place)
    RESULT<STACK_INSTRUCTION>() = instruction_of(3);
    return true;
  case 225: // instruction-case-branches ::= instruction-case-branch
    RESULT<STACK_INSTRUCTION_LIST>() = one_instruction(instruction_of(1));
    RESULT<STACK_PATTERN_LIST_LIST_LIST>() =
        xPATTERN_LIST_LIST_LIST_CONS(ATTRIBUTE<STACK_PATTERN_LIST_LIST>(1), xPATTERN_LIST_LIST_LIST_NIL());
    return true;
  case 226: // instruction-case-branches ::= instruction-case-branch "|" instruction-case-branches
    RESULT<STACK_INSTRUCTION_LIST>() = instructions(instruction_of(1), ATTRIBUTE<STACK_INSTRUCTION_LIST>(3));
    RESULT<STACK_PATTERN_LIST_LIST_LIST>() = xPATTERN_LIST_LIST_LIST_CONS(
        ATTRIBUTE<STACK_PATTERN_LIST_LIST>(1), ATTRIBUTE<STACK_PATTERN_LIST_LIST_LIST>(3));
    return true;
  case 227: // instruction-else-part ::= (empty)
    RESULT<STACK_INSTRUCTION_LIST>() = xINSTRUCTION_LIST_NIL();
    RESULT<STACK_VALUE_LIST>() = xVALUE_LIST_NIL();
    return true;
  case 228: // instruction-else-part ::= "else" instruction
    RESULT<STACK_INSTRUCTION_LIST>() = one_instruction(instruction_of(2));
    RESULT<STACK_VALUE_LIST>() = xVALUE_LIST_NIL();
    return true;
  case 229: // instruction-else-part ::= "elsif" value "then" instruction instruction-else-part
    RESULT<STACK_INSTRUCTION_LIST>() = instructions(instruction_of(4), ATTRIBUTE<STACK_INSTRUCTION_LIST>(5));
    RESULT<STACK_VALUE_LIST>() = xVALUE_LIST_CONS(value_of(2), ATTRIBUTE<STACK_VALUE_LIST>(5));
    return true;
  case 230: // while-instruction-body ::= "loop" instruction "end" "loop"
  case 232: // for-instruction-body ::= "loop" instruction "end" "loop"
    loop_body(ABSENT_LOOP(), 2);
    return true;
  case 231: // while-instruction-body ::= "loop" loop-name "in" instruction "end" "loop"
  case 233: // for-instruction-body ::= "loop" loop-name "in" instruction "end" "loop"
    loop_body(DECLARED_LABEL(2), 4);
    return true;
  default: return false;
  }
}

INSTRUCTION instruction(int action) {
  switch (action) {
  case 234: // instruction ::= "null"
    return xI_NULL(LOC(1));
  case 235: // instruction ::= variable-name ":=" value
    return xI_ASSIGN(ATTRIBUTE<STACK_VARIABLE>(1), value_of(3), LOC(1));
  case 236: // instruction ::= "eval" call
    COUNT_USE(EVAL_IN_INSTRUCTION_USES, LOC(1));
    return call(ABSENT_VARIABLE(), CALL_OF_SYMBOL(2));
  case 237: // instruction ::= "eval" variable-name ":=" call
    COUNT_USE(EVAL_IN_INSTRUCTION_USES, LOC(1));
    return call(PRESENT_VARIABLE(ATTRIBUTE<STACK_VARIABLE>(2)), CALL_OF_SYMBOL(4));
  case 238: // instruction ::= bracketed-name optional-argument-part
    return call(ABSENT_VARIABLE(), CALL_OF_BRACKETED_NAME());
  case 239: // instruction ::= word-name "[" actual-events "]" optional-argument-part
    return call(ABSENT_VARIABLE(), CALL_WITH_EVENTS(ATTRIBUTE<STACK_FUNCTION>(1)));
  case 240: // instruction ::= word-name optional-argument-part
    return call(ABSENT_VARIABLE(), CALL_WITHOUT_EVENTS(ATTRIBUTE<STACK_FUNCTION>(1)));
  case 241: // instruction ::= prefix-operator optional-actual-events optional-argument-part
    return call(ABSENT_VARIABLE(), CALL_WITH_OPTIONAL_EVENTS(ATTRIBUTE<STACK_FUNCTION>(1)));
  case 242: // instruction ::= bracketed-name ":=" value
    return xI_ARRAY_ASSIGN(AS_VARIABLE(ATTRIBUTE<STACK_BRACKET_HEAD>(1)), BRACKET_INDEX_VALUE(), value_of(3),
                           LOC(1));
  case 243: // instruction ::= word-name "[" value "]" ":=" value
    return xI_ARRAY_ASSIGN(AS_VARIABLE(ATTRIBUTE<STACK_FUNCTION>(1)), value_of(3), value_of(6), LOC(1));
  case 244: // instruction ::= "return"
    return xI_RETURN(LOC(1));
  case 245: // instruction ::= "return" value
    return xI_RESULT(value_of(2), LOC(1));
  case 246: // instruction ::= "raise" event-name optional-empty-parentheses
    return xI_RAISE(ATTRIBUTE<STACK_EVENT>(2), LOC(1));
  case 247: // instruction ::= "assert" value optional-raise-clause
    return xI_ASSERT(value_of(2), ATTRIBUTE<STACK_EVENT_OPTION>(3), LOC(1));
  case 248: // instruction ::= "break" loop-name
    return xI_BREAK(ATTRIBUTE<STACK_LOOP>(2), LOC(1));
  case 249: // instruction ::= "use" variable-names
    return xI_USE(ATTRIBUTE<STACK_VARIABLE_LIST>(2), LOC(1));
  case 250: // instruction ::= "access" event-names
    return xI_ACCESS(ATTRIBUTE<STACK_EVENT_LIST>(2), LOC(1));
  case 251: // instruction ::= "var" variable-declarations "in" instruction "end" "var"
    return xI_VAR(ATTRIBUTE<STACK_VARIABLE_LIST>(2), instruction_of(4), LOC(1));
  case 252: // instruction ::= "trap" instruction-handlers "in" instruction "end" "trap"
    return xI_TRAP(ATTRIBUTE<STACK_EVENT_LIST>(2), ATTRIBUTE<STACK_INSTRUCTION_LIST>(2), instruction_of(4), LOC(1));
  case 253: // instruction ::= "case" values "in" instruction-case-branches "end" "case"
    return case_instruction(0, 4);
  case 254: // instruction ::= "case" values "var" variable-declarations "in" instruction-case-branches "end" "case"
    return case_instruction(4, 6);
  case 255: // instruction ::= "case" values "in" "var" variable-declarations "in" instruction-case-branches
            //                 "end" "case"
    COUNT_USE(CASE_IN_VAR_USES, LOC(1));
    return case_instruction(5, 7);
  case 256: // instruction ::= "if" value "then" instruction instruction-else-part "end" "if"
    return xI_IF(xVALUE_LIST_CONS(value_of(2), ATTRIBUTE<STACK_VALUE_LIST>(5)),
                 instructions(instruction_of(4), ATTRIBUTE<STACK_INSTRUCTION_LIST>(5)), LOC(1));
  case 257: // instruction ::= "loop" instruction "end" "loop"
    return xI_LOOP(ABSENT_LOOP(), instruction_of(2), LOC(1));
  case 258: // instruction ::= "loop" loop-name "in" instruction "end" "loop"
    return xI_LOOP(DECLARED_LABEL(2), instruction_of(4), LOC(1));
  case 259: // instruction ::= "while" value while-instruction-body
    return xI_WHILE(value_of(2), ATTRIBUTE<STACK_LOOP_OPTION>(3), instruction_of(3), LOC(1));
  case 260: // instruction ::= "for" instruction "while" value "by" instruction for-instruction-body
    return xI_FOR(instruction_of(2), value_of(4), instruction_of(6), ATTRIBUTE<STACK_LOOP_OPTION>(7),
                  instruction_of(7), LOC(1));
  default: return nullptr;
  }
}

} // namespace

bool PERFORM_INSTRUCTIONS_ACTION(int action) {
  if (auxiliary_action(action)) return true;
  if (action < 234 || action > 260) return false;
  RESULT<STACK_INSTRUCTION>() = instruction(action);
  return true;
}
