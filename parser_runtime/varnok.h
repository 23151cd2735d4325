// Public interface of the parser runtime: a grammar-independent scanner and
// LR parser driven by a tables record (qz_tables.h), with the managers it
// runs on: memory, strings, sources, includes, tokens and messages.
//
// Every entry that manages state follows one protocol: its first argument is
// a negative "what" code selecting the operation; the codes are named below,
// by entry, and every caller outside the runtime uses those names.  Fatal
// conditions end the process: status 3 for garbled tables, exhausted memory
// (unless the user handles it: qz_memory_exhausted_handler) or an internal
// error, status 1 for misuse.  Nothing is ever returned to
// report them.
//
// All runtime state is process-wide; nothing here is re-entrant.  Variadic
// entries read their integer arguments as documented beside each code (an
// "int" or a "QZINT"); callers must pass exactly that type.
#ifndef MOLVEN_PARSER_RUNTIME_VARNOK_H
#define MOLVEN_PARSER_RUNTIME_VARNOK_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

typedef std::int64_t QZINT;   // the runtime's integer
typedef std::int16_t qz_char; // a source character: 0..255, -128..-1 from pushed texts, -1 end of input

struct qz_tables;

// ---------------------------------------------------------------------------
// Operation codes of the "what" protocol.  A number means one thing in the
// analysers and the grammar's slots and, in each manager, whatever that
// manager makes of it; hence one set of names per kind of entry.

// The analysers (qzparser, qzscanner) and the grammar's slots.
constexpr QZINT QZ_ALLOCATE = -2;   // parser: allocate its stacks
constexpr QZINT QZ_OPEN = -3;       // bind to a tables record, allocate per-grammar state
constexpr QZINT QZ_START = -4;      // initialise before one parse
constexpr QZINT QZ_RUN = -5;        // parse; perform action NUMBER; recover
constexpr QZINT QZ_PREDICATE = -6;  // evaluate predicate NUMBER
constexpr QZINT QZ_STOP = -7;       // parser recovery: error while reading ahead; semantic slot: stop the actions
constexpr QZINT QZ_FINISH = -8;     // after one parse
constexpr QZINT QZ_AFTER_PARSE = -9; // semantic slot: the parse is over
constexpr QZINT QZ_CLOSE = -10;     // release per-grammar state
constexpr QZINT QZ_FREE = -11;      // parser: free its stacks

// The top entry, varnok.
constexpr QZINT QZ_VARNOK_OPEN = -4;         // (int include_manager_on)
constexpr QZINT QZ_VARNOK_START_SOURCE = -2; // (FILE *file, const char *path)
constexpr QZINT QZ_VARNOK_PARSE = -5;
constexpr QZINT QZ_VARNOK_REOPEN = -3;       // after QZ_VARNOK_CLOSE, for a further parse
constexpr QZINT QZ_VARNOK_CLOSE = -10;
constexpr QZINT QZ_VARNOK_END = -8;          // (int free_global_table)

// The string manager, qzstr_mngr.
constexpr QZINT QZ_STR_INIT_GLOBAL = -2;       // also -17
constexpr QZINT QZ_STR_INIT = -3;              // the table given
constexpr QZINT QZ_STR_RELEASE = -10;          // the table given
constexpr QZINT QZ_STR_RELEASE_GLOBAL = -11;

// The error manager, qzerr_mngr.
constexpr QZINT QZ_ERR_OPEN = -2;         // a new file of saved messages, header mode 0
constexpr QZINT QZ_ERR_REWIND = -4;
constexpr QZINT QZ_ERR_CLOSE = -11;       // the file and the saved messages
constexpr QZINT QZ_ERR_HEADER_MODE = -16; // (int mode, const char *header for modes 2 and 3)
constexpr QZINT QZ_ERR_CLEAR_COUNTS = -17;
// Header mode 3: every message headed by its file and line, through the
// header format (a "%s" for the file, a "%lu" for the line).
constexpr int QZ_HEADER_FILE_AND_LINE = 3;

// The source manager, qzsrc_mngr.
constexpr QZINT QZ_SRC_START = -4;       // (FILE *input or null, const char *name or text)
constexpr QZINT QZ_SRC_RELEASE = -8;     // the buffer and relocation records
constexpr QZINT QZ_SRC_RELOCATE_BY = -19; // (const char *file_name, QZINT line_shift)
constexpr QZINT QZ_SRC_RELOCATE_TO = -20; // (const char *file_name, QZINT line)

