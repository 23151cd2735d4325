// Scheme kinds, the table of the seven scheme libraries and the names by
// which the compiler refers to what they declare.
//
// A type defined by a scheme (list of T, sorted list of T, set of T, array,
// range, X : T where V) gets its constructors and operations from a KELDAR
// library read at run time, "<dir>/lib/scheme_<kind>.kdr".  In a library,
// the type being defined is named KDR_T1 and its element or base type
// KDR_T2; expansion copies the library's declarations for each user type,
// replacing the two names.  Expansion loads the table once per run
// (LOAD_SCHEMES); afterwards it only changes through that call.
#pragma once

#include <cstdint>

#include "tree/tree.h"

// The name of a scheme kind ("general", "list", "sorted_list", "set",
// "array", "range", "where"), by the tag of its SCHEME.
const char *SCHEME_KIND_NAME(SCHEME_TAG kind);

// The name of a kind in messages ("list", "sorted list", "set", "array",
// "range", "where"; "general" for the general scheme).
const char *SCHEME_KIND_WORD(SCHEME_TAG kind);

// Parses the seven libraries into the table (message 6 when one cannot be
// read, message 26 when one is not correct KELDAR); a library whose kind
// some type of the program uses adds its "!version" pragma to the
// predefined module's pragmas.  Needs the parser runtime open on
// GRAMMAR_TABLES.
void LOAD_SCHEMES();

// The functions that the library of a kind declares, in library order.
FUNCTION_LIST GET_KIND_SCHEME_FUNCTIONS(SCHEME_TAG kind);

// MODULES_USE_SCHEME (PROGRAM_MODULE_LIST, the kind's name), as found when
// the libraries were loaded.
bool IS_SCHEME_KIND_USED(SCHEME_TAG kind);

// The functions that the library of T's kind declares, in library order
// (shared, not copied); general types get the general library's.
FUNCTION_LIST GET_SCHEME_FUNCTIONS(TYPE t);

// The library's type KDR_T1 for every kind but "general" (always absent).
TYPE_OPTION GET_SCHEME_TYPE(TYPE t);

// Some type of TYPES is defined by the kind NAME (a "general" type must
// have constructors); the walk stops at the first predefined type, since
// the predefined library uses no scheme.
bool TYPES_USE_SCHEME(TYPE_LIST types, const char *name);
bool MODULES_USE_SCHEME(MODULE_LIST modules, const char *name);

// How many functions of L have F's upper-case name, and the one that comes
// after I others of that name (ABSENT_FUNCTION when there is none).
uint32_t COUNT_FUNCTIONS_NAMED(FUNCTION f, FUNCTION_LIST l);
FUNCTION_OPTION NTH_FUNCTION_NAMED(FUNCTION f, FUNCTION_LIST l, uint32_t i);

// Name records of the library names the compiler knows, made once at
// NO_LOCATION and never bound: compare them by upper-case name, or copy
// them with COPY_FUNCTION.
#define SCHEME_NAME_RECORDS(X)                             \
  X(GET_GET_FUNCTION, FUNCTION, "GET")                     \
  X(GET_SET_FUNCTION, FUNCTION, "SET")                     \
  X(GET_INSERT_FUNCTION, FUNCTION, "INSERT")               \
  X(GET_KDR_REVAPPEND_FUNCTION, FUNCTION, "KDR_REVAPPEND") \
  X(GET_KDR_T1_FUNCTION, FUNCTION, "KDR_T1")               \
  X(GET_KDR_T2_FUNCTION, FUNCTION, "KDR_T2")               \
  X(GET_KDR_T1_TYPE, TYPE, "KDR_T1")                       \
  X(GET_KDR_T2_TYPE, TYPE, "KDR_T2")
#define SCHEME_DECLARE_NAME_GETTER(getter, record_type, text) record_type getter();
SCHEME_NAME_RECORDS(SCHEME_DECLARE_NAME_GETTER)
#undef SCHEME_DECLARE_NAME_GETTER

// Some module after the predefined one has a type made external by its
// pragmas (valid once expansion has read that module's type pragmas).
bool HAS_EXTERNAL_TYPES();
