// Scanner: a table-driven automaton over character classes that turns the
// source manager's characters into tokens at the end of the token manager's
// array.
//
// Each step looks up the transition entry of the current state for the
// class of the current character (see qz_tables.h for the encoding): KEEP
// appends the character to the token text, READ advances, and the code says
// what follows.  Action entries carry built-in actions (case changes,
// counters, a mark for backing up, pushing text back, nested scanning of an
// included source), built-in predicates and the grammar's own actions and
// predicates.  A state whose column-1 entry is non-zero reads ahead: its
// class is that of a character after the current one, and reading ahead
// ends (the class returns to the current character's) with the first entry
// of code 1 to 6 performed in such a state.
#include <cstring>

#include "parser_runtime/qz_internal.h"
#include "parser_runtime/qz_string_memo.h"
#include "parser_runtime/qz_tables.h"
#include "parser_runtime/qz_varstr.h"

qz_scanner_state_t qz_scanner_state;

static qz_scanner_state_t &S = qz_scanner_state;
static qz_scanner_tables B; // copy of the scanner block

// The token text only grows, so it stays padded for the string table's memo.
static const QZINT initial_text_size = 120;
static_assert(initial_text_size >= QZ_PADDED_TEXT);
static const QZINT include_step = 5;

// Latin-1 case tables indexed by a character taken as a signed byte.
namespace {
struct case_tables {
  unsigned char upper[256], lower[256];
  constexpr case_tables() : upper{}, lower{} {
    for (int c = 0; c < 256; c++) {
      upper[c] = lower[c] = (unsigned char)c;
      if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) upper[c] = (unsigned char)(c - 32);
      if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) lower[c] = (unsigned char)(c + 32);
    }
  }
};
constexpr case_tables cases;
} // namespace

static inline QZINT class_of(qz_char c) { return B.char_classes[c]; }

// The token text always has room for one more character and its zero.
[[gnu::noinline]] static void grow_text(void) {
  S.token_size *= 2;
  S.token_text = static_cast<char *>(qz_realloc(S.token_text, (std::size_t)S.token_size));
}

// Appends without terminating: the text is terminated where it is read as a
// string (before the grammar's actions and predicates, at the end of a token).
static inline void append(char c) {
  if (S.token_length + 2 >= S.token_size) grow_text();
  S.token_text[S.token_length++] = c;
}

static void terminate_text(void) { S.token_text[S.token_length] = 0; }

static QZINT &counter(const qz_action_entry &a) {
  if (a.parameter < 0 || a.parameter >= B.counter_count)
    qz_internal_error("qzscanner32", "counter index out of range");
  return S.counters[a.parameter];
}

static QZINT grammar_call(QZINT what, QZINT number) {
  if (what == -5 && qz_scanner_action_idle(number)) return 0;
  terminate_text();
  return B.scanner_actions ? B.scanner_actions(what, number) : 0;
}

// Classes whose entry in the start state reads the character into a state
// that does not read ahead, keeping nothing (the start of layout).
static bool starts_layout[256];
// The entry that ends skipped text having kept and read nothing.
constexpr qz_transition skip_entry = qz_transition_entry(QZ_END, 0, false, false);

static bool is_plain_stay(qz_transition e) {
  return (e & ~QZ_OPERAND_MASK) == qz_transition_entry(QZ_STAY, 0, true, false);
}

static void find_layout_starts(void) {
  const qz_transition *start = B.transition_rows[1];
  for (QZINT c = 0; c < 256; c++) {
    qz_transition e = c >= 2 && c <= B.last_class ? start[c] : 0;
    QZINT target = qz_transition_operand(e);
    starts_layout[c] = start[1] == 0 && qz_transition_code_of(e) == QZ_GOTO &&
                       (e & (QZ_READ | QZ_KEEP)) == QZ_READ && target >= 1 && target <= B.state_count &&
                       B.transition_rows[target][1] == 0;
  }
}

static void open_scanner(const qz_tables *tables) {
  qzcheck_magic(tables->magic, QZ_MAGIC, "SCANNER");
  S.tables = tables;
  B = tables->scanner_tables;
  S.token_size = initial_text_size;
  S.token_text = static_cast<char *>(qz_malloc((std::size_t)S.token_size));
  S.token_text[0] = 0;
  S.token_length = 0;
  S.counters = static_cast<QZINT *>(
      qz_calloc((std::size_t)(B.counter_count > 0 ? B.counter_count : 1), sizeof(QZINT)));
  S.include_stack = nullptr;
  S.include_capacity = S.include_depth = 0;
  S.idle_actions = 0;
  B.char_classes[-1] = 2;
  find_layout_starts();
  if (!B.flags[QZ_NO_COMMENTS]) qzcomment_mngr(QZ_COMMENT_OPEN, 1024);
}

