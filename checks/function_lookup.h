// Lookups of a function by identifier number (the upper-case name, so that
// letter case is ignored).  Type checking and the C generator use them to
// learn whether a type has a standard operation of its own ("==", "<",
// STRING, ...).
#pragma once

#include <cstdint>

#include "tree/tree.h"

// The first function of L, in list order, whose name has identifier number
// N; ABSENT_FUNCTION when there is none.
FUNCTION_OPTION FIND_FUNCTION_BY_NUMBER(FUNCTION_LIST l, uint64_t n);

// T's TYPE_FUNCTIONS hold a function whose name has identifier number N.
// The functions of T's "with" clause are not searched.
bool HAS_TYPE_FUNCTION(TYPE t, uint64_t n);
