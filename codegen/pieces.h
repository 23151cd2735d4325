// WRITE (piece, ...): the pieces of a C fragment one after the other, so
// that a writer reads like the text it writes:
//
//   WRITE (g, "\n#define ", CMP_NAME (t), "(MOLVEN_1,MOLVEN_2) ((MOLVEN_1) == (MOLVEN_2))\n");
//
// A piece is a fixed text (WRITE_STRING), a number (WRITE_NAT, decimal) or
// one of the name pieces below, each of which calls the identifier writer
// of its name when its turn comes: nothing is built in memory.  A piece of
// code is a callable given the generator, "[x] (GENERATOR &g) { ... }".
#pragma once

#include <cstdint>
#include <utility>

#include "codegen/identifiers.h"
#include "codegen/writers.h"

inline void WRITE_PIECE(GENERATOR &g, const char *text) { WRITE_STRING(g, text); }
inline void WRITE_PIECE(GENERATOR &g, uint32_t n) { WRITE_NAT(g, n); }
template <class PIECE> auto WRITE_PIECE(GENERATOR &g, const PIECE &piece) -> decltype(piece(g), void()) {
  piece(g);
}

template <class... PIECES> void WRITE(GENERATOR &g, const PIECES &...pieces) { (WRITE_PIECE(g, pieces), ...); }

// The end of a program stopped by a failure: its output flushed, then
// SIGTERM; abort () ends it should SIGTERM be ignored or blocked, where
// raise () returns and the program would go on (main with status 0).
constexpr const char *SIGNAL_STOP = "fflush (stdout);\nraise (15);\nabort ();\n";

// The C name of the program's UNEXPECTED event: created by the outermost
// trap of main, declared by the function section, and before it by every
// numeral type, whose constructor raises it for a value beyond ADT_INT_MAX.
constexpr const char *UNEXPECTED_EVENT = "MOLVEN_EVENT_UNEXPECTED_0";

// Name pieces (identifiers.h).
inline auto C_NAME(TYPE t) { return [t](GENERATOR &g) { WRITE_TYPE_C_NAME(g, t); }; }
inline auto CMP_NAME(TYPE t) { return [t](GENERATOR &g) { WRITE_CMP_NAME(g, t); }; }
inline auto PRINT_NAME(TYPE t) { return [t](GENERATOR &g) { WRITE_PRINT_NAME(g, t); }; }
inline auto STRING_NAME(TYPE t) { return [t](GENERATOR &g) { WRITE_STRING_FUNCTION_NAME(g, t); }; }
inline auto FIRST_NAME(TYPE t) { return [t](GENERATOR &g) { WRITE_ITERATE_FIRST_NAME(g, t); }; }
inline auto NEXT_NAME(TYPE t) { return [t](GENERATOR &g) { WRITE_ITERATE_NEXT_NAME(g, t); }; }
inline auto TYPE_LOCATED(TYPE t) { return [t](GENERATOR &g) { WRITE_TYPE_WITH_LOCATION(g, t); }; }
inline auto OPERATOR_NAME(TYPE t, const char *op) {
  return [t, op](GENERATOR &g) { WRITE_COMPARISON_OPERATOR_NAME(g, t, op); };
}
inline auto GET_NAME(TYPE t, VARIABLE x) { return [t, x](GENERATOR &g) { WRITE_SELECTOR_NAME(g, t, x); }; }
inline auto UPDATE_NAME(TYPE t, VARIABLE x) { return [t, x](GENERATOR &g) { WRITE_UPDATER_NAME(g, t, x); }; }
inline auto FIELD_NAME(VARIABLE x) { return [x](GENERATOR &g) { WRITE_VARIABLE_NAME(g, x); }; }
inline auto VARIABLE_C_NAME(VARIABLE x) { return [x](GENERATOR &g) { WRITE_VARIABLE_C_NAME(g, x); }; }
inline auto FUNCTION_C_NAME(FUNCTION f) { return [f](GENERATOR &g) { WRITE_FUNCTION_C_NAME(g, f); }; }
inline auto FUNCTION_LOCATED(FUNCTION f) { return [f](GENERATOR &g) { WRITE_FUNCTION_WITH_LOCATION(g, f); }; }
inline auto PRINTED_NAME(FUNCTION f) { return [f](GENERATOR &g) { WRITE_FUNCTION_NAME(g, f); }; }
inline auto MATCH_NAME(FUNCTION k) { return [k](GENERATOR &g) { WRITE_MATCH_NAME(g, k); }; }
inline auto TAG_NAME(FUNCTION k) { return [k](GENERATOR &g) { WRITE_ENUMERATION_VALUE_NAME(g, k); }; }
inline auto SELECTOR_NAME(FUNCTION k, VARIABLE x) {
  return [k, x](GENERATOR &g) { WRITE_CONSTRUCTOR_SELECTOR_NAME(g, k, x); };
}
inline auto NAME_LENGTH(FUNCTION f, uint32_t addend) {
  return [f, addend](GENERATOR &g) { WRITE_FUNCTION_NAME_LENGTH(g, f, addend); };
}
