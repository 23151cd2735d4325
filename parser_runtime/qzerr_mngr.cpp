// Error manager: every message of the runtime at a source position.
//
// A message is counted under its severity (0 note, 1 warning, 2 error).  A
// printed message shows the source line it is about with a caret line under
// its column, then a header in the mode the driver selected, then the text.
// The echo is produced into the temporary message file and copied from
// there to the message stream; the text of every echoed message and every
// note is recorded in that file with its position, so that the messages of
// a parse can be replayed in order.  Headers never enter the file.  Mode 4
// silences everything, counts included.
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <unistd.h>

#include "parser_runtime/qz_internal.h"

qz_error_state_t qz_error_state;

static qz_error_state_t &E = qz_error_state;

void qz_internal_error(const char *name, const char *action) {
  std::fprintf(qz_err(), "\nInternal system ERROR in \"%s\" during \"%s\".%c\n", name, action, ' ');
  qzexit(3);
}

void qz_system_error(const char *text) {
  std::fprintf(qz_err(), "%s: %s.\n", text, std::strerror(errno));
}

static void close_message_file(void) {
  if (E.message_file != nullptr) std::fclose(E.message_file);
  E.message_file = nullptr;
}

void qzerr_mngr(QZINT what, ...) {
  va_list args;
  va_start(args, what);
  switch (what) {
  case -2:
    close_message_file(); // a file left open by an earlier source
    E.message_file = std::tmpfile();
    E.saved_position = E.message_file ? std::ftell(E.message_file) : 0;
    E.header_mode = 0;
    break;
  case -4:
    if (E.message_file) std::rewind(E.message_file);
    E.saved_position = E.message_file ? std::ftell(E.message_file) : 0;
    E.saved_count = 0;
    E.header_mode = 0;
    break;
  case -11:
    close_message_file();
    if (E.saved_messages) qz_free(E.saved_messages);
    E.saved_messages = nullptr;
    E.saved_count = E.saved_capacity = 0;
    break;
  case -16: {
    int mode = va_arg(args, int);
    if (mode == 2 || mode == 3) E.header_format = va_arg(args, const char *);
    E.header_mode = mode;
    break;
  }
  case -17:
    for (auto &count : E.counts) count = 0;
    break;
  default: break;
  }
  va_end(args);
}

// The file name and line under which a position is reported.
static const char *reported_name(qz_source_index p) {
  const char *name = (qz_source_state.relocations && qz_include_depth() == 0)
                         ? qz_position_file_name(p)
                         : p.file_name;
  return name ? name : "";
}
static std::uint64_t reported_line(qz_source_index p) {
  return (qz_source_state.relocations && qz_include_depth() == 0) ? qz_position_line(p) : p.line;
}

static void print_header(FILE *out, qz_source_index p) {
  const char *name = reported_name(p);
  unsigned long line = (unsigned long)reported_line(p);
  switch (E.header_mode) {
  case 0: std::fprintf(out, "%s, line %lu: column %lu: ", name, line, (unsigned long)p.column); break;
  case 1: {
    // The name is shown up to its last dot; it is not modified.
    const char *dot = std::strrchr(name, '.');
    if (*name == 0) std::fprintf(out, "[%lu] ", line);
    else std::fprintf(out, "[%.*s:%lu] ", (int)(dot ? dot - name : (long)std::strlen(name)), name, line);
    break;
  }
  case 2:
    if (E.header_format) std::fputs(E.header_format, out);
    break;
  case 3:
    if (E.header_format) std::fprintf(out, E.header_format, name, line, (unsigned long)p.column);
    break;
  default: break;
  }
}

static void write_caret_line(QZINT n) {
  FILE *f = E.message_file;
  QZINT tabs = n >= 9 ? (n - 1) / 8 : 0;
  for (QZINT i = 0; i < tabs; i++) std::fputc('\t', f);
  for (QZINT i = 0; i < n - 8 * tabs; i++) std::fputc(' ', f);
  if (E.header_mode == 0) std::fputs("|\b^\n", f);
  else if (E.header_mode >= 1 && E.header_mode <= 3) std::fputs("^\n", f);
}

