// The parser's dense tables of GRAMMAR_TABLES, made at build time
// (dense_tables_maker.cpp) and compiled in.
#include <gtest/gtest.h>

#include <algorithm>

#include "front_end/front_end.h"

// They are what the parser makes from the record at run time.
TEST(DenseForm, EqualsWhatTheParserMakesFromTheRecord) {
  const qz_dense_form &built = KELDAR_DENSE_FORM;
  const qz_dense_form made = qz_make_dense_form(&GRAMMAR_TABLES);
  EXPECT_EQ(built.tables, &GRAMMAR_TABLES);
  ASSERT_TRUE(made.usable);
  ASSERT_TRUE(built.usable);
  ASSERT_EQ(built.states, made.states);
  ASSERT_EQ(built.terminal_columns, made.terminal_columns);
  ASSERT_EQ(built.goto_states, made.goto_states);
  ASSERT_EQ(built.goto_columns, made.goto_columns);
  EXPECT_TRUE(std::equal(made.terminal_entries, made.terminal_entries + made.states * made.terminal_columns,
                         built.terminal_entries));
  EXPECT_TRUE(std::equal(made.goto_entries, made.goto_entries + made.goto_states * made.goto_columns,
                         built.goto_entries));
  ASSERT_EQ(built.chain_count, made.chain_count);
  for (QZINT i = 0; i < made.chain_count; i++) {
    const qz_unit_chain &a = built.chains[i], &b = made.chains[i];
    EXPECT_TRUE(a.next == b.next && a.count == b.count && std::equal(a.codes, a.codes + QZ_UNIT_CHAIN_CODES, b.codes))
        << "chain " << i;
  }
}

// The parser opened on GRAMMAR_TABLES follows them instead of making its own.
TEST(DenseForm, TakenWhenTheParserOpensOnTheRecord) {
  varnok(QZ_VARNOK_OPEN, &GRAMMAR_TABLES, 0);
  const qz_dense_form used = qz_parser_dense_form();
  varnok(QZ_VARNOK_END, &GRAMMAR_TABLES, 1);
  EXPECT_EQ(used.tables, &GRAMMAR_TABLES);
  EXPECT_TRUE(used.usable);
  EXPECT_EQ(used.terminal_entries, KELDAR_DENSE_FORM.terminal_entries);
  EXPECT_EQ(used.goto_entries, KELDAR_DENSE_FORM.goto_entries);
  EXPECT_EQ(used.chains, KELDAR_DENSE_FORM.chains);
}
