// The walks over routine bodies that the per-function and per-process
// checks run in turn, and the checks they run on the way.  Each walk exists
// for behaviours (process bodies) and for instructions (function bodies).
#pragma once

#include "tree/tree.h"

// ------------------------------------------------------ live variables
// Backward: LIVE holds on entry the variables whose value may be read after
// the construct, on return those whose value may be read before it.  An
// assignment to a variable that is not live after it is useless (182).  The
// sets live after the labelled loops around a construct and at the handlers
// of the events caught around it are kept by the walk itself, found by the
// binding of the label or event.

struct LIVENESS {
  bool SILENT;               // a preliminary pass of a loop: no 182
  EVENT_LIST TRAPPED;        // events caught around, innermost first
  VARIABLE_LIST EXEMPT;      // never reported (behaviours only)
  VARIABLE_LIST RETURN_LIVE; // live at "return" (instructions only)
};

// The context at the start of a routine body.
LIVENESS ROUTINE_LIVENESS(VARIABLE_LIST exempt, VARIABLE_LIST return_live);

void LIVE_BEHAVIOUR(BEHAVIOUR b, const LIVENESS &context, VARIABLE_LIST &live);
void LIVE_INSTRUCTION(INSTRUCTION i, const LIVENESS &context, VARIABLE_LIST &live);
// The variables read by the conditions of the clauses become live.
void LIVE_GUARANTEES(GUARANTEE_LIST g, VARIABLE_LIST &live);

// ----------------------------------------------------------- dead code
// Dead code after a construct that cannot terminate normally (90), loop
// labels never used (179), loop bodies run at most once (116), functions
// looping forever (151), "for" clauses that may leave the loop (172, 173).

void CHECK_BEHAVIOUR_DEAD_CODE(BEHAVIOUR b, EVENT_LIST trapped);
void CHECK_INSTRUCTION_DEAD_CODE(INSTRUCTION i, EVENT_LIST trapped);

// ------------------------------------------------------ initialisation
// Forward: INITIALIZED holds the variables that have a value on every path
// to the current point, ASSIGNED those the body certainly assigned ("out"
// parameters).  Reads of other variables are reported (175) while
// REACHABLE; the states met at "return", "break" and raises are recorded in
// the bindings of the function, loop and event.

void CHECK_INSTRUCTION_INITIALIZATION(INSTRUCTION i, EVENT_LIST trapped, VARIABLE_LIST &initialized,
                                      VARIABLE_LIST &assigned, FUNCTION f, bool reachable);
// CONFLICTS gathers the variables reported in conflicts between the
// branches of a "par" (88, 89).
void CHECK_BEHAVIOUR_INITIALIZATION(BEHAVIOUR b, EVENT_LIST trapped, VARIABLE_LIST &initialized,
                                    VARIABLE_LIST &assigned, VARIABLE_LIST &conflicts, bool reachable);
// Message 175 for the variables read by the conditions that are not in
// INITIALIZED; the caller's sets are left as they are.
void CHECK_GUARANTEE_LIST_INITIALIZATION(GUARANTEE_LIST g, VARIABLE_LIST initialized, VARIABLE_LIST assigned);

// ------------------------------------------------- locals never used (181)

void CHECK_UNUSED_BEHAVIOUR_VARIABLES(VARIABLE_LIST variables, BEHAVIOUR body);
void CHECK_UNUSED_INSTRUCTION_VARIABLES(VARIABLE_LIST variables, INSTRUCTION body);
void CHECK_UNUSED_BEHAVIOUR_CASE_VARIABLES(VARIABLE_LIST variables, PATTERN_LIST_LIST_LIST patterns,
                                           BEHAVIOUR_LIST branches);
void CHECK_UNUSED_INSTRUCTION_CASE_VARIABLES(VARIABLE_LIST variables, PATTERN_LIST_LIST_LIST patterns,
                                             INSTRUCTION_LIST branches);

// ------------------------------------------------------------ parameters

// The "in", "in var" and "in out" parameters in front of INITIALIZED, the
// "in out", "out" and "out var" ones in front of LIVE, both in reverse order.
void SPLIT_PARAMETERS_BY_MODE(VARIABLE_LIST parameters, VARIABLE_LIST &initialized, VARIABLE_LIST &live);