bool qz_echo_source_line(FILE *stream, std::uint64_t line, std::uint64_t column) {
  if (line == 0 || isatty(fileno(stream))) return false;
  if (std::fseek(stream, 0, SEEK_SET) != 0) return false;
  for (std::uint64_t l = 1; l < line; l++) {
    int c;
    while ((c = std::getc(stream)) != '\n')
      if (c == EOF) return false;
  }
  if (E.message_file == nullptr) return false;
  if (E.header_mode == 4) return true;
  FILE *f = E.message_file;
  std::fseek(f, 0, SEEK_END);
  QZINT d = 0, n = -1;
  for (std::uint64_t k = 1;; k++) {
    if (k == column) n = d;
    int c = std::getc(stream);
    if (c == EOF || c == '\n') break;
    if (c == '\t') {
      std::fputc('\t', f);
      d = (d & ~(QZINT)7) + 8;
    } else if (c == '"' || c == '\\') {
      std::fputc(c, f);
      d += 1;
    } else {
      const char *form = qzc_to_str(c);
      std::fputs(form, f);
      d += (QZINT)std::strlen(form);
    }
  }
  std::fputc('\n', f);
  if (n < 0) n = d + 1;
  write_caret_line(n);
  return true;
}

static bool echo_from(const char *name, std::uint64_t line, std::uint64_t column) {
  if (name == nullptr || *name == 0) return false;
  FILE *f = std::fopen(name, "r");
  if (f == nullptr) return false;
  bool done = qz_echo_source_line(f, line, column);
  std::fclose(f);
  return done;
}

static bool echo(qz_source_index p) {
  if (qz_source_state.relocations) {
    bool outer = qz_include_depth() == 0;
    if (echo_from(outer ? qz_position_file_name(p) : p.file_name,
                  outer ? qz_position_line(p) : p.line, p.column))
      return true;
  }
  if (echo_from(p.file_name, p.line, p.column)) return true;
  FILE *input = qz_source_state.input;
  if (p.file_name != nullptr && p.file_name == qz_source_state.current_position.file_name &&
      input != nullptr) {
    long offset = std::ftell(input);
    if (offset < 0) return false;
    bool done = qz_echo_source_line(input, p.line, p.column);
    std::fseek(input, offset, SEEK_SET);
    return done;
  }
  return false;
}

static void save_message(QZINT severity, qz_source_index p) {
  const char *name = p.file_name;
  QZINT file_index = 0;
  if (name != nullptr && qz_global_string_table.buckets != nullptr)
    file_index = qz_string_save(&qz_global_string_table, name, (QZINT)std::strlen(name));
  std::fputc('\n', E.message_file);
  std::fflush(E.message_file);
  std::int64_t end = std::ftell(E.message_file);
  std::int64_t start = E.saved_position;
  E.saved_position = end;
  if (E.saved_count == E.saved_capacity) {
    E.saved_capacity = E.saved_capacity ? 2 * E.saved_capacity : 2;
    E.saved_messages = static_cast<qz_saved_message *>(
        qz_realloc(E.saved_messages, (std::size_t)E.saved_capacity * sizeof(qz_saved_message)));
  }
  E.saved_messages[E.saved_count++] = {file_index, p.line, p.column, start, end, (std::int32_t)severity};
}

static void record(QZINT severity, qz_source_index p, const char *format, va_list args) {
  std::fseek(E.message_file, 0, SEEK_END);
  std::vfprintf(E.message_file, format, args);
  save_message(severity, p);
}

static void count(QZINT severity) {
  if (severity < 0 || severity >= QZSEVERITIES) qz_internal_error("qzerr_mngr", "qz_message");
  E.counts[severity] += 1;
}

