// Scanner recovery slot of the runtime.  This version tries no correction
// models yet: in a state that reads ahead the read-ahead moves on; otherwise
// an invalid character is deleted with an error, and at the end of the
// input scanning stops with an error.
#include "parser_runtime/qz_internal.h"
#include "parser_runtime/qz_tables.h"

static const char *printable(const qz_scanner_tables &b, qz_char c) {
  if (c == -1) return b.global_messages[4];
  if (c == '\n') return b.global_messages[3];
  return qzc_to_str(c);
}

QZINT qzsrecovery(QZINT what, QZINT state, QZINT *class_cell) {
  if (what == -10) return 1;
  if (what != -5) qz_out_of_date("qzsrecovery");
  const qz_tables *t = qz_scanner_state.tables;
  const qz_scanner_tables &b = t->scanner_tables;
  qz_source_state_t &src = qz_source_state;
  if (b.transition_rows[state][1] != 0) {
    if (src.current_char == -1) {
      *class_cell = 2;
      return 0;
    }
    qz_char next = qz_lookahead_next();
    *class_cell = b.char_classes[next];
    return next != -1;
  }
  const char *title = t->severity_titles[2];
  int severity = (unsigned char)title[0];
  if (src.current_char == -1) {
    qz_message(src.current_position, severity, b.global_messages[5], title + 1);
    return 0;
  }
  qz_message(src.current_position, severity, b.global_messages[1], title + 1,
             printable(b, src.current_char));
  qz_char previous = src.previous_char;
  qz_next_char();
  src.previous_char = previous; // the deleted character never counts as previous
  *class_cell = b.char_classes[src.current_char];
  return 1;
}
