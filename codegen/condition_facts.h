// What a condition shows of a routine's NAT variables where it holds and
// where it fails, for the walk of the routine's body (body_walk.h).
//
// A comparison of a NAT variable with a decimal literal, in either operand
// order ("==", "=", "!=", "<>", "<", "<=", ">", ">="), shows a fact of the
// variable (COMPARISON_FACT, nat_facts.h); "not", "and", "or", "and then"
// and "or else" combine what their operands show.  Anything else, a
// comparison of two variables among them, shows nothing.
//
// The condition is walked once, for its facts and for what its operands
// may raise: the walk of the body walks the operands that are no
// conditions, and the second operand of "and then" and "or else" where
// the first one decided nothing (what it shows there may make a division
// in it safe).
#pragma once

#include "codegen/nat_facts.h"
#include "tree/tree.h"

// What a condition shows where it holds and where it fails.
struct CONDITION_FACTS {
  NAT_FACTS WHEN_TRUE, WHEN_FALSE;
};

// What the walk of a body does with the parts of a condition: each returns
// true at a cause of a raise.
class CONDITION_OPERANDS {
public:
  // V, a value that is no condition, walked.
  virtual bool value(VALUE v) = 0;
  // A call of F on ARGUMENTS whose result shows nothing: F is called, its
  // arguments walked.
  virtual bool call(FUNCTION f, ARGUMENT_LIST arguments) = 0;
  // C walked as a condition (WALK_CONDITION) where KNOWN holds as well as
  // what holds where the walk is.
  virtual bool condition_where(VALUE c, const NAT_FACTS &known, CONDITION_FACTS &facts) = 0;

protected:
  ~CONDITION_OPERANDS() = default;
};

// C walked as a condition, its parts through OPERANDS: true at a cause of
// a raise in it, else FACTS is what C shows.
bool WALK_CONDITION(VALUE c, CONDITION_FACTS &facts, CONDITION_OPERANDS &operands);