// Copies the echo just written (from saved_position to the end of the
// message file) to the message stream, after an empty line.
static bool show_echo(FILE *out) {
  FILE *f = E.message_file;
  if (std::fseek(f, E.saved_position, SEEK_SET) != 0) return false;
  std::fputc('\n', out);
  int c;
  while ((c = std::getc(f)) != EOF) std::fputc(c, out);
  std::fseek(f, 0, SEEK_END);
  return true;
}

void qz_message(qz_source_index position, QZINT severity, const char *format, ...) {
  if (E.header_mode == 4) return;
  count(severity);
  va_list args;
  va_start(args, format);
  if (severity == 0) {
    if (E.message_file) record(severity, position, format, args);
    va_end(args);
    return;
  }
  FILE *out = qz_err();
  if (echo(position) && show_echo(out)) {
    va_list copy;
    va_copy(copy, args);
    record(severity, position, format, copy);
    va_end(copy);
  }
  print_header(out, position);
  std::vfprintf(out, format, args);
  std::fputc('\n', out);
  va_end(args);
}

// Messages about a whole file: the severity is the byte in front of the
// first argument, which is the text of a severity title.
static void file_message(const char *file_name, std::uint64_t place, const char *format, va_list args) {
  va_list peek;
  va_copy(peek, args);
  const char *title = va_arg(peek, const char *);
  va_end(peek);
  int severity = (unsigned char)title[-1];
  if (!(0 <= severity && severity < QZSEVERITIES))
    qz_internal_error("qzerr_mngr", "(0 <= severity) && (severity < QZSEVERITIES)");
  E.counts[severity] += 1;
  if (E.message_file) {
    va_list copy;
    va_copy(copy, args);
    record(severity, {file_name, place, place}, format, copy);
    va_end(copy);
  }
  if (severity > 0) {
    FILE *out = qz_err();
    std::fprintf(out, "%s: ", file_name ? file_name : "\"\"");
    std::vfprintf(out, format, args);
    std::fputc('\n', out);
  }
}

void qzhmsg(const char *file_name, const char *format, ...) {
  va_list args;
  va_start(args, format);
  file_message(file_name, 0, format, args);
  va_end(args);
}

void qztmsg(const char *file_name, const char *format, ...) {
  va_list args;
  va_start(args, format);
  file_message(file_name, UINT64_MAX, format, args);
  va_end(args);
}

bool qz_saved_message_before(QZINT a, QZINT b) {
  const qz_saved_message &x = E.saved_messages[a], &y = E.saved_messages[b];
  if (x.file_index != y.file_index) return x.file_index < y.file_index;
  if (x.line != y.line) return x.line < y.line;
  if (x.column != y.column) return x.column < y.column;
  return x.start < y.start;
}

void qz_sort_saved_messages(void) {
  QZINT n = E.saved_count;
  if (n < 2) return;
  E.saved_messages = static_cast<qz_saved_message *>(
      qz_realloc(E.saved_messages, (std::size_t)n * sizeof(qz_saved_message)));
  E.saved_capacity = n;
  QZINT *order = static_cast<QZINT *>(qz_malloc((std::size_t)n * sizeof(QZINT)));
  for (QZINT i = 0; i < n; i++) order[i] = i;
  sort_by_tree(order, 0, n - 1, qz_saved_message_before);
  // Position i receives record order[i]; follow each cycle once.
  for (QZINT i = 0; i < n; i++) {
    if (order[i] < 0 || order[i] == i) continue;
    qz_saved_message held = E.saved_messages[i];
    QZINT j = i;
    while (order[j] != i) {
      QZINT from = order[j];
      E.saved_messages[j] = E.saved_messages[from];
      order[j] = -1;
      j = from;
    }
    E.saved_messages[j] = held;
    order[j] = -1;
  }
  qz_free(order);
}