// The include manager, qzincl_mngr.
constexpr QZINT QZ_INCL_ALLOCATE = -3;  // the frames
constexpr QZINT QZ_INCL_RESET = -4;     // depth 0, separate mode off
constexpr QZINT QZ_INCL_CLOSE_ALL = -8; // every open include
constexpr QZINT QZ_INCL_FREE = -10;     // the frames (and an owned path table)
constexpr QZINT QZ_INCL_SEPARATE = -18; // (qz_string_table *paths or null, const char *first_path)

// The token manager, qztoken_mngr.
constexpr QZINT QZ_TOKEN_ALLOCATE = -3; // (QZINT pages)
constexpr QZINT QZ_TOKEN_RESET = -4;
constexpr QZINT QZ_TOKEN_RENUMBER = -8;
constexpr QZINT QZ_TOKEN_FREE = -10;

// The comment store, qzcomment_mngr (qz_varstr.h).
constexpr QZINT QZ_COMMENT_OPEN = -3; // (QZINT capacity)
constexpr QZINT QZ_COMMENT_FREE = -10;

// ---------------------------------------------------------------------------
// Top entry and streams (qzvarnok, qzopentty, qzcheckmagic, qzexit)

// QZ_VARNOK_OPEN           open the runtime on a grammar (opens the global
//                          string table)
// QZ_VARNOK_START_SOURCE   start a source
// QZ_VARNOK_PARSE          parse the current source
// QZ_VARNOK_REOPEN         reopen the analysers after QZ_VARNOK_CLOSE
// QZ_VARNOK_CLOSE          close the analysers
// QZ_VARNOK_END            final close
void varnok(QZINT what, const qz_tables *tables, ...);

extern FILE *qz_error_stream;  // every runtime message goes here
extern FILE *qz_output_stream; // standard output once opened; unused
extern FILE *qz_tty_stream;    // "/dev/tty" or "/dev/null"; unused
void qzopentty(void);
void qzcheck_magic(QZINT found, QZINT expected, const char *label);
[[noreturn]] void qzexit(int status);

// The magic number every tables record carries.
constexpr QZINT QZ_MAGIC = 52113;

// ---------------------------------------------------------------------------
// Memory manager and small utilities (qzmem_mngr, qzgc, qznext_prime, SS_mngr)
// The allocators never return a null pointer: exhaustion ends the process
// with status 3.

void *qz_malloc(std::size_t size);
void *qz_calloc(std::size_t count, std::size_t size);
void *qz_realloc(void *pointer, std::size_t size);
void *qz_realloc_zero(void *pointer, std::size_t old_size, std::size_t new_size);
void qz_free(void *pointer);
// Exhausted memory: the handler below when one is set (it must not
// return), else a message and the end of the process with status 3.
[[noreturn]] void qz_memory_exhausted();
// The user's end of a run out of memory (null: the runtime's own).
extern void (*qz_memory_exhausted_handler)();
void *qz_alloc_and_copy(std::size_t nbelem, std::size_t size_elem, const void *source,
                        std::size_t copy_size);
QZINT qz_next_prime(QZINT n);
// Integer stack: the handle h points at the second word; h[-1] capacity,
// h[0] top index, h[1] bottom index, elements h[bottom + 1] .. h[top].
QZINT *SS_alloc(QZINT n);

// ---------------------------------------------------------------------------
// String table (qzstr_mngr, qzscrmbl)
// Index 0 is no string, 1 the empty string, texts from 2 on in order of entry.

// A table starts with 8209 chains, a text's chain being its hash modulo
// 8209.  Once it holds twice as many texts as chains, or its texts' hashes
// collide, the chains double (16384, 32768, ...) and a text's chain comes
// from a hash of all its bytes, so that chains stay short however many
// names a program has.
constexpr QZINT QZ_STRING_BUCKETS = 8209;

// The largest index a table hands out: it fits in 32 bits, which is how the
// compiler's tree stores it.  A table full to it counts as exhausted memory
// (it would hold over four thousand million texts).
constexpr QZINT QZ_STRING_INDEX_MAX = 0xFFFFFFFF;

