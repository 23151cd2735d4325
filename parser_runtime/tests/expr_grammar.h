// A small expression grammar written by hand in the tables record's format,
// used by the parser tests and the benchmark:
//   0 S' -> eof E        3 T -> T * F        5 F -> ( E )
//   1 E  -> E + T        4 T -> F            6 F -> num
//   2 E  -> T
// Terminals: 1 "+", 2 "*", 3 "(", 4 ")", 5 num, 6 end of file.
// The semantic actions evaluate the expression.
#ifndef MOLVEN_PARSER_RUNTIME_TESTS_EXPR_GRAMMAR_H
#define MOLVEN_PARSER_RUNTIME_TESTS_EXPR_GRAMMAR_H

#include <string>
#include <vector>

#include "parser_runtime/qz_tables.h"

extern const qz_tables EXPR_TABLES;

struct expr_observations {
  std::vector<long> values;          // value attribute per parse-stack element
  long result = 0;                   // value of the last E reduced under S'
  std::vector<int> actions;          // semantic actions performed, in order
  std::vector<QZINT> scanned_at;     // last_scanned when each action ran
  std::vector<qz_source_index> lhs;  // position of each left-hand side
  std::vector<QZINT> first_terminals; // terminal of symbol 1's element (0: a nonterminal)
  bool accept_predicate = true;      // value of predicate 1 (accept at eof)
  int predicate_calls = 0;
  QZINT predicate_top = -1;          // parse-stack top seen by the predicate
  std::vector<QZINT> slot_calls;     // what codes received by the semantic slot
  QZINT largest_stack = 0;           // largest parse-stack size seen by an action
};
extern expr_observations expr;

// Parses `text` (an in-memory source) with EXPR_TABLES (or `tables`, a copy
// of them) through varnok: opens the runtime, starts the source, parses and
// closes; true when the parse reported no error.  `accept_at_eof` is the
// value of predicate 1.
bool expr_parse_text(const char *text, bool accept_at_eof = true, const qz_tables *tables = &EXPR_TABLES);

#endif
