// Parser recovery when no correction fits (see qzp_rcvr.cpp): a forced
// insertion when exactly one terminal can follow token 0, else global
// recovery, which skips input up to a key terminal that some stack
// position accepts with the next tokens parsing.
#include <cstring>

#include "parser_runtime/qzp_rcvr.h"

namespace qz_recovery {

// Forced insertions in a row before the same input token.
constexpr int forced_insertion_limit = 8;

// ------------------------------------------------------------ forced insertion

static bool forced_insertion_allowed() {
  // A run of insertions is recognised by token 1 keeping its terminal and position. Another token
  // restarts the count at 1; the ninth call in a row for the same one returns false, so insertion
  // cannot go on forever without input being consumed.
  const qz_token *before = token(1);
  bool same = before->terminal == W.forced_terminal &&
              before->position.line == W.forced_before.line &&
              before->position.column == W.forced_before.column &&
              before->position.file_name == W.forced_before.file_name;
  W.forced_count = same ? W.forced_count + 1 : 1;
  W.forced_terminal = before->terminal;
  W.forced_before = before->position;
  return W.forced_count <= forced_insertion_limit;
}

static bool force_insertion(QZINT t) {
  const qz_message_record &record = B->local_messages[B->model_count + 1];
  QZINT string[2] = {0, t};
  const char *params[6];
  QZINT n = message_parameters(record, string, params);
  // Token 0 is copied and put back with t behind it: two tokens replace one, and t lands just
  // before token 1.
  qz_token tokens[2] = {*token(0), {t, 0, error_at, nullptr}};
  qz_replace_tokens(tokens, 2, base, 1);
  resume_after_rewrite();
  message(error_at, is_generic(t) ? 2 : 1, record.format, params, n);
  return true;
}

// ------------------------------------------------------------ global recovery

static bool in_state_set(const std::uint64_t *set, QZINT s) {
  // Word 0 holds the number of states and the bits start at word 1: state 70 is bit 6 of word 2.
  return s >= 0 && (QZINT)set[0] > s && ((set[1 + s / 64] >> (s % 64)) & 1u) != 0;
}

// No range check here: s must have passed in_state_set.
static void leave_state_set(QZINT s) { W.key_states.data[1 + s / 64] &= ~((std::uint64_t)1 << (s % 64)); }

static bool set_next_trans(QZINT w, QZINT &top, std::int16_t action, QZINT depth);

// Tries every entry of state s's terminal row, then of its nonterminal row,
// each with its default last.
static bool walk_rows(QZINT w, QZINT &top, QZINT s, QZINT depth) {
  const qz_row *rows[2] = {terminal_row(s), has_nonterminal_row(s) ? &B->nonterminal_rows[s] : nullptr};
  QZINT last_codes[2] = {B->eof_code, B->nonterminal_count};
  for (int r = 0; r < 2; r++) {
    if (rows[r] == nullptr) continue;
    // The entries lie on a stack shared with the nested calls, which push theirs above `last` and
    // reset the top before returning.
    QZINT first = push_row_entries(rows[r], last_codes[r]);
    QZINT last = W.entries_top;
    bool found = false;
    for (QZINT i = first; i < last && !found; i++) found = set_next_trans(w, top, W.entries.data[i].action, depth);
    W.entries_top = first;
    if (found || set_next_trans(w, top, rows[r]->default_action, depth)) return true;
  }
  return false;
}

static bool set_next_trans(QZINT w, QZINT &top, std::int16_t action, QZINT depth) {
  // The sign is dropped, and only a state code passes: with last_predicate_list 300 and
  // last_state_code 500, action -312 gives state 12, while 300 and 501 are refused.
  QZINT x = action < 0 ? -(QZINT)action : action;
  if (x > B->last_state_code || x - B->last_predicate_list < 1 || depth < 1) return false;
  QZINT s = x - B->last_predicate_list;
  if (!in_state_set(W.key_states.data, s)) return false;
  // The bit stays cleared even when the attempt fails, so the search for one key pushes a state at
  // most once and cyclic transitions cannot trap it.
  leave_state_set(s);
  QZINT mark = W.log_top;
  top += 1;
  set_cell(top, (std::int16_t)s);
  if (action_of(s, terminal_of(0)) > 0 && validate_window(0, w, top, s)) return true;
  if (walk_rows(w, top, s, depth - 1)) return true;
  // Failure restores the cells and top for the caller's next entry; success leaves them, since
  // resume_at copies the new states from the cells.
  put_back(mark);
  top -= 1;
  return false;
}

static void semantic_stop(QZINT count) {
  if (B->semantic_actions) B->semantic_actions(-7, count);
}

static bool resume_at(QZINT p, QZINT q) {
  qz_parse_stack_t &ps = qz_parse_stack;
  ps.length = ps.top - p;
  // The callback runs while the parse stack still holds the discarded states: length says how many
  // go, the argument how many replace them.
  semantic_stop(q - p);
  const qz_token *key = token(0);
  for (QZINT i = p + 1; i <= q; i++) {
    ps.base[i].state = cell(i);
    ps.base[i].token = {0, 0, key->position, nullptr};
  }
  ps.top = q;
  qz_parser_state.current_state = cell(q);
  qz_parser_state.changed_from = p + 1;
  // Remembered descents depend on the stack's states up to their position, and those above p have
  // just been replaced.
  forget_descents_above(p);
  const char *params[6];
  QZINT n = B->validation_length < 5 ? B->validation_length : 5;
  for (QZINT i = 0; i < n; i++) params[i] = token_text(i);
  message(key->position, 1, B->global_messages[B->followers_limit + 1], params, n);
  qz_token_state.current = qz_token_state.executed;
  return true;
}

// Resumption on key terminal t (token 0) at some stack position, or false.
static bool resume_on_key(QZINT key_index) {
  const qz_parse_stack_t &ps = qz_parse_stack;
  QZINT t = terminal_of(0);
  const std::uint64_t *set = B->key_terminal_states ? B->key_terminal_states[key_index] : nullptr;
  if (set) {
    QZINT words = 1 + ((QZINT)set[0] + 63) / 64;
    W.key_states.ensure(words);
    std::memcpy(W.key_states.data, set, (std::size_t)words * sizeof(std::uint64_t));
  }
  // The window ends early at the next key terminal: with validation_length 5 and a key at token 2,
  // w is 2 instead of 4.
  QZINT w = B->validation_length - 1;
  for (QZINT j = 1; j < B->validation_length; j++)
    if (in_set(B->key_terminals, terminal_of(j))) {
      w = j;
      break;
    }
  // Going down from the top discards as few states as possible.
  for (QZINT p = ps.top; p > ps.bottom; p--) {
    QZINT s = cell(p);
    if (action_of(s, t) > 0 && validate_window(0, w, p, s)) return resume_at(p, p);
    if (set && in_state_set(W.key_states.data, s)) {
      QZINT top = p;
      // The depth keeps the new states within the old height: from position 7 under top 10, at
      // most three are pushed.
      if (walk_rows(w, top, s, ps.top - p)) return resume_at(p, top);
    }
  }
  return false;
}

static bool global_recovery() {
  qz_token_state_t &T = qz_token_state;
  qz_parse_stack_t &ps = qz_parse_stack;
  T.executed = base;
  for (;;) {
    // Reads far enough ahead for the whole validation window once base has moved on by one.
    qz_get_token(T.executed + B->validation_length + 1);
    T.executed += 1;
    base = T.executed;
    QZINT t = terminal_of(0);
    if (t == B->eof_code) {
      message(token(0)->position, 2, B->global_messages[B->followers_limit + 3], nullptr, 0);
      QZINT old_top = ps.top;
      ps.top -= 1;
      ps.length = old_top - ps.bottom - 2;
      semantic_stop(1);
      T.current = T.executed;
      return false;
    }
    // Positions count from 1, so 0 can mean that t is no key terminal; k also indexes
    // key_terminal_states.
    QZINT k = qzgetbit(B->key_terminals, t);
    if (k != 0 && resume_on_key(k)) return true;
  }
}

bool no_correction() {
  QZINT n = qzba_count(W.expected);
  QZINT only = n == 1 ? qzba_next_set(W.expected, -1) : -1;
  // The allowance is tested last because asking for it counts an insertion.
  if (n == 1 && !W.incomplete && only != B->eof_code && forced_insertion_allowed())
    return force_insertion(only);
  if (n == 0) {
    const char *title = severity_title(2);
    qz_message(error_at, (unsigned char)title[0], "error: impossible recovery from syntax error", title + 1);
    return false;
  }
  // The messages for 1 to followers_limit names come first in the table, so three followers use
  // index 2; the general message at followers_limit is issued in either case.
  if (!W.incomplete && n <= B->followers_limit) {
    const char *names[6];
    QZINT i = 0;
    for (QZINT t = qzba_next_set(W.expected, -1); t >= 0 && i < 6; t = qzba_next_set(W.expected, t))
      names[i++] = terminal_name(t);
    message(error_at, 2, B->global_messages[n - 1], names, i);
  }
  message(error_at, 2, B->global_messages[B->followers_limit], nullptr, 0);
  return global_recovery();
}

} // namespace qz_recovery
