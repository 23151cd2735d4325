// LR parser on the hand-made expression grammar: evaluation through the
// semantic actions, one-token-late execution, predicates, positions of
// empty and look-ahead reductions, stack growth and the error path.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "parser_runtime/qz_dense_tables.h"
#include "parser_runtime/tests/expr_grammar.h"
#include "parser_runtime/tests/test_support.h"

TEST(Parser, EvaluatesExpressions) {
  captured_stream out;
  const struct { const char *text; long value; } cases[] = {
      {"7", 7},          {"1+2", 3},          {"2*3+4", 10},         {"2+3*4", 14},
      {"(2+3)*4", 20},   {" ( ( 5 ) ) ", 5},  {"10*10*10+1", 1001},  {"1+2+3+4+5", 15},
  };
  for (const auto &c : cases) {
    EXPECT_TRUE(expr_parse_text(c.text)) << c.text;
    EXPECT_EQ(expr.result, c.value) << c.text;
  }
  EXPECT_EQ(out.text(), "");
}

TEST(Parser, SemanticActionsRunOneTokenLate) {
  captured_stream out;
  ASSERT_TRUE(expr_parse_text("1 + 2"));
  // Tokens: 0 start, 1 "1", 2 "+", 3 "2", 4 end of file.  The reductions
  // caused by "1" run when "+" is shifted ("+" is scanned, "2" is not yet);
  // E -> T, decided by the look-ahead "+", runs when "2" is shifted.
  ASSERT_GE(expr.actions.size(), 3u);
  EXPECT_EQ(expr.actions[0], 6); // F -> num
  EXPECT_EQ(expr.scanned_at[0], 2);
  EXPECT_EQ(expr.actions[1], 4); // T -> F
  EXPECT_EQ(expr.scanned_at[1], 2);
  EXPECT_EQ(expr.actions[2], 2); // E -> T
  EXPECT_EQ(expr.scanned_at[2], 3);
  EXPECT_EQ(expr.actions.back(), 1); // E -> E + T, at acceptance
  EXPECT_EQ(expr.scanned_at.back(), 4);
}

TEST(Parser, LeftHandSidesCarryTheirFirstTokensPosition) {
  captured_stream out;
  ASSERT_TRUE(expr_parse_text("\n  (3)*4"));
  // F -> ( E ) for "(3)" takes the position of "(" at line 2, column 3.
  bool seen = false;
  for (std::size_t i = 0; i < expr.actions.size(); i++)
    if (expr.actions[i] == 5) {
      EXPECT_EQ(expr.lhs[i].line, 2u);
      EXPECT_EQ(expr.lhs[i].column, 3u);
      seen = true;
    }
  EXPECT_TRUE(seen);
}

TEST(Parser, PredicateDecidesAcceptanceAndSeesTheSimulatedTop) {
  captured_stream out;
  ASSERT_TRUE(expr_parse_text("4"));
  EXPECT_EQ(expr.predicate_calls, 1);
  // Stack: the parse starts at element 5; elements 6 (eof) and 7 (E) are
  // below the state reached after E.
  EXPECT_EQ(expr.predicate_top, 7);

  expr_parse_text("4", false);
  EXPECT_NE(out.text().find("error: impossible recovery from syntax error"), std::string::npos);
}

TEST(Parser, SyntaxErrorWithoutRecoveryEndsTheParseWithAMessage) {
  captured_stream out;
  const char *bad[] = {"1+", "(1", "1)", "+", "1 2", ""};
  for (const char *text : bad) {
    out.clear();
    EXPECT_FALSE(expr_parse_text(text)) << text;
    EXPECT_NE(out.text().find("error: impossible recovery from syntax error"), std::string::npos)
        << text;
  }
}

TEST(Parser, ErrorRightAfterAShiftLeavesThePreviousTokensActionsUnperformed) {
  captured_stream out;
  EXPECT_FALSE(expr_parse_text("5 5"));
  // The reductions of the first "5" would run when the second is shifted;
  // the error comes first.
  EXPECT_TRUE(expr.actions.empty());
}

TEST(Parser, DeepNestingGrowsTheStacks) {
  captured_stream out;
  std::string text(300, '(');
  text += "9";
  text += std::string(300, ')');
  ASSERT_TRUE(expr_parse_text(text.c_str()));
  EXPECT_EQ(expr.result, 9);
  EXPECT_GE(expr.largest_stack, 400);
}

TEST(Parser, SlotsAreDrivenInTheEntryOrder) {
  captured_stream out;
  ASSERT_TRUE(expr_parse_text("1"));
  std::vector<QZINT> framing;
  for (QZINT what : expr.slot_calls)
    if (what != -5) framing.push_back(what);
  EXPECT_EQ(framing, (std::vector<QZINT>{-3, -4, -8, -9, -10}));
}

