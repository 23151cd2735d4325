// The normalisation of the event and value parameter lists of calls, of
// the offers of actions and of the arguments of constructor patterns: one
// entry per formal, in the formal order, each naming its formal; "..."
// (or a formal simply not given) stands for the entity of the formal's name
// visible at WHERE.
//
// Positional entries are paired with the leading formals in order; from
// the first named entry on, every remaining formal is looked up by name
// (letter case ignored) among the entries still to come, positional ones
// there being ignored.  Entries left over are dropped.
#pragma once

#include "tree/tree.h"

// A named junction found keeps its actual and has its formal bound to the
// callee's event.  A missing one is the event visible at WHERE (message
// 165 when none, 132 when its channel differs), as both formal and actual.
JUNCTION_LIST EXPAND_JUNCTIONS(EVENT_LIST formals, JUNCTION_LIST junctions, SOURCE_LOCATION where);

// The junctions of a call of CALLEE, whose event parameters are FORMALS:
// message 161 for a "..." after all of them, then EXPAND_JUNCTIONS at the
// callee's name.
void NORMALISE_JUNCTIONS(EVENT_LIST formals, JUNCTION_LIST &junctions, bool ellipsis, SPELLING callee);

// A named argument found is kept with its formal bound to the callee's
// parameter.  In pattern mode a missing one is "any" of the formal's type;
// in value mode it is the variable visible at WHERE (message 165 when
// none, 132 when its type differs), passed as the formal's mode asks: a
// value (in an "ensure" clause, as the routine context tells, ".in" or
// ".out" after the variable's own mode), "?X" or "!?X".
ARGUMENT_LIST EXPAND_ARGUMENTS(VARIABLE_LIST formals, ARGUMENT_LIST arguments, bool pattern_mode,
                               SOURCE_LOCATION where);
