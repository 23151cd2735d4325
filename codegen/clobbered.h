// Clobbered variables: the local variables that a trap's longjmp could
// lose.
//
// A trap is a setjmp in the generated C; a raise returns to it by longjmp,
// after which a local variable changed since the setjmp has no reliable
// value unless it is declared with the qualifier MOLVEN_CLOBBERED.  Every
// variable gets the number of traps around its declaration (TRAP_DEPTH);
// one that is assigned, or bound by a pattern, at a greater depth is
// CLOBBERED.  A trap's handlers count one level deeper, like its body.
#pragma once

// Walks every function that gets a C definition, module by module: the
// "with" functions of its types, then its own (not the processes, whose
// C has no trap around assignments): stamps each parameter with depth 0
// and each declared variable with its depth, marks the variables assigned
// deeper.  The function section calls it between its two passes.
void COMPUTE_CLOBBERED_VARIABLES();
