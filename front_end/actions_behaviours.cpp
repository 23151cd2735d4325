// Semantic actions of behaviours, the bodies of processes.
//
// Most forms mirror an instruction and are built by actions_statements.h
// with the B_ node in place of the I_ one; the others exist only in
// processes: "stop",
// "X := any T where V", "only if", choice ("alt", or the older "select"),
// "hide", "disrupt", "par" with per-branch synchronisation gates, gate
// actions with their offers, and process calls.  In a behaviour a name
// followed by brackets is a process call and a name alone (or with offers in
// parentheses) a gate action; "F [G] (...)" with a single identifier in the
// brackets is read as a bracketed name whose identifier is the only gate.
// Every node is located at the first token of its production.
//
// Counted for the messages given when the parse closes: "eval X := call"
// (deprecated), "case ... in var" (deprecated), and the uses of "select" and
// of "alt", which cannot be mixed in one parse.
#include "front_end/actions_statements.h"

namespace {

typedef BEHAVIOUR B;

BEHAVIOUR behaviour_of(int n) { return STATEMENT_OF<B>(n); }

BEHAVIOUR call(VARIABLE_OPTION result, const CALL_PARTS &parts) { return CALL_STATEMENT<B>(result, parts); }

BEHAVIOUR process_call(const CALL_PARTS &parts) {
  return xB_PROCESS(AS_PROCESS(parts.FUNCTION), parts.JUNCTIONS, parts.ARGUMENTS, parts.JUNCTION_ELLIPSIS,
                    parts.ARGUMENT_ELLIPSIS, LOC(1));
}

// "if" or "only if", with the condition at CONDITION.
BEHAVIOUR if_behaviour(bool only, int condition) {
  return xB_IF(only, IF_CONDITIONS(condition), IF_BRANCHES<B>(condition), LOC(1));
}

void parallel_branch(EVENT_LIST gates, BEHAVIOUR body) {
  RESULT<STACK_EVENT_LIST>() = gates;
  RESULT<STACK_BEHAVIOUR>() = body;
}

bool auxiliary_action(int action) {
  switch (action) {
  case 352: // behaviour-handler ::= event-name ":" channel-name "->" behaviour
    HANDLER<B>();
    return true;
  case 353: // behaviour-handlers ::= behaviour-handler
    HANDLERS<B>(false);
    return true;
  case 354: // behaviour-handlers ::= behaviour-handler "|" behaviour-handlers
    HANDLERS<B>(true);
    return true;
  case 355: // behaviour-case-branch ::= pattern-alternatives "->" behaviour
    CASE_BRANCH<B>();
    return true;
  case 356: // behaviour-case-branches ::= behaviour-case-branch
    CASE_BRANCHES<B>(false);
    return true;
  case 357: // behaviour-case-branches ::= behaviour-case-branch "|" behaviour-case-branches
    CASE_BRANCHES<B>(true);
    return true;
  case 358: // behaviour-else-part ::= (empty)
  case 361: // only-if-else-part ::= (empty)
    ELSE_PART_NONE<B>();
    return true;
  case 359: // behaviour-else-part ::= "else" behaviour
    ELSE_PART_ELSE<B>();
    return true;
  case 360: // behaviour-else-part ::= "elsif" value "then" behaviour behaviour-else-part
  case 362: // only-if-else-part ::= "elsif" value "then" behaviour only-if-else-part
    ELSE_PART_ELSIF<B>();
    return true;
  case 363: // choices ::= behaviour
    RESULT<STACK_BEHAVIOUR_LIST>() = ONE_STATEMENT(behaviour_of(1));
    return true;
  case 364: // choices ::= behaviour "[]" choices
    RESULT<STACK_BEHAVIOUR_LIST>() = STATEMENT_BEFORE_REST<B>(1);
    return true;
  case 365: // while-behaviour-body ::= "loop" behaviour "end" "loop"
  case 367: // for-behaviour-body ::= "loop" behaviour "end" "loop"
    LOOP_BODY<B>(false);
    return true;
  case 366: // while-behaviour-body ::= "loop" loop-name "in" behaviour "end" "loop"
  case 368: // for-behaviour-body ::= "loop" loop-name "in" behaviour "end" "loop"
    LOOP_BODY<B>(true);
    return true;
  case 381: // parallel-branch ::= behaviour
    parallel_branch(xEVENT_LIST_NIL(), behaviour_of(1));
    return true;
  case 382: // parallel-branch ::= event-names "->" behaviour
    parallel_branch(ATTRIBUTE<STACK_EVENT_LIST>(1), behaviour_of(3));
    return true;
  case 383: // parallel-branches ::= parallel-branch
    RESULT<STACK_BEHAVIOUR_LIST>() = ONE_STATEMENT(behaviour_of(1));
    RESULT<STACK_EVENT_LIST_LIST>() = xEVENT_LIST_LIST_CONS(ATTRIBUTE<STACK_EVENT_LIST>(1), xEVENT_LIST_LIST_NIL());
    return true;
  case 384: // parallel-branches ::= parallel-branch "||" parallel-branches
    RESULT<STACK_BEHAVIOUR_LIST>() = STATEMENT_BEFORE_REST<B>(1);
    RESULT<STACK_EVENT_LIST_LIST>() =
        xEVENT_LIST_LIST_CONS(ATTRIBUTE<STACK_EVENT_LIST>(1), ATTRIBUTE<STACK_EVENT_LIST_LIST>(3));
    return true;
  default: return false;
  }
}

BEHAVIOUR behaviour(int action) {
  switch (action) {
  case 385: // behaviour ::= "stop"
    return xB_STOP(LOC(1));
  case 386: // behaviour ::= "null"
    return NULL_STATEMENT<B>();
  case 387: // behaviour ::= variable-name ":=" value
    return ASSIGNMENT<B>();
  case 388: // behaviour ::= variable-name ":=" "any" optional-any-type optional-where-clause
    return xB_ANY(ATTRIBUTE<STACK_VARIABLE>(1), ATTRIBUTE<STACK_TYPE_OPTION>(4), ATTRIBUTE<STACK_VALUE_OPTION>(5),
                  LOC(1));
  case 389: // behaviour ::= bracketed-name ":=" value
    return BRACKETED_ARRAY_ASSIGNMENT<B>();
  case 390: // behaviour ::= word-name "[" value "]" ":=" value
    return ARRAY_ASSIGNMENT<B>();
  case 391: // behaviour ::= "eval" call
    return call(ABSENT_VARIABLE(), CALL_OF_SYMBOL(2));
  case 392: // behaviour ::= "eval" variable-name ":=" call
    COUNT_USE(EVAL_IN_BEHAVIOUR_USES, LOC(1));
    return call(PRESENT_VARIABLE(ATTRIBUTE<STACK_VARIABLE>(2)), CALL_OF_SYMBOL(4));
  case 393: // behaviour ::= prefix-operator optional-actual-events optional-argument-part
    return call(ABSENT_VARIABLE(), CALL_WITH_OPTIONAL_EVENTS(ATTRIBUTE<STACK_FUNCTION>(1)));
  case 394: // behaviour ::= "raise" event-name optional-empty-parentheses
    return RAISE_STATEMENT<B>();
  case 395: // behaviour ::= "assert" value optional-raise-clause
    return ASSERTION<B>();
  case 396: // behaviour ::= "break" loop-name
    return BREAK_STATEMENT<B>();
  case 397: // behaviour ::= "use" variable-names
    return USE_STATEMENT<B>();
  case 398: // behaviour ::= "access" event-names
    return ACCESS_STATEMENT<B>();
  case 399: // behaviour ::= "var" variable-declarations "in" behaviour "end" "var"
    return VAR_STATEMENT<B>();
  case 400: // behaviour ::= "trap" behaviour-handlers "in" behaviour "end" "trap"
    return TRAP_STATEMENT<B>();
  case 401: // behaviour ::= "case" values "in" behaviour-case-branches "end" "case"
    return CASE_STATEMENT<B>(0, 4);
  case 402: // behaviour ::= "case" values "var" variable-declarations "in" behaviour-case-branches "end" "case"
    return CASE_STATEMENT<B>(4, 6);
  case 403: // behaviour ::= "case" values "in" "var" variable-declarations "in" behaviour-case-branches
            //               "end" "case"
    COUNT_USE(CASE_IN_VAR_USES, LOC(1));
    return CASE_STATEMENT<B>(5, 7);
  case 404: // behaviour ::= "if" value "then" behaviour behaviour-else-part "end" "if"
    return if_behaviour(false, 2);
  case 405: // behaviour ::= "only" "if" value "then" behaviour only-if-else-part "end" "if"
    return if_behaviour(true, 3);
  case 406: // behaviour ::= "alt" choices "end" "alt"
    ALT_COUNT += 1;
    return xB_ALT(ATTRIBUTE<STACK_BEHAVIOUR_LIST>(2), LOC(1));
  case 407: // behaviour ::= "select" choices "end" "select"
    COUNT_USE(SELECT_USES, LOC(1));
    return xB_ALT(ATTRIBUTE<STACK_BEHAVIOUR_LIST>(2), LOC(1));
  case 408: // behaviour ::= "loop" behaviour "end" "loop"
    return LOOP_STATEMENT<B>(false);
  case 409: // behaviour ::= "loop" loop-name "in" behaviour "end" "loop"
    return LOOP_STATEMENT<B>(true);
  case 410: // behaviour ::= "while" value while-behaviour-body
    return WHILE_STATEMENT<B>();
  case 411: // behaviour ::= "for" behaviour "while" value "by" behaviour for-behaviour-body
    return FOR_STATEMENT<B>();
  case 412: // behaviour ::= "hide" event-declarations "in" behaviour "end" "hide"
    return xB_HIDE(ATTRIBUTE<STACK_EVENT_LIST>(2), behaviour_of(4), LOC(1));
  case 413: // behaviour ::= "disrupt" behaviour "by" behaviour "end" "disrupt"
    return xB_DISRUPT(behaviour_of(2), behaviour_of(4), LOC(1));
  case 414: // behaviour ::= "par" event-names "in" parallel-branches "end" "par"
    return xB_PAR(ATTRIBUTE<STACK_EVENT_LIST>(2), ATTRIBUTE<STACK_EVENT_LIST_LIST>(4),
                  ATTRIBUTE<STACK_BEHAVIOUR_LIST>(4), LOC(1));
  case 415: // behaviour ::= "par" parallel-branches "end" "par"
    return xB_PAR(xEVENT_LIST_NIL(), ATTRIBUTE<STACK_EVENT_LIST_LIST>(2), ATTRIBUTE<STACK_BEHAVIOUR_LIST>(2), LOC(1));
  case 416: // behaviour ::= word-name "(" optional-offers ")" optional-where-clause
    return xB_ACTION(AS_EVENT(ATTRIBUTE<STACK_FUNCTION>(1)), ATTRIBUTE<STACK_ARGUMENT_LIST>(3),
                     ATTRIBUTE<STACK_ARGUMENT_ELLIPSIS>(3), ATTRIBUTE<STACK_VALUE_OPTION>(5), LOC(1));
  case 417: // behaviour ::= identifier optional-where-clause
    return xB_ACTION(xEVENT(ATTRIBUTE<STACK_SPELLING>(1), nullptr), xARGUMENT_LIST_NIL(), false,
                     ATTRIBUTE<STACK_VALUE_OPTION>(2), LOC(1));
  case 418: // behaviour ::= bracketed-name optional-argument-part
    return process_call(CALL_OF_BRACKETED_NAME());
  case 419: // behaviour ::= word-name "[" actual-events "]" optional-argument-part
    return process_call(CALL_WITH_EVENTS(ATTRIBUTE<STACK_FUNCTION>(1)));
  default: ACTION_IMPOSSIBLE();
  }
}

} // namespace

bool PERFORM_BEHAVIOURS_ACTION(int action) {
  if (auxiliary_action(action)) return true;
  if (action < 385 || action > 419) return false;
  RESULT<STACK_BEHAVIOUR>() = behaviour(action);
  return true;
}
