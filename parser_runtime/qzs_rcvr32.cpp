// Scanner error recovery: called when no transition accepts the current
// character (character 0) in the scanner's state.
//
// In a state that reads ahead the read-ahead simply moves on.  Otherwise the
// grammar's character models are tried in order (delete character 0,
// replace it by some X, insert some X before it); a model fits when the
// automaton, run from the state over the model's characters (the next
// `char_model_reach` ones read ahead), consumes them all without error.
// For X every class the state accepts is tried in ascending order, through
// its lowest character outside the don't-insert set.  The first fitting
// model is applied with a warning; without one, character 0 is deleted
// with an error, and at the end of the input scanning stops.  The
// characters after a deleted one that would each be deleted (the state
// rejects them and no model fits them but deletion) are one fault of the
// source: they are deleted at once, with one message for the run.
//
// Bounds: a check runs at most `validation_step_limit` transitions; after
// `same_place_limit` corrections in a row at one source position the
// models are no longer tried there, so that every error ends by deleting
// input or stopping.  Within a run the models are not tried again on a
// window that reads to them as one on which none fitted (the same classes
// and line ends, see make_key), and the characters of a run of one
// repeated character are passed a block at a time, so that a run costs a
// few steps a character.
#include <cstring>

#include "parser_runtime/qz_bitsarray.h"
#include "parser_runtime/qz_internal.h"
#include "parser_runtime/qz_tables.h"

