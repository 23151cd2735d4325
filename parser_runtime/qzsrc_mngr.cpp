// Source manager: the characters of the current source, one at a time, with
// their positions.  A source is an open file or a text in memory.  Look-ahead
// and pushed-back text live in one buffer of characters and positions; while
// `reading_buffer` is set the current character and the following ones come
// from it.  A small static buffer pair serves the common case of a short
// look-ahead; a source that needs more, or finds the pair taken by a
// suspended source, uses heap arrays.  Relocation records renumber lines.
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "parser_runtime/qz_internal.h"

qz_source_state_t qz_source_state;

static const QZINT static_size = 8;
static const std::size_t file_block = 32768;
static qz_char static_chars[static_size];
static qz_source_index static_positions[static_size];
static bool static_in_use = false;

static qz_source_state_t &S = qz_source_state;

static bool holds_static_pair(void) { return S.buffer == static_chars; }

static void release_buffer(qz_source_state_t &s) {
  if (s.buffer == nullptr) return;
  if (s.buffer == static_chars) {
    static_in_use = false;
  } else {
    qz_free(s.buffer);
    qz_free(s.buffer_positions);
  }
  s.buffer = nullptr;
  s.buffer_positions = nullptr;
  s.buffer_size = 0;
}

// Gives the buffer `size` entries, keeping the first `keep` ones.  Leaving the
// static pair frees it for other sources.
static void resize_buffer(QZINT size, QZINT keep) {
  if (S.buffer != nullptr && !holds_static_pair()) {
    S.buffer = static_cast<qz_char *>(qz_realloc(S.buffer, (std::size_t)size * sizeof(qz_char)));
    S.buffer_positions = static_cast<qz_source_index *>(
        qz_realloc(S.buffer_positions, (std::size_t)size * sizeof(qz_source_index)));
  } else {
    qz_char *chars = static_cast<qz_char *>(qz_malloc((std::size_t)size * sizeof(qz_char)));
    qz_source_index *positions =
        static_cast<qz_source_index *>(qz_malloc((std::size_t)size * sizeof(qz_source_index)));
    if (S.buffer != nullptr && keep > 0) {
      std::memcpy(chars, S.buffer, (std::size_t)keep * sizeof(qz_char));
      std::memcpy(positions, S.buffer_positions, (std::size_t)keep * sizeof(qz_source_index));
    }
    if (holds_static_pair()) static_in_use = false;
    S.buffer = chars;
    S.buffer_positions = positions;
  }
  S.buffer_size = size;
}

// A fresh buffer of at least `size` entries: the static pair when it fits
// and is free, else heap arrays.
static void take_buffer(QZINT size) {
  if (size <= static_size && !static_in_use) {
    static_in_use = true;
    S.buffer = static_chars;
    S.buffer_positions = static_positions;
    S.buffer_size = static_size;
  } else {
    S.buffer = nullptr;
    resize_buffer(size, 0);
  }
}

// Keeps inline_end to its rule (see varnok.h) after reading_buffer, the
// input or the block changed.
static void sync_inline_end(void) {
  S.inline_end = !S.reading_buffer && S.input != nullptr ? S.file_end : S.file_bytes;
}

// Reads the next block of the file; false at its end.  Blocks keep the
// stream's offset just past the bytes taken, so a message's echo of a source
// line, which reads the stream and seeks back, leaves them as they were.
static bool read_block(void) {
  if (S.file_bytes == nullptr) S.file_bytes = static_cast<unsigned char *>(qz_malloc(file_block));
  const std::size_t n = std::fread(S.file_bytes, 1, file_block, S.input);
  S.file_next = S.file_bytes;
  S.file_end = S.file_bytes + n;
  sync_inline_end();
  return n > 0;
}

static qz_char raw_char(void) {
  if (S.input != nullptr) {
    if (S.file_next == S.file_end && !read_block()) return -1;
    return *S.file_next++;
  }
  if (S.string_text == nullptr) return -1;
  unsigned char c = (unsigned char)S.string_text[S.string_index + 1];
  if (c == 0) return -1;
  S.string_index += 1;
  return (qz_char)c;
}

