// Throughput of the parser runtime on large generated inputs read from a
// file, as the compiler reads its sources:
//   expr scan    the expression grammar's scanner alone (tokens stored in
//                the token manager's pages, which are recycled as they go);
//   expr parse   scanning and LR parsing with the expression grammar, the
//                semantic actions evaluating the expression on an attribute
//                stack as the front end's actions do;
//   keldar scan  the KELDAR scanner tables (keywords, comments, strings,
//                numbers, operators) on a generated module text, the
//                grammar's scanner actions reduced to no-ops;
//   keldar parse scanning and parsing that text with the KELDAR parser
//                tables and predicates; the semantic slot only counts the
//                reductions (no tree is built).
// Each measurement is the best of several runs.  Not a test: run it by hand
// (see README.md beside it) on an otherwise idle machine.
//
//   parser_runtime_bench [megabytes of each input, default 16] [runs, default 3]
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "front_end/front_end.h"
#include "parser_runtime/qz_tables.h"
#include "parser_runtime/tests/expr_grammar.h"

namespace {

struct input {
  FILE *file = nullptr;
  std::size_t bytes = 0;
  std::size_t lines = 0;
};

void put(input &in, const std::string &text) {
  std::fputs(text.c_str(), in.file);
  in.bytes += text.size();
  for (char c : text) in.lines += c == '\n';
}

// Writes `first`, then pieces from `piece(i)` until the file holds `bytes`,
// then `last`, into a temporary file.
template <typename Piece>
input generate(std::size_t bytes, const char *first, Piece piece, const char *last) {
  input in;
  in.file = std::tmpfile();
  if (in.file == nullptr) {
    std::perror("tmpfile");
    std::exit(1);
  }
  put(in, first);
  for (std::size_t i = 0; in.bytes < bytes; i++) put(in, piece(i));
  put(in, last);
  std::fflush(in.file);
  return in;
}

std::string expression_line(std::size_t i) {
  char line[128];
  std::snprintf(line, sizeof line, "(%zu + 345) * %zu + 1 * (2 + 3 * (44 + %zu)) + 7 * 8 +\n", i % 1000,
                i, (i * 7) % 100000);
  return line;
}

std::string keldar_line(std::size_t i) {
  // One declaration in ten lines, with the lexical kinds of ordinary sources.
  static const char *const shape =
      "-- generated process number %zu\n"
      "process P%zu [G1, G2 : any] (in X : NAT, out Y : INT) is\n"
      "   var Z : NAT, S : STRING in\n"
      "      Z := X * 42 + %zu div 3; (* the input, scaled *)\n"
      "      S := \"text of line %zu\";\n"
      "      G1 (Z, S, 'c', 3.25E2);\n"
      "      if (Z >= 1000) and (Z <> 17) then G2 (Z - 1) else stop end if\n"
      "   end var\n"
      "end process\n"
      "\n";
  char text[768];
  std::snprintf(text, sizeof text, shape, i, i, i % 977, i);
  return text;
}

// --- expression grammar with cheap semantic actions ------------------------

std::vector<std::uint64_t> values; // attribute stack, one value per element

void expr_semantic_actions(QZINT what, QZINT code) {
  if (what == -3 || (QZINT)values.size() <= qz_parse_stack_size())
    values.resize((std::size_t)qz_parse_stack_size() + 1);
  if (what != -5) return;
  QZINT first = qz_parse_stack.top - qz_parse_stack.length;
  std::uint64_t *v = values.data() + first;
  switch (code) {
  case 1: v[0] += v[2]; break; // wraps: the values only exercise the stack
  case 3: v[0] *= v[2]; break;
  case 5: v[0] = v[1]; break;
  case 6: {
    QZINT entry = qz_parse_stack.base[first].token.string_entry;
    v[0] = std::strtoull(qz_global_string_table.entries[entry].text, nullptr, 10);
    break;
  }
  default: break;
  }
}

QZINT no_scanner_action(QZINT, QZINT) { return 0; }

// KELDAR reductions are only counted: the tree is the front end's business.
QZINT keldar_reductions = 0;
void count_reduction(QZINT what, QZINT) { keldar_reductions += what == -5; }

// --- runs ------------------------------------------------------------------

using seconds = std::chrono::duration<double>;

struct result {
  double time = 1e30;
  QZINT tokens = 0;
};

// Opens the runtime on `tables` with `in` as its source.
void open_on(const qz_tables *tables, input &in, const char *name) {
  std::rewind(in.file);
  varnok(QZ_VARNOK_OPEN, tables, 0);
  varnok(QZ_VARNOK_START_SOURCE, tables, in.file, name);
}

void close_on(const qz_tables *tables) {
  qzsrc_mngr(QZ_SRC_RELEASE);
  qzerr_mngr(QZ_ERR_CLOSE);
  varnok(QZ_VARNOK_END, tables, 1);
}

// Scans the whole source into the token manager, keeping one page in use.
result scan_only(const qz_tables *tables, input &in, const char *name) {
  open_on(tables, in, name);
  tables->scanner_entry(-4, tables);
  tables->parser_entry(-4, tables);
  qz_token_state_t &T = qz_token_state;
  QZINT eof = tables->scanner_tables.eof_code;
  auto start = std::chrono::steady_clock::now();
  do {
    T.lowest_kept = T.last_scanned;
    qz_scan_token();
  } while (qz_get_token(T.last_scanned)->terminal != eof);
  result r{seconds(std::chrono::steady_clock::now() - start).count(), T.last_scanned - 1};
  tables->parser_entry(-8, tables);
  close_on(tables);
  return r;
}

result scan_and_parse(const qz_tables *tables, input &in, const char *name) {
  open_on(tables, in, name);
  auto start = std::chrono::steady_clock::now();
  varnok(QZ_VARNOK_PARSE, tables);
  double time = seconds(std::chrono::steady_clock::now() - start).count();
  // The token manager renumbers its pages at the end: the caller takes the
  // count of tokens from the scan-only run.
  close_on(tables);
  return {time, 0};
}

void report(const char *what, const input &in, const result &r) {
  double mb = (double)in.bytes / 1e6;
  std::printf("%-12s %8.2f MB %9zu lines %10" PRId64 " tokens %7.3f s  %8.2f MB/s %11.0f lines/s %12.0f "
              "tokens/s\n",
              what, mb, in.lines, (int64_t)r.tokens, r.time, mb / r.time, (double)in.lines / r.time,
              (double)r.tokens / r.time);
}

template <typename Run> result best_of(int runs, Run run) {
  result best;
  for (int k = 0; k < runs; k++) {
    result r = run();
    if (r.time < best.time) best = r;
  }
  return best;
}

} // namespace

