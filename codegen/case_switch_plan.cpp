// The switch planner of "case" (see case_switch_plan.h): decisions made
// over runs of rows, with the indexes of each run made when first asked.
#include "codegen/case_switch_plan.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace {

// The switch trees of a case hold at most this many decisions per
// alternative, plus this many: beyond, alternatives that match any value
// are copied into too many arms.
constexpr size_t SWITCH_DECISIONS_PER_ALTERNATIVE = 8;

// ROW tests COLUMN and no other value not RESOLVED yet.
bool tests_alone(const SWITCH_ROW &row, const std::vector<bool> &resolved, size_t column) {
  for (size_t c = 0; c < resolved.size(); ++c) {
    if (!resolved[c] && row.TESTS[c].TESTS != (c == column)) return false;
  }
  return true;
}

constexpr size_t NEVER = SIZE_MAX;

// What a run of rows gives the switches on one value, each part computed
// once, when first asked.
struct RUN_COLUMN {
  // A tree whose leaves (from LEAVES on) hold, per position, 1 + the last
  // earlier position that compares the value with the same constant (0:
  // none; NEVER for a row matching any value), and each node the least of
  // its leaves.
  std::vector<size_t> LEAST;
  size_t LEAVES = 0;
  // The runs that the rows of each constant and those matching any value
  // make, for a switch with an arm for every constant.
  bool SPLIT = false;
  std::unordered_map<int64_t, size_t> RUN_OF;
  size_t ANY = NEVER; // none when no row matches any value
  // Per position, the first at or after it whose row does not test the
  // value alone, the values of ALONE_RESOLVED known (the run's size: none).
  std::vector<size_t> APART;
  std::vector<bool> ALONE_RESOLVED;
};

// Rows (indexes into PLANNER.ROWS) in increasing order, never changed once
// made.
struct RUN {
  std::vector<size_t> ROWS;
  std::vector<std::unique_ptr<RUN_COLUMN>> COLUMNS; // one per value, made when first asked
};

// The rows of a run from position FROM on.
struct RUN_PART {
  size_t RUN;
  size_t FROM;
};

// The rows that a decision decides, in increasing order: the merge of a
// few parts of runs.  A switch with an arm for every constant splits each
// run (once per value) into the runs of its constants and the run of the
// rows that match any value, which all its arms share; since what a run
// gives a switch is computed once, an arm costs its parts and the
// decisions it makes, not the rows it shares with the other arms.
using ROW_SET = std::vector<RUN_PART>;

// What the decisions of one plan share while they are made: the values
// known on the path being decided, the most decisions the plan holds, and
// the runs.
struct PLANNER {
  const std::vector<SWITCH_ROW> &ROWS;
  SWITCH_PLAN &PLAN;
  std::vector<bool> RESOLVED;
  size_t LIMIT;
  std::deque<RUN> RUNS; // never moved once made
};

size_t new_run(PLANNER &p, std::vector<size_t> rows) {
  p.RUNS.push_back({std::move(rows), {}});
  p.RUNS.back().COLUMNS.resize(p.RESOLVED.size());
  return p.RUNS.size() - 1;
}

RUN_COLUMN &run_column(PLANNER &p, size_t run, size_t column) {
  std::unique_ptr<RUN_COLUMN> &index = p.RUNS[run].COLUMNS[column];
  if (!index) index = std::make_unique<RUN_COLUMN>();
  return *index;
}

// The first position of PART whose row is ROW or after it.
size_t position_from(const PLANNER &p, RUN_PART part, size_t row) {
  const std::vector<size_t> &rows = p.RUNS[part.RUN].ROWS;
  return static_cast<size_t>(std::lower_bound(rows.begin() + static_cast<std::ptrdiff_t>(part.FROM), rows.end(), row) -
                             rows.begin());
}

// The part of RUN (if any) from the first of its rows that is ROW or after
// it.
void add_part_from(const PLANNER &p, size_t run, size_t row, ROW_SET &rows) {
  if (run == NEVER) return;
  const size_t from = position_from(p, {run, 0}, row);
  if (from < p.RUNS[run].ROWS.size()) rows.push_back({run, from});
}

const SWITCH_TEST &test_of(const PLANNER &p, size_t row, size_t column) { return p.ROWS[row].TESTS[column]; }

// PART holds one row, the last of its run: it needs no index.
bool is_last(const PLANNER &p, RUN_PART part) { return part.FROM + 1 == p.RUNS[part.RUN].ROWS.size(); }

// A part of at most this many rows is looked at row by row, which costs
// less than making its run's index.
constexpr size_t SCANNED_ROWS = 8;

bool is_scanned(const PLANNER &p, RUN_PART part) { return p.RUNS[part.RUN].ROWS.size() - part.FROM <= SCANNED_ROWS; }

