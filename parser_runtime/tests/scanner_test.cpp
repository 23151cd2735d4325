// Scanner: transition codes, built-in actions and predicates, read-ahead
// states, the keyword check, comments, grammar actions and predicates,
// token dropping, nested scanning of an included file, long texts.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "parser_runtime/tests/lex_fixture.h"
#include "parser_runtime/tests/test_support.h"

namespace {

std::string terminals(const std::vector<scanned> &tokens) {
  std::string s;
  for (const auto &t : tokens) s += std::to_string(t.terminal) + ":" + t.text + " ";
  return s;
}

std::string scan_terminals(const char *text) { return terminals(lex_scan(text)); }

} // namespace

TEST(Scanner, TokenRules) {
  captured_stream out;
  lex = lex_observations{};
  const struct { const char *text, *tokens; } cases[] = {
      {"abc let x1", "1:abc 3: 1:x1 24: "},             // keyword check: "let" has no text
      {"12 345", "2:12 2:345 24: "},
      {"< << <<<", "5:< 6:<< 6:<< 5:< 24: "},           // one character read ahead
      {"& && &&& &x", "8:& 8:& 8:& 9:&&& 8:& 1:x 24: "}, // two characters read ahead
      {"@abc ~ABC", "4:ABc! 4:abC 24: "},                // case changes and an appended character
      {"$ab c", "7:$ 1:ab 1:c 24: "},                    // push back from the mark
      {"%abc x", "11:%abc 1:x 24: "},                    // push back without a mark, counters
      {"=x ==dropped\n5", "12:= 1:x 2:5 24: "},          // erase back to the mark
      {"?a ?", "13:? 1:a 14:? 24: "},                     // previous character a newline or not
      {"a*\n* b", "1:a 15:* 16:* 1:b 24: "},              // next character a line end or not
      {"+a +b +\n+", "17:+ 1:a 18:+ 1:b 19:+ 17:+ 24: "},
      {"", "24: "},
  };
  for (const auto &c : cases) EXPECT_EQ(scan_terminals(c.text), c.tokens) << c.text;
  EXPECT_EQ(out.text(), "");
}

TEST(Scanner, PositionsAndPushedBackTextKeepTheirColumns) {
  captured_stream out;
  auto tokens = lex_scan("ab\n  $cd %ef");
  ASSERT_EQ(tokens.size(), 5u);
  const struct { std::uint64_t line, column; } where[] = {{1, 1}, {2, 3}, {2, 4}, {2, 7}, {2, 10}};
  for (std::size_t i = 0; i < 5; i++) {
    EXPECT_EQ(tokens[i].line, where[i].line) << i;
    EXPECT_EQ(tokens[i].column, where[i].column) << i;
  }
}

TEST(Scanner, CommentsAttachToTheFollowingToken) {
  captured_stream out;
  auto tokens = lex_scan("#one\n#two\nx y ==gone\nz");
  ASSERT_EQ(tokens.size(), 4u);
  EXPECT_EQ(tokens[0].comment, "#two"); // only the last kept text before x
  EXPECT_EQ(tokens[1].comment, "");     // layout keeps nothing
  EXPECT_EQ(tokens[2].comment, "");     // erased text keeps nothing
}

TEST(Scanner, UnknownKeywordIsReportedAndDropped) {
  captured_stream out;
  qzerr_mngr(QZ_ERR_CLEAR_COUNTS);
  EXPECT_EQ(scan_terminals("!ok !bad x"), "10: 1:x 24: ");
  EXPECT_NE(out.text().find("error: this unknown keyword is erased"), std::string::npos);
  EXPECT_EQ(qz_error_state.counts[QZ_SEVERITY_ERROR], 1);
}

TEST(Scanner, GrammarActionsAndPredicates) {
  captured_stream out;
  lex = lex_observations{};
  EXPECT_EQ(scan_terminals(": , ;"), "20:: 23:, 21:; 24: ");
  // The action on the end-of-token transition runs once the token is
  // complete, with its text; the other before the token ends.
  EXPECT_EQ(lex.calls, (std::vector<std::string>{"action 1 :", "action 2 ", "predicate 7 "}));
  lex = lex_observations{};
  lex.semicolon_predicate = false;
  EXPECT_EQ(scan_terminals(";"), "22:; 24: ");
}

TEST(Scanner, GrammarActionMayDropTheToken) {
  captured_stream out;
  lex = lex_observations{};
  lex.drop_colon = true;
  EXPECT_EQ(scan_terminals("a : b"), "1:a 1:b 24: ");
  lex.drop_colon_silently = true;
  EXPECT_EQ(scan_terminals("a : b"), "1:a 1:b 24: ");
}

TEST(Scanner, TextsOfAnyLengthAreKept) {
  captured_stream out;
  std::string word(5000, 'q');
  auto tokens = lex_scan(("x " + word + " y").c_str());
  ASSERT_EQ(tokens.size(), 4u);
  EXPECT_EQ(tokens[1].text, word);
}

TEST(Scanner, InvalidCharacterIsDeletedWithAMessage) {
  captured_stream out;
  EXPECT_EQ(scan_terminals("a \x01 b"), "1:a 1:b 24: ");
  EXPECT_NE(out.text().find("error: \"\\001\" is deleted"), std::string::npos);
}

TEST(Scanner, ClassOfEndOfFileIsSetWhenOpened) {
  qz_tables &t = lex_tables();
  t.scanner_tables.char_classes[-1] = 23;
  lex_scan("a");
  EXPECT_EQ(t.scanner_tables.char_classes[-1], 2);
}

TEST(Scanner, IncludedSourceIsScannedInPlace) {
  captured_stream out;
  char path[] = "/tmp/qz_scanner_include_XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  FILE *f = fdopen(fd, "w");
  std::fputs("inner 42", f);
  std::fclose(f);
  lex = lex_observations{};
  lex.include_path = path;
  auto tokens = lex_scan("a [ b");
  std::remove(path);
  // No end-of-file token from the included file; the outer source goes on
  // right after "[".
  EXPECT_EQ(terminals(tokens), "1:a 1:inner 2:42 1:b 24: ");
  EXPECT_EQ(tokens[1].line, 1u);
  EXPECT_EQ(tokens[3].column, 5u);
  EXPECT_EQ(lex.calls.back(), "action 4 ");
}
