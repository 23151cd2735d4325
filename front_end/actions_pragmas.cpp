// Semantic actions of pragmas: those written after a constructor, a
// function, a process or a type's "is", and the pragmas among a module's
// declarations.  They are recorded as written, located at their keyword;
// the expansion phase gives them their meaning and judges their values.
//
// A string operand loses its quotes; a naming pragma's string is then split
// at its first ':' into a language prefix and the name.  A numeric operand
// is the value of the numeral's leading decimal digits as a signed 32-bit
// number; a numeral beyond that range reads as the largest such number, so
// that the expansion phase sees it out of range rather than wrapped.
#include <cstdint>

#include "front_end/build_tree.h"
#include "front_end/semantic_frame.h"

namespace {

// symbol N's string literal without its quotes.
const char *string_operand(int n) { return STRIP_QUOTES(SYMBOL_TEXT(n)); }

PRAGMA_LANGUAGE_SPLIT naming_operand(int n) { return SPLIT_PRAGMA_LANGUAGE(string_operand(n)); }

// symbol N's numeral: its leading decimal digits, at most INT32_MAX.
int32_t number_operand(int n) {
  int64_t value = 0;
  for (const char *c = SYMBOL_TEXT(n); *c >= '0' && *c <= '9'; ++c) {
    value = value * 10 + (*c - '0');
    if (value > INT32_MAX) return INT32_MAX;
  }
  return static_cast<int32_t>(value);
}

// symbol N's numeral written after "-".
int32_t negated_operand(int n) { return -number_operand(n); }

void pragma(PRAGMA value) { RESULT<STACK_PRAGMA>() = value; }

// "!implementedby" %STRING
PRAGMA implemented_by() {
  PRAGMA_LANGUAGE_SPLIT name = naming_operand(2);
  return PRAGMA_IMPLEMENTEDBY(name.PREFIX_LANGUAGE, name.NAME, LOC(1));
}

// type-pragma ::= "!iteratedby" %STRING "," %STRING
PRAGMA iterated_by() {
  PRAGMA_LANGUAGE_SPLIT first = naming_operand(2);
  PRAGMA_LANGUAGE_SPLIT next = naming_operand(4);
  return PRAGMA_ITERATEDBY(first.PREFIX_LANGUAGE, first.NAME, next.PREFIX_LANGUAGE, next.NAME, LOC(1));
}

// X-pragmas ::= X-pragma X-pragmas
void more_pragmas() {
  RESULT<STACK_PRAGMA_LIST>() =
      xPRAGMA_LIST_CONS(ATTRIBUTE<STACK_PRAGMA>(1), ATTRIBUTE<STACK_PRAGMA_LIST>(2));
}

} // namespace

