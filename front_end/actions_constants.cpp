// Semantic actions of literal constants: natural, real, character and
// string literals, and the signed naturals of range bounds.
//
// No numeric value is computed while parsing: a number keeps its text as a
// spelling (interned, so that equal numerals share their indexes), and the
// later phases convert it and report one that is too large.  Character and
// string constants keep their token text, quotes included; the identifier
// table holds it for the whole run.  A `constant` also says whether it is a
// natural or real literal (UNSIGNED_LITERAL), the only kind into which a
// prefix sign is folded.
#include "front_end/semantic_frame.h"

namespace {

// The constant is symbol 1's, in place; only its kind is added.
void constant_kind(bool unsigned_literal) { RESULT<STACK_UNSIGNED_LITERAL>() = unsigned_literal; }

} // namespace

bool PERFORM_CONSTANTS_ACTION(int action) {
  switch (action) {
  case 138: // sign ::= "-"
    RESULT<STACK_SPELLING>() = FIXED_SPELLING("-", LOC(1));
    return true;
  case 139: // sign ::= "+"
    RESULT<STACK_SPELLING>() = FIXED_SPELLING("+", LOC(1));
    return true;
  case 140: // natural-constant ::= %NATURAL
    RESULT<STACK_CONSTANT>() = K_NATURAL(SYMBOL_SPELLING(1, LOC(1)));
    return true;
  case 141: // integer-constant ::= sign %NATURAL  (both spellings at the sign)
    RESULT<STACK_CONSTANT>() = K_INTEGER(ATTRIBUTE<STACK_SPELLING>(1), SYMBOL_SPELLING(2, LOC(1)));
    return true;
  case 142: // real-constant ::= %REAL1
  case 143: // real-constant ::= %REAL2
    RESULT<STACK_CONSTANT>() = K_REAL(ABSENT_SPELLING(), SYMBOL_SPELLING(1, LOC(1)));
    return true;
  case 144: // character-constant ::= %CHARACTER
    RESULT<STACK_CONSTANT>() = K_CHARACTER(SYMBOL_TEXT(1));
    return true;
  case 145: // string-constant ::= %STRING
    RESULT<STACK_CONSTANT>() = K_STRING(SYMBOL_TEXT(1));
    return true;
  case 146: // constant ::= natural-constant
  case 147: // constant ::= real-constant
    constant_kind(true);
    return true;
  case 148: // constant ::= character-constant
  case 149: // constant ::= string-constant
    constant_kind(false);
    return true;
  default: return false;
  }
}
