// Declarations of variables, parameters and events, and the access of a
// variable: parameters of the modes "out", "out var" and "in out" are
// passed by address.
//
//   mode                     declared as                    read as
//   in, in var               T MOLVEN_VAR_X                 MOLVEN_VAR_X
//     clobbered              T MOLVEN_ARG_X, and at the routine's entry
//                            MOLVEN_CLOBBERED T MOLVEN_VAR_X = MOLVEN_ARG_X;
//   out, out var, in out     T *MOLVEN_VAR_X                *MOLVEN_VAR_X
//   var (a local variable)   [MOLVEN_CLOBBERED ]T MOLVEN_VAR_X;
//   event                    [MOLVEN_CLOBBERED ]MOLVEN_LIB_EVENT MOLVEN_EVENT_E_n
//
// MOLVEN_CLOBBERED marks the local variables and the "in" and "in var"
// parameters assigned inside a trap that they were declared outside of
// (clobbered.h), so that they keep their values across the trap's longjmp.
// A clobbered parameter lives in a local of its own: a C compiler may
// propagate the arguments of a call into a parameter whatever its
// qualifiers (gcc 12 at -O2 does, for a static routine), but every read
// of a volatile local loads what the last write stored.  (The other parameters hold
// addresses, which are never assigned, of objects outside the routine.)
// No function may take the address of such a variable: a call passes a
// copy (GENERATE_CALL).
#pragma once

#include "codegen/generator.h"
#include "tree/tree.h"

// X is declared with MOLVEN_CLOBBERED: it is clobbered, and a local
// variable or an "in" or "in var" parameter.
bool IS_DECLARED_CLOBBERED(VARIABLE x);

// "*" for the modes out, out var and in out, then X's C name.
void WRITE_VARIABLE_ACCESS(GENERATOR &g, VARIABLE x);

// "MOLVEN_CLOBBERED " when IS_DECLARED_CLOBBERED, X's C type, " ", its
// access, then SEPARATOR; for a clobbered "in" or "in var" parameter its
// C type, " MOLVEN_ARG_X" and SEPARATOR.
void WRITE_VARIABLE_DECLARATION(GENERATOR &g, VARIABLE x, const char *separator);

// The volatile locals of the clobbered "in" and "in var" PARAMETERS, each
// declared with its parameter's value; they open the routine's body,
// before anything that reads or assigns them.
void WRITE_CLOBBERED_PARAMETER_COPIES(GENERATOR &g, VARIABLE_LIST parameters);

// For each event: "MOLVEN_CLOBBERED " when CLOBBERED, "MOLVEN_LIB_EVENT ",
// its C name, then SEPARATOR; with ", " nothing after the last one.
void WRITE_EVENT_DECLARATIONS(GENERATOR &g, EVENT_LIST events, const char *separator, bool clobbered);

// WRITE_VARIABLE_DECLARATION of each parameter; with ", " nothing after the
// last one.  Nothing for an empty list.
void WRITE_PARAMETER_DECLARATIONS(GENERATOR &g, VARIABLE_LIST parameters, const char *separator);

// The C names of the parameters, separated by ", ".
void WRITE_PARAMETER_NAMES(GENERATOR &g, VARIABLE_LIST parameters);
