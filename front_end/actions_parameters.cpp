// Semantic actions of the formal parameters of functions and processes:
// event declarations, variable declarations, value parameters and modes.
//
// Each declaration ("E1, E2 : C", "X, Y : T") binds its names at once and
// yields its name list with the list's last cell; a list of declarations is
// joined into one list in place through those last cells, so parameters
// keep the order written.  A parameter is first bound as a local variable
// (MODE_VAR) and then given its mode in place; no mode written means "in".
#include "front_end/build_tree.h"
#include "front_end/semantic_frame.h"

namespace {

// event-declaration ::= ["raise"] event-names ":" channel-name
void event_declaration(int names, int channel) {
  EVENT_LIST events = ATTRIBUTE<STACK_EVENT_LIST>(names);
  RESULT<STACK_EVENT_LIST_LAST>() = ATTRIBUTE<STACK_EVENT_LIST_LAST>(names);
  RESULT<STACK_EVENT_LIST>() = events;
  SET_EVENT_BINDINGS(events, ATTRIBUTE<STACK_CHANNEL>(channel));
}

// event-declarations ::= event-declaration "," event-declarations
// The joined list is the first declaration's, in place; its last cell is
// the rest's (set after the join, which reads the first declaration's in the
// same element).
void more_event_declarations() {
  APPEND_EVENT_LISTS(ATTRIBUTE<STACK_EVENT_LIST_LAST>(1), ATTRIBUTE<STACK_EVENT_LIST>(3));
  RESULT<STACK_EVENT_LIST_LAST>() = ATTRIBUTE<STACK_EVENT_LIST_LAST>(3);
}

// variable-declaration ::= variable-names ":" type-name
// (the names' list and last cell, in place)
void variable_declaration() {
  SET_VARIABLE_BINDINGS(ATTRIBUTE<STACK_VARIABLE_LIST>(1), ATTRIBUTE<STACK_TYPE>(3));
}

// variable-declarations ::= variable-declaration "," variable-declarations
// parameter-declarations ::= parameter-declaration "," parameter-declarations
// The joined list's last cell is the rest's, as for event declarations.
void more_variable_declarations() {
  APPEND_VARIABLE_LISTS(ATTRIBUTE<STACK_VARIABLE_LIST_LAST>(1), ATTRIBUTE<STACK_VARIABLE_LIST>(3));
  RESULT<STACK_VARIABLE_LIST_LAST>() = ATTRIBUTE<STACK_VARIABLE_LIST_LAST>(3);
}

// parameter-declaration ::= parameter-mode variable-declaration
void parameter_declaration() {
  VARIABLE_LIST variables = ATTRIBUTE<STACK_VARIABLE_LIST>(2);
  RESULT<STACK_VARIABLE_LIST_LAST>() = ATTRIBUTE<STACK_VARIABLE_LIST_LAST>(2);
  RESULT<STACK_VARIABLE_LIST>() = variables;
  SET_VARIABLE_MODES(variables, ATTRIBUTE<STACK_MODE>(1));
}

} // namespace

bool PERFORM_PARAMETERS_ACTION(int action) {
  switch (action) {
  // event-declaration ::= "raise" event-names ":" channel-name  (deprecated)
  case 75:
    COUNT_USE(RAISE_BEFORE_EVENT_USES, LOC(1));
    event_declaration(2, 4);
    return true;
  // event-declaration ::= event-names ":" channel-name
  case 76: event_declaration(1, 3); return true;
  // event-declarations ::= event-declaration (77): no action, the
  // declaration's list passes on in place
  // event-declarations ::= event-declaration "," event-declarations
  case 78: more_event_declarations(); return true;
  // event-parameters ::= (empty) | "[" event-declarations "]"
  case 79: RESULT<STACK_EVENT_LIST>() = xEVENT_LIST_NIL(); return true;
  case 80: RESULT<STACK_EVENT_LIST>() = ATTRIBUTE<STACK_EVENT_LIST>(2); return true;

  // variable-declaration ::= variable-names ":" type-name
  case 81: variable_declaration(); return true;
  // variable-declarations ::= variable-declaration (82): in place
  // variable-declarations ::= variable-declaration "," variable-declarations
  case 83: more_variable_declarations(); return true;
  // value-parameters ::= (empty) | "(" ")" | "(" parameter-declarations ")"
  case 84:
  case 85: RESULT<STACK_VARIABLE_LIST>() = xVARIABLE_LIST_NIL(); return true;
  case 86: RESULT<STACK_VARIABLE_LIST>() = ATTRIBUTE<STACK_VARIABLE_LIST>(2); return true;

  // parameter-mode ::= (empty) | "in" | "in" "var" | "out" | "out" "var" | "in" "out"
  case 87:
  case 88: RESULT<STACK_MODE>() = MODE_IN; return true;
  case 89: RESULT<STACK_MODE>() = MODE_IN_VAR; return true;
  case 90: RESULT<STACK_MODE>() = MODE_OUT; return true;
  case 91: RESULT<STACK_MODE>() = MODE_OUT_VAR; return true;
  case 92: RESULT<STACK_MODE>() = MODE_IN_OUT; return true;
  // parameter-declaration ::= parameter-mode variable-declaration
  case 93: parameter_declaration(); return true;
  // parameter-declarations ::= parameter-declaration (94): in place
  // parameter-declarations ::= parameter-declaration "," parameter-declarations
  case 95: more_variable_declarations(); return true;

  default: return false;
  }
}