bool PERFORM_PRAGMAS_ACTION(int action) {
  switch (action) {
  // constructor-pragmas ::= (empty) | "!implementedby" %STRING
  case 262: RESULT<STACK_PRAGMA_LIST>() = xPRAGMA_LIST_NIL(); return true;
  case 263: RESULT<STACK_PRAGMA_LIST>() = xPRAGMA_LIST_CONS(implemented_by(), xPRAGMA_LIST_NIL()); return true;
  // function-pragma ::= "!external" | "!implementedby" %STRING
  case 264: pragma(PRAGMA_EXTERNAL(LOC(1))); return true;
  case 265: pragma(implemented_by()); return true;
  // function-pragmas ::= (empty) | function-pragma function-pragmas
  case 266: RESULT<STACK_PRAGMA_LIST>() = xPRAGMA_LIST_NIL(); return true;
  case 267: more_pragmas(); return true;
  // process-pragma ::= "!implementedby" %STRING
  case 268: pragma(implemented_by()); return true;
  // process-pragmas ::= (empty) | process-pragma process-pragmas
  case 269: RESULT<STACK_PRAGMA_LIST>() = xPRAGMA_LIST_NIL(); return true;
  case 270: more_pragmas(); return true;

  // type-pragma ::= "!external" | "!implementedby" %STRING | "!comparedby" %STRING
  //   | "!printedby" %STRING | "!iteratedby" %STRING "," %STRING | "!nopointer"
  //   | "!pointer" | "!list" | "!bits" %NATURAL | "!card" %NATURAL
  case 271: pragma(PRAGMA_EXTERNAL(LOC(1))); return true;
  case 272: pragma(implemented_by()); return true;
  case 273: {
    PRAGMA_LANGUAGE_SPLIT name = naming_operand(2);
    pragma(PRAGMA_COMPAREDBY(name.PREFIX_LANGUAGE, name.NAME, LOC(1)));
    return true;
  }
  case 274: {
    PRAGMA_LANGUAGE_SPLIT name = naming_operand(2);
    pragma(PRAGMA_PRINTEDBY(name.PREFIX_LANGUAGE, name.NAME, LOC(1)));
    return true;
  }
  case 275: pragma(iterated_by()); return true;
  case 276: pragma(PRAGMA_NOPOINTER(LOC(1))); return true;
  case 277: pragma(PRAGMA_POINTER(LOC(1))); return true;
  case 278: pragma(PRAGMA_LIST_PRAGMA(LOC(1))); return true;
  case 279: pragma(PRAGMA_BITS(number_operand(2), LOC(1))); return true;
  case 280: pragma(PRAGMA_CARD(number_operand(2), LOC(1))); return true;
  // type-pragmas ::= (empty) | type-pragma type-pragmas
  case 281: RESULT<STACK_PRAGMA_LIST>() = xPRAGMA_LIST_NIL(); return true;
  case 282: more_pragmas(); return true;

  // module-pragma ::= "!int_bits" %NATURAL
  case 323: pragma(PRAGMA_INT_BITS(number_operand(2), LOC(1))); return true;
  // module-pragma ::= "!int_inf" %NATURAL | "!int_inf" "+" %NATURAL | "!int_inf" "-" %NATURAL
  case 324: pragma(PRAGMA_INT_INF(number_operand(2), LOC(1))); return true;
  case 325: pragma(PRAGMA_INT_INF(number_operand(3), LOC(1))); return true;
  case 326: pragma(PRAGMA_INT_INF(negated_operand(3), LOC(1))); return true;
  // module-pragma ::= "!int_sup" %NATURAL | "!int_sup" "+" %NATURAL | "!int_sup" "-" %NATURAL
  case 327: pragma(PRAGMA_INT_SUP(number_operand(2), LOC(1))); return true;
  case 328: pragma(PRAGMA_INT_SUP(number_operand(3), LOC(1))); return true;
  case 329: pragma(PRAGMA_INT_SUP(negated_operand(3), LOC(1))); return true;
  // module-pragma ::= "!int_check" %NATURAL | "!nat_bits" %NATURAL | "!nat_inf" %NATURAL
  //   | "!nat_sup" %NATURAL | "!nat_check" %NATURAL | "!num_bits" %NATURAL
  //   | "!num_card" %NATURAL | "!string_card" %NATURAL
  case 330: pragma(PRAGMA_INT_CHECK(number_operand(2), LOC(1))); return true;
  case 331: pragma(PRAGMA_NAT_BITS(number_operand(2), LOC(1))); return true;
  case 332: pragma(PRAGMA_NAT_INF(static_cast<uint32_t>(number_operand(2)), LOC(1))); return true;
  case 333: pragma(PRAGMA_NAT_SUP(static_cast<uint32_t>(number_operand(2)), LOC(1))); return true;
  case 334: pragma(PRAGMA_NAT_CHECK(number_operand(2), LOC(1))); return true;
  case 335: pragma(PRAGMA_NUM_BITS(number_operand(2), LOC(1))); return true;
  case 336: pragma(PRAGMA_NUM_CARD(number_operand(2), LOC(1))); return true;
  case 337: pragma(PRAGMA_STRING_CARD(number_operand(2), LOC(1))); return true;
  // module-pragma ::= "!update" %STRING | "!version" %STRING
  case 338: pragma(PRAGMA_UPDATE(string_operand(2), LOC(1))); return true;
  case 339: pragma(PRAGMA_VERSION(string_operand(2), LOC(1))); return true;

  default: return false;
  }
}
