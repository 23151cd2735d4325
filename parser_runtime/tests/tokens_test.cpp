// Token manager: pages, recycling below the lowest kept index, copies of
// the end-of-file token, and replacement of token ranges.
#include <gtest/gtest.h>

#include "parser_runtime/tests/expr_grammar.h"
#include "parser_runtime/tests/test_support.h"

namespace {

// Opens the runtime on the expression grammar with `text` as the source,
// so that tokens can be scanned on demand.
struct token_fixture : ::testing::Test {
  captured_stream out;
  void open(const char *text) {
    varnok(QZ_VARNOK_OPEN, &EXPR_TABLES, 0);
    varnok(QZ_VARNOK_START_SOURCE, &EXPR_TABLES, (FILE *)nullptr, text);
    qzscanner(QZ_START, &EXPR_TABLES);
    qzparser(QZ_START, &EXPR_TABLES);
    qz_scan_token(); // token 0 is the parser's end-of-file token
  }
  void TearDown() override {
    qzsrc_mngr(QZ_SRC_RELEASE);
    qzerr_mngr(QZ_ERR_CLOSE);
    varnok(QZ_VARNOK_END, &EXPR_TABLES, 1);
  }
  static qz_token make(QZINT terminal) { return {terminal, 1, {"t", 1, (std::uint64_t)terminal}, nullptr}; }
  static QZINT terminal(QZINT i) { return qz_get_token(i)->terminal; }
};

} // namespace

TEST_F(token_fixture, IndexesPastTheEndReadAsEndOfFile) {
  open("1+2");
  EXPECT_EQ(terminal(1), 5);
  EXPECT_EQ(terminal(4), 6);
  qz_token *end = qz_get_token(4);
  EXPECT_EQ(terminal(9), 6);
  EXPECT_EQ(qz_token_state.last_scanned, 9);
  EXPECT_EQ(qz_get_token(9)->position.column, end->position.column);
}

TEST_F(token_fixture, RecyclingKeepsLaterTokensAndLosesEarlierOnes) {
  std::string text;
  for (int i = 0; i < 3000; i++) text += std::to_string(i) + "+";
  text += "0";
  open(text.c_str());
  qz_token *t2100 = qz_get_token(2100);
  const qz_token_state_t &T = qz_token_state;
  EXPECT_EQ(T.page_limit - T.first_page, 3);
  qz_token_state.lowest_kept = 2100; // tokens below are no longer needed
  QZINT before = t2100->position.column;
  qz_get_token(5000);
  EXPECT_EQ(qz_get_token(100), nullptr);
  EXPECT_EQ(qz_get_token(2100)->position.column, before);
  // Pages 0 and 1 were reused for page numbers 3 and 4: still three pages.
  EXPECT_EQ(T.first_page, 2);
  EXPECT_EQ(T.page_limit, 5);
  const qz_token *t = qz_get_token(4999);
  EXPECT_STREQ(qz_global_string_table.entries[t->string_entry].text, "2499");
}

TEST_F(token_fixture, ReplacingTokenRanges) {
  open("1+2*3");
  qz_get_token(6);
  // Tokens 1..6: num + num * num eof.  Replace "+ num" (2..3) by one "*".
  qz_token star = make(2);
  EXPECT_EQ(qz_replace_tokens(&star, 1, 2, 2), 2);
  EXPECT_EQ(qz_token_state.last_scanned, 5);
  const QZINT after_shrink[] = {5, 2, 2, 5, 6};
  for (QZINT i = 0; i < 5; i++) EXPECT_EQ(terminal(i + 1), after_shrink[i]) << i;
  // Insert two tokens before token 2 (replace nothing).
  qz_token two[] = {make(3), make(4)};
  qz_replace_tokens(two, 2, 2, 0);
  const QZINT after_insert[] = {5, 3, 4, 2, 2, 5, 6};
  for (QZINT i = 0; i < 7; i++) EXPECT_EQ(terminal(i + 1), after_insert[i]) << i;
  EXPECT_EQ(qz_token_state.last_scanned, 7);
}

TEST_F(token_fixture, InsertingAtTheLastSlotOfTheLastPageAddsAPage) {
  std::string text;
  for (int i = 0; i < 1100; i++) text += "1+";
  text += "1";
  open(text.c_str());
  qz_get_token(2047);
  ASSERT_EQ(qz_token_state.last_scanned, 2047);
  ASSERT_EQ(qz_token_state.page_limit, 2);
  qz_token in = make(3);
  qz_replace_tokens(&in, 1, 2000, 0);
  EXPECT_EQ(qz_token_state.page_limit, 3);
  EXPECT_EQ(terminal(2000), 3);
  EXPECT_EQ(qz_token_state.last_scanned, 2048);
  EXPECT_EQ(terminal(2048), 5); // token 2047 (a number) moved one place on
  EXPECT_EQ(terminal(2001), 1); // token 2000 ("+") too
}
