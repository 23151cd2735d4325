// The parser's dense tables (see qzparser.cpp): the packed rows of a tables
// record unpacked into plain arrays of 32-bit entries, with the unit chains
// of the goto rows.  The parser makes them when it opens on a record, unless
// a form made beforehand from the same record was handed to it: a grammar
// compiled into a program can have its form made at build time by this same
// code (qz_make_dense_form, qz_write_dense_form) and compiled in as constant
// data, so that opening the parser unpacks nothing and touches no fresh
// memory.
#ifndef MOLVEN_PARSER_RUNTIME_QZ_DENSE_TABLES_H
#define MOLVEN_PARSER_RUNTIME_QZ_DENSE_TABLES_H

#include <cstdint>
#include <cstdio>

#include "parser_runtime/qz_tables.h"

// Unit reductions met one after the other through the goto row of one state
// (see follow_unit_chains in qzparser.cpp).
constexpr int QZ_UNIT_CHAIN_CODES = 4;
struct qz_unit_chain {
  std::uint32_t next;                      // the entry after the chain
  std::int16_t count;                      // codes that follow the first
  std::int16_t codes[QZ_UNIT_CHAIN_CODES]; // those codes, then zeros
};

struct qz_dense_form {
  const qz_tables *tables;  // the record they were made from
  bool usable;              // false: that record is parsed on its packed rows
  QZINT states;             // states with a terminal row
  QZINT terminal_columns;   // eof_code + 1
  QZINT goto_states;        // states with a nonterminal row
  QZINT goto_columns;       // nonterminal_count + 1
  const std::uint32_t *terminal_entries; // terminal * states + state
  const std::uint32_t *goto_entries;     // state * goto_columns + nonterminal
  const qz_unit_chain *chains;
  QZINT chain_count;
};

// Hands the parser a form made beforehand: when it opens on form->tables, it
// takes its dense tables from there instead of making them.  A form that is
// not usable is ignored.  One form at a time; null forgets it.
void qz_prebuilt_dense_form(const qz_dense_form *form);

// The dense tables the parser follows now (those of its last opening; the
// fields are zero when it has none).
qz_dense_form qz_parser_dense_form(void);

// Makes the dense tables of `tables` as opening the parser would, ignoring
// any prebuilt form.  They replace the parser's own, which it makes again at
// its next opening; the form is valid until then.
qz_dense_form qz_make_dense_form(const qz_tables *tables);

// Writes `form` as C++ source defining `const qz_dense_form FORM_NAME`,
// whose record is the object TABLES_NAME (declared there as an extern
// qz_tables).
void qz_write_dense_form(std::FILE *out, const qz_dense_form &form, const char *tables_name,
                         const char *form_name);

#endif