int main(int argc, char **argv) {
  std::size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 16;
  int runs = argc > 2 ? std::atoi(argv[2]) : 3;
  if (megabytes == 0 || runs < 1) {
    std::fprintf(stderr, "usage: %s [megabytes] [runs]\n", argv[0]);
    return 1;
  }
  qz_error_stream = stderr;
  std::int32_t problems = qz_error_state.counts[QZ_SEVERITY_WARNING] + qz_error_state.counts[QZ_SEVERITY_ERROR];
  std::size_t bytes = megabytes * 1000000;

  qz_tables expr_tables = EXPR_TABLES;
  expr_tables.parser_tables.semantic_actions = expr_semantic_actions;
  input expr_in = generate(bytes, "", expression_line, "0\n");
  result expr_scan = best_of(runs, [&] { return scan_only(&expr_tables, expr_in, "bench.expr"); });
  result expr_parse = best_of(runs, [&] { return scan_and_parse(&expr_tables, expr_in, "bench.expr"); });
  expr_parse.tokens = expr_scan.tokens;

  qz_tables keldar_tables{};
  keldar_tables.magic = QZ_MAGIC;
  keldar_tables.scanner_entry = qzscanner;
  keldar_tables.parser_entry = qzparser;
  keldar_tables.scanner_tables = GRAMMAR_TABLES.scanner_tables;
  keldar_tables.scanner_tables.scanner_actions = no_scanner_action;
  keldar_tables.parser_tables = GRAMMAR_TABLES.parser_tables;
  keldar_tables.parser_tables.parser_actions = nullptr;
  keldar_tables.parser_tables.semantic_actions = nullptr;
  keldar_tables.severity_titles = GRAMMAR_TABLES.severity_titles;
  input keldar_in = generate(bytes, "#end-of-predefined-library\nmodule BENCH is\n\n", keldar_line,
                             "end module\n");
  result keldar_scan = best_of(runs, [&] { return scan_only(&keldar_tables, keldar_in, "bench.kdr"); });
  keldar_tables.parser_tables.parser_actions = PARSER_ACTIONS;
  keldar_tables.parser_tables.semantic_actions = count_reduction;
  result keldar_parse = best_of(runs, [&] { return scan_and_parse(&keldar_tables, keldar_in, "bench.kdr"); });
  keldar_parse.tokens = keldar_scan.tokens;

  if (qz_error_state.counts[QZ_SEVERITY_WARNING] + qz_error_state.counts[QZ_SEVERITY_ERROR] != problems ||
      keldar_reductions == 0) {
    std::fprintf(stderr, "the generated inputs met errors: the figures are void\n");
    return 1;
  }
  std::printf("best of %d runs\n", runs);
  report("expr scan", expr_in, expr_scan);
  report("expr parse", expr_in, expr_parse);
  report("keldar scan", keldar_in, keldar_scan);
  report("keldar parse", keldar_in, keldar_parse);
  std::fclose(expr_in.file);
  std::fclose(keldar_in.file);
  return 0;
}
