// LR parser on the hand-made expression grammar: evaluation through the
// semantic actions, one-token-late execution, predicates, positions of
// empty and look-ahead reductions, stack growth and the error path.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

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

// Tables whose dense form is refused are parsed on their packed rows, with
// the same actions, the same one-token delay, the same positions and the
// same predicate.  Here the refusal comes from a shift into the predicate
// list in the bottom state's terminal row, which the parse never reads.
TEST(Parser, PackedRowsParseLikeTheDenseTables) {
  static qz_row rows[10];
  std::memcpy(rows, EXPR_TABLES.parser_tables.terminal_rows, sizeof rows);
  rows[0].default_action = 8;
  static qz_tables packed = EXPR_TABLES;
  packed.parser_tables.terminal_rows = rows;
  captured_stream out;
  const struct { const char *text; bool accept_at_eof; } cases[] = {
      {"1 + 2", true}, {"2*3+4", true}, {"\n  (3)*4", true}, {"((5))", true},
      {"4", false},    {"1+", true},    {"5 5", true},        {"(1", true},
  };
  for (const auto &c : cases) {
    out.clear();
    const bool dense_clean = expr_parse_text(c.text, c.accept_at_eof);
    const expr_observations dense = expr;
    const std::string dense_text = out.text();
    out.clear();
    EXPECT_EQ(expr_parse_text(c.text, c.accept_at_eof, &packed), dense_clean) << c.text;
    EXPECT_EQ(expr.actions, dense.actions) << c.text;
    EXPECT_EQ(expr.scanned_at, dense.scanned_at) << c.text;
    EXPECT_EQ(expr.result, dense.result) << c.text;
    EXPECT_EQ(expr.predicate_calls, dense.predicate_calls) << c.text;
    EXPECT_EQ(expr.predicate_top, dense.predicate_top) << c.text;
    ASSERT_EQ(expr.lhs.size(), dense.lhs.size()) << c.text;
    for (std::size_t i = 0; i < expr.lhs.size(); i++) {
      EXPECT_EQ(expr.lhs[i].line, dense.lhs[i].line) << c.text;
      EXPECT_EQ(expr.lhs[i].column, dense.lhs[i].column) << c.text;
    }
    EXPECT_EQ(out.text(), dense_text) << c.text;
  }
}

TEST(Parser, RowLookup) {
  const qz_parser_tables &p = EXPR_TABLES.parser_tables;
  varnok(-4, &EXPR_TABLES, 0);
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
  varnok(-8, &EXPR_TABLES, 1);
}
