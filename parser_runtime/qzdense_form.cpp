// Writes a dense form (qz_dense_tables.h) as C++ source, for a program that
// compiles the parser's dense tables in as constant data.
#include <cinttypes>

#include "parser_runtime/qz_dense_tables.h"

// `count` entries as the initialiser of a constant array NAME, or nothing
// and "nullptr" as the array's address when there are none.
static const char *write_entries(std::FILE *out, const char *name, const std::uint32_t *entries, QZINT count) {
  if (count <= 0) return "nullptr";
  std::fprintf(out, "const std::uint32_t %s[] = {", name);
  for (QZINT i = 0; i < count; i++)
    std::fprintf(out, "%s0x%08" PRIx32 ",", i % 10 == 0 ? "\n  " : " ", entries[i]);
  std::fprintf(out, "\n};\n");
  return name;
}

static const char *write_chains(std::FILE *out, const qz_unit_chain *chains, QZINT count) {
  if (count <= 0) return "nullptr";
  std::fprintf(out, "const qz_unit_chain CHAINS[] = {\n");
  for (QZINT i = 0; i < count; i++) {
    const qz_unit_chain &c = chains[i];
    std::fprintf(out, "  {0x%08" PRIx32 ", %d, {", c.next, (int)c.count);
    for (int k = 0; k < QZ_UNIT_CHAIN_CODES; k++) std::fprintf(out, "%s%d", k ? ", " : "", (int)c.codes[k]);
    std::fprintf(out, "}},\n");
  }
  std::fprintf(out, "};\n");
  return "CHAINS";
}

void qz_write_dense_form(std::FILE *out, const qz_dense_form &form, const char *tables_name, const char *form_name) {
  const bool usable = form.usable;
  std::fprintf(out,
               "// The parser's dense tables of the tables record %s, made at build time\n"
               "// by the parser runtime's own code; do not edit.\n"
               "#include \"parser_runtime/qz_dense_tables.h\"\n\n"
               "extern const qz_tables %s;\n"
               "extern const qz_dense_form %s;\n\n"
               "namespace {\n\n",
               tables_name, tables_name, form_name);
  const char *terminals = write_entries(out, "TERMINAL_ENTRIES", form.terminal_entries,
                                        usable ? form.states * form.terminal_columns : 0);
  const char *gotos =
      write_entries(out, "GOTO_ENTRIES", form.goto_entries, usable ? form.goto_states * form.goto_columns : 0);
  const char *chains = write_chains(out, form.chains, usable ? form.chain_count : 0);
  std::fprintf(out,
               "\n} // namespace\n\n"
               "const qz_dense_form %s = {\n"
               "  &%s, %s,\n"
               "  %" PRId64 ", %" PRId64 ", %" PRId64 ", %" PRId64 ",\n"
               "  %s, %s, %s, %" PRId64 ",\n"
               "};\n",
               form_name, tables_name, usable ? "true" : "false", usable ? (std::int64_t)form.states : 0,
               usable ? (std::int64_t)form.terminal_columns : 0, usable ? (std::int64_t)form.goto_states : 0,
               usable ? (std::int64_t)form.goto_columns : 0, terminals, gotos, chains,
               usable ? (std::int64_t)form.chain_count : 0);
}