static void start_source(FILE *input, const char *name) {
  S.input = input;
  S.current_position = {input ? name : "<string>", 0, 0};
  S.current_char = '\n';
  S.previous_char = -1;
  S.buffer = nullptr;
  S.buffer_positions = nullptr;
  S.buffer_size = S.buffer_top = S.buffer_index = S.lookahead_index = 0;
  S.reading_buffer = false;
  S.string_text = input ? nullptr : name;
  S.string_index = -1;
  S.relocations = nullptr;
  S.file_bytes = nullptr;
  S.file_next = S.file_end = nullptr;
  sync_inline_end();
}

static void free_relocations(qz_source_state_t &s) {
  while (s.relocations != nullptr) {
    qz_relocation *older = s.relocations->next;
    std::free(s.relocations->file_name);
    std::free(s.relocations);
    s.relocations = older;
  }
}

// Frees what source S holds: its look-ahead buffer, its relocation records
// and its block of the file.
static void release_source(qz_source_state_t &s) {
  release_buffer(s);
  s.reading_buffer = false;
  free_relocations(s);
  if (s.file_bytes != nullptr) qz_free(s.file_bytes);
  s.file_bytes = nullptr;
  s.file_next = s.file_end = nullptr;
}

// Relocation records are optional: one that cannot be allocated is simply
// not pushed, so they use the C library directly.
static void push_relocation(const char *file_name, std::int64_t offset_or_line, bool absolute) {
  qz_relocation *r = static_cast<qz_relocation *>(std::malloc(sizeof(qz_relocation)));
  if (r == nullptr) return;
  r->from_line = qz_scanner_state.token_position.line;
  r->file_name = file_name ? strdup(file_name) : nullptr;
  if (r->file_name == nullptr && S.current_position.file_name)
    r->file_name = strdup(S.current_position.file_name);
  if (r->file_name == nullptr) {
    std::free(r);
    return;
  }
  r->line_offset = absolute ? offset_or_line - (std::int64_t)r->from_line : offset_or_line;
  r->next = S.relocations;
  S.relocations = r;
}

void qzsrc_mngr(QZINT what, ...) {
  va_list args;
  va_start(args, what);
  switch (what) {
  case QZ_SRC_START: {
    FILE *input = va_arg(args, FILE *);
    const char *name = va_arg(args, const char *);
    start_source(input, name);
    break;
  }
  case QZ_SRC_RELEASE:
    release_source(S);
    sync_inline_end();
    break;
  case QZ_SRC_RELOCATE_BY:
  case QZ_SRC_RELOCATE_TO: {
    const char *name = va_arg(args, const char *);
    QZINT value = va_arg(args, QZINT);
    push_relocation(name, value, what == QZ_SRC_RELOCATE_TO);
    break;
  }
  default: break;
  }
  va_end(args);
}

void qz_release_suspended_source(qz_source_state_t &state) { release_source(state); }

qz_char qz_next_char_general(void) {
  S.previous_char = S.current_char;
  if (S.reading_buffer) {
    if (S.buffer_index < S.buffer_top) {
      S.buffer_index += 1;
      S.current_position = S.buffer_positions[S.buffer_index];
      S.current_char = S.buffer[S.buffer_index];
      return S.current_char;
    }
    S.reading_buffer = false;
    sync_inline_end();
  }
  qz_advance_position(S.current_position, S.previous_char);
  S.current_char = raw_char();
  return S.current_char;
}

// Moves the entries from the current one on to the start of the buffer:
// those before it are never read again (a character given back takes the
// place of the one before the current index without reading it).
static void drop_consumed_entries(void) {
  const QZINT from = S.buffer_index;
  const QZINT kept = S.buffer_top - from + 1;
  std::memmove(S.buffer, S.buffer + from, (std::size_t)kept * sizeof(qz_char));
  std::memmove(S.buffer_positions, S.buffer_positions + from, (std::size_t)kept * sizeof(qz_source_index));
  S.buffer_index -= from;
  S.buffer_top -= from;
  S.lookahead_index -= from;
}

