// A scanner automaton built at run time for the scanner tests, with one
// small token rule per feature of the scanner (see lex_fixture.cpp).
#ifndef MOLVEN_PARSER_RUNTIME_TESTS_LEX_FIXTURE_H
#define MOLVEN_PARSER_RUNTIME_TESTS_LEX_FIXTURE_H

#include <string>
#include <vector>

#include "parser_runtime/qz_tables.h"

enum lex_terminal : QZINT {
  T_IDENT = 1, T_NUM, T_LET, T_WORD, T_LESS, T_SHIFT, T_DOLLAR, T_AMP, T_AMP3, T_OK,
  T_PERCENT, T_EQ, T_Q_LINE_START, T_Q, T_STAR_LINE_END, T_STAR, T_PLUS_LINE_START,
  T_PLUS_BEFORE_TEXT, T_PLUS, T_COLON, T_SEMI_YES, T_SEMI_NO, T_COMMA, T_EOF
};

struct scanned {
  QZINT terminal;
  std::string text; // text of the token's string entry
  std::uint64_t line, column;
  std::string comment; // "" when none
};

struct lex_observations {
  std::vector<std::string> calls; // grammar actions and predicates, with the text
  bool drop_colon = false;        // action on ":" sets token_code 0
  bool drop_colon_silently = false; // ... and token_string 0
  bool semicolon_predicate = true;
  std::string include_path;       // pushed by the action of "["
};
extern lex_observations lex;

qz_tables &lex_tables(void);
// Scans the whole text (an in-memory source) and returns its tokens, the
// end-of-file token last.
std::vector<scanned> lex_scan(const char *text);

#endif
