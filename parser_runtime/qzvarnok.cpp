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
    A(-3);
    P(-3);
    SA(-3);
    PA(-3);
    SEM(-3);
  }
  void close() const {
    SEM(-10);
    PA(-10);
    SA(-10);
    P(-10);
    A(-10);
  }
};
} // namespace

void varnok(QZINT what, const qz_tables *tables, ...) {
  slots g{tables};
  va_list args;
  va_start(args, tables);
  switch (what) {
  case -4:
    include_manager_on = va_arg(args, int) != 0;
    qzopentty();
    qzstr_mngr(-2, nullptr);
    g.P(-2);
    g.open();
    g.INC(-3);
    break;
  case -2: {
    FILE *file = va_arg(args, FILE *);
    const char *path = va_arg(args, const char *);
    qzsrc_mngr(-4, file, path);
    g.INC(-4);
    qzerr_mngr(-2);
    break;
  }
  case -5:
    g.A(-4);
    g.P(-4);
    g.SA(-4);
    g.PA(-4);
    g.SEM(-4);
    g.P(-5);
    g.SEM(-8);
    g.PA(-8);
    g.SA(-8);
    g.P(-8);
    g.A(-8);
    g.SEM(-9);
    break;
  case -3: g.open(); break;
  case -10: g.close(); break;
  case -8: {
    bool free_global = va_arg(args, int) != 0;
    g.close();
    g.P(-11);
    g.INC(-10);
    if (free_global) qzstr_mngr(-11, nullptr);
    break;
  }
  default:
    va_end(args);
    qz_out_of_date("varnok");
  }
  va_end(args);
}
