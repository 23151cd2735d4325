// Semantic actions of instructions, the statements of function bodies.
//
// Lists (handlers, case branches, "elsif" parts, pattern alternatives) are
// right-recursive, so CONS keeps the source order and the parallel lists of
// one construct stay aligned element by element.  An "if" keeps all its
// conditions in one list and all its branches in another (the "else" branch
// last); "elsif" parts are not nested.  A handler's event and a loop's label
// are declared by their occurrence (they get their binding here).  Every
// node is located at the first token of its production.  The sequence
// "I1 ; I2" is built with the declarations' actions.  The forms that
// behaviours share are built by actions_statements.h.
//
// Deprecated forms still parse and are counted for the warnings given when
// the parse closes: "eval" before a call, "case ... in var".
#include "front_end/actions_statements.h"

namespace {

typedef INSTRUCTION I;

INSTRUCTION call(VARIABLE_OPTION result, const CALL_PARTS &parts) { return CALL_STATEMENT<I>(result, parts); }

bool auxiliary_action(int action) {
  switch (action) {
  // optional-empty-parentheses ::= (empty) | "(" ")" (213, 214): no action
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
    HANDLER<I>();
    return true;
  case 220: // instruction-handlers ::= instruction-handler
    HANDLERS<I>(false);
    return true;
  case 221: // instruction-handlers ::= instruction-handler "|" instruction-handlers
    HANDLERS<I>(true);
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
    CASE_BRANCH<I>();
    return true;
  case 225: // instruction-case-branches ::= instruction-case-branch
    CASE_BRANCHES<I>(false);
    return true;
  case 226: // instruction-case-branches ::= instruction-case-branch "|" instruction-case-branches
    CASE_BRANCHES<I>(true);
    return true;
  case 227: // instruction-else-part ::= (empty)
    ELSE_PART_NONE<I>();
    return true;
  case 228: // instruction-else-part ::= "else" instruction
    ELSE_PART_ELSE<I>();
    return true;
  case 229: // instruction-else-part ::= "elsif" value "then" instruction instruction-else-part
    ELSE_PART_ELSIF<I>();
    return true;
  case 230: // while-instruction-body ::= "loop" instruction "end" "loop"
  case 232: // for-instruction-body ::= "loop" instruction "end" "loop"
    LOOP_BODY<I>(false);
    return true;
  case 231: // while-instruction-body ::= "loop" loop-name "in" instruction "end" "loop"
  case 233: // for-instruction-body ::= "loop" loop-name "in" instruction "end" "loop"
    LOOP_BODY<I>(true);
    return true;
  default: return false;
  }
}

INSTRUCTION instruction(int action) {
  switch (action) {
  case 234: // instruction ::= "null"
    return NULL_STATEMENT<I>();
  case 235: // instruction ::= variable-name ":=" value
    return ASSIGNMENT<I>();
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
    return BRACKETED_ARRAY_ASSIGNMENT<I>();
  case 243: // instruction ::= word-name "[" value "]" ":=" value
    return ARRAY_ASSIGNMENT<I>();
  case 244: // instruction ::= "return"
    return xI_RETURN(LOC(1));
  case 245: // instruction ::= "return" value
    return xI_RESULT(ATTRIBUTE<STACK_VALUE>(2), LOC(1));
  case 246: // instruction ::= "raise" event-name optional-empty-parentheses
    return RAISE_STATEMENT<I>();
  case 247: // instruction ::= "assert" value optional-raise-clause
    return ASSERTION<I>();
  case 248: // instruction ::= "break" loop-name
    return BREAK_STATEMENT<I>();
  case 249: // instruction ::= "use" variable-names
    return USE_STATEMENT<I>();
  case 250: // instruction ::= "access" event-names
    return ACCESS_STATEMENT<I>();
  case 251: // instruction ::= "var" variable-declarations "in" instruction "end" "var"
    return VAR_STATEMENT<I>();
  case 252: // instruction ::= "trap" instruction-handlers "in" instruction "end" "trap"
    return TRAP_STATEMENT<I>();
  case 253: // instruction ::= "case" values "in" instruction-case-branches "end" "case"
    return CASE_STATEMENT<I>(0, 4);
  case 254: // instruction ::= "case" values "var" variable-declarations "in" instruction-case-branches "end" "case"
    return CASE_STATEMENT<I>(4, 6);
  case 255: // instruction ::= "case" values "in" "var" variable-declarations "in" instruction-case-branches
            //                 "end" "case"
    COUNT_USE(CASE_IN_VAR_USES, LOC(1));
    return CASE_STATEMENT<I>(5, 7);
  case 256: // instruction ::= "if" value "then" instruction instruction-else-part "end" "if"
    return xI_IF(IF_CONDITIONS(2), IF_BRANCHES<I>(2), LOC(1));
  case 257: // instruction ::= "loop" instruction "end" "loop"
    return LOOP_STATEMENT<I>(false);
  case 258: // instruction ::= "loop" loop-name "in" instruction "end" "loop"
    return LOOP_STATEMENT<I>(true);
  case 259: // instruction ::= "while" value while-instruction-body
    return WHILE_STATEMENT<I>();
  case 260: // instruction ::= "for" instruction "while" value "by" instruction for-instruction-body
    return FOR_STATEMENT<I>();
  default: ACTION_IMPOSSIBLE();
  }
}

} // namespace

bool PERFORM_INSTRUCTIONS_ACTION(int action) {
  if (auxiliary_action(action)) return true;
  if (action < 234 || action > 260) return false;
  RESULT<STACK_INSTRUCTION>() = instruction(action);
  return true;
}
