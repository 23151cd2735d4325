// Declarations of variables, parameters and events, and the access of a
// variable: parameters of the modes "out", "out var" and "in out" are
// passed by address.
//
//   mode                     declared as                    read as
//   in, in var               T MOLVEN_VAR_X                 MOLVEN_VAR_X
//   out, out var, in out     T *MOLVEN_VAR_X                *MOLVEN_VAR_X
//   var (a local variable)   [MOLVEN_CLOBBERED ]T MOLVEN_VAR_X;
//   event                    [MOLVEN_CLOBBERED ]MOLVEN_LIB_EVENT MOLVEN_EVENT_E_n
//
// MOLVEN_CLOBBERED marks the local variables assigned inside a trap that
// they were declared outside of (clobbered.h), so that they keep their
// values across the trap's longjmp.
#pragma once

#include "tree/tree.h"

// "*" for the modes out, out var and in out, then X's C name.
void WRITE_VARIABLE_ACCESS(VARIABLE x);

// "MOLVEN_CLOBBERED " for a clobbered local variable, X's C type, " ", its
// access, then SEPARATOR.
void WRITE_VARIABLE_DECLARATION(VARIABLE x, const char *separator);

// For each event: "MOLVEN_CLOBBERED " when CLOBBERED, "MOLVEN_LIB_EVENT ",
// its C name, then SEPARATOR; with ", " nothing after the last one.
void WRITE_EVENT_DECLARATIONS(EVENT_LIST events, const char *separator, bool clobbered);

// WRITE_VARIABLE_DECLARATION of each parameter; with ", " nothing after the
// last one.  Nothing for an empty list.
void WRITE_PARAMETER_DECLARATIONS(VARIABLE_LIST parameters, const char *separator);

// The C names of the parameters, separated by ", ".
void WRITE_PARAMETER_NAMES(VARIABLE_LIST parameters);
