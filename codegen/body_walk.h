// The walk of a routine's body for the routine-cell analysis
// (routine_cells.h): a cause of a raise in it, else the functions it
// calls, which the analysis asks in turn.
//
// A cause is a "raise", an "assert", a trap, an array element assigned, a
// "case" that the pattern check did not find exhaustive or a pattern that
// calls a function other than a constructor, a field selected or updated,
// an array indexed, a list built or a string literal.  A NAT "-", "div"
// or "mod" is a call of an operation that may raise, but for "X - K" (K a
// decimal literal) where X is at least K, and "X div Y" and "X mod Y"
// where Y is not 0, as the facts of the body's NAT variables show where
// the walk is (nat_facts.h):
//
//   - a branch of an "if" knows what its condition shows and the failure
//     of every earlier one; a branch of a "case" that one of its
//     alternatives matched and every earlier one failed;
//   - a condition shows a fact of a NAT variable compared with a decimal
//     literal, in either operand order ("==", "=", "!=", "<>", "<", "<=",
//     ">", ">="), which "not", "and", "or", "and then" and "or else"
//     combine; the second operand of "and then" and "or else" is walked
//     where the first one decided nothing, so that what the first shows
//     there may make a division in the second safe;
//   - an assignment or a pattern binding gives a variable what is known of
//     its new value (a literal, a variable, "Y - K" where Y is at least
//     K), and a call that writes a variable forgets what was known of it;
//   - past a construct, what holds at the end of every path through it
//     that goes on (none goes on past a "return" or a "break"), and past
//     a loop what holds where it ends or breaks.
//
// A loop's facts at its head hold on entry and after every round: a first
// round starts from those on entry, and each round whose end does not
// imply them forgets what it did not keep, then runs again.  Each loop
// met adds two such rounds to the walk's allowance; a walk that needs
// more (loops nested deep, each losing facts) takes the body as raising.
#pragma once

#include <vector>

#include "tree/tree.h"

// What one routine's body shows: a cause of a raise of its own, else the
// functions it calls.
struct BODY_FACTS {
  bool RAISES = false;
  std::vector<FUNCTION> CALLEES; // each once, in the order met
};

// The facts of BODY, a routine's body.
BODY_FACTS WALK_BODY(INSTRUCTION body);
