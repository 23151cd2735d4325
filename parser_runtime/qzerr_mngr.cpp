// Error manager: every message of the runtime at a source position.
//
// A message is counted under its severity (qz_severity: note, warning, error).  A
// printed message shows the source line it is about with a caret line under
// its column, then a header in the mode the driver selected, then the text.
// The echo is built in memory and written to the message stream and to the
// message file, where the text of every echoed message and every note is
// recorded with its position, so that the messages of a parse can be
// replayed in order.  Headers never enter the file.  Mode 4 silences
// everything, counts included.
//
// The message file is the C library's anonymous temporary file, or, where
// none can be made (/tmp read-only or full, no descriptor left), a stream
// on memory: the messages keep their echo and their records either way.
// The temporary comes first since it holds the text outside the process:
// in memory, the text of many messages would add to the run's peak memory
// what the echoes and texts printed add to its output.
//
// Output and time stay in proportion to the input: a long line is echoed as
// an excerpt around the column, and the start of every line already seen is
// indexed, so that no message reads its file from the beginning.
#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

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

// Where the lines of each echoed file begin, so that a message need not
// read its file from the start again: many messages on one long line, or
// on the lines of a long file, cost time in proportion to the file, not to
// its size times the number of messages.  Keyed by the file's name, with
// the file kept open between messages; files do not change while their
// source is parsed, and the indexes are dropped (their files closed)
// whenever a source opens or closes the message file.
struct line_index {
  std::vector<std::int64_t> starts{0}; // offset of line n + 1 at index n
  std::int64_t scanned = 0;            // offsets before this one are indexed
  bool complete = false;               // the end of the file was reached
  FILE *file = nullptr;                // opened for the echo, or none yet
};
static std::unordered_map<std::string, line_index> line_indexes;

static void forget_line_indexes(void) {
  for (auto &entry : line_indexes)
    if (entry.second.file != nullptr) std::fclose(entry.second.file);
  line_indexes.clear();
}

// Indexes STREAM until the start of line LINE + 1 is known or the file ends,
// a block at a time (a line of many megabytes is indexed by a few calls).
static bool index_lines(FILE *stream, line_index &index, std::uint64_t line) {
  if (index.complete || index.starts.size() > line) return true;
  if (std::fseek(stream, index.scanned, SEEK_SET) != 0) return false;
  char block[8192];
  while (index.starts.size() <= line) {
    const std::size_t n = std::fread(block, 1, sizeof block, stream);
    if (n == 0) break;
    const char *p = block, *end = block + n;
    while (index.starts.size() <= line) {
      const char *newline = static_cast<const char *>(std::memchr(p, '\n', (std::size_t)(end - p)));
      if (newline == nullptr) break;
      p = newline + 1;
      index.starts.push_back(index.scanned + (p - block));
    }
    index.scanned += index.starts.size() > line ? p - block : (std::int64_t)n;
  }
  if (index.starts.size() <= line) index.complete = true;
  return true;
}

static void close_message_file(void) {
  if (E.message_file != nullptr) std::fclose(E.message_file);
  E.message_file = nullptr;
  std::free(E.message_text);
  E.message_text = nullptr;
  forget_line_indexes();
}

