// The KELDAR grammar tables record that the parser runtime executes, and
// the grammar's routines that the record's slots name (keyword recogniser,
// scanner actions, parser predicates, semantic actions).  The rest of the
// compiler parses through the parse entry (parse.h).
#ifndef MOLVEN_FRONT_END_FRONT_END_H
#define MOLVEN_FRONT_END_FRONT_END_H

#include <cstddef>
#include <cstdint>

#include "parser_runtime/qz_dense_tables.h"
#include "parser_runtime/qz_tables.h"

// The KELDAR grammar tables (lexis, grammar, recovery data and slots).
extern const qz_tables GRAMMAR_TABLES;

// The parser's dense tables of GRAMMAR_TABLES, made at build time
// (dense_tables_maker.cpp); handed to the parser before main, which then
// takes them whenever it opens on GRAMMAR_TABLES.
extern const qz_dense_form KELDAR_DENSE_FORM;

// The largest attribute stack that the front end keeps on the C library's
// heap (while the parse stack is small); larger ones it maps apart.  The
// driver has the heap keep blocks of this size instead of mapping them, so
// that they share its huge pages (driver/deep_stack.cpp).
constexpr size_t FRONT_END_LARGEST_HEAP_BLOCK = size_t{1} << 20;

// Scans the next token with the automaton of the KELDAR scanner tables,
// coded as a function (the parser's scan slot); the runtime's table-driven
// scanner takes over on its rare paths, so that both scan alike.
void KELDAR_SCAN_TOKEN(void);

// Keyword terminal code of a word or operator symbol, or 0.
QZINT RECOGNIZE_KEYWORD(const char *text, QZINT length);

// Scanner actions and predicates: library inclusion and module imports.
QZINT SCANNER_ACTIONS(QZINT what, QZINT action);

// Parser predicates: with what QZ_PREDICATE, NUMBER 1 tells whether the
// look-ahead is ")" (a pattern followed by ")" is the last pattern
// argument), NUMBER 2 whether the two tokens after the look-ahead "any" are
// an identifier and one of "->" ")" "}" "|" "where" "," "of" ("any" with a
// type name).  Every other call does nothing and answers 1.
QZINT PARSER_ACTIONS(QZINT what, QZINT number);

// Semantic actions: build the tree on every reduction.
void SEMANTIC_ACTIONS(QZINT what, QZINT number);

#endif
