// Routine cells: which routines a trap dump may see.
//
// A trap dump lists the routines active when an event was raised, from the
// cells that the routines take at their entry.  A routine that cannot be
// active then (QUIET) needs no cell: nothing in its body raises, allocates
// or checks a clause, and every routine it calls is quiet too.  Decided on
// the tree, conservatively: a routine is quiet unless
//
//   - it has "require" or "ensure" clauses, or is an external function
//     with them;
//   - its body raises, asserts, opens a trap, or holds a "case" that the
//     pattern check did not find exhaustive or a pattern that calls a
//     function other than a constructor;
//   - its body selects or updates a field, indexes an array, builds a list
//     or writes a string literal;
//   - it calls NAT "-", "div" or "mod" (whose predefined routines may
//     raise), but for "X - K" where X is known to be at least the literal
//     K, and "X div Y" and "X mod Y" where Y is known not to be 0: the
//     facts of NAT variables that the body's comparisons, "case" patterns
//     and assignments show on each path (body_walk.h, nat_facts.h);
//   - it calls a function that is not quiet: the recursive constructor of
//     a numeral type (UNEXPECTED past ADT_INT_MAX) and every constructor of
//     a generated type but an enumeration's constants, every external
//     function but the predefined library's without events and without a
//     STRING result, every bodiless "with" function of a type but the
//     comparisons of enumerations;
//
// computed as the least set of routines that may raise closed under "calls
// one": a recursion that nothing in it raises is quiet, one that reaches
// something that raises is not.
#pragma once

#include <unordered_map>

#include "tree/tree.h"

class GENERATOR;

// F (a function that the function section defines) takes a routine cell:
// it may be active when an event is raised.  Asked of the generator's
// memo (GENERATOR.CELLS).  The answer reads the kinds of the types, which
// the type section settles.
bool NEEDS_ROUTINE_CELL(GENERATOR &g, FUNCTION f);

// The memo of the query: one per generator.
class ROUTINE_CELLS {
public:
  ROUTINE_CELLS() = default;
  ROUTINE_CELLS(const ROUTINE_CELLS &) = delete;
  ROUTINE_CELLS &operator=(const ROUTINE_CELLS &) = delete;

  bool needs_cell(FUNCTION f);

private:
  // Per routine explored: whether it may be active when an event is raised.
  std::unordered_map<FUNCTION_BINDING, bool> may_raise_;
};