static void close_scanner(void) {
  if (S.token_text) qz_free(S.token_text);
  if (S.counters) qz_free(S.counters);
  if (S.include_stack) qz_free(S.include_stack);
  S.token_text = nullptr;
  S.counters = nullptr;
  S.include_stack = nullptr;
  S.include_capacity = S.include_depth = 0;
  if (B.scanner_recovery) B.scanner_recovery(-10, 0, nullptr);
  if (!B.flags[QZ_NO_COMMENTS]) qzcomment_mngr(QZ_COMMENT_FREE, 0);
}

QZINT qzscanner(QZINT what, const qz_tables *tables) {
  switch (what) {
  case QZ_OPEN: open_scanner(tables); break;
  case QZ_START:
    S.include_depth = 0;
    S.idle_actions = 0;
    for (QZINT i = 0; i < B.counter_count; i++) S.counters[i] = 0;
    qz_next_char();
    break;
  case QZ_FINISH: break;
  case QZ_CLOSE: close_scanner(); break;
  default: qz_out_of_date("qzscanner");
  }
  return 0;
}

static qz_scanner_saved saved_state(void) {
  return {S.token_length, S.token_code,    S.token_string,  S.token_position, S.token_comment,
          S.token_previous, S.mark,        S.mark_position, S.mark_previous,  S.end_action};
}

static void restore_state(const qz_scanner_saved &v) {
  S.token_length = v.token_length;
  S.token_code = v.token_code;
  S.token_string = v.token_string;
  S.token_position = v.token_position;
  S.token_comment = v.token_comment;
  S.token_previous = v.token_previous;
  S.mark = v.mark;
  S.mark_position = v.mark_position;
  S.mark_previous = v.mark_previous;
  S.end_action = v.end_action;
}

static void push_include_state(void) {
  if (S.include_depth == S.include_capacity) {
    S.include_capacity += include_step;
    S.include_stack = static_cast<qz_scanner_saved *>(
        qz_realloc(S.include_stack, (std::size_t)S.include_capacity * sizeof(qz_scanner_saved)));
  }
  S.include_stack[S.include_depth++] = saved_state();
}

// Built-in predicates.  In a reading-ahead state "previous" is the character
// before the read-ahead position and "after" the next character read ahead.
static bool previous_is_newline(bool ahead) {
  if (ahead) {
    const qz_source_state_t &src = qz_source_state;
    QZINT i = src.lookahead_index - 1;
    return i >= 0 && src.buffer[i] == '\n';
  }
  return qz_source_state.previous_char == '\n';
}

static bool after_is_line_end(bool ahead) {
  qz_char after;
  if (ahead) {
    after = qz_lookahead_next();
    qz_lookahead_back(1);
  } else {
    after = qz_lookahead_first();
  }
  return after == '\n' || after == -1;
}

// `ahead`: whether the current state reads ahead.
static bool predicate_holds(const qz_action_entry &a, bool ahead) {
  if (!a.builtin) {
    bool holds = grammar_call(-6, a.number) != 0;
    return a.parameter ? !holds : holds;
  }
  switch (a.number) {
  case 0: return true;
  case 1: return previous_is_newline(ahead);
  case 2: return counter(a) != 0;
  case 3: return counter(a) == 0;
  case 4: return !previous_is_newline(ahead);
  case 5: return after_is_line_end(ahead);
  case 6: return !after_is_line_end(ahead);
  default: qz_internal_error("qzscanner32", "unknown built-in predicate");
  }
}

static void change_case(QZINT from, QZINT to, const unsigned char *table) {
  for (QZINT i = from; i < to; i++)
    S.token_text[i] = (char)table[(unsigned char)S.token_text[i]];
}

// What the scan loop does after an entry or an action.
enum class step { perform, start_token, complete, done };

struct scan_context {
  QZINT state;
  const qz_transition *row; // transition row of `state`
  bool ahead;               // whether `state` reads ahead
  QZINT cls;
  qz_transition entry;
  unsigned completing_code; // code of the entry that completed the token
};

static void unknown_keyword(void) {
  const char *title = S.tables->severity_titles[2];
  qz_message(S.token_position, (unsigned char)title[0], B.global_messages[2], title + 1);
}

