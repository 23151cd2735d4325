// The switches of a "case" on scalar values, planned from its rows: which
// value each switch reads, an arm per constant, and at each leaf the row
// that matches there (or none).  The case compiler (case_patterns.cpp)
// makes the rows from the patterns (each constant its number: a numeral, a
// character, an enumeration's constructor by position) and writes the plan
// as C; nothing here reads the tree or writes C.
//
// Every path of the plan ends at the first row that matches the values it
// takes: the rows are tried in the order written.  The first row decides
// which value a switch reads: the first one it tests.  When the first rows
// test that value alone (the values decided on the path aside), the switch
// has an arm for each of their constants, a leaf at the first row that
// compares the value with it, and its default decides the rows after them,
// the value still unknown; otherwise the switch has an arm for every
// constant that some row compares that value with, each arm deciding the
// rows that compare it with that constant or match any value, and a
// default for those that match any value.
//
// For a given number of values, planning takes time n log n and memory
// linear in the rows.  The rows that a decision decides are parts of a few
// runs, and what a run gives a switch on a value (where each of its
// constants first appears, where its rows stop testing that value alone,
// the runs it splits into for an arm per constant) is computed once, when
// first asked: the arms of a switch share the rows that match any value
// without copying them or looking at them again, and a decision costs the
// parts it holds and a logarithm for each constant it finds.  A row is in
// one run per order in which switches with an arm for every constant take
// the values.  A plan that would copy the rows after a switch into too many
// arms is given up (a fixed number of decisions per row).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// What one pattern asks of its value: equality with NUMBER, or nothing.
struct SWITCH_TEST {
  bool TESTS = false;
  int64_t NUMBER = 0;
};

// One alternative of the case, in the order written.
struct SWITCH_ROW {
  std::vector<SWITCH_TEST> TESTS; // one per matched value
  // The position of the first row of its branch (the rows of a branch are
  // consecutive): the number in the branch's label.
  uint32_t BRANCH_NUMBER = 0;
  bool BINDS = false; // its patterns bind a variable
};

// A constant of a switch and the decision of its arm.
struct SWITCH_ARM {
  int64_t NUMBER;
  size_t DECISION;
};

// A switch on the value COLUMN (its constants distinct, OTHERWISE the
// default), or a leaf where ROW matches (none: -1).
struct SWITCH_DECISION {
  int32_t COLUMN = -1;
  int32_t ROW = -1;
  std::vector<SWITCH_ARM> ARMS;
  size_t OTHERWISE = 0;
};

// The decisions, the first being the root; none when the case keeps its
// chain of "if".
struct SWITCH_PLAN {
  std::vector<SWITCH_DECISION> NODES;
};

// The switches of ROWS on VALUES values; none when no row tests a value,
// when the plan passes its limit, or when the switches would not read in C
// whatever the chain of "if" reads: every branch must be reached, and a
// row that no path reaches (a constant repeated) must bind nothing and test
// only values that some switch reads.
SWITCH_PLAN PLAN_CASE_SWITCHES(const std::vector<SWITCH_ROW> &rows, size_t values);

// The row that the path of PLAN reaches for each combination of values, each
// value J taking the numbers 0 to SIZES[J] - 1 (the positions of an
// enumeration's constructors): -1 where it reaches none.  The combinations
// come in the order of the elements of a C array whose dimensions are
// SIZES, the last value varying fastest.  Time: the combinations times the
// switches on each path, and the sizes of the switches that are reached.
std::vector<int32_t> PLAN_TABLE_ROWS(const SWITCH_PLAN &plan, const std::vector<uint32_t> &sizes);