struct qz_string_entry {
  char *text;   // stored copy, zero-terminated; never moves
  QZINT length; // bytes, zero bytes allowed
  QZINT next;   // next index in the same hash chain, 0 at the end
};

struct qz_recent_text; // qz_string_memo.h

struct qz_string_table { // must start zeroed (a global, or value-initialised)
  qz_string_entry *entries;
  char *page;     // current text page: link to the previous page, then text
  QZINT *buckets; // bucket_count chain heads
  QZINT bucket_count; // QZ_STRING_BUCKETS, then a power of two
  int bucket_shift;   // 64 - log2(bucket_count) once grown, 0 before
  QZINT entries_allocated;
  QZINT top; // next free index = number of indexes in use
  QZINT page_size;
  QZINT page_used;
  qz_recent_text *recent; // memo of qz_string_save_padded, or null until it is first used
};

// The runtime's global table (the compiler calls it IDENTIFIER_TABLE).
extern qz_string_table qz_global_string_table;

// QZ_STR_INIT_GLOBAL (or -17), QZ_STR_INIT, QZ_STR_RELEASE,
// QZ_STR_RELEASE_GLOBAL; the global ones ignore `table`.
void qzstr_mngr(QZINT what, qz_string_table *table);
void qz_string_table_init(qz_string_table *table);
QZINT qz_string_save(qz_string_table *table, const char *text, QZINT length);
QZINT qz_string_lookup(const qz_string_table *table, const char *text, QZINT length);
QZINT qz_string_add(qz_string_table *table, const char *text, QZINT length);
std::uint64_t qz_hash(const char *text, QZINT length);
QZINT qz_save_reserved_words(qz_string_table *table, const char *language);
void qz_string_table_dump(FILE *stream, const qz_string_table *table);

// ---------------------------------------------------------------------------
// Source manager (qzsrc_mngr)

struct qz_source_index {
  const char *file_name; // "<string>" for a text in memory; owned elsewhere
  std::uint64_t line;    // from 1
  std::uint64_t column;  // from 1; a tab counts as one column
};

struct qz_relocation {
  std::uint64_t from_line;
  char *file_name; // private copy
  std::int64_t line_offset;
  qz_relocation *next; // older record
};

struct qz_source_state_t { // saved and restored whole by the include manager
  FILE *input;           // or null when reading a text
  qz_source_index current_position;
  qz_char previous_char;
  qz_char current_char;
  qz_char *buffer; // look-ahead buffer, or null
  qz_source_index *buffer_positions;
  QZINT buffer_size;
  QZINT buffer_top;
  QZINT buffer_index;
  QZINT lookahead_index;
  bool reading_buffer;
  const char *string_text;
  QZINT string_index;
  qz_relocation *relocations; // newest first
  // Bytes of `input` read in blocks: `file_next` .. `file_end` are still to
  // be taken from `file_bytes` (owned, or null before the first block).
  unsigned char *file_bytes;
  const unsigned char *file_next;
  const unsigned char *file_end;
  // qz_next_char takes bytes inline below `inline_end`: `file_end` while the
  // characters come straight from the file, else `file_bytes` (none).
  const unsigned char *inline_end;
};
extern qz_source_state_t qz_source_state;

// Opens PATH for reading when it names a regular file; null otherwise, with
// errno saying why (EINVAL: no regular file).  A FIFO or a device is
// refused without being opened, so that a file expected to hold text can
// neither block nor run forever, and a writer waiting on a FIFO is not let
// through.
FILE *qz_open_regular_file(const char *path);

