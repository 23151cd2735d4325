// Parser tables in the runtime's compressed format, built from the LALR(1)
// automaton.
//
// Encoding shared with the runtime's LR parser (all codes are int16):
//   action a: 0 error; a > 0 shift the token, then x = a; a < 0 no shift,
//   x = -a.  1 <= x <= last_reduction: reduction row x; up to
//   last_predicate_list: predicate list x; up to last_state_code: state
//   x - last_predicate_list.
//   Reduction rows 1..last_nt_reduction are reached after a nonterminal
//   (goto-reduce); the rows above are reached on a terminal, by a shift
//   (shift-reduce, length = symbols - 1) or on the look-ahead (length =
//   symbols).  A row's `next` is last_state_code + the left side.
//   Rows are (default, base, check): base <= last_state_code is a single
//   entry (action base for code check); otherwise check_vector[base + j]
//   with check j gives the action, then the secondary base `check`, then
//   the default.
//   Predicate list x: pairs (predicate, action) from element x, the last
//   pair with a negative predicate giving the action when none holds.
// States that only reduce one production are folded away: the shift or goto
// that leads to one becomes a shift-reduce or goto-reduce action.
#ifndef MOLVEN_TOOLS_LALRGEN_TABLES_H
#define MOLVEN_TOOLS_LALRGEN_TABLES_H

#include <cstdint>
#include <string>
#include <vector>

#include "tools/lalrgen/lalr.h"

namespace lalrgen {

struct Row {
  std::int16_t default_action = 0, base = 0, check = 0;
};

struct ReductionRow {
  std::int16_t code = 0, production = 0, length = 0, next = 0;
};

struct VectorElement {
  std::int16_t check = 0, action = 0;
};

struct Report {
  int lr_states = 0, folded_states = 0, states = 0, goto_states = 0;
  int settled_by_precedence = 0, settled_by_preference = 0;
  std::vector<int> predicate_states; // by predicate number: states guarded
  std::vector<std::string> unsettled; // one text per unsettled conflict
};

struct ParserTables {
  int last_nt_reduction = 0, last_reduction = 0, last_predicate_list = 0;
  int last_goto_state_code = 0, last_state_code = 0;
  int vector_first = 0, vector_last = 0;
  int eof_code = 0, nonterminal_count = 0, last_semantic_production = 0;
  int initial_state = 0, final_state = 0;
  std::vector<ReductionRow> reductions;      // rows 0..last_reduction
  std::vector<Row> terminal_rows;            // states 0..last state
  std::vector<Row> nonterminal_rows;         // states 0..last goto state
  std::vector<VectorElement> check_vector;   // elements 0..vector_last
  std::vector<VectorElement> predicate_lists; // from code last_reduction + 1: (predicate, action)
  // The actions before packing, by state: every terminal's code, and the
  // gotos as (nonterminal, code).
  std::vector<std::vector<int>> terminal_codes;
  std::vector<std::vector<std::pair<int, int>>> goto_codes;
  int state_bits = 0;                        // bits of each key-terminal state set
  std::vector<std::vector<std::uint64_t>> key_terminal_states; // by key terminal
  Report report;
};

// Builds the tables; false when a conflict is left unsettled (listed in
// the report) or a code does not fit the format (`error`).
bool build_tables(const Automaton &automaton, ParserTables &tables, std::string &error);

// The action of a row for code j, as the runtime looks it up.
std::int16_t row_action(const ParserTables &tables, const Row &row, int j);

} // namespace lalrgen

#endif
