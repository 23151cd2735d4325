// Top entry of the runtime: drives the analysers of a tables record, the
// grammar's slots and the managers in a fixed order for each what code.
// The grammar's slots receive (what, tables address as an integer); the
// scanner-actions slot is driven only when the scanner block says the
// grammar has scanner actions, the include manager only when it was
// switched on at -4.
#include <cstdarg>
#include <cstdint>

#include "parser_runtime/qz_internal.h"
#include "parser_runtime/qz_tables.h"

static bool include_manager_on = false;

namespace {
struct slots {
  const qz_tables *t;
  QZINT address() const { return (QZINT)(std::intptr_t)t; }
  void A(QZINT what) const { t->scanner_entry(what, t); }
  QZINT P(QZINT what) const { return t->parser_entry(what, t); }
  void SA(QZINT what) const {
    if (t->scanner_tables.flags[QZ_HAS_SCANNER_ACTIONS] && t->scanner_tables.scanner_actions)
      t->scanner_tables.scanner_actions(what, address());
  }
  void PA(QZINT what) const {
    if (t->parser_tables.parser_actions) t->parser_tables.parser_actions(what, address());
  }
  void SEM(QZINT what) const {
    if (t->parser_tables.semantic_actions) t->parser_tables.semantic_actions(what, address());
  }
  void INC(QZINT what) const {
    if (include_manager_on) qzincl_mngr(what);
  }
  void open() const {
    A(QZ_OPEN);
    P(QZ_OPEN);
    SA(QZ_OPEN);
    PA(QZ_OPEN);
    SEM(QZ_OPEN);
  }
  void close() const {
    SEM(QZ_CLOSE);
    PA(QZ_CLOSE);
    SA(QZ_CLOSE);
    P(QZ_CLOSE);
    A(QZ_CLOSE);
  }
};
} // namespace

void varnok(QZINT what, const qz_tables *tables, ...) {
  slots g{tables};
  va_list args;
  va_start(args, tables);
  switch (what) {
  case QZ_VARNOK_OPEN:
    include_manager_on = va_arg(args, int) != 0;
    qzopentty();
    qzstr_mngr(QZ_STR_INIT_GLOBAL, nullptr);
    g.P(QZ_ALLOCATE);
    g.open();
    g.INC(QZ_INCL_ALLOCATE);
    break;
  case QZ_VARNOK_START_SOURCE: {
    FILE *file = va_arg(args, FILE *);
    const char *path = va_arg(args, const char *);
    qzsrc_mngr(QZ_SRC_START, file, path);
    g.INC(QZ_INCL_RESET);
    qzerr_mngr(QZ_ERR_OPEN);
    break;
  }
  case QZ_VARNOK_PARSE:
    g.A(QZ_START);
    g.P(QZ_START);
    g.SA(QZ_START);
    g.PA(QZ_START);
    g.SEM(QZ_START);
    g.P(QZ_RUN);
    g.SEM(QZ_FINISH);
    g.PA(QZ_FINISH);
    g.SA(QZ_FINISH);
    g.P(QZ_FINISH);
    g.A(QZ_FINISH);
    g.SEM(QZ_AFTER_PARSE);
    break;
  case QZ_VARNOK_REOPEN: g.open(); break;
  case QZ_VARNOK_CLOSE: g.close(); break;
  case QZ_VARNOK_END: {
    bool free_global = va_arg(args, int) != 0;
    g.close();
    g.P(QZ_FREE);
    g.INC(QZ_INCL_FREE);
    if (free_global) qzstr_mngr(QZ_STR_RELEASE_GLOBAL, nullptr);
    break;
  }
  default:
    va_end(args);
    qz_out_of_date("varnok");
  }
  va_end(args);
}
