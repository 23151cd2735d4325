// Semantic actions of actual parameters: argument lists in parentheses
// (values, "?" and "!?" variables, patterns, field updates), positional or
// named, and actual-event lists in brackets.
//
// Every list is right-recursive in the grammar, so CONS (item, rest) keeps
// the source order.  A named list may be closed by "...", which adds no
// element: it sets the list's ellipsis flag (ARGUMENT_ELLIPSIS or
// JUNCTION_ELLIPSIS), passed outwards through every item before it.  A
// positional list always has its flag false.
#include "front_end/actions_entities.h"

namespace {

ARGUMENT_LIST no_arguments() { return xARGUMENT_LIST_NIL(); }

// L ::= I "," L with I an argument at symbol 1 and L at symbol 3.
ARGUMENT_LIST argument_before_rest() {
  return xARGUMENT_LIST_CONS(ATTRIBUTE<STACK_ARGUMENT>(1), ATTRIBUTE<STACK_ARGUMENT_LIST>(3));
}

ARGUMENT positional_pattern(int n) { return A_PATTERN(ABSENT_VARIABLE(), ATTRIBUTE<STACK_PATTERN>(n)); }

JUNCTION positional_event(int n) { return JUNCTION(ABSENT_EVENT(), ATTRIBUTE<STACK_EVENT>(n)); }

// Named lists of arguments, patterns and field updates share their shape.
bool named_list_action(int action) {
  switch (action) {
  case 104: // field-updates ::= "..."
  case 108: // named-arguments ::= "..."
  case 112: // named-patterns ::= "..."
    SET_ARGUMENTS(no_arguments(), true);
    return true;
  case 105: // field-updates ::= field-update
  case 109: // named-arguments ::= named-argument
  case 113: // named-patterns ::= named-pattern
    SET_ARGUMENTS(ONE_ARGUMENT(ATTRIBUTE<STACK_ARGUMENT>(1)), false);
    return true;
  case 106: // field-updates ::= field-update "," field-updates
  case 110: // named-arguments ::= named-argument "," named-arguments
  case 114: // named-patterns ::= named-pattern "," named-patterns
    SET_ARGUMENTS(argument_before_rest(), ATTRIBUTE<STACK_ARGUMENT_ELLIPSIS>(3));
    return true;
  default: return false;
  }
}

bool argument_part_action(int action) {
  switch (action) {
  case 115: // argument-part ::= "(" ")"
  case 118: // operator-argument-part ::= "(" ")"
  case 123: // optional-argument-part ::= (empty)
  case 133: // optional-pattern-argument-part ::= (empty)
  case 135: // pattern-argument-part ::= "(" ")"
    SET_ARGUMENTS(no_arguments(), false);
    return true;
  case 116: // argument-part ::= "(" arguments ")"
  case 136: // pattern-argument-part ::= "(" pattern-arguments ")"
    SET_ARGUMENTS(ATTRIBUTE<STACK_ARGUMENT_LIST>(2), false);
    return true;
  case 117: // argument-part ::= "(" named-arguments ")"
  case 122: // operator-argument-part ::= "(" named-arguments ")"
  case 137: // pattern-argument-part ::= "(" named-patterns ")"
    PASS_ARGUMENTS(2);
    return true;
  // No action (the list and its "..." flag pass on in place):
  //   124 optional-argument-part ::= argument-part
  //   134 optional-pattern-argument-part ::= pattern-argument-part
  case 119: // operator-argument-part ::= "(" "?" variable-name ")"
    SET_ARGUMENTS(ONE_ARGUMENT(A_RESULT(ABSENT_VARIABLE(), ATTRIBUTE<STACK_VARIABLE>(3))), false);
    return true;
  case 120: // operator-argument-part ::= "(" "!?" variable-name ")"
    SET_ARGUMENTS(ONE_ARGUMENT(A_VALUE_RESULT(ABSENT_VARIABLE(), ATTRIBUTE<STACK_VARIABLE>(3))), false);
    return true;
  case 121: // operator-argument-part ::= "(" argument "," arguments ")"
    SET_ARGUMENTS(xARGUMENT_LIST_CONS(ATTRIBUTE<STACK_ARGUMENT>(2), ATTRIBUTE<STACK_ARGUMENT_LIST>(4)),
                  false);
    return true;
  default: return false;
  }
}

bool actual_events_action(int action) {
  switch (action) {
  case 125: // event-arguments ::= event-name
    RESULT<STACK_JUNCTION_LIST>() = xJUNCTION_LIST_CONS(positional_event(1), xJUNCTION_LIST_NIL());
    return true;
  case 126: // event-arguments ::= event-name "," event-arguments
    RESULT<STACK_JUNCTION_LIST>() = xJUNCTION_LIST_CONS(positional_event(1), ATTRIBUTE<STACK_JUNCTION_LIST>(3));
    return true;
  case 127: // actual-events ::= event-arguments
    SET_JUNCTIONS(ATTRIBUTE<STACK_JUNCTION_LIST>(1), false);
    return true;
  // 128 actual-events ::= named-event-arguments: no action (the list and
  // its "..." flag pass on in place)
  case 129: // named-event-argument ::= event-name "->" event-name
    RESULT<STACK_JUNCTION>() = JUNCTION(PRESENT_EVENT(ATTRIBUTE<STACK_EVENT>(1)), ATTRIBUTE<STACK_EVENT>(3));
    return true;
  case 130: // named-event-arguments ::= "..."
  case 152: // optional-actual-events ::= (empty)
    SET_JUNCTIONS(xJUNCTION_LIST_NIL(), action == 130);
    return true;
  case 131: // named-event-arguments ::= named-event-argument
    SET_JUNCTIONS(xJUNCTION_LIST_CONS(ATTRIBUTE<STACK_JUNCTION>(1), xJUNCTION_LIST_NIL()), false);
    return true;
  case 132: // named-event-arguments ::= named-event-argument "," named-event-arguments
    SET_JUNCTIONS(xJUNCTION_LIST_CONS(ATTRIBUTE<STACK_JUNCTION>(1), ATTRIBUTE<STACK_JUNCTION_LIST>(3)),
                  ATTRIBUTE<STACK_JUNCTION_ELLIPSIS>(3));
    return true;
  case 153: // optional-actual-events ::= "[" actual-events "]"
    PASS_JUNCTIONS(2);
    return true;
  default: return false;
  }
}

} // namespace

