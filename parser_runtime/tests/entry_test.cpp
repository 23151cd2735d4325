// Entry protocol: the order of varnok's codes over two parses, the final
// close keeping or freeing the global table, the streams, and the fatal
// paths of unknown codes and garbled tables.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "parser_runtime/tests/expr_grammar.h"
#include "parser_runtime/tests/test_support.h"

TEST(Entry, TwoParsesWithACloseAndReopenBetween) {
  captured_stream out;
  expr = expr_observations{};
  varnok(QZ_VARNOK_OPEN, &EXPR_TABLES, 0);
  varnok(QZ_VARNOK_START_SOURCE, &EXPR_TABLES, (FILE *)nullptr, "2*21");
  varnok(QZ_VARNOK_PARSE, &EXPR_TABLES);
  qzsrc_mngr(QZ_SRC_RELEASE);
  qzerr_mngr(QZ_ERR_CLOSE);
  varnok(QZ_VARNOK_CLOSE, &EXPR_TABLES);
  EXPECT_EQ(expr.result, 42);
  varnok(QZ_VARNOK_REOPEN, &EXPR_TABLES);
  // A further source started by the caller itself, as for a library.
  qzsrc_mngr(QZ_SRC_START, (FILE *)nullptr, "(1+1)*3");
  qzerr_mngr(QZ_ERR_OPEN);
  varnok(QZ_VARNOK_PARSE, &EXPR_TABLES);
  qzsrc_mngr(QZ_SRC_RELEASE);
  qzerr_mngr(QZ_ERR_CLOSE);
  EXPECT_EQ(expr.result, 6);
  EXPECT_EQ(expr.slot_calls.front(), -3);
  EXPECT_EQ(qz_parse_stack.top, 0); // each parse leaves the header as found
  varnok(QZ_VARNOK_END, &EXPR_TABLES, 0);
  // The global table survives the final close without its flag.
  QZINT i = qz_string_lookup(&qz_global_string_table, "21", 2);
  EXPECT_GE(i, 2);
  EXPECT_STREQ(qz_global_string_table.entries[i].text, "21");
  EXPECT_EQ(qz_string_save(&qz_global_string_table, "21", 2), i);
  qzstr_mngr(QZ_STR_RELEASE_GLOBAL, nullptr);
}

TEST(Entry, FinalCloseWithItsFlagFreesTheGlobalTable) {
  captured_stream out;
  varnok(QZ_VARNOK_OPEN, &EXPR_TABLES, 0);
  varnok(QZ_VARNOK_END, &EXPR_TABLES, 1);
  EXPECT_EQ(qz_global_string_table.buckets, nullptr);
}

TEST(Entry, OpenttyKeepsAStreamAlreadySet) {
  captured_stream out;
  FILE *mine = qz_error_stream;
  qzopentty();
  EXPECT_EQ(qz_error_stream, mine);
  EXPECT_NE(qz_output_stream, nullptr);
  EXPECT_NE(qz_tty_stream, nullptr);
}

TEST(EntryDeathTest, UnknownCodesEndWithStatus1) {
  qz_error_stream = stderr;
  EXPECT_EXIT(varnok(-6, &EXPR_TABLES), ::testing::ExitedWithCode(1),
              "The function \"varnok\" is out of date with respect to its specification\\.\n");
  EXPECT_EXIT(qzscanner(-7, &EXPR_TABLES), ::testing::ExitedWithCode(1),
              "The function \"qzscanner\" is out of date");
  EXPECT_EXIT(qzparser(-6, &EXPR_TABLES), ::testing::ExitedWithCode(1),
              "The function \"qzparser\" is out of date with respect to its specification because "
              "\"what_to_do\" has value -6 = 0xfffffffffffffffa\n");
  EXPECT_EXIT(qzprecovery(-9, nullptr, 0), ::testing::ExitedWithCode(1),
              "The function \"qzprecovery\" is out of date");
  EXPECT_EXIT(qzsrecovery(-4, 0, nullptr), ::testing::ExitedWithCode(1),
              "The function \"qzsrecovery\" is out of date");
}

TEST(EntryDeathTest, GarbledTablesStopAtTheScannersCheck) {
  qz_error_stream = stderr;
  static qz_tables garbled = EXPR_TABLES;
  garbled.magic = 52112;
  EXPECT_EXIT(varnok(QZ_VARNOK_OPEN, &garbled, 0), ::testing::ExitedWithCode(3),
              "^\nSCANNER: Tables garbled, code 52112\\.\n$");
  EXPECT_EXIT(qzparser(QZ_OPEN, &garbled), ::testing::ExitedWithCode(3),
              "^\nPARSER: Tables garbled, code 52112\\.\n$");
}
