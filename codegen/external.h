// External types and functions: the user's C files that the generated file
// includes, and the list of what they must define.
//
//   /* CAUTION: there exists C types, ... file "m.tkd" ... */
//   #include "m.tkd"
//   #define MOLVEN_INCLUDE_TKD
//   /* The type MOLVEN_TYPE_T implementing type T [m.kdr:3] */
//   ...
//
// The types' block ("<module>.tkd") stands between the type section's first
// and second passes, the functions' block ("<module>.fkd") opens the
// function section.  A file of the older name ("<module>.t", "<module>.f")
// is taken with message 187 when the new one is absent; an external
// declaration without its file draws message 186.  The file is included
// when it exists even if nothing is external.
#pragma once

#include "codegen/generator.h"
#include "tree/tree.h"

// Some module other than the predefined library's has an external function
// among its functions or the "with" functions of its types (the question
// for types is HAS_EXTERNAL_TYPES, which expansion asks too).
bool HAS_EXTERNAL_FUNCTIONS();

void WRITE_EXTERNAL_TYPES_INCLUDE(GENERATOR &g, bool needed);
void WRITE_EXTERNAL_FUNCTIONS_INCLUDE(GENERATOR &g, bool needed);

// The include block, then the listing of every external type.
void GENERATE_EXTERNAL_TYPES_BLOCK(GENERATOR &g);
// The include block, then the listing of every external function: of each
// module the "with" functions of its types, then its own functions.
void GENERATE_EXTERNAL_FUNCTIONS_BLOCK(GENERATOR &g, MODULE_LIST modules);

// Comments that name the C objects the user's file must define.
void LIST_EXTERNAL_TYPE(GENERATOR &g, TYPE t);
void LIST_EXTERNAL_FUNCTION(GENERATOR &g, FUNCTION f);