// QZ_SRC_START, QZ_SRC_RELEASE; QZ_SRC_RELOCATE_BY and QZ_SRC_RELOCATE_TO
// push a relocation record.
void qzsrc_mngr(QZINT what, ...);
// Frees what a source saved by the include manager holds, as QZ_SRC_RELEASE
// does for the current one: for a frame closed without being popped.
void qz_release_suspended_source(qz_source_state_t &state);
// Moves position p past character c: to the next line after a newline, else
// to the next column.  In place: a column step touches the column only.
inline void qz_advance_position(qz_source_index &p, qz_char c) {
  if (c == '\n') {
    p.line += 1;
    p.column = 1;
  } else {
    p.column += 1;
  }
}
qz_char qz_next_char_general(void);
// The next character, with its position.  A byte of a file already read in,
// outside the look-ahead buffer, which is how nearly every character is
// read, is taken inline with one test; the other cases (the look-ahead
// buffer, a text, the next block, the end) are qz_next_char_general's.
inline qz_char qz_next_char(void) {
  qz_source_state_t &s = qz_source_state;
  if (s.file_next >= s.inline_end) return qz_next_char_general();
  s.previous_char = s.current_char;
  qz_advance_position(s.current_position, s.previous_char);
  s.current_char = *s.file_next++;
  return s.current_char;
}
qz_char qz_lookahead_first(void);
qz_char qz_lookahead_next(void);
void qz_lookahead_back(QZINT n);
void qz_unget_char(qz_char c);
void qz_push_text(qz_char previous, const char *text, QZINT length, qz_source_index position);
// Moves on, as qz_next_char does, past each current character x whose
// `distance` (at least 1) following characters are x too, reading them
// ahead; the number passed, the position of the last of them in *last.
QZINT qz_pass_repeated(qz_char x, QZINT distance, qz_source_index *last);
const char *qz_position_file_name(qz_source_index position);
std::uint64_t qz_position_line(qz_source_index position);

// ---------------------------------------------------------------------------
// Include manager (qzincl_mngr)

// QZ_INCL_ALLOCATE, QZ_INCL_RESET, QZ_INCL_CLOSE_ALL, QZ_INCL_FREE,
// QZ_INCL_SEPARATE (separate mode: every file read recorded in `paths`)
void qzincl_mngr(QZINT what, ...);
// A push refused returns false: with the open's errno when the file could
// not be opened, with errno 0 when it is on the include stack already.
bool qz_push_include(const char *path);
bool qzpush_uniqincl(const char *path);
bool qz_push_include_unchecked(const char *path);
bool qz_push_include_core(const char *path, bool only_once, bool cycle_check);
bool qz_pop_include(void);
QZINT qz_include_depth(void);
QZINT qz_include_count(void);
const char *qz_include_path(QZINT n);
QZINT qz_include_index(const char *path);
void qz_print_includes(FILE *stream, QZINT order, QZINT skipped);
void qz_print_all_includes(FILE *stream, QZINT order);
QZINT qz_include_max_depth(void);
QZINT qz_include_path_depth(QZINT n);

// ---------------------------------------------------------------------------
// Error manager (qzerr_mngr, sort_by_tree, qzc_to_str)

// The severities of the runtime's messages, the index of their counts.
enum qz_severity : int {
  QZ_SEVERITY_NOTE = 0,
  QZ_SEVERITY_WARNING = 1,
  QZ_SEVERITY_ERROR = 2,
};
constexpr int QZSEVERITIES = 3;

struct qz_saved_message {
  QZINT file_index; // in the global string table, 0 without a file name
  std::uint64_t line;
  std::uint64_t column;
  std::int64_t start; // offsets of the text in the message file
  std::int64_t end;
  std::int32_t severity;
};

struct qz_error_state_t {
  std::int32_t counts[QZSEVERITIES]; // messages issued, by severity
  std::int64_t saved_position;
  QZINT saved_count;
  QZINT saved_capacity;
  FILE *message_file;
  char *message_text; // what a message file on memory holds, and its size
  std::size_t message_size;
  qz_saved_message *saved_messages;
  QZINT header_mode;
  const char *header_format;
};
extern qz_error_state_t qz_error_state;

// QZ_ERR_OPEN, QZ_ERR_REWIND, QZ_ERR_CLOSE, QZ_ERR_HEADER_MODE,
// QZ_ERR_CLEAR_COUNTS
void qzerr_mngr(QZINT what, ...);
// One message at a source position; `format` starts with "%s", which takes
// the severity title's text.  Up to six arguments.
void qz_message(qz_source_index position, QZINT severity, const char *format, ...);
[[noreturn]] void qz_internal_error(const char *name, const char *action);
void qzhmsg(const char *file_name, const char *format, ...);
void qztmsg(const char *file_name, const char *format, ...);
void qz_sort_saved_messages(void);
bool qz_saved_message_before(QZINT a, QZINT b);
void sort_by_tree(QZINT *indexes, QZINT first, QZINT last, bool (*before)(QZINT, QZINT));
void qz_system_error(const char *text);
// Printable form of a character code -128..255 (negative codes as +256).
const char *qzc_to_str(int code);

