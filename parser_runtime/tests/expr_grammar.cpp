// Hand-made tables of the expression grammar (see expr_grammar.h).
//
// Scanner: classes 3 digit, 4 "+", 5 "*", 6 "(", 7 ")", 8 blank, 9 other.
// State 1 starts a token; state 2 reads the digits of a number.
//
// Parser states (code = 8 + state; predicate list 8):
//   1 S' -> eof . E (and closure)   5 S' -> . eof E   8 F -> ( E . )
//   2 F -> ( . E )                  6 S' -> eof E .   9 E -> E + T .
//   3 E -> E + . T                  7 E -> T .
//   4 T -> T * . F
// States 1 to 4 have nonterminal rows.  Reduction rows: 1 T -> F and
// 2 T -> T * F follow a nonterminal; 3 F -> num and 4 F -> ( E ) are
// shift-reduce rows; 5 E -> T and 6 E -> E + T are look-ahead reductions;
// 7 accepts.  In state 6 the end of file goes through predicate list 8,
// whose predicate 1 decides between accepting and an error.
#include "parser_runtime/tests/expr_grammar.h"

#include <cstdlib>
#include <cstring>

#include "parser_runtime/tests/test_support.h"

expr_observations expr;

namespace {

constexpr unsigned char classes_of_codes(int code) {
  if (code >= '0' && code <= '9') return 3;
  if (code == '+') return 4;
  if (code == '*') return 5;
  if (code == '(') return 6;
  if (code == ')') return 7;
  if (code == ' ' || code == '\t' || code == '\n') return 8;
  return 9;
}

struct class_table {
  unsigned char bytes[384];
  constexpr class_table() : bytes{} {
    for (int code = -128; code < 256; code++)
      bytes[code + 128] = classes_of_codes(code < 0 ? code + 256 : code);
  }
};
class_table classes; // writable: the scanner sets the class of code -1

constexpr qz_transition end(QZINT terminal, bool read) {
  return qz_transition_entry(QZ_END, (std::uint32_t)terminal, read, false);
}

const qz_transition transitions[2 * 9 + 1] = {
    0,
    // state 1: flag, eof, digit, +, *, (, ), blank, other
    0, end(6, false), qz_transition_entry(QZ_GOTO, 2, true, true), end(1, true), end(2, true),
    end(3, true), end(4, true), end(0, true), qz_transition_entry(QZ_ERROR, 0, false, false),
    // state 2
    0, end(5, false), qz_transition_entry(QZ_STAY, 0, true, true), end(5, false), end(5, false),
    end(5, false), end(5, false), end(5, false), end(5, false),
};
const qz_transition *const rows[4] = {nullptr, transitions, transitions + 9, nullptr};

const char *const terminal_names[7] = {nullptr, "+", "*", "(", ")", "num", "End Of File"};
const QZINT keyword_set[2] = {0, 0};
const QZINT generic_set[2] = {1, 5};
const QZINT empty_set[1] = {0};

const qz_reduction reductions[8] = {
    {0, 0, 0, 0},  {4, 4, 0, 19}, {3, 3, 2, 19}, {6, 6, 0, 20},
    {5, 5, 2, 20}, {2, 2, 1, 18}, {1, 1, 3, 18}, {0, 0, 2, 0},
};
const qz_row terminal_rows[10] = {
    {0, 0, 0},  {0, 20, 0}, {0, 20, 0},  {0, 20, 0},  {0, 20, 0},
    {0, 9, 6},  {0, 21, 0}, {-5, 12, 2}, {0, 27, 29}, {-6, 12, 2},
};
const qz_row nonterminal_rows[5] = {
    {0, 0, 0}, {0, 39, 36}, {0, 40, 36}, {-1, -17, 2}, {0, -2, 3},
};
const qz_vector_element check_vector[43 - 21 + 1] = {
    {0, 0}, {1, 11}, {3, 10}, {0, 0}, {5, 3},   {0, 0},   {6, -8},  {0, 0},
    {0, 0}, {1, 11}, {4, 4},  {0, 0}, {0, 0},   {0, 0},   {0, 0},   {0, 0},
    {0, 0}, {2, -15}, {3, -1}, {1, -14}, {1, -16}, {0, 0}, {0, 0},
};
const qz_predicate_pair predicate_lists[2] = {{1, -7}, {-1, 0}};

long &value_at(QZINT element) {
  if ((QZINT)expr.values.size() <= element) expr.values.resize((std::size_t)element + 1);
  return expr.values[(std::size_t)element];
}

void semantic_actions(QZINT what, QZINT code) {
  expr.slot_calls.push_back(what);
  if (what != -5) return;
  QZINT top = qz_parse_stack.top, first = top - qz_parse_stack.length;
  expr.actions.push_back((int)code);
  if (qz_parse_stack_size() > expr.largest_stack) expr.largest_stack = qz_parse_stack_size();
  expr.scanned_at.push_back(qz_token_state.last_scanned);
  const qz_token &token = qz_parse_stack.base[first].token;
  expr.lhs.push_back(token.position);
  expr.first_terminals.push_back(token.terminal);
  switch (code) {
  case 1: value_at(first) = value_at(first) + value_at(first + 2); break;
  case 3: value_at(first) = value_at(first) * value_at(first + 2); break;
  case 5: value_at(first) = value_at(first + 1); break;
  case 6:
    value_at(first) = std::strtol(qz_global_string_table.entries[token.string_entry].text, nullptr, 10);
    break;
  default: break;
  }
  expr.result = value_at(first);
}

QZINT parser_actions(QZINT what, QZINT number) {
  if (what == -6 && number == 1) {
    expr.predicate_calls++;
    expr.predicate_top = qz_parse_stack.top;
    return expr.accept_predicate;
  }
  return 0;
}

} // namespace

const qz_tables EXPR_TABLES = {
    QZ_MAGIC,
    qzscanner,
    qzparser,
    {255, 6, 0, 0, 0, 9, 1, 2, {0, 1}, keyword_set, generic_set, rows, nullptr, terminal_names,
     nullptr, nullptr, classes.bytes + 128, empty_set, empty_set, TEST_SCANNER_MESSAGES, nullptr, nullptr,
     qzsrecovery, nullptr},
    {2,       7,       8,      0,        12,      17,        21,      43,
     6,       3,       6,      0,        5,       6,         0,       0,
     0,       0,       0,      0,        0,       0,         0,       reductions,
     terminal_rows, nonterminal_rows, check_vector, nullptr, predicate_lists, nullptr, nullptr, nullptr,
     nullptr, nullptr, empty_set, empty_set, nullptr, empty_set, qz_scan_token, nullptr,
     parser_actions, nullptr, semantic_actions},
    TEST_SEVERITY_TITLES,
    "%ld warnings and %ld errors are reported",
    nullptr,
};

bool expr_parse_text(const char *text, bool accept_at_eof, const qz_tables *tables) {
  expr = expr_observations{};
  expr.accept_predicate = accept_at_eof;
  varnok(QZ_VARNOK_OPEN, tables, 0);
  varnok(QZ_VARNOK_START_SOURCE, tables, (FILE *)nullptr, text);
  std::int32_t errors = qz_error_state.counts[QZ_SEVERITY_ERROR];
  varnok(QZ_VARNOK_PARSE, tables);
  bool clean = qz_error_state.counts[QZ_SEVERITY_ERROR] == errors;
  qzsrc_mngr(QZ_SRC_RELEASE);
  qzerr_mngr(QZ_ERR_CLOSE);
  varnok(QZ_VARNOK_END, tables, 1);
  return clean;
}
