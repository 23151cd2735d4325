// Routine profile comparison: when two functions may not share a name.
//
// A profile is what a call can tell two functions apart by: the modes and
// types of the parameters in order, the result type, and the number of
// exception parameters.  Types are compared by upper-case name, not by
// binding, so the answer is the same before type binding (pragma checking
// runs during expansion) and after it.  Parameter names, the names and
// channels of exception parameters, pragmas, bodies and origins play no
// part.
#pragma once

#include "tree/tree.h"

// The two profiles are the same (the conjunction of the three tests below;
// the parameters that an array's constructor will have are compared without
// being made, tree/array_constructor.h).
bool IS_SAME_PROFILE(FUNCTION_BINDING a, FUNCTION_BINDING b);

// Same length, and pairwise compatible modes and same type names.
bool SAME_PARAMETER_PROFILE(VARIABLE_LIST p, VARIABLE_LIST q);

// Both absent, or both present with the same type name.
bool SAME_RESULT_TYPE(TYPE_OPTION r, TYPE_OPTION s);

// The same number of exception parameters; the events are not compared.
bool SAME_EVENT_COUNT(EVENT_LIST e, EVENT_LIST f);

// "in" and "in var" are interchangeable, so are "out" and "out var"; any
// other mode matches only itself.
bool COMPATIBLE_MODES(MODE m, MODE n);
