// The string tables: each text held once and named by its index.
//
//   IDENTIFIER_TABLE        texts as written (the parser runtime's own table)
//   NAME_TABLE              upper-case texts; its next free index is the
//                           identifier count that sizes per-identifier tables
//   C_IDENTIFIER_TABLE      C reserved words (up to C_RESERVED_LAST), then
//                           the C names given in pragmas
//   LOTOS_IDENTIFIER_TABLE  the same for LOTOS (LOTOS_RESERVED_LAST)
//   INCLUDED_FILE_TABLE     the path of every file read, predefined library
//                           first
// The front end's parse entry opens them (OPEN_STRING_TABLES, after the
// parser runtime has opened IDENTIFIER_TABLE; INCLUDED_FILE_TABLE with the
// first source) and the driver closes them at the end of the run
// (CLOSE_STRING_TABLES); they only grow in between.
#pragma once

#include <cstdint>

#include "parser_runtime/varnok.h"

inline qz_string_table &IDENTIFIER_TABLE = qz_global_string_table;
extern qz_string_table NAME_TABLE;
extern qz_string_table C_IDENTIFIER_TABLE;
extern qz_string_table LOTOS_IDENTIFIER_TABLE;
extern qz_string_table INCLUDED_FILE_TABLE;
extern QZINT C_RESERVED_LAST;
extern QZINT LOTOS_RESERVED_LAST;

// Opens NAME_TABLE, enters the names that must have the first indexes of
// IDENTIFIER_TABLE and NAME_TABLE before any source text ("i",
// "UNEXPECTED", "AND THEN", "OR ELSE"), then opens the reserved-word
// tables (OPEN_RESERVED_WORD_TABLES).  IDENTIFIER_TABLE must be open.
void OPEN_STRING_TABLES();

// Frees every table, IDENTIFIER_TABLE last.
void CLOSE_STRING_TABLES();

// Opens C_IDENTIFIER_TABLE and LOTOS_IDENTIFIER_TABLE with the reserved
// words of C and of LOTOS, and sets C_RESERVED_LAST and LOTOS_RESERVED_LAST
// to the index of the last of them.
void OPEN_RESERVED_WORD_TABLES();

// The text at INDEX of IDENTIFIER_TABLE (as written) and of NAME_TABLE (in
// upper case); an index the table never gave raises the UNEXPECTED event.
// The text of a spelling is SPELLING_TEXT (tree/tree.h).
const char *IDENTIFIER_TEXT(uint64_t index);
const char *NAME_TEXT(uint64_t index);