qz_char qz_lookahead_next(void) {
  QZINT i = S.lookahead_index;
  if (i >= S.buffer_top) {
    // A buffer read on while it is looked further into stays as long as
    // what is looked ahead of the current character: it drops what was
    // consumed rather than grow when that is most of it.
    if (S.reading_buffer && S.buffer_top + 1 >= S.buffer_size && S.buffer_index >= S.buffer_size / 2)
      drop_consumed_entries();
    i = S.buffer_top;
    S.buffer_top += 1;
    if (S.buffer_top >= S.buffer_size) resize_buffer(2 * S.buffer_size, S.buffer_top);
    S.buffer_positions[S.buffer_top] = S.buffer_positions[i];
    qz_advance_position(S.buffer_positions[S.buffer_top], S.buffer[i]);
    S.buffer[S.buffer_top] = raw_char();
  }
  S.lookahead_index = i + 1;
  return S.buffer[i + 1];
}

qz_char qz_lookahead_first(void) {
  if (S.reading_buffer) {
    S.lookahead_index = S.buffer_index;
  } else {
    if (S.buffer == nullptr) take_buffer(static_size);
    S.buffer[0] = S.current_char;
    S.buffer_positions[0] = S.current_position;
    S.buffer_top = S.buffer_index = S.lookahead_index = 0;
    S.reading_buffer = true;
    sync_inline_end();
  }
  return qz_lookahead_next();
}

// Whether the characters after the current one in the look-ahead buffer,
// if it is being read, are all x.
static bool buffer_holds_only(qz_char x) {
  if (!S.reading_buffer) return true;
  for (QZINT i = S.buffer_index + 1; i <= S.buffer_top; i++)
    if (S.buffer[i] != x) return false;
  return true;
}

// qz_pass_repeated on a file for a byte x other than a newline, at one step
// a block: the run of x from the current character on is counted through
// the look-ahead buffer and the file's bytes, which it consumes up to the
// first other byte; the buffer then holds the run's characters from the new
// current one on, the column having moved by the number passed.
static QZINT pass_repeated_in_file(qz_char x, QZINT distance, qz_source_index *last) {
  QZINT run = S.reading_buffer ? S.buffer_top - S.buffer_index + 1 : 1;
  const unsigned char byte = (unsigned char)x;
  for (;;) {
    if (S.file_next == S.file_end && !read_block()) break;
    const unsigned char *p = S.file_next;
    while (p < S.file_end && *p == byte) p++;
    run += p - S.file_next;
    S.file_next = p;
    if (p < S.file_end) break;
  }
  const QZINT passed = run > distance ? run - distance : 0;
  const QZINT kept = run - passed; // the new current character and those after it
  qz_source_index at = S.current_position;
  if (passed > 0) {
    *last = at;
    last->column += (std::uint64_t)passed - 1;
    at.column += (std::uint64_t)passed;
    S.previous_char = x;
  }
  if (S.buffer == nullptr) take_buffer(kept + 1);
  else if (S.buffer_size < kept + 1) resize_buffer(kept + 1, 0);
  for (QZINT k = 0; k < kept; k++) {
    S.buffer[k] = x;
    S.buffer_positions[k] = at;
    S.buffer_positions[k].column += (std::uint64_t)k;
  }
  S.buffer_index = S.lookahead_index = 0;
  S.buffer_top = kept - 1;
  S.reading_buffer = true;
  sync_inline_end();
  S.current_char = x;
  S.current_position = at;
  return passed;
}

QZINT qz_pass_repeated(qz_char x, QZINT distance, qz_source_index *last) {
  if (S.current_char != x || distance < 1) return 0;
  if (S.input != nullptr && x >= 0 && x <= 255 && x != '\n' && buffer_holds_only(x))
    return pass_repeated_in_file(x, distance, last);
  if (!S.reading_buffer) qz_lookahead_first();
  QZINT passed = 0;
  QZINT ahead = 0; // characters after the current one known to be x
  for (;;) {
    while (ahead < distance) {
      S.lookahead_index = S.buffer_index + ahead;
      if (qz_lookahead_next() != x) {
        S.lookahead_index = S.buffer_index;
        return passed;
      }
      ahead += 1;
    }
    *last = S.current_position;
    S.previous_char = S.current_char;
    S.buffer_index += 1;
    S.current_position = S.buffer_positions[S.buffer_index];
    S.current_char = S.buffer[S.buffer_index];
    ahead -= 1;
    passed += 1;
  }
}

