// GRAMMAR_TABLES: the KELDAR grammar tables record.
//
// The build generates the scanner tables (scangen, from keldar.lex) and the
// parser tables (lalrgen, from keldar.grammar) into the build directory;
// each generated file defines its arrays and a macro holding the aggregate
// initialiser of its block.  Both are assembled here, in one translation
// unit, so that the whole record is constant-initialised; the scanner coded
// from the same description (KELDAR_SCAN_TOKEN) reads the arrays here too.
// The parser's dense tables of the record are generated from the parser
// tables too (dense_tables_maker.cpp) and compiled beside it.
#include "front_end/front_end.h"

#include "front_end/keldar_parser_tables.inc"
#include "front_end/keldar_scanner_tables.inc"
#include "front_end/keldar_scanner_code.inc"

namespace {

const char *const SEVERITY_TITLES[] = {"", "\001warning: ", "\002error: "};

} // namespace

const qz_tables GRAMMAR_TABLES = {
    QZ_MAGIC,
    qzscanner,
    qzparser,
    KELDAR_SCANNER_BLOCK,
    KELDAR_PARSER_BLOCK,
    SEVERITY_TITLES,
    "%ld warnings and %ld errors are reported",
    nullptr,
};

namespace {

// Hands the parser the dense tables made at build time for GRAMMAR_TABLES
// (keldar_dense_tables.cpp): here, since any program that parses with the
// record links this file.
[[maybe_unused]] const bool DENSE_FORM_HANDED = (qz_prebuilt_dense_form(&KELDAR_DENSE_FORM), true);

} // namespace
