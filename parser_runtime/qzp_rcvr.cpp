// Parser error recovery: local correction, forced insertion, global recovery.
//
// Called by the parser when the action for the look-ahead is the error
// action.  Tokens are numbered from token 0, the token before the error
// token (index `executed` in the token manager); the parse stack holds the
// configuration before token 0, whose shift is still pending.
//
// 1. Local correction.  The grammar's correction models describe small
//    changes (insert, delete or replace one or two tokens, a misspelt
//    keyword).  A depth-first search walks the LR tables from the
//    configuration after token 0 (first pass, models keeping token 0) and
//    from the one before it (second pass, models changing token 0), placing
//    every terminal the tables allow at the model's changed positions; a
//    candidate is complete when the model's right context (the input tokens
//    that must follow unchanged) parses in a simulation.  The lowest model
//    number wins; within a model, the first differing terminal decides (a
//    keyword or symbol beats a generic terminal, then the smaller name).
//    The winner rewrites the token stream and one message names it.
// 2. Forced insertion.  When nothing fits and exactly one terminal can
//    follow token 0, it is inserted unchecked.
// 3. Global recovery.  Otherwise the expected terminals are listed (up to
//    `followers_limit`), input is skipped up to a key terminal that some
//    stack position accepts (directly, or after a short walk through the
//    transitions of the terminal's state set) with the next tokens parsing,
//    and parsing resumes there; the semantic actions are switched off.  At
//    the end of the file the parse stops.
// Steps 2 and 3 are in qzp_global_rcvr.cpp; qzp_rcvr.h holds what the
// recovery's files share.
//
// Bounds: all simulations run on one copy of the state stack whose
// overwritten cells are logged and put back.  The copy is made lazily, from
// the top down, as far as the simulations uncover the stack (the copied part
// at least doubling each time), and kept for the next error below where the
// parse stack changed since; the descents of simulations through a
// deep part of the stack are remembered while that part stays as it was
// (qzp_descents.cpp), so that an error costs what its neighbourhood costs,
// not the depth of the stack; a simulation stops after
// `simulation_step_limit` actions, a whole search after `search_step_limit`
// and a search path nested `search_nesting_limit` deep; forced insertions
// before one input token stop after `forced_insertion_limit` in a row
// (qzp_global_rcvr.cpp), so that recovery always consumes input.
#include <cstring>
#include <vector>

#include "parser_runtime/qz_bitsarray.h"
#include "parser_runtime/qz_internal.h"
#include "parser_runtime/qz_tables.h"
#include "parser_runtime/qz_varstr.h"
#include "parser_runtime/qzp_rcvr.h"

using namespace qz_recovery;

namespace {

// Actions simulated for one window before it counts as failing.
constexpr QZINT simulation_step_limit = 100000;
// Actions simulated by one candidate search before it gives up exploring.
constexpr QZINT search_step_limit = 200000;
// Candidate terminals followed one inside the other (default reductions
// included) before a search path is abandoned; keeps the recursion shallow.
constexpr QZINT search_nesting_limit = 2000;
constexpr QZINT initial_stack_capacity = 200;

} // namespace

