// PARSER_ACTIONS: the two parser predicates of the KELDAR grammar.
//
// The tables evaluate a predicate where one token of look-ahead cannot
// decide: predicate 1 after a pattern in pattern arguments (is it the last
// argument, or the content of a parenthesised pattern?), predicate 2 on
// "any" where a pattern begins (is the following identifier its type, or a
// named infix operator?).  Both read tokens from the token manager: the
// parser's look-ahead is at index `current`.  Terminal codes are looked up
// by name in the tables' terminal names once and cached for the process, so
// that no code is written twice.
#include <cstring>

#include "front_end/front_end.h"

namespace {

// Code of a terminal name, found once; -1 until then or when absent.
struct CachedCode {
  const char *name;
  QZINT code;
};

CachedCode RIGHT_PARENTHESIS = {")", -1};
CachedCode IDENTIFIER = {"%IDENTIFIER", -1};
CachedCode ARROW = {"->", -1};
CachedCode RIGHT_BRACE = {"}", -1};
CachedCode BAR = {"|", -1};
CachedCode WHERE = {"where", -1};
CachedCode COMMA = {",", -1};
CachedCode OF = {"of", -1};

QZINT code_of(CachedCode &cell) {
  if (cell.code == -1) {
    const qz_scanner_tables &scanner = GRAMMAR_TABLES.scanner_tables;
    for (QZINT i = 1; i <= scanner.eof_code; ++i)
      if (scanner.terminal_names[i] != nullptr && std::strcmp(scanner.terminal_names[i], cell.name) == 0) {
        cell.code = i;
        break;
      }
  }
  return cell.code;
}

QZINT terminal_at(QZINT index) {
  const qz_token *token = qz_get_token(index);
  return token != nullptr ? token->terminal : -1;
}

// Predicate 1: the look-ahead, the token right after the pattern, is ")".
bool last_pattern_argument() {
  QZINT close = code_of(RIGHT_PARENTHESIS);
  return close != -1 && terminal_at(qz_token_state.current) == close;
}

// Predicate 2: the look-ahead is "any"; the next token is an identifier and
// the one after it can follow a pattern "any" with a type name.
bool any_with_type() {
  QZINT identifier = code_of(IDENTIFIER);
  CachedCode *followers[] = {&ARROW, &RIGHT_PARENTHESIS, &RIGHT_BRACE, &BAR, &WHERE, &COMMA, &OF};
  QZINT codes[7];
  for (int i = 0; i < 7; ++i) codes[i] = code_of(*followers[i]);
  if (identifier == -1 || terminal_at(qz_token_state.current + 1) != identifier) return false;
  QZINT after = terminal_at(qz_token_state.current + 2);
  for (QZINT code : codes)
    if (code != -1 && after == code) return true;
  return false;
}

} // namespace

QZINT PARSER_ACTIONS(QZINT what, QZINT number) {
  if (what != QZ_PREDICATE) return 1;
  switch (number) {
  case 1: return last_pattern_argument() ? 1 : 0;
  case 2: return any_with_type() ? 1 : 0;
  default: return 1;
  }
}