// ---------------------------------------------------------------------------
// Tokens (qztoken_mngr)

struct qz_token {
  QZINT terminal;
  QZINT string_entry; // index in the global string table: 0 none, 1 empty
  qz_source_index position;
  const char *comment; // comment met before the token, or null
};

constexpr QZINT QZ_TOKEN_PAGE = 1024;

struct qz_token_state_t {
  qz_token **pages;  // slot k holds page number first_page + k
  QZINT page_slots;  // slots allocated in `pages`
  QZINT first_page;
  QZINT page_limit;  // pages first_page .. page_limit - 1 exist
  QZINT current;     // the parser's look-ahead
  QZINT executed;    // next token whose shift is still to be performed
  QZINT last_scanned;
  QZINT lowest_kept; // no index below it is read again
  QZINT look_back;
};
extern qz_token_state_t qz_token_state;

// QZ_TOKEN_ALLOCATE, QZ_TOKEN_RESET, QZ_TOKEN_RENUMBER, QZ_TOKEN_FREE
void qztoken_mngr(QZINT what, QZINT n);
bool qz_token_room(QZINT i);
// Whether token i can be written with no page recycled or added, so that
// qz_token_room(i) would have nothing to do.
inline bool qz_token_fits(QZINT i) {
  const qz_token_state_t &t = qz_token_state;
  const QZINT keep_from = t.lowest_kept < i ? t.lowest_kept : i;
  // keep_from / QZ_TOKEN_PAGE <= first_page and i / QZ_TOKEN_PAGE <
  // page_limit without the signed divisions (i and first_page are never negative).
  return keep_from < (t.first_page + 1) * QZ_TOKEN_PAGE && i < t.page_limit * QZ_TOKEN_PAGE;
}
// The slot of token i, which must be on a page held (so i >= 0: the page
// and slot are a shift and a mask).
inline qz_token *qz_token_slot(QZINT i) {
  const qz_token_state_t &t = qz_token_state;
  const std::uint64_t u = (std::uint64_t)i;
  return &t.pages[(QZINT)(u / QZ_TOKEN_PAGE) - t.first_page][u % QZ_TOKEN_PAGE];
}
// Token i, scanning up to it when needed; null below the kept pages.
qz_token *qz_get_token_scanning(QZINT i);
inline qz_token *qz_get_token(QZINT i) {
  const qz_token_state_t &t = qz_token_state;
  if (i >= 0 && i <= t.last_scanned) {
    const QZINT page = i / QZ_TOKEN_PAGE - t.first_page;
    if (page >= 0) return &t.pages[page][i % QZ_TOKEN_PAGE];
  }
  return qz_get_token_scanning(i);
}
QZINT qz_replace_tokens(const qz_token *tokens, QZINT n, QZINT p, QZINT m);
// Stores a token just scanned after the last one.  A token after the first
// of its page goes on the page of the one before, which is held: only a
// page's first token may need a page added or recycled.
inline void qz_append_token(const qz_token &token) {
  qz_token_state_t &t = qz_token_state;
  const QZINT i = t.last_scanned + 1;
  if (i % QZ_TOKEN_PAGE == 0 && !qz_token_fits(i)) qz_token_room(i);
  t.last_scanned = i;
  *qz_token_slot(i) = token;
}

// ---------------------------------------------------------------------------
// LR parser (qzparser)

struct qz_parse_element {
  qz_token token;
  QZINT state;
};

struct qz_parse_stack_t {
  qz_parse_element *base;
  QZINT production; // production of the reduction being performed
  QZINT top;        // element of the last right-hand-side symbol
  QZINT length;     // right-hand-side symbols minus 1
  QZINT bottom;     // first element of the current parse
};
extern qz_parse_stack_t qz_parse_stack;

struct qz_action_record {
  QZINT top;
  QZINT bottom;
  std::int16_t *actions; // recorded actions are bottom + 1 .. top
  std::int16_t state;    // negative once a predicate list was evaluated
};

struct qz_row;

