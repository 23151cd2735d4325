// The advice on the modes of a routine's value parameters, shared by the
// checks of functions and of processes, which differ only in how they tell
// that a parameter is modified, used, or read with its incoming value.
#pragma once

#include <functional>

#include "flow/continuation.h"
#include "tree/tree.h"

struct PARAMETER_ADVICE {
  const char *kind;       // "function" or "process"
  SPELLING routine;       // the routine's name, where 171, 154, 155, 113, 114 stand
  CONTINUATION ending;    // how the body may end, must mode
  VARIABLE_LIST assigned; // parameters assigned on every path to the end
  VARIABLE_LIST live;     // parameters whose incoming value the liveness walk found read
  // The body may assign X on some path.
  std::function<bool(VARIABLE x)> modified;
  // A "require" clause, the body or an "ensure" clause reads X; with
  // ANY_OCCURRENCE, also in a "where" of a pattern binding X.
  std::function<bool(VARIABLE x, bool any_occurrence)> used;
  // The incoming value of an "in" parameter X may be read.
  std::function<bool(VARIABLE x)> incoming_value_used;
  // A process that loops forever with output parameters is an error (154,
  // 113); a function that does got message 151 already.
  bool infinite_loop_is_error;

  bool out_pending = true;    // 154 or 155 not yet considered
  bool in_out_pending = true; // 113 or 114 not yet considered
};

// The message, if any, that X's mode calls for; at most one per parameter.
void ADVISE_ON_PARAMETER(VARIABLE x, PARAMETER_ADVICE &a);
