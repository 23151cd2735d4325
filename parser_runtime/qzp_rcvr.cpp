// Parser recovery slot of the runtime.  This version has no correction
// models yet: an error is reported at the error token and the parse stops,
// so that a parse always ends.
#include "parser_runtime/qz_internal.h"
#include "parser_runtime/qz_tables.h"

QZINT qzprecovery(QZINT what, std::int16_t *, QZINT) {
  switch (what) {
  case -3:
  case -10: return 1;
  case -5: {
    const char *title = qz_parser_state.tables->severity_titles[2];
    qz_message(qz_get_token(qz_token_state.current)->position, (unsigned char)title[0],
               "error: impossible recovery from syntax error", title + 1);
    return 0;
  }
  case -7: qz_internal_error("qzp_rcvr", "look-ahead correction");
  default: qz_out_of_date("qzprecovery");
  }
}