// Process-wide parser state beyond the parse stack; recovery reads and
// writes current_state (the state from which parsing resumes) and may raise
// changed_from, the lowest parse-stack element whose state it changed (the
// parser sets it to bottom + 1 before each call, so that a recovery that
// does not say takes the state stack to be rebuilt whole).  lowest_top is
// the lowest top the parse stack had since recovery last set it (the
// parser lowers it as it performs reductions, and sets it to the bottom
// when a parse starts): the states up to it are unchanged since then.
// Recovery's memos rest on both (qz_memos.h).
struct qz_parser_state_t {
  const qz_tables *tables;
  QZINT current_state;
  QZINT changed_from;
  QZINT lowest_top;
  QZINT capacity;         // parse-stack capacity
  std::int16_t *states;   // state stack, parallel to the parse stack
  QZINT record_capacity;
  qz_action_record records[2];
};
extern qz_parser_state_t qz_parser_state;

// Recovery's memos (the walks of default reductions that the parser
// remembers, the descents of recovery's simulations) are used this far
// below the top of the stack and deeper.  For tests only: the differential
// test of recovery sets the depth (1, or QZ_RECOVERY_MEMOS_OFF to use no
// memo) before a run to check that the memos change nothing; the compiler
// never does, and no option reaches it.
constexpr QZINT QZ_RECOVERY_MEMO_DEPTH = 16;
constexpr QZINT QZ_RECOVERY_MEMOS_OFF = 0;
void qz_set_recovery_memo_depth(QZINT depth);
// For the same test: each walk the parser remembered is checked where a
// walk lands on it again, whatever its look-ahead: the states below it must
// be those it was remembered on, else an internal error ends the run, so
// that a memo kept after the stack below it changed shows even where it
// changes no outcome.
void qz_check_recovery_memos(void);

QZINT qzparser(QZINT what, const qz_tables *tables);
// Inline: the semantic frame asks at every reduction whether the stack grew.
inline QZINT qz_parse_stack_size(void) { return qz_parser_state.capacity; }
std::int16_t qz_row_action(const qz_row *row, QZINT code);
std::int16_t qz_look_further(std::int16_t action, QZINT index);
void qz_perform_actions(qz_action_record *record);

// ---------------------------------------------------------------------------
// Scanner (qzscanner32)

struct qz_scanner_saved {
  QZINT token_length;
  QZINT token_code;
  QZINT token_string;
  qz_source_index token_position;
  const char *token_comment;
  qz_char token_previous;
  QZINT mark; // -1 when there is no mark
  qz_source_index mark_position;
  qz_char mark_previous;
  QZINT end_action;
};

struct qz_scanner_state_t {
  const qz_tables *tables;
  char *token_text; // zero-terminated whenever the grammar's actions run
  QZINT token_size; // bytes allocated for token_text
  QZINT token_length;
  QZINT token_code;
  QZINT token_string;
  qz_source_index token_position;
  const char *token_comment;
  qz_char token_previous; // previous character at the token's start
  QZINT mark;
  qz_source_index mark_position;
  qz_char mark_previous;
  QZINT *counters;
  QZINT end_action;     // parameter of the last include action
  QZINT current_action; // current action entry, -1 for none
  qz_scanner_saved *include_stack;
  QZINT include_capacity;
  QZINT include_depth;
  // The grammar's actions (bit n for action n, below 64) that would do
  // nothing at present, whose calls the scanners skip: the grammar's
  // scanner actions set and clear these bits; the scanner clears them all
  // when it opens and when it starts.
  std::uint64_t idle_actions;
};
extern qz_scanner_state_t qz_scanner_state;

// Whether the grammar's action NUMBER is idle, its call to be skipped.
inline bool qz_scanner_action_idle(QZINT number) {
  return (std::uint64_t)number < 64 && ((qz_scanner_state.idle_actions >> number) & 1) != 0;
}

QZINT qzscanner(QZINT what, const qz_tables *tables);
void qz_scan_token(void);
// For a scanner coded from a grammar's lexical description (qz_direct_scan.h),
// which takes the common paths itself: qz_scan_token_from performs transition
// `entry` in `state` for the token already started and scans on like
// qz_scan_token.
void qz_scan_token_from(QZINT state, std::uint64_t entry);
void qz_scanner_grow_text(void); // doubles token_text's room

// ---------------------------------------------------------------------------
// Recovery slots of the runtime's own (named by a grammar's tables record).
QZINT qzprecovery(QZINT what, std::int16_t *cell, QZINT index);
QZINT qzsrecovery(QZINT what, QZINT state, QZINT *class_cell);

#endif