// Performs a built-in action; returns false for the include action, after
// which scanning restarts a token instead of following `next`.
static bool builtin_action(const qz_action_entry &a, scan_context &x) {
  switch (a.number) {
  case 1:
    if (S.token_length > 0) change_case(S.token_length - 1, S.token_length, cases.upper);
    break;
  case 2:
    if (S.token_length > 0) change_case(S.token_length - 1, S.token_length, cases.lower);
    break;
  case 3: counter(a) = 1; break;
  case 4: counter(a) = 0; break;
  case 5:
    if (S.token_length > S.mark) S.token_length = S.mark < 0 ? 0 : S.mark;
    S.mark = -1;
    terminate_text();
    break;
  case 6:
    S.end_action = a.parameter;
    push_include_state();
    x.cls = class_of(qz_source_state.current_char);
    return false;
  case 7: change_case(0, S.token_length, cases.upper); break;
  case 8: change_case(0, S.token_length, cases.lower); break;
  case 9: append((char)a.parameter); break;
  case 10:
    S.mark = S.token_length;
    S.mark_position = qz_source_state.current_position;
    S.mark_previous = qz_source_state.previous_char;
    break;
  case 11:
    if (S.token_length >= S.mark) {
      QZINT from = S.mark < 0 ? 0 : S.mark;
      qz_source_index position = S.mark < 0 ? S.token_position : S.mark_position;
      qz_char previous = S.mark < 0 ? S.token_previous : S.mark_previous;
      qz_push_text(previous, S.token_text + from, S.token_length - from, position);
      S.token_length = from;
      terminate_text();
      x.cls = class_of(qz_source_state.current_char);
    }
    S.mark = -1;
    break;
  case 12: counter(a) += 1; break;
  case 13: counter(a) -= 1; break;
  default: qz_internal_error("qzscanner32", "unknown built-in action");
  }
  return true;
}

static bool delays_action(qz_transition next) {
  unsigned code = qz_transition_code_of(next);
  return code == QZ_END_KEYWORD_ACTION || code == QZ_END_ACTION;
}

// Action entry x: a predicate list chooses an entry, an action is performed
// (or left for the end of the token).  Sets x.entry to the transition to go
// on with and returns perform, or start_token after an include.
static step action_entry(QZINT index, scan_context &x) {
  const qz_action_entry *a = &B.action_entries[index];
  if (a->is_predicate) {
    while (!predicate_holds(*a, x.ahead)) {
      ++a;
      ++index;
      if (!a->is_predicate) qz_internal_error("qzscanner32", "predicate list without default");
    }
    S.current_action = index;
    x.entry = a->next;
    return step::perform;
  }
  S.current_action = index;
  x.entry = a->next;
  if (delays_action(a->next)) return step::perform;
  if (!a->builtin) {
    grammar_call(-5, a->number);
    x.cls = class_of(qz_source_state.current_char);
    return step::perform;
  }
  return builtin_action(*a, x) ? step::perform : step::start_token;
}

static step end_of_token(unsigned code, QZINT operand, scan_context &x) {
  x.completing_code = code;
  terminate_text();
  if (code == QZ_END_KEYWORD || code == QZ_END_KEYWORD_ACTION) {
    QZINT keyword = B.keyword_recognizer ? B.keyword_recognizer(S.token_text, S.token_length) : 0;
    if (keyword != 0) {
      S.token_code = keyword;
      S.token_string = 1;
      return step::complete;
    }
    S.token_code = operand;
    if (operand == 0) {
      unknown_keyword();
      return step::start_token;
    }
    S.token_string = qz_string_save_padded(&qz_global_string_table, S.token_text, S.token_length);
    return step::complete;
  }
  S.token_code = operand;
  if (operand == 0) {
    if (S.token_length > 0 && !B.flags[QZ_NO_COMMENTS]) {
      char *copy = qz_comment_reserve(&qz_comments, S.token_length);
      std::memcpy(copy, S.token_text, (std::size_t)S.token_length);
      S.token_comment = copy;
    }
    return step::start_token;
  }
  S.token_string = S.token_length == 0 ? 1 : qz_string_save_padded(&qz_global_string_table, S.token_text, S.token_length);
  return step::complete;
}

// Enters `state`: its row and read-ahead flag are looked up once here rather
// than on every transition.
static inline void enter(scan_context &x, QZINT state) {
  x.state = state;
  x.row = B.transition_rows[state];
  x.ahead = x.row[1] != 0;
}

// A run of one kind: reads on while the row gives entry e (STAY, READ, and
// KEEP when `keep`).  The length lives in a local meanwhile, since every
// store into the text could otherwise alias it.
template <bool keep> static inline void run(scan_context &x, qz_transition e) {
  QZINT length = S.token_length;
  do {
    if (keep) {
      if (length + 2 >= S.token_size) {
        S.token_length = length;
        grow_text();
      }
      S.token_text[length++] = (char)qz_source_state.current_char;
    }
    x.cls = class_of(qz_next_char());
  } while (x.row[x.cls] == e);
  S.token_length = length;
}