void qz_lookahead_back(QZINT n) {
  S.lookahead_index -= n;
  if (S.lookahead_index < S.buffer_index) S.lookahead_index = S.buffer_index;
}

void qz_unget_char(qz_char c) {
  if (!S.reading_buffer) qz_internal_error("qzsrc_mngr", "qz_unget_char");
  S.buffer_index -= 1;
  S.current_char = c;
}

void qz_push_text(qz_char previous, const char *text, QZINT n, qz_source_index position) {
  if (S.reading_buffer) {
    QZINT needed = S.buffer_top + n - S.buffer_index + 1;
    if (S.buffer_size < needed) resize_buffer(needed, S.buffer_top + 1);
    if (S.buffer_index < n) {
      QZINT pending = S.buffer_top - S.buffer_index;
      QZINT to = S.buffer_size - pending;
      std::memmove(S.buffer + to, S.buffer + S.buffer_index + 1, (std::size_t)pending * sizeof(qz_char));
      std::memmove(S.buffer_positions + to, S.buffer_positions + S.buffer_index + 1,
                   (std::size_t)pending * sizeof(qz_source_index));
      S.buffer_top = S.buffer_size - 1;
      S.buffer_index = S.buffer_top - pending;
    }
  } else {
    if (S.buffer == nullptr || S.buffer_size <= n) {
      release_buffer(S);
      take_buffer(n + 1);
    }
    S.buffer_top = n;
    S.buffer_index = n;
    S.reading_buffer = true;
    sync_inline_end();
  }
  S.buffer[S.buffer_index] = S.current_char;
  S.buffer_positions[S.buffer_index] = S.current_position;
  S.buffer_index -= n;
  qz_source_index p = position;
  for (QZINT k = 0; k < n; k++) {
    qz_char c = (qz_char)(signed char)text[k];
    S.buffer[S.buffer_index + k] = c;
    S.buffer_positions[S.buffer_index + k] = p;
    qz_advance_position(p, c);
  }
  S.previous_char = previous;
  S.current_char = S.buffer[S.buffer_index];
  S.current_position = S.buffer_positions[S.buffer_index];
}

static const qz_relocation *relocation_of(qz_source_index position) {
  for (const qz_relocation *r = S.relocations; r != nullptr; r = r->next)
    if (r->from_line <= position.line) return r;
  return nullptr;
}

const char *qz_position_file_name(qz_source_index position) {
  const qz_relocation *r = relocation_of(position);
  return r ? r->file_name : position.file_name;
}

std::uint64_t qz_position_line(qz_source_index position) {
  const qz_relocation *r = relocation_of(position);
  return r ? (std::uint64_t)((std::int64_t)position.line + r->line_offset) : position.line;
}

FILE *qz_open_regular_file(const char *path) {
  // Looked at before it is opened, so that opening it does nothing: a
  // device (a terminal, /dev/zero) need never end its first line, and a
  // FIFO opened and closed again would let a waiting writer through to
  // write into nothing.  The open itself does not wait either
  // (O_NONBLOCK: the file may have become a FIFO in between), and what it
  // opened is looked at again.  A failure leaves errno saying why, EINVAL
  // for a file that is no regular file, so that the caller can tell a file
  // that cannot be read from a process that has no descriptor or memory
  // left.
  struct stat status;
  if (stat(path, &status) != 0) return nullptr;
  if (!S_ISREG(status.st_mode)) {
    errno = EINVAL;
    return nullptr;
  }
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  int error = 0;
  if (fstat(fd, &status) != 0) error = errno;
  else if (!S_ISREG(status.st_mode)) error = EINVAL;
  else if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) error = errno;
  FILE *file = error == 0 ? fdopen(fd, "r") : nullptr;
  if (file == nullptr) {
    if (error == 0) error = errno;
    close(fd);
    errno = error;
  }
  return file;
}
