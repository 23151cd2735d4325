// Services that the semantic actions (and the expansion phase) call while
// building the tree: shared records made once, list appends in place,
// set-once bindings, default bindings of declaration lists, the flattening
// of sequences, pragma language prefixes, generated function bindings and
// the check that a module is named after its file.  Failures are internal
// errors of the front end's own construction and end the run.
#pragma once

#include "tree/tree.h"

// The one binding of the channel "any": not EXIT, no profiles.
CHANNEL_BINDING ANY_CHANNEL_BINDING();

// The one MODULE named "keldar_predefined" at location 0 (unbound until the
// predefined library's action binds it).
MODULE PREDEFINED_MODULE();

// A new text without the first and last character of TEXT (a string
// literal with its quotes); the empty text itself when TEXT is empty.
const char *STRIP_QUOTES(const char *text);

// LAST (the last cell of a list) gets LIST as its tail; LAST must be a CONS
// cell whose tail is empty (messages 27, 28, 29 otherwise).
void APPEND_EVENT_LISTS(EVENT_LIST last, EVENT_LIST list);
void APPEND_MODULE_LISTS(MODULE_LIST last, MODULE_LIST list);
void APPEND_VARIABLE_LISTS(VARIABLE_LIST last, VARIABLE_LIST list);

// Store a binding into a named entity; one that is already bound is an
// internal error (messages 30 to 37) at the entity's location.
void SET_CHANNEL_BINDING(CHANNEL channel, CHANNEL_BINDING binding);
void SET_EVENT_BINDING(EVENT event, EVENT_BINDING binding);
void SET_FUNCTION_BINDING(FUNCTION function, FUNCTION_BINDING binding);
void SET_LOOP_BINDING(LOOP loop, LOOP_BINDING binding);
void SET_MODULE_BINDING(MODULE module, MODULE_BINDING binding);
void SET_PROCESS_BINDING(PROCESS process, PROCESS_BINDING binding);
void SET_TYPE_BINDING(TYPE type, TYPE_BINDING binding);
void SET_VARIABLE_BINDING(VARIABLE variable, VARIABLE_BINDING binding);

// Each event gets its own EVENT_BINDING (CHANNEL, 0, null, null); each
// variable its own VARIABLE_BINDING (MODE_VAR, TYPE, false, 0).
void SET_EVENT_BINDINGS(EVENT_LIST events, CHANNEL channel);
void SET_VARIABLE_BINDINGS(VARIABLE_LIST variables, TYPE type);

// B1 followed by B2: B2 itself with B1 put in front when B2 is already a
// sequence (changed in place), else a new sequence of the two.
BEHAVIOUR MAKE_B_SEQUENCE(BEHAVIOUR b1, BEHAVIOUR b2);
INSTRUCTION MAKE_I_SEQUENCE(INSTRUCTION i1, INSTRUCTION i2);

// A pragma's text split at its first colon: "C:f" gives LANGUAGE_C and "f",
// "LOTOS:f" LANGUAGE_LOTOS, "ADA:f" LANGUAGE_UNKNOWN ("ADA"), "f"
// LANGUAGE_DEFAULT_C and "f".  NAME points into TEXT.
struct PRAGMA_LANGUAGE_SPLIT {
  LANGUAGE PREFIX_LANGUAGE;
  const char *NAME;
};
PRAGMA_LANGUAGE_SPLIT SPLIT_PRAGMA_LANGUAGE(const char *text);

// The binding of a function that expansion generates: no guarantees,
// ORIGIN_GENERATED, not external, no implementation name, numbers 0.
FUNCTION_BINDING MAKE_FUNCTION_BINDING(VARIABLE_LIST parameters, TYPE_OPTION result_type,
                                       EVENT_LIST events, INSTRUCTION body, bool constructor,
                                       PRAGMA_LIST pragmas);

// FUNCTIONS linked after the binding's WITH_FUNCTIONS (shared, not copied).
void APPEND_TYPE_FUNCTIONS(TYPE_BINDING binding, FUNCTION_LIST functions);

// A copy of L1's cells ending with L2 itself (L2 when L1 is empty).
PRAGMA_LIST APPEND_PRAGMA_LISTS(PRAGMA_LIST l1, PRAGMA_LIST l2);

// The argument's FORMAL := VARIABLE; its kind and payload are kept.
void SET_ARGUMENT_FORMAL(ARGUMENT &argument, VARIABLE variable);

// The MODE of every (bound) variable of the list.
void SET_VARIABLE_MODES(VARIABLE_LIST variables, MODE mode);

// TEXT is a letter followed by letters, digits and underscores (ASCII).
bool IS_IDENTIFIER_TEXT(const char *text);

// Compares a module's name with EXPECTED, the base name of its file without
// ".kdr": message 23 (or warning 24 for a module named TEST in any case)
// when EXPECTED is an identifier, else message 25 (nothing for TEST).
void CHECK_MODULE_NAME(const char *expected, SPELLING module_name);
