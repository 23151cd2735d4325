// What a routine's body shows of its NAT variables where it is: the facts
// that let the routine-cell analysis (routine_cells.h) know that "X - 2"
// cannot fail there, and their operations.  The walk of the body
// (body_walk.cpp) reads them off the tree and carries them along its paths;
// these read no tree.
//
// A fact is a lower bound and values excluded above it ("X >= 2", "X != 5");
// it comes from a comparison of the variable with a literal (either operand
// order), from a "case" pattern, or from an assignment of a value whose
// bound is known (a literal, a variable, "Y - K" where Y >= K).  Upper
// bounds are not kept: no fact here proves a value small, only large
// enough.  What a fact claims holds of every value the variable may have,
// so where two paths meet only what holds on both is kept (JOIN), and
// where two conditions hold both are (MEET).
//
// The values of "+", "*" and SUCC on NAT wrap past 4294967295, so they
// give no bound.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "tree/tree.h"

// A NAT value is at least LEAST() and none of a few values above it.  The
// excluded values are kept up to EXCLUDED_LIMIT, the smallest ones (a
// dropped value only weakens the fact); LEAST() may pass the largest NAT
// where no value is possible.
class NAT_FACT {
public:
  static constexpr uint32_t EXCLUDED_LIMIT = 8;

  NAT_FACT() = default; // every value
  static NAT_FACT AT_LEAST(uint64_t k);
  static NAT_FACT NOT_EQUAL(uint64_t k);

  uint64_t LEAST() const { return least_; }
  bool IS_EVERY_VALUE() const { return least_ == 0 && count_ == 0; }
  bool ADMITS(uint64_t v) const;
  // Every value this fact admits, OTHER admits too.
  bool IMPLIES(const NAT_FACT &other) const;
  NAT_FACT MEET(const NAT_FACT &other) const; // both hold
  NAT_FACT JOIN(const NAT_FACT &other) const; // one of them holds
  // Of X - K and X + K, where this is the fact of X and X >= K.
  NAT_FACT MINUS(uint64_t k) const;
  NAT_FACT PLUS(uint64_t k) const;

private:
  void exclude(uint64_t v);

  uint64_t least_ = 0;
  uint32_t count_ = 0;
  uint64_t excluded_[EXCLUDED_LIMIT] = {}; // ascending, each above least_
};

// The facts of several variables, by binding, where a walk is; none is
// known of a variable that has no entry.  A walk that reaches no further
// (past a "return" or a "break") holds NOWHERE, which JOIN takes as the
// facts of the other side; NOWHERE admits nothing, but a variable's fact
// there is read as every value, so that dead code proves nothing.
class NAT_FACTS {
public:
  NAT_FACTS() = default; // reached, nothing known
  static NAT_FACTS NOWHERE();
  static NAT_FACTS ONE(VARIABLE_BINDING x, const NAT_FACT &fact);

  bool IS_REACHED() const { return reached_; }
  NAT_FACT OF(VARIABLE_BINDING x) const;
  void SET(VARIABLE_BINDING x, const NAT_FACT &fact);
  void FORGET(VARIABLE_BINDING x) { SET(x, NAT_FACT()); }
  void END() { *this = NOWHERE(); }

  void MEET(const NAT_FACTS &other);
  void JOIN(const NAT_FACTS &other);
  // Every state that these facts admit, OTHER admits too.
  bool IMPLIES(const NAT_FACTS &other) const;
  // Forgets each fact that OTHER does not imply.
  void KEEP_IMPLIED_BY(const NAT_FACTS &other);

private:
  using ENTRY = std::pair<VARIABLE_BINDING, NAT_FACT>;
  const NAT_FACT *find(VARIABLE_BINDING x) const;

  bool reached_ = true;
  std::vector<ENTRY> entries_; // by the bindings' offsets, none admitting every value
};