RUN_COLUMN &constants_of(PLANNER &p, size_t run, size_t column) {
  RUN_COLUMN &index = run_column(p, run, column);
  if (index.LEAVES != 0) return index;
  const std::vector<size_t> &rows = p.RUNS[run].ROWS;
  index.LEAVES = 1;
  while (index.LEAVES < rows.size()) index.LEAVES *= 2;
  index.LEAST.assign(2 * index.LEAVES, NEVER);
  std::unordered_map<int64_t, size_t> last;
  for (size_t at = 0; at < rows.size(); ++at) {
    const SWITCH_TEST &test = test_of(p, rows[at], column);
    if (!test.TESTS) continue;
    size_t &earlier = last[test.NUMBER];
    index.LEAST[index.LEAVES + at] = earlier;
    earlier = at + 1;
  }
  for (size_t n = index.LEAVES - 1; n > 0; --n) index.LEAST[n] = std::min(index.LEAST[2 * n], index.LEAST[2 * n + 1]);
  return index;
}

// The positions from LOW to HIGH (excluded) of the tree NODE, which spans
// FROM to TO, whose constants no earlier position from LOW on compares
// with, in order.
void first_positions(const RUN_COLUMN &index, size_t node, size_t from, size_t to, size_t low, size_t high,
                     std::vector<size_t> &found) {
  if (to <= low || high <= from || index.LEAST[node] > low) return;
  if (to - from == 1) {
    found.push_back(from);
    return;
  }
  const size_t middle = from + (to - from) / 2;
  first_positions(index, 2 * node, from, middle, low, high, found);
  first_positions(index, 2 * node + 1, middle, to, low, high, found);
}

// The first row of ROWS before row BELOW that compares COLUMN with each
// constant, in order: each part gives those of its own, each found in
// time logarithmic in its run (or row by row in a small part).
std::vector<size_t> first_rows(PLANNER &p, const ROW_SET &rows, size_t column, size_t below) {
  std::vector<size_t> found;
  for (const RUN_PART &part : rows) {
    const std::vector<size_t> &run = p.RUNS[part.RUN].ROWS;
    const auto merged = static_cast<std::ptrdiff_t>(found.size()); // the rows of the parts before, in order
    if (is_scanned(p, part)) {
      const size_t own = found.size();
      for (size_t at = part.FROM; at < run.size() && run[at] < below; ++at) {
        const SWITCH_TEST &test = test_of(p, run[at], column);
        bool earlier = !test.TESTS;
        for (size_t k = own; k < found.size() && !earlier; ++k) earlier = test_of(p, found[k], column).NUMBER == test.NUMBER;
        if (!earlier) found.push_back(run[at]);
      }
    } else {
      const RUN_COLUMN &index = constants_of(p, part.RUN, column);
      std::vector<size_t> positions;
      first_positions(index, 1, 0, index.LEAVES, part.FROM, position_from(p, part, below), positions);
      for (size_t at : positions) found.push_back(run[at]);
    }
    std::inplace_merge(found.begin(), found.begin() + merged, found.end());
  }
  if (rows.size() == 1) return found; // the constants of one part are told apart already
  std::unordered_set<int64_t> seen;
  std::vector<size_t> firsts;
  for (size_t r : found) {
    if (seen.insert(test_of(p, r, column).NUMBER).second) firsts.push_back(r);
  }
  return firsts;
}

// The first row of PART that does not test COLUMN alone, NEVER when none.
size_t first_row_apart(PLANNER &p, RUN_PART part, size_t column) {
  const std::vector<size_t> &rows = p.RUNS[part.RUN].ROWS;
  if (is_scanned(p, part)) {
    for (size_t at = part.FROM; at < rows.size(); ++at) {
      if (!tests_alone(p.ROWS[rows[at]], p.RESOLVED, column)) return rows[at];
    }
    return NEVER;
  }
  RUN_COLUMN &index = run_column(p, part.RUN, column);
  if (index.APART.empty() || index.ALONE_RESOLVED != p.RESOLVED) {
    index.ALONE_RESOLVED = p.RESOLVED;
    index.APART.resize(rows.size() + 1);
    index.APART[rows.size()] = rows.size();
    for (size_t at = rows.size(); at-- > 0;) {
      index.APART[at] = tests_alone(p.ROWS[rows[at]], p.RESOLVED, column) ? index.APART[at + 1] : at;
    }
  }
  const size_t at = index.APART[part.FROM];
  return at < rows.size() ? rows[at] : NEVER;
}