namespace qz_recovery {

const qz_tables *TB;
const qz_scanner_tables *SB;
work_t W;
QZINT base;
bool token0_consumed;
qz_source_index error_at;

// ------------------------------------------------------------ tables

QZINT state_limit() { return B->last_state_code - B->last_predicate_list; }
QZINT goto_state_limit() { return B->last_goto_state_code - B->last_predicate_list; }

const qz_row *terminal_row(QZINT s) {
  if (s < 0 || s > state_limit()) qz_internal_error("qzp_rcvr", "set_next_trans");
  return &B->terminal_rows[s];
}

bool has_nonterminal_row(QZINT s) { return s >= 0 && s <= goto_state_limit(); }

bool in_set(const QZINT *set, QZINT value) { return set != nullptr && qzgetbit(set, value) != 0; }

bool is_generic(QZINT terminal) {
  const QZINT *g = SB->generic_set;
  if (g == nullptr) return false;
  for (QZINT i = 1; i <= g[0]; i++)
    if (g[i] == terminal) return true;
  return false;
}

const char *eof_name() { return B->global_messages[B->followers_limit + 2]; }

const char *terminal_name(QZINT terminal) {
  if (terminal == B->eof_code) return eof_name();
  if (terminal < 1 || terminal > SB->eof_code || SB->terminal_names[terminal] == nullptr) return "";
  return SB->terminal_names[terminal];
}

const QZINT *model(QZINT m) { return B->correction_models[m]; }
QZINT model_length(QZINT m) { return model(m)[0]; }
QZINT element(QZINT m, QZINT position) { return model(m)[position]; }
QZINT head(QZINT m) { return B->right_context_heads[m]; }

// Entries of a row in enumeration order: a single-entry row's entry, or the
// entries reached through the base, then those reached only through the
// second base, each in ascending code order.  They are pushed on the entry
// stack; the caller pops them with `entries_top = first`.
QZINT push_row_entries(const qz_row *row, QZINT last_code) {
  QZINT first = W.entries_top;
  auto push = [&](QZINT code, std::int16_t action) {
    W.entries.ensure(W.entries_top + 1);
    W.entries.data[W.entries_top++] = {code, action};
  };
  auto vector_action = [&](QZINT from, QZINT code, std::int16_t *action) {
    QZINT i = from + code;
    if (i < B->vector_first || i > B->vector_last) return false;
    const qz_vector_element &e = B->check_vector[i - B->vector_first];
    if (e.check != code) return false;
    *action = e.action;
    return true;
  };
  if (row->base <= B->last_state_code) {
    if (row->check >= 1 && row->check <= last_code) push(row->check, row->base);
    return first;
  }
  std::int16_t action;
  for (QZINT j = 1; j <= last_code; j++)
    if (vector_action(row->base, j, &action)) push(j, action);
  if (row->check != 0)
    for (QZINT j = 1; j <= last_code; j++) {
      std::int16_t shadowed;
      if (!vector_action(row->base, j, &shadowed) && vector_action(row->check, j, &action)) push(j, action);
    }
  return first;
}

// ------------------------------------------------------------ tokens

qz_token *token(QZINT k) { return qz_get_token(base + k); }
QZINT terminal_of(QZINT k) { return token(k)->terminal; }

// Text of input token k in a message.
const char *token_text(QZINT k) {
  const qz_token *t = token(k);
  if (t->string_entry >= 2 && t->string_entry < qz_global_string_table.top)
    return qz_global_string_table.entries[t->string_entry].text;
  return terminal_name(t->terminal);
}

// ------------------------------------------------------------ state stack

// Copies the parse stack's states into the copy down to position i at
// least, and to twice the part copied so far.
void uncover(QZINT i) {
  const qz_parse_stack_t &ps = qz_parse_stack;
  QZINT from = ps.top - 2 * (ps.top - W.copied_from + 1);
  if (from > i) from = i;
  if (from < ps.bottom) from = ps.bottom;
  for (QZINT j = from; j < W.copied_from; j++) W.stack.data[j] = (std::int16_t)ps.base[j].state;
  if (from == ps.bottom && W.copied_from > ps.bottom) W.stack.data[ps.bottom] = 0;
  if (from < W.copied_from) W.copied_from = from;
}

const qz_parser_tables *B;

std::int16_t action_of(QZINT s, QZINT terminal) { return qz_row_action(terminal_row(s), terminal); }

// The state at position i of the copy.
std::int16_t cell(QZINT i) {
  if (i < W.copied_from) uncover(i);
  return W.stack.data[i];
}

void set_cell(QZINT position, std::int16_t state) {
  W.stack.ensure(position + 1);
  if (position < W.copied_from) uncover(position);
  W.log.ensure(W.log_top + 1);
  const QZINT lowest = W.log_top > 0 && W.log.data[W.log_top - 1].lowest < position ? W.log.data[W.log_top - 1].lowest
                                                                                     : position;
  W.log.data[W.log_top++] = {position, W.stack.data[position], lowest};
  W.stack.data[position] = state;
}

QZINT lowest_written() { return W.log_top > 0 ? W.log.data[W.log_top - 1].lowest : qz_parse_stack.top + 1; }

bool reduce(QZINT row, QZINT &top, std::int16_t &a) {
  const qz_reduction &r = B->reductions[row];
  if (top - r.length < qz_parse_stack.bottom) return false;
  top -= r.length;
  QZINT next = r.next;
  if (next > B->last_state_code) {
    QZINT nonterminal = next - B->last_state_code;
    QZINT uncovered = cell(top);
    if (!has_nonterminal_row(uncovered) || nonterminal > B->nonterminal_count) return false;
    a = qz_row_action(&B->nonterminal_rows[uncovered], nonterminal);
  } else {
    a = (std::int16_t)next;
  }
  return true;
}

void put_back(QZINT mark) {
  while (W.log_top > mark) {
    const cell_change &c = W.log.data[--W.log_top];
    W.stack.data[c.position] = c.old;
  }
}

// The copy of the last error is kept as far up as the parse stack stayed
// as it was since (its lowest top, qz_parser_state.lowest_top) and
// completed above from the parse stack; without one it starts empty.  It
// is filled further down by `uncover`.
void start_copy() {
  const qz_parse_stack_t &ps = qz_parse_stack;
  W.stack.ensure(ps.top + 1);
  W.log_top = 0;
  QZINT valid = W.copy_valid_top < qz_parser_state.lowest_top ? W.copy_valid_top : qz_parser_state.lowest_top;
  if (W.copy_bottom != ps.bottom || valid < W.copied_from) {
    W.copy_bottom = ps.bottom;
    W.copied_from = ps.top + 1;
    return;
  }
  for (QZINT j = valid + 1; j <= ps.top; j++) W.stack.data[j] = (std::int16_t)ps.base[j].state;
}

// After a recovery: the copy made equal to the parse stack again, which
// the recovery changed from `changed_from` up.
void keep_copy() {
  put_back(0);
  W.copy_valid_top = qz_parser_state.changed_from - 1;
}

// The copy made equal to the parse stack again: every cell a simulation
// overwrote since the start is put back.
void refresh_copy() { put_back(0); }

// The parser simulated on the stack copy over input tokens first..last,
// starting with action `a` for token first.  On success (top, state) is the
// configuration after token last (or after the accepting reduction).
// Repeated actions are legitimate here (a right-recursive list reduces by
// one production per element), so only the step limit bounds a window.
bool simulate_parse(QZINT first, QZINT last, QZINT &top, QZINT &state, std::int16_t a) {
  QZINT k = first, t = terminal_of(k);
  bool consumed = false;
  for (QZINT steps = 0; steps < simulation_step_limit; steps++) {
    if (W.budget > 0) W.budget--;
    if (a == 0) return false;
    QZINT x;
    kind what = kind_of(a, &x);
    if (a > 0) consumed = true;
    switch (what) {
    case kind::state:
      top += 1;
      set_cell(top, (std::int16_t)x);
      state = x;
      if (consumed) {
        consumed = false;
        if (k == last) return true;
        k += 1;
        t = terminal_of(k);
      }
      a = action_of(x, t);
      break;
    case kind::reduction:
      if (B->reductions[x].production == 0) return t == B->eof_code;
      if (!reduce(x, top, a)) return false;
      if (!consumed && top + qz_memo_depth < qz_parse_stack.top) {
        const QZINT taken = follow_descent(top, a, t, simulation_step_limit - steps - 1, state);
        steps += taken;
        W.budget = W.budget > taken ? W.budget - taken : 0;
      }
      break;
    default: return false;
    }
  }
  return false;
}

// Whether input tokens first..last parse from (top, state); an empty
// window is valid.  The stack copy and the configuration are left as found.
bool validate_window(QZINT first, QZINT last, QZINT top, QZINT state) {
  if (first > last) return true;
  QZINT mark = W.log_top;
  bool valid = simulate_parse(first, last, top, state, action_of(state, terminal_of(first)));
  put_back(mark);
  return valid;
}

// ------------------------------------------------------------ messages

const char *severity_title(int severity) { return TB->severity_titles[severity]; }

void message(qz_source_index at, int severity_index, const char *format, const char *const *p, QZINT n) {
  const char *title = severity_title(severity_index);
  const char *a[6] = {"", "", "", "", "", ""};
  for (QZINT i = 0; i < n && i < 6; i++) a[i] = p[i];
  qz_message(at, (unsigned char)title[0], format, title + 1, a[0], a[1], a[2], a[3], a[4], a[5]);
}

// Parameters of a local message: input-token texts and corrected terminals.
QZINT message_parameters(const qz_message_record &record, const QZINT *string, const char **out) {
  QZINT n = record.parameter_count < 6 ? record.parameter_count : 6;
  for (QZINT i = n - 1; i >= 0; i--) {
    QZINT p = record.parameters[i];
    out[i] = p >= 0 ? token_text(p) : terminal_name(string[-p]);
  }
  return n;
}

void resume_after_rewrite() {
  if (token0_consumed) qz_token_state.executed = base + 1;
  qz_token_state.current = qz_token_state.executed;
}

} // namespace qz_recovery