void qzerr_mngr(QZINT what, ...) {
  va_list args;
  va_start(args, what);
  switch (what) {
  case QZ_ERR_OPEN:
    close_message_file(); // a file left open by an earlier source
    E.message_file = std::tmpfile();
    if (E.message_file != nullptr) {
      fcntl(fileno(E.message_file), F_SETFD, FD_CLOEXEC); // no program started inherits it
    } else {
      E.message_file = open_memstream(&E.message_text, &E.message_size);
      if (E.message_file == nullptr) qz_memory_exhausted(); // its one failure
    }
    E.saved_position = std::ftell(E.message_file);
    E.header_mode = 0;
    break;
  case QZ_ERR_REWIND:
    forget_line_indexes();
    if (E.message_file) std::rewind(E.message_file);
    E.saved_position = E.message_file ? std::ftell(E.message_file) : 0;
    E.saved_count = 0;
    E.header_mode = 0;
    break;
  case QZ_ERR_CLOSE:
    close_message_file();
    if (E.saved_messages) qz_free(E.saved_messages);
    E.saved_messages = nullptr;
    E.saved_count = E.saved_capacity = 0;
    break;
  case QZ_ERR_HEADER_MODE: {
    int mode = va_arg(args, int);
    if (mode == 2 || mode == 3) E.header_format = va_arg(args, const char *);
    E.header_mode = mode;
    break;
  }
  case QZ_ERR_CLEAR_COUNTS:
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

// A line is echoed whole up to ECHO_LINE_MAX characters.  A longer one is
// cut to ECHO_CONTEXT characters on either side of the column, with "..."
// for each part left out, so that every message stays a few hundred bytes
// (a character prints as at most four) however long its line.
static const std::uint64_t ECHO_LINE_MAX = 120;
static const std::uint64_t ECHO_CONTEXT = 50;
static const char ECHO_ELLIPSIS[] = "...";

// The caret line: tabs, then at most 8 blanks, so that the caret stands at
// display column n on tab stops every 8 columns.
static void add_caret_line(std::string &echo, QZINT n) {
  QZINT tabs = n >= 9 ? (n - 1) / 8 : 0;
  echo.append((std::size_t)tabs, '\t');
  echo.append((std::size_t)(n - 8 * tabs), ' ');
  if (E.header_mode == 0) echo += "|\b^\n";
  else if (E.header_mode >= 1 && E.header_mode <= 3) echo += "^\n";
}

// Appends to ECHO line LINE of STREAM, or its excerpt around COLUMN, and
// the caret line under COLUMN; false when the file has no such line.
static bool echo_line(FILE *stream, line_index &index, std::uint64_t line, std::uint64_t column,
                      std::string &echo) {
  if (line == 0 || !index_lines(stream, index, line) || index.starts.size() < line) return false;
  const std::int64_t start = index.starts[line - 1];
  const std::int64_t end = index.starts.size() > line ? index.starts[line] - 1 : index.scanned;
  const std::uint64_t length = (std::uint64_t)(end - start);
  // The characters shown, from..to (0-based, to excluded), around `at`.
  const std::uint64_t at = column == 0 ? length : std::min(column - 1, length);
  std::uint64_t from = 0, to = length;
  if (length > ECHO_LINE_MAX) {
    from = at > ECHO_CONTEXT ? at - ECHO_CONTEXT : 0;
    to = std::min(length, at + ECHO_CONTEXT);
  }
  if (std::fseek(stream, start + (std::int64_t)from, SEEK_SET) != 0) return false;
  QZINT d = 0, n = -1; // display column of the text so far, of the caret
  if (from > 0) {
    echo += ECHO_ELLIPSIS;
    d += (QZINT)std::strlen(ECHO_ELLIPSIS);
  }
  // Character k of the line (from 1) is at column k: the caret stands under
  // the column's character, or right after the line's last one.
  for (std::uint64_t k = from + 1;; k++) {
    if (k == column) n = d;
    if (k > to) break;
    int c = std::getc(stream);
    if (c == EOF || c == '\n') break; // the file was cut meanwhile
    if (c == '\t') {
      echo += '\t';
      d = (d & ~(QZINT)7) + 8;
    } else if (c == '"' || c == '\\') {
      echo += (char)c;
      d += 1;
    } else {
      const char *form = qzc_to_str(c);
      echo += form;
      d += (QZINT)std::strlen(form);
    }
  }
  if (to < length) echo += ECHO_ELLIPSIS;
  echo += '\n';
  add_caret_line(echo, n < 0 ? d + 1 : n);
  return true;
}

// Only a regular file is opened: a FIFO or a device read again for the echo
// would block or never end.
static bool echo_from(const char *name, std::uint64_t line, std::uint64_t column, std::string &echo) {
  if (name == nullptr || *name == 0) return false;
  line_index &index = line_indexes[name];
  if (index.file == nullptr) index.file = qz_open_regular_file(name);
  return index.file != nullptr && echo_line(index.file, index, line, column, echo);
}

// The echo of position P (source line and caret line), from the file it
// names, else from the stream of the current source, left where it was.
static bool echo(qz_source_index p, std::string &echo) {
  if (qz_source_state.relocations) {
    bool outer = qz_include_depth() == 0;
    if (echo_from(outer ? qz_position_file_name(p) : p.file_name,
                  outer ? qz_position_line(p) : p.line, p.column, echo))
      return true;
  }
  if (echo_from(p.file_name, p.line, p.column, echo)) return true;
  FILE *input = qz_source_state.input;
  if (p.file_name != nullptr && p.file_name == qz_source_state.current_position.file_name &&
      input != nullptr && !isatty(fileno(input))) {
    long offset = std::ftell(input);
    if (offset < 0) return false;
    bool done = echo_line(input, line_indexes[p.file_name], p.line, p.column, echo);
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

// Writes the formatted text after what the message file holds so far.
static void record(QZINT severity, qz_source_index p, const char *format, va_list args) {
  std::vfprintf(E.message_file, format, args);
  save_message(severity, p);
}

static void count(QZINT severity) {
  if (severity < 0 || severity >= QZSEVERITIES) qz_internal_error("qzerr_mngr", "qz_message");
  E.counts[severity] += 1;
}

void qz_message(qz_source_index position, QZINT severity, const char *format, ...) {
  if (E.header_mode == 4) return;
  count(severity);
  va_list args;
  va_start(args, format);
  if (severity == QZ_SEVERITY_NOTE) {
    if (E.message_file) record(severity, position, format, args);
    va_end(args);
    return;
  }
  FILE *out = qz_err();
  std::string shown;
  if (E.message_file != nullptr && echo(position, shown)) {
    // The echo goes to the message file, and after an empty line to the
    // message stream; the text follows it in the file.
    std::fwrite(shown.data(), 1, shown.size(), E.message_file);
    std::fputc('\n', out);
    std::fwrite(shown.data(), 1, shown.size(), out);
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
  if (severity > QZ_SEVERITY_NOTE) {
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