RUN_COLUMN &split_run(PLANNER &p, size_t run, size_t column) {
  if (run_column(p, run, column).SPLIT) return run_column(p, run, column);
  std::unordered_map<int64_t, std::vector<size_t>> compared;
  std::vector<int64_t> order;
  std::vector<size_t> any;
  for (size_t r : p.RUNS[run].ROWS) {
    const SWITCH_TEST &test = test_of(p, r, column);
    if (!test.TESTS) {
      any.push_back(r);
      continue;
    }
    auto [rows, added] = compared.try_emplace(test.NUMBER);
    if (added) order.push_back(test.NUMBER);
    rows->second.push_back(r);
  }
  std::unordered_map<int64_t, size_t> run_of;
  for (int64_t number : order) run_of.emplace(number, new_run(p, std::move(compared[number])));
  const size_t any_run = any.empty() ? NEVER : new_run(p, std::move(any));
  RUN_COLUMN &index = run_column(p, run, column);
  index.RUN_OF = std::move(run_of);
  index.ANY = any_run;
  index.SPLIT = true;
  return index;
}

// A new decision, false when the plan would grow beyond its limit.
bool new_decision(PLANNER &p, size_t &node) {
  if (p.PLAN.NODES.size() >= p.LIMIT) return false;
  node = p.PLAN.NODES.size();
  p.PLAN.NODES.emplace_back();
  return true;
}

bool decide(PLANNER &p, const ROW_SET &rows, size_t &node);

// The rows before row APART test COLUMN alone: an arm for each of their
// constants, a leaf at the first row that compares the value with it (the
// value then known, it tests no other); the default decides the rows from
// APART on, the value still unknown.
bool decide_prefix(PLANNER &p, const ROW_SET &rows, size_t apart, size_t column, size_t node) {
  for (size_t r : first_rows(p, rows, column, apart)) {
    size_t leaf = 0;
    if (!new_decision(p, leaf)) return false;
    p.PLAN.NODES[leaf].ROW = static_cast<int32_t>(r);
    p.PLAN.NODES[node].ARMS.push_back({test_of(p, r, column).NUMBER, leaf});
  }
  ROW_SET rest;
  for (const RUN_PART &part : rows) {
    const size_t from = position_from(p, part, apart);
    if (from < p.RUNS[part.RUN].ROWS.size()) rest.push_back({part.RUN, from});
  }
  size_t child = 0;
  if (!decide(p, rest, child)) return false;
  p.PLAN.NODES[node].OTHERWISE = child;
  return true;
}

// An arm for every constant that some row compares COLUMN with, deciding
// the rows that compare it with that constant or match any value, in
// order; the default decides those that match any value.  The value is
// known in all of them.  A switch whose arms alone would pass the limit is
// given up before any is decided.
bool decide_every_constant(PLANNER &p, const ROW_SET &rows, size_t column, size_t node) {
  const std::vector<size_t> firsts = first_rows(p, rows, column, NEVER);
  if (p.PLAN.NODES.size() + firsts.size() + 1 > p.LIMIT) return false;
  p.RESOLVED[column] = true;
  // A part of one row goes whole to its arm or to the default.
  std::vector<const RUN_COLUMN *> splits;
  ROW_SET any;
  for (const RUN_PART &part : rows) {
    const size_t first = p.RUNS[part.RUN].ROWS[part.FROM];
    if (is_last(p, part)) {
      splits.push_back(nullptr);
      if (!test_of(p, first, column).TESTS) any.push_back(part);
      continue;
    }
    const RUN_COLUMN &split = split_run(p, part.RUN, column);
    splits.push_back(&split);
    add_part_from(p, split.ANY, first, any);
  }
  for (size_t r : firsts) {
    const SWITCH_TEST &test = test_of(p, r, column);
    ROW_SET arm = any;
    for (size_t k = 0; k < rows.size(); ++k) {
      const size_t first = p.RUNS[rows[k].RUN].ROWS[rows[k].FROM];
      if (splits[k] == nullptr) {
        const SWITCH_TEST &own = test_of(p, first, column);
        if (own.TESTS && own.NUMBER == test.NUMBER) arm.push_back(rows[k]);
        continue;
      }
      const auto run = splits[k]->RUN_OF.find(test.NUMBER);
      if (run != splits[k]->RUN_OF.end()) add_part_from(p, run->second, first, arm);
    }
    size_t child = 0;
    if (!decide(p, arm, child)) return false;
    p.PLAN.NODES[node].ARMS.push_back({test.NUMBER, child});
  }
  size_t child = 0;
  if (!decide(p, any, child)) return false;
  p.PLAN.NODES[node].OTHERWISE = child;
  p.RESOLVED[column] = false;
  return true;
}