namespace {

constexpr int validation_step_limit = 10000;
constexpr int same_place_limit = 8;
// Windows remembered within a run as fitting no model: enough for the few
// shapes a run of invalid characters takes (their classes and line ends).
constexpr QZINT known_windows = 64;

// The message for a run of several characters deleted as one fault: the
// severity title, their number and the first of them.
constexpr const char *run_message = "%s%lld invalid characters starting with \"%s\" are deleted";

const qz_tables *TB;
const qz_scanner_tables *B;

// Working storage, sized by the tables and kept until close.
struct work_t {
  bool allocated = false;
  QZINT reach = 0;
  QZINT classes = 0;
  qz_char *chars = nullptr;        // characters 0..reach
  QZINT *char_class = nullptr;     // their classes
  QZINT previous_class = 0;        // class of character -1
  QZINT *representative = nullptr; // per class, or -1 when it has no character
  qzba first_rank = nullptr;       // classes with a character outside dont_insert
  qzba second_rank = nullptr;      // classes whose characters are all in dont_insert
  // Corrections in a row at one source position.
  qz_source_index place{};
  int corrections_here = 0;
  // Within a run of deleted characters: the character after the window of
  // characters 0..reach, the key of what the models read (make_key), and
  // the keys of the windows in which no model fitted, `known_windows` slots
  // of `key_length` each, found by a hash of the key.
  qz_char after = 0;
  bool key_made = false; // the key is the current character's
  QZINT key_length = 0;
  QZINT *key = nullptr;
  QZINT *known = nullptr;
  bool *known_used = nullptr;
} W;

void release() {
  if (!W.allocated) return;
  qz_free(W.chars);
  qz_free(W.char_class);
  qz_free(W.representative);
  qz_free(W.key);
  qz_free(W.known);
  qz_free(W.known_used);
  qz_free(W.first_rank);
  qz_free(W.second_rank);
  W = work_t{};
}

void allocate() {
  if (W.allocated && W.reach >= B->char_model_reach && W.classes >= B->last_class) return;
  release();
  W.allocated = true;
  W.reach = B->char_model_reach;
  W.classes = B->last_class;
  W.chars = static_cast<qz_char *>(qz_calloc((std::size_t)W.reach + 1, sizeof(qz_char)));
  W.char_class = static_cast<QZINT *>(qz_calloc((std::size_t)W.reach + 1, sizeof(QZINT)));
  W.representative = static_cast<QZINT *>(qz_calloc((std::size_t)W.classes + 1, sizeof(QZINT)));
  W.key_length = W.reach + 5;
  W.key = static_cast<QZINT *>(qz_calloc((std::size_t)W.key_length, sizeof(QZINT)));
  W.known = static_cast<QZINT *>(qz_calloc((std::size_t)(W.key_length * known_windows), sizeof(QZINT)));
  W.known_used = static_cast<bool *>(qz_calloc(known_windows, sizeof(bool)));
  W.first_rank = qzba_alloc(W.classes + 1);
  W.second_rank = qzba_alloc(W.classes + 1);
}

QZINT class_of(qz_char c) { return B->char_classes[c]; }

bool in_set(const QZINT *set, QZINT value) { return set != nullptr && qzgetbit(set, value) != 0; }

// Representatives of the classes: the lowest character outside
// dont_insert (first rank), else the highest character (second rank).
void find_representatives() {
  qzba_clear_all(W.first_rank);
  qzba_clear_all(W.second_rank);
  for (QZINT c = 0; c <= W.classes; c++) W.representative[c] = -1;
  for (QZINT ch = 0; ch <= B->last_char && ch <= 255; ch++) {
    QZINT c = class_of((qz_char)ch);
    if (c < 3 || c > W.classes) continue;
    if (!in_set(B->dont_insert, ch)) {
      if (!qzba_test_bit(W.first_rank, c)) {
        W.first_rank = qzba_set_bit(W.first_rank, c);
        W.second_rank = qzba_clear_bit(W.second_rank, c);
        W.representative[c] = ch;
      }
    } else if (!qzba_test_bit(W.first_rank, c)) {
      W.second_rank = qzba_set_bit(W.second_rank, c);
      W.representative[c] = ch;
    }
  }
}

const char *printable(qz_char c) {
  if (c == -1) return B->global_messages[4];
  if (c == '\n') return B->global_messages[3];
  return qzc_to_str(c);
}

bool is_line_end(qz_char c) { return c == '\n' || c == -1; }

// ------------------------------------------------------------ validation

struct model_view {
  const QZINT *elements; // 1..length
  QZINT length;
  QZINT x_class;
  qz_char x_char;
  qz_char char_at(QZINT p) const { return elements[p] >= 0 ? W.chars[elements[p]] : x_char; }
  QZINT class_at(QZINT p) const { return elements[p] >= 0 ? W.char_class[elements[p]] : x_class; }
  QZINT previous_class(QZINT p) const { return p <= 1 ? W.previous_class : class_at(p - 1); }
  qz_char char_after(QZINT p) const {
    if (p < length) return char_at(p + 1);
    QZINT e = elements[p];
    if (e >= 0 && e < W.reach) return W.chars[e + 1];
    if (W.chars[W.reach] == -1 || !qz_source_state.reading_buffer) return -1;
    qz_char c = qz_lookahead_next();
    qz_lookahead_back(1);
    return c;
  }
};

// Built-in predicates as a check sees them: counters and the grammar's
// predicates never hold.
bool check_predicate(const qz_action_entry &a, const model_view &v, QZINT p) {
  if (!a.builtin) return false;
  switch (a.number) {
  case 0: return true;
  case 1: return v.previous_class(p) == class_of('\n');
  case 4: return v.previous_class(p) != class_of('\n');
  case 5: return is_line_end(v.char_after(p));
  case 6: return !is_line_end(v.char_after(p));
  default: return false;
  }
}

// Runs the automaton from state s over the model's positions without
// building a token or performing actions.
bool validate_chars(QZINT s, const model_view &v) {
  QZINT p = 1;         // position being consumed
  QZINT ahead = 0;     // read-ahead position, 0 when not reading ahead
  QZINT at = 1;        // position whose class the entry was looked up with
  qz_transition e = B->transition_rows[s][v.class_at(p)];
  for (int steps = 0; steps < validation_step_limit; steps++) {
    unsigned code = qz_transition_code_of(e);
    QZINT operand = qz_transition_operand(e);
    if (code == QZ_ACTION) {
      if (operand < 0) return false;
      const qz_action_entry *a = &B->action_entries[operand];
      if (a->is_predicate) {
        while (!check_predicate(*a, v, at)) {
          ++a;
          if (!a->is_predicate) return false;
        }
      }
      e = a->next;
      continue;
    }
    if (code >= QZ_STAY && code <= QZ_END_ACTION && ahead != 0) {
      ahead = 0; // reading ahead ends: back to the marked position
      at = p;
    }
    bool consumed = (e & QZ_READ) != 0;
    switch (code) {
    case QZ_ERROR: return false;
    case QZ_STAY: break;
    case QZ_GOTO:
      if (operand < 1 || operand > B->state_count) return false;
      s = operand;
      break;
    case QZ_END_KEYWORD:
    case QZ_END:
    case QZ_END_KEYWORD_ACTION:
    case QZ_END_ACTION:
      s = 1;
      if (operand == B->eof_code) consumed = true;
      break;
    case QZ_START_LOOKAHEAD:
    case QZ_LOOKAHEAD:
      ahead = (code == QZ_START_LOOKAHEAD || ahead == 0 ? p : ahead) + 1;
      if (ahead > v.length) return true;
      if (operand < 1 || operand > B->state_count) return false;
      s = operand;
      at = ahead;
      e = B->transition_rows[s][v.class_at(ahead)];
      continue;
    default: return false;
    }
    if (consumed) {
      p += 1;
      if (p > v.length) return true;
    }
    at = p;
    e = B->transition_rows[s][v.class_at(p)];
  }
  return false;
}

// ------------------------------------------------------------ corrections

struct correction {
  QZINT model = 0; // 0: none
  QZINT x_class = 0;
  qz_char x_char = 0;
};

model_view view_of(QZINT m, QZINT x_class, qz_char x_char) {
  const QZINT *row = B->char_models[m];
  return {row, row[0], x_class, x_char};
}

bool deletes_character0(QZINT m) {
  const QZINT *row = B->char_models[m];
  return row[0] < 2 || row[2] != 0;
}

// The first class (first rank, then second) for which model m fits; its
// rank in `second`.  A class whose entry equals one already tried is
// skipped.
bool find_x(QZINT s, QZINT m, correction *found, bool *second) {
  const qz_transition *row = B->transition_rows[s];
  for (int rank = 0; rank < 2; rank++) {
    qzba classes = rank == 0 ? W.first_rank : W.second_rank;
    for (QZINT c = 3; c <= W.classes; c++) {
      if (!qzba_test_bit(classes, c) || qz_transition_code_of(row[c]) == QZ_ERROR) continue;
      bool tried = false;
      for (QZINT d = 3; d < c && !tried; d++) tried = qzba_test_bit(classes, d) && row[d] == row[c];
      if (tried) continue;
      qz_char x = (qz_char)W.representative[c];
      if (validate_chars(s, view_of(m, c, x))) {
        *found = {m, c, x};
        *second = rank == 1;
        return true;
      }
    }
  }
  return false;
}

void read_characters() {
  const qz_source_state_t &src = qz_source_state;
  W.chars[0] = src.current_char;
  for (QZINT i = 1; i <= W.reach; i++) {
    if (W.chars[i - 1] == -1) W.chars[i] = -1;
    else W.chars[i] = i == 1 ? qz_lookahead_first() : qz_lookahead_next();
  }
  for (QZINT i = 0; i <= W.reach; i++) W.char_class[i] = class_of(W.chars[i]);
  W.previous_class = class_of(src.previous_char);
}

void delete_character0() {
  qz_source_state_t &src = qz_source_state;
  qz_char previous = src.previous_char;
  qz_next_char();
  src.previous_char = previous; // the deleted character never counts as previous
}

QZINT apply(const correction &c, QZINT state) {
  (void)state;
  qz_source_state_t &src = qz_source_state;
  const qz_message_record &record = B->local_messages[c.model];
  const char *p[4] = {"", "", "", ""};
  for (QZINT i = 0; i < record.parameter_count && i < 4; i++) {
    QZINT n = record.parameters[i];
    p[i] = printable(n >= 0 && n <= W.reach ? W.chars[n] : c.x_char);
  }
  const char *title = TB->severity_titles[1];
  qz_message(src.current_position, (unsigned char)title[0], record.format, title + 1, p[0], p[1], p[2], p[3]);
  const QZINT *row = B->char_models[c.model];
  if (row[1] >= 0) {
    delete_character0();
    return class_of(src.current_char);
  }
  if (row[0] >= 2 && row[2] == 0) {
    if (!src.reading_buffer) qz_lookahead_first(); // at the end of the input
    qz_unget_char(c.x_char);
    return c.x_class;
  }
  src.current_char = c.x_char;
  if (src.reading_buffer) src.buffer[src.buffer_index] = c.x_char;
  return c.x_class;
}

// Counts the corrections made in a row at the current source position.
bool models_allowed_here() {
  const qz_source_index &at = qz_source_state.current_position;
  bool same = at.line == W.place.line && at.column == W.place.column && at.file_name == W.place.file_name;
  W.corrections_here = same ? W.corrections_here + 1 : 1;
  W.place = at;
  return W.corrections_here <= same_place_limit;
}

// The correction of the error at character 0 in `state`: the first model
// that fits acceptably, else the first that fits at all; model 0 when none
// fits.
correction find_correction(QZINT state, bool at_end) {
  correction remembered;
  for (QZINT m = 1; m <= B->char_model_count; m++) {
    const QZINT *row = B->char_models[m];
    if (row == nullptr || row[0] < 1) continue;
    correction found;
    bool second = false;
    if (row[1] >= 0) {
      if (at_end || !validate_chars(state, view_of(m, 0, 0))) continue;
      found = {m, 0, 0};
    } else {
      if (row[0] >= 2 && row[2] == 1 && at_end) continue;
      if (!find_x(state, m, &found, &second)) continue;
    }
    bool acceptable = !second && (!deletes_character0(m) || !in_set(B->dont_delete, W.chars[0]));
    if (acceptable) return found;
    if (remembered.model == 0) remembered = found;
  }
  return remembered;
}

// The character after the window of characters 0..reach, as a check may
// peek at it.
qz_char character_after_window() {
  if (W.chars[W.reach] == -1 || !qz_source_state.reading_buffer) return -1;
  qz_char c = qz_lookahead_next();
  qz_lookahead_back(1);
  return c;
}

// The key of everything the models read when they are tried on the
// current window in `state`: the state, the class of the previous
// character, the class of each character of the window and whether it
// ends a line, whether the character after the window does, and whether
// character 0 may be deleted.  Tries with equal keys give equal results.
void make_key(QZINT state) {
  QZINT *k = W.key;
  k[0] = state;
  k[1] = W.previous_class;
  for (QZINT i = 0; i <= W.reach; i++) k[2 + i] = 2 * W.char_class[i] + (is_line_end(W.chars[i]) ? 1 : 0);
  k[W.reach + 3] = is_line_end(W.after) ? 1 : 0;
  k[W.reach + 4] = in_set(B->dont_delete, W.chars[0]) ? 1 : 0;
  W.key_made = true;
}

QZINT key_slot() {
  std::uint64_t h = 14695981039346656037u;
  for (QZINT i = 0; i < W.key_length; i++) h = (h ^ (std::uint64_t)W.key[i]) * 1099511628211u;
  return (QZINT)(h % (std::uint64_t)known_windows);
}

bool known_to_fit_no_model() {
  const QZINT slot = key_slot();
  return W.known_used[slot] &&
         std::memcmp(W.known + slot * W.key_length, W.key, (std::size_t)W.key_length * sizeof(QZINT)) == 0;
}

void remember_no_model_fits() {
  const QZINT slot = key_slot();
  std::memcpy(W.known + slot * W.key_length, W.key, (std::size_t)W.key_length * sizeof(QZINT));
  W.known_used[slot] = true;
}

// Whether a correction deletes character 0 and does nothing else.
bool only_deletes(const correction &c) { return c.model != 0 && B->char_models[c.model][1] >= 0; }

// Whether the current character, which follows a deleted one, is to be
// deleted with it: the state rejects it, and no model fits it but one that
// deletes it (or, after too many corrections at its place, none is tried);
// the last character of a run is the one that deletion repairs.  When it
// is not, the place count is left as it was, for the recovery that the
// scanner then calls on it.
bool deleted_too(QZINT state) {
  const qz_source_state_t &src = qz_source_state;
  W.key_made = false;
  if (src.current_char == -1) return false;
  qz_transition e = B->transition_rows[state][class_of(src.current_char)];
  if (qz_transition_code_of(e) != QZ_ERROR || (e & (QZ_READ | QZ_KEEP)) != 0) return false;
  const qz_source_index place = W.place;
  const int corrections_here = W.corrections_here;
  if (!models_allowed_here()) return true;
  read_characters();
  W.after = character_after_window();
  make_key(state);
  if (known_to_fit_no_model()) return true;
  const correction c = find_correction(state, false);
  if (c.model == 0) {
    remember_no_model_fits();
    return true;
  }
  if (only_deletes(c)) return true;
  W.key_made = false;
  W.place = place;
  W.corrections_here = corrections_here;
  return false;
}

// Whether the current window and the character after it are one character
// repeated.
bool window_of_one_character() {
  for (QZINT i = 1; i <= W.reach; i++)
    if (W.chars[i] != W.chars[0]) return false;
  return W.after == W.chars[0];
}

// After the deletion of a character whose window held x alone: the
// characters x whose windows hold x alone are deleted, as the try on that
// window tells, without trying the models on each; how many.
QZINT pass_repeated(qz_char x) {
  qz_source_state_t &src = qz_source_state;
  const qz_char previous = src.previous_char;
  qz_source_index last{};
  const QZINT passed = qz_pass_repeated(x, W.reach + 1, &last);
  src.previous_char = previous; // deleted characters never count as previous
  if (passed > 0) {
    W.place = last;
    W.corrections_here = 1;
  }
  return passed;
}

// Character 0, which no model fits, is deleted with an error, and with it
// the characters after it that would each be deleted the same way: one
// message for the run, located at its first character.
void delete_run(QZINT state) {
  qz_source_state_t &src = qz_source_state;
  const qz_source_index first = src.current_position;
  const char *name = printable(W.chars[0]);
  for (QZINT i = 0; i < known_windows; i++) W.known_used[i] = false;
  long long count = 1;
  delete_character0();
  while (deleted_too(state)) {
    const bool repeated = W.key_made && window_of_one_character();
    const qz_char x = W.chars[0];
    delete_character0();
    count += 1;
    if (repeated) count += pass_repeated(x);
  }
  const char *title = TB->severity_titles[2];
  if (count == 1) qz_message(first, (unsigned char)title[0], B->global_messages[1], title + 1, name);
  else qz_message(first, (unsigned char)title[0], run_message, title + 1, count, name);
}

QZINT recover(QZINT state, QZINT *class_cell) {
  qz_source_state_t &src = qz_source_state;
  if (B->transition_rows[state][1] != 0) {
    if (src.current_char == -1) {
      *class_cell = 2;
      return 0;
    }
    qz_char next = qz_lookahead_next();
    *class_cell = class_of(next);
    return next != -1;
  }
  allocate();
  find_representatives();
  read_characters();
  bool at_end = W.chars[0] == -1;
  correction c;
  if (models_allowed_here()) c = find_correction(state, at_end);
  if (c.model != 0) {
    *class_cell = apply(c, state);
    return 1;
  }
  if (!at_end) {
    delete_run(state);
    *class_cell = class_of(src.current_char);
    return 1;
  }
  const char *title = TB->severity_titles[2];
  qz_message(src.current_position, (unsigned char)title[0], B->global_messages[5], title + 1);
  if (src.reading_buffer) qz_lookahead_back(W.reach);
  return 0;
}

} // namespace

QZINT qzsrecovery(QZINT what, QZINT state, QZINT *class_cell) {
  switch (what) {
  case -5:
    TB = qz_scanner_state.tables;
    B = &TB->scanner_tables;
    return recover(state, class_cell);
  case -10: release(); return 1;
  default: qz_out_of_date("qzsrecovery");
  }
}