namespace {

// ------------------------------------------------------------ local correction

bool keeps_token0(QZINT m) { return element(m, 1) == 0; }
bool in_pass(QZINT m) { return keeps_token0(m) == W.first_pass; }

// Whether a text and a keyword differ by at most one edit: one character
// inserted, deleted or replaced, or two adjacent characters exchanged.
bool one_edit_apart(const char *a, QZINT la, const char *b, QZINT lb) {
  if (la < lb) return one_edit_apart(b, lb, a, la);
  if (la - lb > 1) return false;
  QZINT i = 0;
  while (i < lb && a[i] == b[i]) i++;
  if (i == lb) return true; // equal, or one character more at the end
  if (la != lb) return std::memcmp(a + i + 1, b + i, (std::size_t)(lb - i)) == 0;
  if (std::memcmp(a + i + 1, b + i + 1, (std::size_t)(la - i - 1)) == 0) return true;
  return i + 1 < la && a[i] == b[i + 1] && a[i + 1] == b[i] &&
         std::memcmp(a + i + 2, b + i + 2, (std::size_t)(la - i - 2)) == 0;
}

bool misspelt_keyword(QZINT input, QZINT keyword) {
  if (SB->keyword_recognizer == nullptr || !in_set(SB->keyword_set, keyword)) return false;
  const qz_token *t = token(input);
  if (t->string_entry < 2 || t->string_entry >= qz_global_string_table.top) return false;
  const qz_string_entry &text = qz_global_string_table.entries[t->string_entry];
  if (text.length < 3) return false;
  const char *name = terminal_name(keyword);
  return one_edit_apart(text.text, text.length, name, (QZINT)std::strlen(name));
}

bool match_a_tok(QZINT m, QZINT k, QZINT t) {
  if (m > W.bound) qz_internal_error("qzp_rcvr", "match_a_tok() unexpected model priority");
  if (k > model_length(m)) return true;
  QZINT e = element(m, k);
  if (e == -1) return true;
  if (e == -2) return misspelt_keyword(k - 1, t);
  return terminal_of(e) == t;
}

bool matches_up_to(QZINT m, QZINT k) {
  QZINT last = k < model_length(m) ? k : model_length(m);
  for (QZINT i = W.first_pass ? 2 : 1; i <= last; i++)
    if (!match_a_tok(m, i, W.cand.data[i])) return false;
  return true;
}

// The lowest model after m of the pass's class, within the bound, that
// matches the candidate at positions up to k; 0 when none.
QZINT next_model(QZINT m, QZINT k) {
  for (QZINT n = m + 1; n <= W.bound && n <= B->model_count; n++)
    if (in_pass(n) && matches_up_to(n, k)) return n;
  return 0;
}

// Position of the model's first right-context element (its length + 1
// when it has none).
QZINT right_context_start(QZINT m) {
  QZINT i = 1;
  while (i <= model_length(m) && element(m, i) < head(m)) i++;
  return i;
}

bool is_acceptable(QZINT m, QZINT k, const QZINT *string) {
  QZINT context = right_context_start(m);
  for (QZINT i = 1; i < context && i <= k; i++)
    if (element(m, i) < 0 && in_set(B->dont_insert, string[i])) return false;
  for (QZINT j = 0; j < head(m); j++) {
    bool named = false;
    for (QZINT i = 1; i < context; i++) named = named || element(m, i) == j;
    if (!named && in_set(B->dont_delete, terminal_of(j))) return false;
  }
  return true;
}

// Whether terminal a wins over terminal b at the first position where two
// strings of one model differ.
bool wins_over(QZINT a, QZINT b) {
  bool ga = is_generic(a), gb = is_generic(b);
  if (ga != gb) return !ga;
  const signed char *na = (const signed char *)terminal_name(a) + (ga ? 1 : 0);
  const signed char *nb = (const signed char *)terminal_name(b) + (gb ? 1 : 0);
  for (; *na && *nb; na++, nb++)
    if (*na != *nb) return *na < *nb;
  return *na == 0 && *nb != 0;
}

bool better(QZINT m, const QZINT *string, QZINT length, const candidate &best) {
  if (m != best.model) return m < best.model;
  for (QZINT i = 1; i <= length; i++)
    if (string[i] != best.string.data[i]) return wins_over(string[i], best.string.data[i]);
  return false;
}

void keep(candidate &c, QZINT m, const QZINT *string, QZINT length) {
  c.model = m;
  c.length = length;
  c.string.ensure(length + 1);
  std::memcpy(c.string.data, string, (std::size_t)(length + 1) * sizeof(QZINT));
}

// Records the candidate of model m whose positions 1..k are placed; the
// positions after k are the input tokens the model names there.
void record(QZINT m, QZINT k) {
  QZINT length = model_length(m);
  W.cand.ensure(length + 1);
  QZINT *s = W.cand.data;
  QZINT saved[16];
  QZINT n = length - k < 16 ? length - k : 16;
  for (QZINT i = 0; i < n; i++) saved[i] = s[k + 1 + i];
  for (QZINT i = k + 1; i <= length; i++)
    if (element(m, i) >= 0) s[i] = terminal_of(element(m, i));
  if (is_acceptable(m, k, s)) {
    if (better(m, s, length, W.acceptable)) {
      keep(W.acceptable, m, s, length);
      W.bound = m;
    }
    W.breaking.model = B->model_count + 1;
  } else if (W.acceptable.model > B->model_count && better(m, s, length, W.breaking)) {
    keep(W.breaking, m, s, length);
  }
  for (QZINT i = 0; i < n; i++) s[k + 1 + i] = saved[i];
}

void try_models(bool check, QZINT k, QZINT top, QZINT state, QZINT m);

void note_expected(QZINT k, QZINT t) {
  if (k == 1 && W.first_pass) W.expected = qzba_set_bit(W.expected, t);
}

// The candidate reached the accepting reduction: the rest of it is end of
// file, and the lowest fitting model takes it without validation.
void accepted(QZINT k, QZINT m) {
  note_expected(k, B->eof_code);
  W.cand.ensure(B->longest_model + 1);
  for (QZINT i = k + 1; i <= B->longest_model; i++) W.cand.data[i] = B->eof_code;
  if (m > W.bound) return;
  for (QZINT n = m; n <= W.bound && n <= B->model_count; n++) {
    if (!in_pass(n)) continue;
    QZINT last = model_length(n) < B->longest_model ? model_length(n) : B->longest_model;
    if (!matches_up_to(n, last)) continue;
    record(n, model_length(n));
    return;
  }
}

// Follows candidate terminal t (0: the default path) for position k + 1
// from top with its action a; the stack copy is put back after.
void try_terminal(QZINT k, QZINT top, std::int16_t a, QZINT t, QZINT m) {
  if (W.nesting >= search_nesting_limit) return;
  W.nesting++;
  QZINT mark = W.log_top;
  bool consumed = false;
  for (QZINT steps = 0; steps < simulation_step_limit && W.budget > 0; steps++) {
    W.budget--;
    QZINT x;
    kind what = kind_of(a, &x);
    if (what == kind::error || what == kind::invalid) break;
    if (a > 0) {
      if (t == 0) break;
      consumed = true;
    }
    if (what == kind::predicate) {
      if (k == 1 && W.first_pass) W.incomplete = true;
      break;
    }
    if (what == kind::state) {
      top += 1;
      set_cell(top, (std::int16_t)x);
      if (consumed) {
        W.cand.data[k + 1] = t;
        note_expected(k, t);
        try_models(true, k + 1, top, x, m);
        break;
      }
      if (t == 0) {
        try_models(false, k, top, x, m);
        break;
      }
      a = action_of(x, t);
      continue;
    }
    if (B->reductions[x].production == 0) {
      if (t == B->eof_code) {
        W.cand.data[k + 1] = t;
        accepted(k, m);
      }
      break;
    }
    if (!reduce(x, top, a)) break;
    if (!consumed && top + qz_memo_depth < qz_parse_stack.top) {
      QZINT pushed = -1;
      const QZINT allowed = simulation_step_limit - steps - 1 < W.budget ? simulation_step_limit - steps - 1 : W.budget;
      const QZINT taken = follow_descent(top, a, t, allowed, pushed);
      steps += taken;
      W.budget -= taken;
    }
  }
  put_back(mark);
  W.nesting--;
}

// Candidates for position k + 1 from state: every entry of its terminal row,
// then the default action.  Terminals that share a reduction are each
// followed: after the reduction only some of them may shift.
void enumerate(QZINT k, QZINT top, QZINT state, QZINT m) {
  if (k + 1 > B->correction_capacity || k + 1 > B->longest_model) return;
  const qz_row *row = terminal_row(state);
  QZINT first = push_row_entries(row, B->eof_code);
  QZINT last = W.entries_top;
  for (QZINT i = first; i < last && W.budget > 0; i++) {
    row_entry e = W.entries.data[i];
    try_terminal(k, top, e.action, e.code, m);
  }
  W.entries_top = first;
  if (W.budget > 0) try_terminal(k, top, row->default_action, 0, m);
}

void try_models(bool check, QZINT k, QZINT top, QZINT state, QZINT m) {
  if (m > W.bound) return;
  if (!check) {
    enumerate(k, top, state, m);
    return;
  }
  if (!match_a_tok(m, k, W.cand.data[k])) {
    m = next_model(m, k);
    if (m == 0) return;
  }
  for (;;) {
    if (model_length(m) <= k) {
      record(m, k);
      return;
    }
    QZINT e = element(m, k + 1);
    if (e < head(m)) {
      enumerate(k, top, state, m);
      return;
    }
    QZINT last = element(m, model_length(m));
    for (QZINT j = e > 1 ? e : 1; j <= last; j++)
      if (in_set(B->key_terminals, terminal_of(j))) {
        last = j;
        break;
      }
    if (validate_window(e, last, top, state)) {
      record(m, k);
      return;
    }
    m = next_model(m, k);
    if (m == 0) return;
  }
}

void reset_candidate(candidate &c) {
  c.model = B->model_count + 1;
  c.length = 0;
}

// Comments of the corrected positions 1..length of model m: the tokens the
// model keeps at its end keep theirs, the leading positions take those of
// tokens 0, 1, ... in turn, and the comments of tokens in between are
// appended to the first kept one.
void place_comments(QZINT m) {
  QZINT length = model_length(m);
  W.comments.ensure(length + 1);
  const char **c = W.comments.data;
  for (QZINT i = 0; i <= length; i++) c[i] = nullptr;
  if (SB->flags[QZ_NO_COMMENTS]) return;
  QZINT highest = -1;
  for (QZINT i = 1; i <= length; i++)
    if (element(m, i) > highest) highest = element(m, i);
  if (highest < 0) return;
  QZINT run = length + 1, want = highest;
  while (run > 1 && element(m, run - 1) == want && want >= 0) {
    run--;
    c[run] = token(want)->comment;
    want--;
  }
  QZINT below = want; // tokens 0..below are not kept at the end
  QZINT next = 0;
  for (QZINT i = 1; i < run && next <= below; i++, next++) c[i] = token(next)->comment;
  if (run > length) return;
  for (; next <= below; next++) {
    const char *extra = token(next)->comment;
    if (extra == nullptr) continue;
    const char *mine = c[run];
    if (mine == nullptr) {
      c[run] = extra;
      continue;
    }
    std::size_t la = std::strlen(mine), lb = std::strlen(extra);
    char *joined = qz_comment_reserve(&qz_comments, (QZINT)(la + lb));
    std::memcpy(joined, mine, la);
    std::memcpy(joined + la, extra, lb);
    joined[la + lb] = 0;
    c[run] = joined;
  }
  // A kept token at the end carries its own comment in the token manager.
  if (element(m, run) >= head(m)) token(element(m, run))->comment = c[run];
}

void apply_correction(const candidate &c) {
  QZINT m = c.model;
  const QZINT *s = c.string.data;
  const char *params[6];
  QZINT n = message_parameters(B->local_messages[m], s, params);
  place_comments(m);
  QZINT count = 0, next_input = 0;
  bool generic = false;
  W.prefix.ensure(model_length(m) + 1);
  for (QZINT i = 1; i <= model_length(m) && element(m, i) < head(m); i++) {
    QZINT e = element(m, i);
    qz_token t;
    if (e < 0) {
      t = {s[i], 0, token(next_input)->position, W.comments.data[i]};
      generic = generic || is_generic(s[i]);
    } else {
      t = *token(e);
      t.comment = W.comments.data[i];
      next_input = e + 1;
    }
    W.prefix.data[count++] = t;
  }
  qz_replace_tokens(W.prefix.data, count, base, head(m));
  resume_after_rewrite();
  message(error_at, generic ? 2 : 1, B->local_messages[m].format, params, n);
}

void allocate() {
  W.allocated = true;
  W.stack.ensure(initial_stack_capacity + 1);
  W.cand.ensure(B->correction_capacity + 2);
  W.expected = qzba_alloc(B->eof_code + 1);
  W.acceptable.string.ensure(B->correction_capacity + 2);
  W.breaking.string.ensure(B->correction_capacity + 2);
}

void release() {
  if (!W.allocated) return;
  W.stack.release();
  W.log.release();
  W.entries.release();
  W.cand.release();
  W.acceptable.string.release();
  W.breaking.string.release();
  W.prefix.release();
  W.comments.release();
  W.key_states.release();
  qz_free(W.expected);
  W = work_t{};
  release_descents();
}

bool recover() {
  TB = qz_parser_state.tables;
  B = &TB->parser_tables;
  SB = &TB->scanner_tables;
  if (!W.allocated) allocate();
  qz_token_state_t &T = qz_token_state;
  const qz_parse_stack_t &ps = qz_parse_stack;
  QZINT current_state = qz_parser_state.current_state;
  token0_consumed = current_state == 0 || T.current == T.executed;
  base = token0_consumed && T.current == T.executed && T.executed > 0 ? T.executed - 1 : T.executed;
  qz_get_token(base + B->model_reach);
  error_at = qz_get_token(T.current)->position;
  start_copy();
  keep_valid_descents();
  qz_parser_state.changed_from = ps.top + 1; // a correction leaves the stack as it is
  qzba_clear_all(W.expected);
  W.incomplete = false;
  W.budget = search_step_limit;
  W.nesting = 0;
  W.entries_top = 0;
  reset_candidate(W.acceptable);
  reset_candidate(W.breaking);

  QZINT top1 = ps.top, state1 = current_state;
  if (!token0_consumed) {
    std::int16_t a = action_of(current_state, terminal_of(0));
    if (!simulate_parse(0, 0, top1, state1, a)) {
      refresh_copy();
      return no_correction();
    }
  }
  W.first_pass = true;
  W.cand.data[1] = terminal_of(0);
  W.bound = W.acceptable.model = B->last_keeping_model + 1;
  try_models(true, 1, top1, state1, 1);
  if (W.acceptable.model > B->last_keeping_model) W.bound = W.acceptable.model = B->model_count + 1;

  refresh_copy();
  if (!token0_consumed && W.acceptable.model > B->first_changing_model) {
    W.first_pass = false;
    try_models(false, 0, ps.top, current_state, B->first_changing_model);
  }
  if (W.acceptable.model <= B->model_count) {
    apply_correction(W.acceptable);
    return true;
  }
  if (W.breaking.model <= B->model_count) {
    apply_correction(W.breaking);
    return true;
  }
  refresh_copy();
  return no_correction();
}

} // namespace

QZINT qzprecovery(QZINT what, std::int16_t *, QZINT) {
  switch (what) {
  case -3: return 1;
  case -5:
    if (!recover()) return 0;
    keep_copy();
    qz_parser_state.lowest_top = qz_parse_stack.top; // the parser lowers it as it reduces
    return 1;
  case -7: qz_internal_error("qzp_rcvr", "look-ahead correction");
  case -10: release(); return 1;
  default: qz_out_of_date("qzprecovery");
  }
}
