// Build-time program: makes the parser's dense tables of the KELDAR parser
// tables with the parser runtime's own code and writes them as C++ source
// (qz_write_dense_form), which the front end compiles in for GRAMMAR_TABLES.
//
//   dense_tables_maker OUTPUT
//
// The dense tables depend on the parser block's numbers and arrays only, so
// that the record made here holds the generated block with its slots left
// null; the front end's tests check that the form compiled in equals the
// one the parser makes from GRAMMAR_TABLES.
#include <cstdio>
#include <string>

#include "parser_runtime/qz_dense_tables.h"

#include "front_end/keldar_parser_tables.inc"

namespace {

// The slots that the generated block names, not read here.
#define KELDAR_SCAN_TOKEN nullptr
#define qzprecovery nullptr
#define PARSER_ACTIONS nullptr
#define SEMANTIC_ACTIONS nullptr

const qz_tables KELDAR_PARSER = {QZ_MAGIC, nullptr, nullptr, {}, KELDAR_PARSER_BLOCK, nullptr, nullptr, nullptr};

} // namespace

// Written under a temporary name and renamed once whole, so that a failed
// run leaves no output that looks up to date.
int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: dense_tables_maker OUTPUT\n");
    return 2;
  }
  const std::string output = argv[1], partial = output + ".partial";
  std::FILE *out = std::fopen(partial.c_str(), "w");
  if (out == nullptr) {
    std::perror(partial.c_str());
    return 1;
  }
  qz_write_dense_form(out, qz_make_dense_form(&KELDAR_PARSER), "GRAMMAR_TABLES", "KELDAR_DENSE_FORM");
  const bool written = std::ferror(out) == 0;
  if (std::fclose(out) != 0 || !written || std::rename(partial.c_str(), output.c_str()) != 0) {
    std::perror(output.c_str());
    return 1;
  }
  return 0;
}
