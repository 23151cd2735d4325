// The switch planner of "case" decides, for every combination of values,
// which row a path of switches ends at: the first row that matches, as the
// chain of "if" tries them.  Each plan is walked on every constant of its
// rows, their neighbours and other values, and each end compared with a
// first-match evaluation of the rows, on hand-picked and random matrices.
// Which matrices keep their chain of "if" is checked where C would read
// less than the chain does, and the tables of a plan over small values
// against the same evaluation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "codegen/case_switch_plan.h"

namespace {

using VALUES = std::vector<int64_t>;

// ------------------------------------------------------------ matrices

// A matrix written as its branches, each one alternative or several
// separated by "|", each alternative a pattern per value: a number, "any",
// "M" (a variable, which matches any value and binds it) or "M=5" (the
// number 5, bound to M).
std::vector<SWITCH_ROW> rows_of(const std::vector<std::string> &branches) {
  std::vector<SWITCH_ROW> rows;
  for (const std::string &branch : branches) {
    const uint32_t number = static_cast<uint32_t>(rows.size());
    std::istringstream alternatives(branch);
    for (std::string alternative; std::getline(alternatives, alternative, '|');) {
      SWITCH_ROW row;
      row.BRANCH_NUMBER = number;
      std::istringstream patterns(alternative);
      for (std::string pattern; patterns >> pattern;) {
        SWITCH_TEST test;
        if (pattern.rfind("M", 0) == 0) {
          row.BINDS = true;
          pattern.erase(0, pattern.size() > 1 ? 2 : 1);
        }
        if (!pattern.empty() && pattern != "any") test = {true, std::stoll(pattern)};
        row.TESTS.push_back(test);
      }
      rows.push_back(row);
    }
  }
  return rows;
}

std::string text_of(const std::vector<SWITCH_ROW> &rows) {
  std::string text;
  for (size_t r = 0; r < rows.size(); ++r) {
    text += r == 0 ? "" : r == rows[r].BRANCH_NUMBER ? "\n" : " | ";
    for (size_t c = 0; c < rows[r].TESTS.size(); ++c) {
      text += c == 0 ? "" : " ";
      text += rows[r].TESTS[c].TESTS ? std::to_string(rows[r].TESTS[c].NUMBER) : "any";
    }
  }
  return text;
}

std::string text_of(const VALUES &values) {
  std::string text;
  for (int64_t v : values) text += (text.empty() ? "" : ", ") + std::to_string(v);
  return "(" + text + ")";
}

// ------------------------------------------------------------ the oracle

// The first row that matches VALUES, -1 when none does.
int32_t first_match(const std::vector<SWITCH_ROW> &rows, const VALUES &values) {
  for (size_t r = 0; r < rows.size(); ++r) {
    bool matches = true;
    for (size_t c = 0; c < values.size(); ++c) {
      const SWITCH_TEST &test = rows[r].TESTS[c];
      if (test.TESTS && test.NUMBER != values[c]) matches = false;
    }
    if (matches) return static_cast<int32_t>(r);
  }
  return -1;
}

// What is wrong with the shape of PLAN, "" when nothing is: every decision
// is one node of the tree under the root, and reads a value with its arms'
// constants distinct (C allows a case label once per switch) or ends at a
// row that exists.
std::string malformation(const SWITCH_PLAN &plan, size_t rows, size_t values) {
  std::vector<int> parents(plan.NODES.size(), 0);
  for (const SWITCH_DECISION &d : plan.NODES) {
    if (d.COLUMN < 0) {
      if (d.ROW >= static_cast<int32_t>(rows) || !d.ARMS.empty()) return "a leaf at no row, or with arms";
      continue;
    }
    if (static_cast<size_t>(d.COLUMN) >= values) return "a switch on no value";
    std::set<int64_t> constants;
    for (const SWITCH_ARM &arm : d.ARMS) {
      if (!constants.insert(arm.NUMBER).second) return "case " + std::to_string(arm.NUMBER) + " twice";
      if (arm.DECISION >= plan.NODES.size()) return "an arm leading nowhere";
      ++parents[arm.DECISION];
    }
    if (d.OTHERWISE >= plan.NODES.size()) return "a default leading nowhere";
    ++parents[d.OTHERWISE];
  }
  for (size_t d = 0; d < parents.size(); ++d) {
    if (parents[d] != (d == 0 ? 0 : 1)) return "decision " + std::to_string(d) + " not once in the tree";
  }
  return "";
}

// The row at which the path of VALUES ends, -1 for none.
int32_t reached(const SWITCH_PLAN &plan, const VALUES &values) {
  size_t node = 0;
  for (size_t steps = 0; steps <= plan.NODES.size(); ++steps) {
    const SWITCH_DECISION &d = plan.NODES[node];
    if (d.COLUMN < 0) return d.ROW;
    node = d.OTHERWISE;
    for (const SWITCH_ARM &arm : d.ARMS) {
      if (arm.NUMBER == values[static_cast<size_t>(d.COLUMN)]) node = arm.DECISION;
    }
  }
  ADD_FAILURE() << "the path of " << text_of(values) << " does not end";
  return -2;
}

// The values tried: per value, every constant of the rows, its neighbours,
// and others; all their combinations when there are few, else the
// constants of each row with the other values drawn, and draws of all.
std::vector<VALUES> inputs_of(const std::vector<SWITCH_ROW> &rows, size_t values, std::mt19937 &random) {
  std::vector<std::vector<int64_t>> tried(values);
  for (size_t c = 0; c < values; ++c) {
    std::set<int64_t> own = {0, -1, 1000003, INT32_MIN, UINT32_MAX};
    for (const SWITCH_ROW &row : rows) {
      if (row.TESTS[c].TESTS) own.insert({row.TESTS[c].NUMBER - 1, row.TESTS[c].NUMBER, row.TESTS[c].NUMBER + 1});
    }
    tried[c].assign(own.begin(), own.end());
  }
  auto drawn = [&](size_t c) { return tried[c][random() % tried[c].size()]; };
  size_t combinations = 1;
  for (const std::vector<int64_t> &t : tried) combinations *= t.size();
  std::vector<VALUES> inputs;
  if (combinations <= 20000) {
    for (size_t k = 0; k < combinations; ++k) {
      VALUES v;
      for (size_t c = 0, rest = k; c < values; rest /= tried[c].size(), ++c) {
        v.push_back(tried[c][rest % tried[c].size()]);
      }
      inputs.push_back(v);
    }
    return inputs;
  }
  for (const SWITCH_ROW &row : rows) {
    for (int draw = 0; draw < 8; ++draw) {
      VALUES v;
      for (size_t c = 0; c < values; ++c) {
        v.push_back(row.TESTS[c].TESTS && draw % 4 != 3 ? row.TESTS[c].NUMBER : drawn(c));
      }
      inputs.push_back(v);
    }
  }
  for (int draw = 0; draw < 5000; ++draw) {
    VALUES v;
    for (size_t c = 0; c < values; ++c) v.push_back(drawn(c));
    inputs.push_back(v);
  }
  return inputs;
}

// The plan of ROWS is well formed and every value tried reaches the first
// row that matches it.
void expect_first_matches(const std::vector<SWITCH_ROW> &rows, size_t values, const SWITCH_PLAN &plan,
                          std::mt19937 &random) {
  ASSERT_EQ(malformation(plan, rows.size(), values), "") << text_of(rows);
  for (const VALUES &v : inputs_of(rows, values, random)) {
    const int32_t expected = first_match(rows, v);
    ASSERT_EQ(reached(plan, v), expected) << "values " << text_of(v) << " of\n" << text_of(rows);
  }
}

// ------------------------------------------------------------ hand-picked

// Each matrix is planned, or keeps its chain of "if" (or either, for wide
// matrices, as the size of their plan decides).
enum PLANNED { SWITCHES, CHAIN, EITHER };

struct MATRIX {
  const char *name;
  std::vector<std::string> branches;
  PLANNED planned;
};

// The alternatives of a case on two values, the first N testing both, the
// next N the second only, then "any, any".
std::vector<std::string> wide(int n) {
  std::vector<std::string> branches;
  for (int i = 0; i < n; ++i) branches.push_back(std::to_string(i) + " " + std::to_string(i));
  for (int i = 0; i < n; ++i) branches.push_back("any " + std::to_string(i));
  branches.push_back("any any");
  return branches;
}

// N alternatives of one branch on one value, the constants repeated every
// ten; then the rest.
std::vector<std::string> long_run(int n) {
  std::string alternatives;
  for (int i = 0; i < n; ++i) alternatives += (i == 0 ? "" : " | ") + std::to_string(i * 3 % 10);
  return {alternatives, "any"};
}

// Blocks of alternatives on the first, then the second value, then both,
// more than eight each.
std::vector<std::string> blocks(int n) {
  std::vector<std::string> branches;
  for (int i = 0; i < n; ++i) branches.push_back(std::to_string(i % 9) + " any | -" + std::to_string(i) + " any");
  for (int i = 0; i < n; ++i) branches.push_back("any " + std::to_string(i) + " | any " + std::to_string(i % 5));
  for (int i = 0; i < n; ++i) branches.push_back(std::to_string(i + 20) + " " + std::to_string(i % 4 + 50));
  branches.push_back("any M");
  return branches;
}

const std::vector<MATRIX> &matrices() {
  static const std::vector<MATRIX> table = {
      // one value
      {"constants sharing branches", {"1 | 3", "2", "7 | 5", "any"}, SWITCHES},
      {"no alternative for some values", {"4", "-2 | 9"}, SWITCHES},
      {"a constant repeated in a reached branch", {"4", "5 | 4", "M"}, SWITCHES},
      {"the limits of NAT and INT", {"-2147483648 | 4294967295", "2147483647", "0 | -1", "any"}, SWITCHES},
      {"a catch-all before alternatives of its own branch", {"3", "any | 3 | 8"}, SWITCHES},
      {"a long run of one branch", long_run(40), SWITCHES},
      // several values
      {"the first alternative tests the second value alone",
       {"any 0", "0 1 | 1 1", "2 M", "any any"},
       SWITCHES},
      {"alternatives matching any first value among those testing it",
       {"1 1", "any 2", "1 3", "2 3 | 1 2", "any any"},
       SWITCHES},
      {"alone on one value, then on the other",
       {"1 any", "2 any", "any 5", "any 6", "3 any", "3 6", "any any"},
       SWITCHES},
      {"three values overlapping",
       {"1 2 3", "1 any 3", "any 2 any", "1 2 any | 0 0 0", "any any 3", "M 0 M"},
       SWITCHES},
      {"blocks of more than eight alternatives", blocks(12), SWITCHES},
      {"ten alternatives on both values, ten on the second", wide(10), EITHER},
      {"twenty and twenty", wide(20), EITHER},
      {"forty and forty", wide(40), EITHER},
      // the chain, where switches would read less in C than the chain does
      {"no alternative tests a value", {"any any", "M any"}, CHAIN},
      {"an alternative no path reaches binds a variable", {"1", "M=1", "any"}, CHAIN},
      {"a branch that no path reaches", {"1", "1", "any"}, CHAIN},
      {"an alternative no path reaches tests a value no switch reads", {"any | 1"}, CHAIN},
      {"the same on two values", {"1 any", "any any | 2 5"}, CHAIN},
      {"the same, the values read by switches", {"1 any", "any 7", "any any | 2 5"}, SWITCHES},
  };
  return table;
}

TEST(CaseSwitchPlan, HandPickedMatricesReachTheFirstAlternativeThatMatches) {
  std::mt19937 random(51);
  for (const MATRIX &m : matrices()) {
    SCOPED_TRACE(m.name);
    const std::vector<SWITCH_ROW> rows = rows_of(m.branches);
    const size_t values = rows[0].TESTS.size();
    const SWITCH_PLAN plan = PLAN_CASE_SWITCHES(rows, values);
    if (m.planned != EITHER) {
      EXPECT_EQ(plan.NODES.empty(), m.planned == CHAIN) << text_of(rows);
    }
    if (!plan.NODES.empty()) expect_first_matches(rows, values, plan, random);
  }
}

// ------------------------------------------------------------ random

// The rows that some values reach first: those of the combinations of each
// value's constants and one value that no row compares it with.
std::vector<bool> reachable_rows(const std::vector<SWITCH_ROW> &rows, size_t values) {
  std::vector<std::vector<int64_t>> tried(values);
  for (size_t c = 0; c < values; ++c) {
    std::set<int64_t> own;
    for (const SWITCH_ROW &row : rows) {
      if (row.TESTS[c].TESTS) own.insert(row.TESTS[c].NUMBER);
    }
    tried[c].assign(own.begin(), own.end());
    tried[c].push_back(own.empty() ? 0 : *own.rbegin() + 1);
  }
  std::vector<bool> reachable(rows.size(), false);
  std::vector<size_t> at(values, 0); // the combination, as positions in TRIED
  for (;;) {
    VALUES v;
    for (size_t c = 0; c < values; ++c) v.push_back(tried[c][at[c]]);
    const int32_t r = first_match(rows, v);
    if (r >= 0) reachable[static_cast<size_t>(r)] = true;
    size_t c = 0;
    while (c < values && ++at[c] == tried[c].size()) at[c++] = 0;
    if (c == values) return reachable;
  }
}

// A random matrix of one to three values and up to forty alternatives in
// branches of one to four: constants drawn from a few per value (so that
// they repeat and overlap), "any" at a rate of the matrix's own; runs of
// alternatives that test one value alone; a catch-all in the middle or at
// the end of some.
std::vector<SWITCH_ROW> random_rows(std::mt19937 &random) {
  auto below = [&](uint32_t n) { return static_cast<uint32_t>(random() % n); };
  const size_t values = 1 + below(3);
  std::vector<std::vector<int64_t>> constants(values);
  const int64_t pool[] = {0, 1, 2, 3, 5, 8, 13, 255, 256, -1, -7, INT32_MIN, INT32_MAX, UINT32_MAX};
  for (std::vector<int64_t> &own : constants) {
    const uint32_t n = 1 + below(12);
    for (uint32_t k = 0; k < n; ++k) own.push_back(below(3) == 0 ? pool[below(std::size(pool))] : below(2 * n));
  }
  const uint32_t any_rate = 1 + below(6); // in 8
  const size_t count = 1 + below(40);
  const size_t catch_all = below(3) == 0 ? below(static_cast<uint32_t>(count)) : count;
  std::vector<SWITCH_ROW> rows;
  uint32_t alone = 0; // rows left in a run that tests one value alone
  size_t alone_value = 0;
  for (size_t r = 0; r < count; ++r) {
    if (alone == 0 && below(4) == 0) {
      alone = 2 + below(12);
      alone_value = below(static_cast<uint32_t>(values));
    }
    SWITCH_ROW row;
    row.BRANCH_NUMBER = r == 0 || below(3) == 0 ? static_cast<uint32_t>(r) : rows.back().BRANCH_NUMBER;
    for (size_t c = 0; c < values; ++c) {
      SWITCH_TEST test;
      const bool tests = r != catch_all && (alone > 0 ? c == alone_value : below(8) >= any_rate);
      if (tests) test = {true, constants[c][below(static_cast<uint32_t>(constants[c].size()))]};
      row.TESTS.push_back(test);
    }
    if (alone > 0) --alone;
    rows.push_back(row);
  }
  // A branch that no value reaches joins the one before (a case keeps its
  // chain of "if" for it), and some reached alternatives bind a variable.
  const std::vector<bool> reachable = reachable_rows(rows, values);
  for (size_t first = 0, next = 0; first < rows.size(); first = next) {
    bool reached = false;
    for (next = first; next < rows.size() && rows[next].BRANCH_NUMBER == rows[first].BRANCH_NUMBER; ++next) {
      reached = reached || reachable[next];
    }
    for (size_t r = first; r < next && !reached; ++r) rows[r].BRANCH_NUMBER = rows[first - 1].BRANCH_NUMBER;
  }
  for (size_t r = 0; r < rows.size(); ++r) rows[r].BINDS = reachable[r] && below(4) == 0;
  return rows;
}

TEST(CaseSwitchPlan, RandomMatricesReachTheFirstAlternativeThatMatches) {
  std::mt19937 random(2051);
  size_t planned = 0;
  const size_t seeds = 600;
  for (size_t seed = 0; seed < seeds; ++seed) {
    const std::vector<SWITCH_ROW> rows = random_rows(random);
    const size_t values = rows[0].TESTS.size();
    const SWITCH_PLAN plan = PLAN_CASE_SWITCHES(rows, values);
    if (plan.NODES.empty()) continue;
    ++planned;
    SCOPED_TRACE("matrix " + std::to_string(seed));
    expect_first_matches(rows, values, plan, random);
    if (::testing::Test::HasFatalFailure()) return;
  }
  // Most matrices are planned, so that the decisions are what is tested.
  EXPECT_GT(planned, seeds / 2);
}

// ------------------------------------------------------------ tables

// PLAN_TABLE_ROWS gives, for every combination of the values from 0 to
// their sizes, the row that the plan's path reaches, which is the first
// row that matches it; the last value varies fastest.  The sizes reach past
// the constants that the rows compare each value with (values that only a
// default takes), and the plans hold arms that no combination takes
// (negative constants, or beyond a size).
void expect_table_rows(const std::vector<SWITCH_ROW> &rows, size_t values, const SWITCH_PLAN &plan) {
  std::vector<uint32_t> sizes(values, 1);
  for (const SWITCH_ROW &row : rows) {
    for (size_t c = 0; c < values; ++c) {
      const SWITCH_TEST &test = row.TESTS[c];
      if (test.TESTS && test.NUMBER >= 0 && test.NUMBER < 40) {
        sizes[c] = std::max(sizes[c], static_cast<uint32_t>(test.NUMBER) + 2);
      }
    }
  }
  size_t cells = 1;
  for (uint32_t size : sizes) cells *= size;
  if (cells > 20000) return;
  const std::vector<int32_t> table = PLAN_TABLE_ROWS(plan, sizes);
  ASSERT_EQ(table.size(), cells);
  for (size_t cell = 0; cell < cells; ++cell) {
    VALUES v(values);
    for (size_t c = values, rest = cell; c-- > 0; rest /= sizes[c]) v[c] = static_cast<int64_t>(rest % sizes[c]);
    ASSERT_EQ(table[cell], first_match(rows, v)) << "values " << text_of(v) << " of\n" << text_of(rows);
  }
}

TEST(CaseSwitchPlan, TablesGiveTheFirstAlternativeThatMatchesEveryCombination) {
  for (const MATRIX &m : matrices()) {
    SCOPED_TRACE(m.name);
    const std::vector<SWITCH_ROW> rows = rows_of(m.branches);
    const SWITCH_PLAN plan = PLAN_CASE_SWITCHES(rows, rows[0].TESTS.size());
    if (!plan.NODES.empty()) expect_table_rows(rows, rows[0].TESTS.size(), plan);
  }
  std::mt19937 random(4093);
  for (size_t seed = 0; seed < 600; ++seed) {
    const std::vector<SWITCH_ROW> rows = random_rows(random);
    const SWITCH_PLAN plan = PLAN_CASE_SWITCHES(rows, rows[0].TESTS.size());
    if (plan.NODES.empty()) continue;
    SCOPED_TRACE("matrix " + std::to_string(seed));
    expect_table_rows(rows, rows[0].TESTS.size(), plan);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

} // namespace
