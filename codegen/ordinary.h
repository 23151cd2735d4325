// What the writer of ordinary types (ordinary.cpp) shares with their
// operations (ordinary_operations.cpp) and with the compilation of
// patterns: the tag and field access of a value.
#pragma once

#include "codegen/type_section.h"
#include "tree/tree.h"

// "MOLVEN_STAR_C (EXPRESSION).MOLVEN_UNION_C.MOLVEN_TAG.MOLVEN_ENUM_C": the
// tag of a value, read.
void WRITE_ORDINARY_TAG(GENERATOR &g, TYPE t, const char *expression);
// The tag of a value that constructor K builds, written: in K's record
// when K has fields.
void WRITE_ORDINARY_CONSTRUCTOR_TAG(GENERATOR &g, TYPE t, const char *expression, FUNCTION k);
// "MOLVEN_STAR_C (EXPRESSION).MOLVEN_UNION_C.MOLVEN_RECORD_K.MOLVEN_FIELD_F":
// field F of a value built by constructor K.
void WRITE_ORDINARY_FIELD(GENERATOR &g, TYPE t, const char *expression, FUNCTION k, VARIABLE field);
// For each parameter F: field F of TARGET := MOLVEN_VAR_F.
void WRITE_ORDINARY_FIELD_ASSIGNMENTS(GENERATOR &g, TYPE t, FUNCTION k, VARIABLE_LIST parameters, const char *target);
// The constructor selector macros of the fields named like FIELD, and of
// every field name of T.
void WRITE_ORDINARY_SELECTOR_MACROS(GENERATOR &g, TYPE t, VARIABLE field);
void WRITE_ORDINARY_ALL_SELECTOR_MACROS(GENERATOR &g, TYPE t);

// The operations of ordinary_operations.cpp, called by the type's writer.
void WRITE_ORDINARY_COMPARISON_FUNCTION(GENERATOR &g, TYPE t, const char *op); // op "CMP" or a comparison operator
void WRITE_ORDINARY_PRINT_FUNCTION(GENERATOR &g, TYPE t, FUNCTION_LIST constructors);
void WRITE_ORDINARY_STRING_FUNCTION(GENERATOR &g, TYPE t);
void WRITE_ORDINARY_SELECTORS(GENERATOR &g, TYPE t, PHASE_TYPE pass);
void WRITE_ORDINARY_UPDATERS(GENERATOR &g, TYPE t, PHASE_TYPE pass);

// Piece of WRITE: the tag of EXPRESSION, and a field.
inline auto TAG_OF(TYPE t, const char *expression) {
  return [t, expression](GENERATOR &g) { WRITE_ORDINARY_TAG(g, t, expression); };
}
inline auto FIELD_OF(TYPE t, const char *expression, FUNCTION k, VARIABLE field) {
  return [=](GENERATOR &g) { WRITE_ORDINARY_FIELD(g, t, expression, k, field); };
}