// A copy of `tables` in `twin` whose dense form is refused, so that it is
// parsed on its packed rows: a shift into the predicate list in the bottom
// state's terminal row (copied into `rows`), which the parse never reads.
// Both are static in the tests, as the parser knows tables by address.
static const qz_tables *refuse_dense_form(const qz_tables &tables, qz_row (&rows)[10], qz_tables &twin) {
  std::memcpy(rows, tables.parser_tables.terminal_rows, sizeof rows);
  rows[0].default_action = 8;
  twin = tables;
  twin.parser_tables.terminal_rows = rows;
  return &twin;
}

// Parses `text` with `dense` and with `packed` and expects the same
// actions, one-token delay, positions, predicate calls and messages.
static void expect_parsed_alike(const char *text, bool accept_at_eof, const qz_tables *dense,
                                const qz_tables *packed) {
  captured_stream out;
  const bool dense_clean = expr_parse_text(text, accept_at_eof, dense);
  const expr_observations seen = expr;
  const std::string dense_text = out.text();
  out.clear();
  EXPECT_EQ(expr_parse_text(text, accept_at_eof, packed), dense_clean) << text;
  EXPECT_EQ(expr.actions, seen.actions) << text;
  EXPECT_EQ(expr.scanned_at, seen.scanned_at) << text;
  EXPECT_EQ(expr.result, seen.result) << text;
  EXPECT_EQ(expr.predicate_calls, seen.predicate_calls) << text;
  EXPECT_EQ(expr.predicate_top, seen.predicate_top) << text;
  ASSERT_EQ(expr.lhs.size(), seen.lhs.size()) << text;
  for (std::size_t i = 0; i < expr.lhs.size(); i++) {
    EXPECT_EQ(expr.lhs[i].line, seen.lhs[i].line) << text;
    EXPECT_EQ(expr.lhs[i].column, seen.lhs[i].column) << text;
  }
  EXPECT_EQ(out.text(), dense_text) << text;
}

// Tables whose dense form is refused are parsed on their packed rows, with
// the same actions, the same one-token delay, the same positions and the
// same predicate.
TEST(Parser, PackedRowsParseLikeTheDenseTables) {
  static qz_row rows[10];
  static qz_tables twin;
  const qz_tables *packed = refuse_dense_form(EXPR_TABLES, rows, twin);
  const struct { const char *text; bool accept_at_eof; } cases[] = {
      {"1 + 2", true}, {"2*3+4", true}, {"\n  (3)*4", true}, {"((5))", true},
      {"4", false},    {"1+", true},    {"5 5", true},        {"(1", true},
  };
  for (const auto &c : cases) expect_parsed_alike(c.text, c.accept_at_eof, &EXPR_TABLES, packed);
}

// A dense form made beforehand (here a copy of the one the parser makes) is
// taken when the parser opens on its record, and on no other, and the parse
// follows it as it follows the packed rows.
TEST(Parser, TakesADenseFormMadeBeforehandForItsRecordOnly) {
  const qz_dense_form made = qz_make_dense_form(&EXPR_TABLES);
  ASSERT_TRUE(made.usable);
  ASSERT_GT(made.chain_count, 0);
  const std::vector<std::uint32_t> terminals(made.terminal_entries,
                                             made.terminal_entries + made.states * made.terminal_columns);
  const std::vector<std::uint32_t> gotos(made.goto_entries, made.goto_entries + made.goto_states * made.goto_columns);
  const std::vector<qz_unit_chain> chains(made.chains, made.chains + made.chain_count);
  qz_dense_form form = made;
  form.terminal_entries = terminals.data();
  form.goto_entries = gotos.data();
  form.chains = chains.data();
  qz_prebuilt_dense_form(&form);
  static qz_tables other = EXPR_TABLES;
  for (const qz_tables *tables : {&EXPR_TABLES, (const qz_tables *)&other}) {
    varnok(QZ_VARNOK_OPEN, tables, 0);
    const qz_dense_form used = qz_parser_dense_form();
    varnok(QZ_VARNOK_END, tables, 1);
    const bool prebuilt = tables == &EXPR_TABLES;
    EXPECT_TRUE(used.usable);
    EXPECT_EQ(used.terminal_entries == terminals.data(), prebuilt);
    EXPECT_EQ(used.goto_entries == gotos.data(), prebuilt);
    EXPECT_EQ(used.chains == chains.data(), prebuilt);
  }
  static qz_row rows[10];
  static qz_tables twin;
  const qz_tables *packed = refuse_dense_form(EXPR_TABLES, rows, twin);
  for (const char *text : {"1 + 2", "2*3+4", "\n  (3)*4", "((5))", "1+", "5 5"})
    expect_parsed_alike(text, true, &EXPR_TABLES, packed);
  qz_prebuilt_dense_form(nullptr);
}

