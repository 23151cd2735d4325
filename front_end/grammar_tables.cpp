// GRAMMAR_TABLES: the KELDAR grammar tables record.
//
// The build generates the scanner tables (scangen, from keldar.lex) and the
// parser tables (lalrgen, from keldar.grammar) into the build directory;
// each generated file defines its arrays and a macro holding the aggregate
// initialiser of its block.  Both are assembled here, in one translation
// unit, so that the whole record is constant-initialised; the scanner coded
// from the same description (KELDAR_SCAN_TOKEN) reads the arrays here too.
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
