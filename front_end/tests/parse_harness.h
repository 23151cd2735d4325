// Test support for the KELDAR parser tables: runs the runtime's LR parser
// on GRAMMAR_TABLES over a token sequence written in a compact notation,
// and builds a syntax tree from the reductions.
//
// Token notation: tokens are separated by spaces.  A word that is a
// terminal name stands for that terminal ("module", ":=", "!external");
// "#end" is the end of the predefined library; a double-quoted text is a
// string, a single-quoted one a character; digits make a natural, with a
// "." a real of the first kind, with an "E" a real of the second kind;
// other words beginning with a digit are special identifiers of the first
// kind, words of operator characters special identifiers of the second
// kind, and every other word an identifier.
//
// The parser runs on a copy of GRAMMAR_TABLES whose scan slot delivers the
// tokens, whose semantic slot records the reductions, and whose recovery
// slot notes the first syntax error and stops the parse.
#ifndef MOLVEN_FRONT_END_TESTS_PARSE_HARNESS_H
#define MOLVEN_FRONT_END_TESTS_PARSE_HARNESS_H

#include <string>
#include <vector>

#include "parser_runtime/qz_tables.h"

namespace keldar_test {

struct TestToken {
  QZINT terminal;
  std::string text;
};

// Terminal code of a name in GRAMMAR_TABLES, or -1.
QZINT terminal_code(const std::string &name);

// Tokens of a text in the notation above, without the end of file.
std::vector<TestToken> tokens_of(const std::string &text);

struct ParseResult {
  bool accepted = false;
  int error_token = -1;          // index in the input of the rejected token
  std::string tree;              // the input with operator groupings bracketed
  std::vector<int> productions;  // in the order reduced
};

ParseResult parse_tokens(const std::vector<TestToken> &tokens);

} // namespace keldar_test

#endif