// Performs x.entry in x.state.
static step perform(scan_context &x) {
  for (;;) {
    qz_transition e = x.entry;
    unsigned code = qz_transition_code_of(e);
    QZINT operand = qz_transition_operand(e);
    if (x.ahead && code >= QZ_STAY && code <= QZ_END_ACTION)
      x.cls = class_of(qz_source_state.current_char); // reading ahead ends
    if (e & QZ_KEEP) append((char)qz_source_state.current_char);
    if (e & QZ_READ) x.cls = class_of(qz_next_char());
    switch (code) {
    case QZ_STAY: {
      qz_transition again = x.row[x.cls];
      if (again == e) {
        if (!(e & QZ_READ)) qz_internal_error("qzscanner32", "stay without reading");
        if (e & QZ_KEEP) run<true>(x, e);
        else run<false>(x, e);
        again = x.row[x.cls];
      }
      x.entry = again;
      continue;
    }
    case QZ_GOTO:
      enter(x, operand);
      x.entry = x.row[x.cls];
      continue;
    case QZ_START_LOOKAHEAD:
    case QZ_LOOKAHEAD:
      x.cls = class_of(code == QZ_START_LOOKAHEAD ? qz_lookahead_first() : qz_lookahead_next());
      enter(x, operand);
      x.entry = x.row[x.cls];
      continue;
    case QZ_ACTION: {
      step next = action_entry(operand, x);
      if (next != step::perform) return next;
      continue;
    }
    case QZ_ERROR: {
      QZINT cell = x.cls;
      terminate_text();
      if (B.scanner_recovery && B.scanner_recovery(-5, x.state, &cell)) {
        x.cls = cell;
        x.entry = x.row[x.cls];
        continue;
      }
      S.token_code = B.eof_code;
      S.token_string = 1;
      S.token_length = 0;
      terminate_text();
      x.completing_code = QZ_END;
      return step::complete;
    }
    case QZ_END_KEYWORD:
    case QZ_END:
    case QZ_END_KEYWORD_ACTION:
    case QZ_END_ACTION: return end_of_token(code, operand, x);
    default: qz_internal_error("qzscanner32", "unknown transition code");
    }
  }
}

static void store_token(void) {
  qz_append_token({S.token_code, S.token_string, S.token_position, S.token_comment});
}

void qz_scanner_grow_text(void) { grow_text(); }

static void start_token(qz_source_index position, qz_char previous) {
  S.token_length = 0;
  S.token_position = position;
  S.mark = -1;
  S.token_previous = previous;
}

// Scans on until a token is stored.  With `resume`, x.entry is to be
// performed first, in x.state, for the token already started.
static void scan(scan_context &x, bool resume) {
  for (;; resume = false) {
    if (resume) {
      // x.state and x.entry were given
    } else if (starts_layout[x.cls]) {
      // Layout between tokens, read here without the general loop, and
      // before the token's start is noted, since it is nearly always
      // skipped whole: the character leads into a state that reads over
      // more of its kind and ends with a skip, after which a token starts.
      const qz_source_index position = qz_source_state.current_position;
      const qz_char previous = qz_source_state.previous_char;
      enter(x, qz_transition_operand(B.transition_rows[1][x.cls]));
      do x.cls = class_of(qz_next_char());
      while (is_plain_stay(x.row[x.cls]));
      x.entry = x.row[x.cls];
      if (x.entry == skip_entry) {
        S.token_code = 0;
        continue;
      }
      start_token(position, previous); // the layout goes on otherwise
    } else {
      start_token(qz_source_state.current_position, qz_source_state.previous_char);
      enter(x, 1);
      x.entry = x.row[x.cls];
    }
    if (perform(x) == step::start_token) continue;
    // Token complete.
    if (S.token_code == B.eof_code && S.include_depth > 0) {
      restore_state(S.include_stack[--S.include_depth]);
      grammar_call(-5, S.end_action);
      x.cls = class_of(qz_source_state.current_char);
      continue;
    }
    if ((x.completing_code == QZ_END_KEYWORD_ACTION || x.completing_code == QZ_END_ACTION) &&
        S.current_action >= 0) {
      grammar_call(-5, B.action_entries[S.current_action].number);
      if (S.token_code == 0) {
        if (S.token_string == 0) return;
        x.cls = class_of(qz_source_state.current_char);
        continue;
      }
    }
    store_token();
    return;
  }
}

void qz_scan_token(void) {
  scan_context x{};
  S.token_comment = nullptr;
  S.current_action = -1;
  x.cls = class_of(qz_source_state.current_char);
  scan(x, false);
}

void qz_scan_token_from(QZINT state, qz_transition entry) {
  scan_context x{};
  x.cls = class_of(qz_source_state.current_char);
  enter(x, state);
  x.entry = entry;
  scan(x, true);
}