bool PERFORM_ARGUMENTS_ACTION(int action) {
  switch (action) {
  case 96: // pattern-arguments ::= pattern
    RESULT<STACK_ARGUMENT_LIST>() = ONE_ARGUMENT(positional_pattern(1));
    return true;
  case 97: // pattern-arguments ::= pattern "," pattern-arguments
    RESULT<STACK_ARGUMENT_LIST>() = xARGUMENT_LIST_CONS(positional_pattern(1), ATTRIBUTE<STACK_ARGUMENT_LIST>(3));
    return true;
  case 98: // argument ::= value
    RESULT<STACK_ARGUMENT>() = A_VALUE(ABSENT_VARIABLE(), ATTRIBUTE<STACK_VALUE>(1));
    return true;
  case 99: // argument ::= "?" variable-name
    RESULT<STACK_ARGUMENT>() = A_RESULT(ABSENT_VARIABLE(), ATTRIBUTE<STACK_VARIABLE>(2));
    return true;
  case 100: // argument ::= "!?" variable-name
    RESULT<STACK_ARGUMENT>() = A_VALUE_RESULT(ABSENT_VARIABLE(), ATTRIBUTE<STACK_VARIABLE>(2));
    return true;
  case 101: // arguments ::= argument
    RESULT<STACK_ARGUMENT_LIST>() = ONE_ARGUMENT(ATTRIBUTE<STACK_ARGUMENT>(1));
    return true;
  case 102: // arguments ::= argument "," arguments
    RESULT<STACK_ARGUMENT_LIST>() = argument_before_rest();
    return true;
  case 103: // field-update ::= identifier "->" value
    RESULT<STACK_ARGUMENT>() = A_VALUE(FORMAL_NAMED(ATTRIBUTE<STACK_SPELLING>(1)), ATTRIBUTE<STACK_VALUE>(3));
    return true;
  case 107: // named-argument ::= identifier "->" argument
    RESULT<STACK_ARGUMENT>() = NAMED_ARGUMENT();
    return true;
  case 111: // named-pattern ::= identifier "->" pattern
    RESULT<STACK_ARGUMENT>() = A_PATTERN(FORMAL_NAMED(ATTRIBUTE<STACK_SPELLING>(1)), ATTRIBUTE<STACK_PATTERN>(3));
    return true;
  default:
    return named_list_action(action) || argument_part_action(action) || actual_events_action(action);
  }
}