TEST(Parser, RowLookup) {
  const qz_parser_tables &p = EXPR_TABLES.parser_tables;
  varnok(QZ_VARNOK_OPEN, &EXPR_TABLES, 0);
  struct { QZINT state, terminal; std::int16_t action; } cases[] = {
      {5, 6, 9},   {5, 1, 0},    // single-entry row: its entry, else the default
      {7, 2, 12},  {7, 4, -5},   // single entry with a reducing default
      {1, 3, 10},  {1, 5, 3},   {1, 1, 0}, // vector row
      {8, 4, 4},   {8, 1, 11},  {8, 6, 0}, // primary base, then the secondary
  };
  for (const auto &c : cases)
    EXPECT_EQ(qz_row_action(&p.terminal_rows[c.state], c.terminal), c.action)
        << "state " << c.state << " terminal " << c.terminal;
  EXPECT_EQ(qz_row_action(&p.nonterminal_rows[1], 2), -15);
  EXPECT_EQ(qz_row_action(&p.nonterminal_rows[2], 1), -16);
  varnok(QZ_VARNOK_END, &EXPR_TABLES, 1);
}

// A reduction row may give its next action directly instead of a goto; the
// dense tables carry no reduction's length or goto for such a row, and the
// parse on them follows it as the packed rows do.  Here F -> num (after a
// shift) always goes on with T -> F, and E -> T (on a look-ahead) always
// pushes the state of F -> ( E . ) without a shift: right in some contexts
// only, so some texts reach an error, alike on both.
TEST(Parser, RowsWithADirectNextActionParseAlikeOnDenseAndPackedRows) {
  static qz_reduction reductions[8];
  std::memcpy(reductions, EXPR_TABLES.parser_tables.reductions, sizeof reductions);
  reductions[3].next = -1;  // F -> num, then T -> F
  reductions[5].next = -16; // E -> T, then state 8 pushed
  static qz_tables direct = EXPR_TABLES;
  direct.parser_tables.reductions = reductions;
  static qz_row rows[10];
  static qz_tables twin;
  const qz_tables *packed = refuse_dense_form(direct, rows, twin);
  for (const char *text : {"(7)", "((5))", "(2*3)", "7", "1 + 2", "(2+3)*4", "5 5", "4*"})
    expect_parsed_alike(text, true, &direct, packed);
}

// A semantic reduction row of action code 0 calls no slot, and the other
// actions run as before: in the same order, one token late, with the same
// positions, and with the left-hand side of a row without call marked as a
// nonterminal (terminal 0) for the action that reads it as symbol 1.  E ->
// T and T -> F, whose value is already in their symbol's element, leave the
// same value; F -> num is a rule over a terminal.  T -> F is reduced after
// a nonterminal, E -> T on a look-ahead, F -> num after a shift; each on
// the dense and on the packed rows.
TEST(Parser, RowsOfActionCodeZeroCallNoSlot) {
  struct variant {
    std::vector<int> rows; // reduction rows given code 0
    bool same_value;
  };
  captured_stream out;
  for (const variant &v : {variant{{1, 5}, true}, variant{{3}, false}}) {
    static qz_reduction reductions[8];
    std::memcpy(reductions, EXPR_TABLES.parser_tables.reductions, sizeof reductions);
    std::vector<int> silent; // their action codes
    for (int row : v.rows) {
      silent.push_back(reductions[row].code);
      reductions[row].code = 0;
    }
    static qz_tables quiet = EXPR_TABLES;
    quiet.parser_tables.reductions = reductions;
    static qz_row rows[10];
    static qz_tables twin;
    const qz_tables *quiet_packed = refuse_dense_form(quiet, rows, twin);
    for (const char *text : {"7", "1 + 2", "2*3+4", "(2+3)*4", "\n  ((5))", "1+2+3+4+5", "1+", "5 5"}) {
      out.clear();
      const bool clean = expr_parse_text(text);
      const expr_observations all = expr;
      const std::string all_text = out.text();
      expr_observations kept;
      for (std::size_t i = 0; i < all.actions.size(); i++)
        if (std::find(silent.begin(), silent.end(), all.actions[i]) == silent.end()) {
          kept.actions.push_back(all.actions[i]);
          kept.scanned_at.push_back(all.scanned_at[i]);
          kept.lhs.push_back(all.lhs[i]);
          kept.first_terminals.push_back(all.first_terminals[i]);
        }
      for (const qz_tables *tables : {(const qz_tables *)&quiet, quiet_packed}) {
        out.clear();
        EXPECT_EQ(expr_parse_text(text, true, tables), clean) << text;
        EXPECT_EQ(expr.actions, kept.actions) << text;
        EXPECT_EQ(expr.scanned_at, kept.scanned_at) << text;
        EXPECT_EQ(expr.first_terminals, kept.first_terminals) << text;
        if (v.same_value) {
          EXPECT_EQ(expr.result, all.result) << text;
        }
        ASSERT_EQ(expr.lhs.size(), kept.lhs.size()) << text;
        for (std::size_t i = 0; i < expr.lhs.size(); i++) {
          EXPECT_EQ(expr.lhs[i].line, kept.lhs[i].line) << text;
          EXPECT_EQ(expr.lhs[i].column, kept.lhs[i].column) << text;
        }
        EXPECT_EQ(out.text(), all_text) << text;
      }
    }
  }
}