// The decision for ROWS, the values of P.RESOLVED known; false when the
// plan grows beyond its limit.  The first row decides which value: the
// first one it tests.  When the first rows test that value alone and
// others follow, the switch is theirs; otherwise it has an arm for every
// constant.
bool decide(PLANNER &p, const ROW_SET &rows, size_t &node) {
  if (!new_decision(p, node)) return false;
  if (rows.empty()) return true;
  size_t front = NEVER;
  for (const RUN_PART &part : rows) front = std::min(front, p.RUNS[part.RUN].ROWS[part.FROM]);
  const SWITCH_ROW &first = p.ROWS[front];
  size_t column = 0;
  while (column < p.RESOLVED.size() && (p.RESOLVED[column] || !first.TESTS[column].TESTS)) ++column;
  if (column == p.RESOLVED.size()) {
    p.PLAN.NODES[node].ROW = static_cast<int32_t>(front);
    return true;
  }
  p.PLAN.NODES[node].COLUMN = static_cast<int32_t>(column);
  if (tests_alone(first, p.RESOLVED, column)) {
    size_t apart = NEVER;
    for (const RUN_PART &part : rows) apart = std::min(apart, first_row_apart(p, part, column));
    if (apart != NEVER) return decide_prefix(p, rows, apart, column, node);
  }
  return decide_every_constant(p, rows, column, node);
}

// The switches read in C whatever the chain of "if" would: each branch is
// reached, and an alternative that no path reaches (a constant repeated)
// binds nothing and tests only values that some switch reads.
bool every_alternative_written(const std::vector<SWITCH_ROW> &rows, const SWITCH_PLAN &plan, size_t columns) {
  std::vector<bool> reached(rows.size(), false), switched(columns, false);
  std::vector<bool> branch_reached(rows.size(), false); // by branch number
  for (const SWITCH_DECISION &d : plan.NODES) {
    if (d.COLUMN >= 0) switched[static_cast<size_t>(d.COLUMN)] = true;
    if (d.COLUMN < 0 && d.ROW >= 0) {
      reached[static_cast<size_t>(d.ROW)] = true;
      branch_reached[rows[static_cast<size_t>(d.ROW)].BRANCH_NUMBER] = true;
    }
  }
  for (size_t r = 0; r < rows.size(); ++r) {
    if (reached[r]) continue;
    const SWITCH_ROW &row = rows[r];
    if (!branch_reached[row.BRANCH_NUMBER] || row.BINDS) return false;
    for (size_t column = 0; column < columns; ++column) {
      if (row.TESTS[column].TESTS && !switched[column]) return false;
    }
  }
  return true;
}

bool tests_some_value(const std::vector<SWITCH_ROW> &rows) {
  for (const SWITCH_ROW &row : rows) {
    for (const SWITCH_TEST &test : row.TESTS) {
      if (test.TESTS) return true;
    }
  }
  return false;
}

} // namespace

SWITCH_PLAN PLAN_CASE_SWITCHES(const std::vector<SWITCH_ROW> &rows, size_t values) {
  if (!tests_some_value(rows)) return {};
  SWITCH_PLAN plan;
  std::vector<size_t> all_rows(rows.size());
  for (size_t r = 0; r < all_rows.size(); ++r) all_rows[r] = r;
  const size_t limit = SWITCH_DECISIONS_PER_ALTERNATIVE * (rows.size() + 1);
  PLANNER planner{rows, plan, std::vector<bool>(values, false), limit, {}};
  const ROW_SET all{{new_run(planner, std::move(all_rows)), 0}};
  size_t root = 0;
  if (!decide(planner, all, root)) return {};
  return every_alternative_written(rows, plan, values) ? plan : SWITCH_PLAN{};
}

std::vector<int32_t> PLAN_TABLE_ROWS(const SWITCH_PLAN &plan, const std::vector<uint32_t> &sizes) {
  size_t cells = 1;
  for (uint32_t size : sizes) cells *= size;
  // Per switch that some combination reaches, the decision of each value
  // 0 to its size - 1, made at the first visit.
  std::vector<std::vector<size_t>> next(plan.NODES.size());
  std::vector<int32_t> rows(cells);
  std::vector<int64_t> values(sizes.size(), 0);
  for (size_t cell = 0; cell < cells; ++cell) {
    for (size_t c = sizes.size(), rest = cell; c-- > 0; rest /= sizes[c]) values[c] = static_cast<int64_t>(rest % sizes[c]);
    size_t node = 0;
    while (plan.NODES[node].COLUMN >= 0) {
      const SWITCH_DECISION &d = plan.NODES[node];
      const size_t column = static_cast<size_t>(d.COLUMN);
      std::vector<size_t> &arms = next[node];
      if (arms.empty()) {
        arms.assign(sizes[column], d.OTHERWISE);
        for (const SWITCH_ARM &arm : d.ARMS) {
          if (arm.NUMBER >= 0 && arm.NUMBER < static_cast<int64_t>(sizes[column])) {
            arms[static_cast<size_t>(arm.NUMBER)] = arm.DECISION;
          }
        }
      }
      node = arms[static_cast<size_t>(values[column])];
    }
    rows[cell] = plan.NODES[node].ROW;
  }
  return rows;
}
