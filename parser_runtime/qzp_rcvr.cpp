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
//
// Bounds: all simulations run on one copy of the state stack whose
// overwritten cells are logged and put back.  The copy is made lazily, from
// the top down, as far as the simulations uncover the stack (the copied part
// at least doubling each time), and kept for the next error below where the
// parse stack changed since; the descents of simulations through a
// deep part of the stack are remembered while that part stays as it was
// (see "descents"), so that an error costs what its neighbourhood costs,
// not the depth of the stack; a simulation stops after
// `simulation_step_limit` actions, a whole search after `search_step_limit`
// and a search path nested `search_nesting_limit` deep; forced insertions
// before one input token stop after `forced_insertion_limit` in a row, so
// that recovery always consumes input.
#include <cstring>
#include <vector>

#include "parser_runtime/qz_bitsarray.h"
#include "parser_runtime/qz_internal.h"
#include "parser_runtime/qz_tables.h"
#include "parser_runtime/qz_varstr.h"

namespace {

// Actions simulated for one window before it counts as failing.
constexpr QZINT simulation_step_limit = 100000;
// Actions simulated by one candidate search before it gives up exploring.
constexpr QZINT search_step_limit = 200000;
// Candidate terminals followed one inside the other (default reductions
// included) before a search path is abandoned; keeps the recursion shallow.
constexpr QZINT search_nesting_limit = 2000;
// Forced insertions in a row before the same input token.
constexpr int forced_insertion_limit = 8;
constexpr QZINT initial_stack_capacity = 200;

const qz_tables *TB;
const qz_parser_tables *B;
const qz_scanner_tables *SB;

// A growable array allocated through the runtime's memory manager.
template <class T> struct grow_array {
  T *data = nullptr;
  QZINT capacity = 0;
  void ensure(QZINT n) {
    if (n <= capacity) return;
    QZINT c = capacity ? capacity : 16;
    while (c < n) c *= 2;
    data = static_cast<T *>(qz_realloc(data, (std::size_t)c * sizeof(T)));
    capacity = c;
  }
  void release() {
    if (data) qz_free(data);
    data = nullptr;
    capacity = 0;
  }
};

struct cell_change {
  QZINT position;
  std::int16_t old;
  QZINT lowest; // the lowest position of this change and those before it
};

struct row_entry {
  QZINT code; // terminal or nonterminal
  std::int16_t action;
};

struct candidate {
  QZINT model; // model_count + 1: none
  QZINT length;
  grow_array<QZINT> string; // positions 1..length
};

// What a descent did from one stack position on (see "descents" below).
struct descent {
  std::int16_t action; // the action it started with
  QZINT terminal;      // the terminal it looked at
  QZINT steps;         // the actions it took
  QZINT top;           // the top it ended at
  std::int16_t next;   // the action it ended before
  QZINT pushed;        // the last state it pushed, or -1
  QZINT cells_from;    // the cells from there to `top` are the ones it left
  std::vector<std::int16_t> cells;
  bool cut = false; // cut short by a limit after `steps` actions: it takes more, and nothing else is known
};

// A position where a descent landed, while it is being followed.
struct landing {
  QZINT position;
  std::int16_t action;
  QZINT steps;  // actions taken before it
  QZINT pushes; // states pushed before it
  QZINT index;  // its place among the tops landed at
};

// Working storage, allocated at the first recovery and kept until close.
struct work_t {
  bool allocated = false;
  grow_array<std::int16_t> stack; // state-stack copy, positions copied_from .. top
  QZINT copied_from = 0;          // lowest position copied from the parse stack
  // The copy's positions up to copy_valid_top hold the parse stack's states
  // as they were when the last recovery ended, for the parse whose bottom
  // is copy_bottom.
  QZINT copy_bottom = -1;
  QZINT copy_valid_top = -1;
  grow_array<cell_change> log;    // cells overwritten, for putting back
  QZINT log_top = 0;
  grow_array<row_entry> entries; // row enumerations, used as a stack
  QZINT entries_top = 0;
  grow_array<QZINT> cand; // candidate string, positions 1..correction_capacity
  candidate acceptable, breaking;
  QZINT bound = 0;
  qzba expected = nullptr;
  bool incomplete = false;
  bool first_pass = false;
  QZINT budget = 0;
  QZINT nesting = 0; // candidate terminals being followed, one inside the other
  grow_array<qz_token> prefix;
  grow_array<const char *> comments;
  grow_array<std::uint64_t> key_states; // copy of one key-terminal state set
  // Forced insertions in a row before one input token.
  qz_source_index forced_before{};
  QZINT forced_terminal = 0;
  int forced_count = 0;
  // Descents remembered by stack position, for the parse whose bottom is
  // descents_bottom; none above descents_highest.
  std::vector<std::vector<descent>> descents;
  QZINT descents_bottom = -1;
  QZINT descents_highest = -1;
  std::vector<landing> landings; // of the descent being followed
  std::vector<QZINT> tops;       // every top it landed at, in order
} W;

// The error being recovered.
QZINT base;               // token-manager index of token 0
bool token0_consumed;     // token 0 is already on the parse stack
qz_source_index error_at; // position of the error token

// ------------------------------------------------------------ tables

QZINT state_limit() { return B->last_state_code - B->last_predicate_list; }
QZINT goto_state_limit() { return B->last_goto_state_code - B->last_predicate_list; }

const qz_row *terminal_row(QZINT s) {
  if (s < 0 || s > state_limit()) qz_internal_error("qzp_rcvr", "set_next_trans");
  return &B->terminal_rows[s];
}

bool has_nonterminal_row(QZINT s) { return s >= 0 && s <= goto_state_limit(); }

std::int16_t action_of(QZINT s, QZINT terminal) { return qz_row_action(terminal_row(s), terminal); }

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

// The lowest position a simulation has written and not put back yet: the
// cells below it are the parse stack's.
QZINT lowest_written() { return W.log_top > 0 ? W.log.data[W.log_top - 1].lowest : qz_parse_stack.top + 1; }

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

// Action kinds, after the shift bit is taken off.
enum class kind { error, state, predicate, reduction, invalid };

kind kind_of(std::int16_t a, QZINT *x) {
  if (a == 0) return kind::error;
  if (a < -B->last_state_code) return kind::invalid; // read-further decisions are not simulated
  *x = a < 0 ? -(QZINT)a : a;
  if (*x > B->last_state_code) return kind::invalid;
  if (*x > B->last_predicate_list) {
    *x -= B->last_predicate_list;
    return kind::state;
  }
  if (*x > B->last_reduction) return kind::predicate;
  return kind::reduction;
}

// Pops a reduction's length and looks up its next action; false when the
// stack or the row is not one the tables can produce.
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

// ------------------------------------------------------------ descents
//
// A reduction that uncovers a deep part of the stack, such as the end of a
// long statement list, lets the simulation reduce its way down through it,
// and every candidate of every error whose tokens end the list (a stray
// closing symbol) would walk it again, and so would the search's default
// path (terminal 0), up to the first state it pushes.  What the simulation
// does from a stack position on, as long as it consumes nothing, depends
// only on the action it is at, the terminal it looks at and the parse
// stack's states up to there.  Such a descent is remembered at each deep
// position where it lands, with where it ends, the actions it took and the
// cells it left (the cells it wrote and popped again are never read), and
// taken again at once while the parse stack up to there stays as it was:
// the parser keeps the lowest top its stack had since the last error, a
// global recovery says what it changed, and a parse of its own starts
// afresh.  A descent taken again counts the actions it stands for against
// the same limits, and is followed step by step where they would stop it.

// Descents are remembered at positions qz_memo_depth below the top at
// least (16; a test may set another), where the ordinary search of a
// correction seldom goes.

// Whether action a consumes nothing and a descent for terminal t follows
// it: a state pushed without a shift, or a reduction other than the
// accepting one.  On the default path (t 0) a state pushed ends it: the
// search enumerates the terminals of that state.
bool descends(std::int16_t a, QZINT t) {
  if (a >= 0) return false;
  QZINT x;
  kind what = kind_of(a, &x);
  if (what == kind::state) return t != 0;
  return what == kind::reduction && B->reductions[x].production != 0;
}

// Whether a descent may be remembered or taken again at position p: deep,
// and the cells up to it the parse stack's.
inline bool descent_place(QZINT p) {
  return p + qz_memo_depth < qz_parse_stack.top && p > qz_parse_stack.bottom && p < lowest_written();
}

const descent *remembered_descent(QZINT p, std::int16_t a, QZINT t) {
  if (p > W.descents_highest) return nullptr;
  for (const descent &d : W.descents[(std::size_t)p])
    if (d.action == a && d.terminal == t) return &d;
  return nullptr;
}

// Forgets the descents remembered above position p.
void forget_descents_above(QZINT p) {
  for (QZINT q = p + 1 > 0 ? p + 1 : 0; q <= W.descents_highest; q++)
    std::vector<descent>().swap(W.descents[(std::size_t)q]);
  if (W.descents_highest > p) W.descents_highest = p;
}

// The descents made for another parse, or at positions the parse stack
// changed since the last error, are forgotten.
void keep_valid_descents() {
  const qz_parse_stack_t &ps = qz_parse_stack;
  if (W.descents_bottom != ps.bottom) {
    forget_descents_above(-1);
    W.descents_bottom = ps.bottom;
  } else {
    forget_descents_above(qz_parser_state.lowest_top);
  }
}

// Remembers d at position p, in place of what was known of the same
// action and terminal there.
void store_descent(QZINT p, descent &&d) {
  if ((QZINT)W.descents.size() <= p) W.descents.resize((std::size_t)p + 1);
  std::vector<descent> &here = W.descents[(std::size_t)p];
  for (descent &old : here)
    if (old.action == d.action && old.terminal == d.terminal) {
      old = std::move(d); // here is not empty, so p is at most descents_highest
      return;
    }
  here.push_back(std::move(d));
  if (p > W.descents_highest) W.descents_highest = p;
}

// The descent just followed for terminal t was cut short after `steps`
// actions: at each landing, that it takes more than the actions it had
// left.
void remember_cut_landings(QZINT steps, QZINT t) {
  for (const landing &l : W.landings) {
    descent d{l.action, t, steps - l.steps, 0, 0, -1, 0, {}};
    d.cut = true;
    store_descent(l.position, std::move(d));
  }
}

// Remembers at each landing of the descent just followed what it did from
// there on: it took `steps` actions in all, pushed `pushes` states (the
// last one `pushed`), and ended at `top` before action `next`; `low` is
// the lowest top that a descent taken again at its end went to.
void remember_landings(QZINT steps, QZINT pushes, QZINT pushed, QZINT top, std::int16_t next, QZINT t, QZINT low) {
  QZINT i = (QZINT)W.tops.size();
  for (QZINT j = (QZINT)W.landings.size() - 1; j >= 0; j--) {
    const landing &l = W.landings[(std::size_t)j];
    for (; i > l.index; i--)
      if (W.tops[(std::size_t)i - 1] < low) low = W.tops[(std::size_t)i - 1];
    descent d{l.action, t, steps - l.steps, top, next, pushes > l.pushes ? pushed : -1, low + 1, {}};
    for (QZINT q = low + 1; q <= top; q++) d.cells.push_back(cell(q));
    store_descent(l.position, std::move(d));
  }
}

// Follows from `top`, which a reduction just uncovered, the actions that
// consume nothing, starting with a, for terminal t, at most `allowed` of
// them; how many it took.  top and a are left as after them, and `pushed`
// is the last state pushed, if one was; when it took `allowed` the limit
// cut the descent short, and they are left to no use (the callers stop,
// and put the cells back).  A descent remembered is taken whole, and one
// known to take more than the limit leaves cuts it at once.
QZINT follow_descent(QZINT &top, std::int16_t &a, QZINT t, QZINT allowed, QZINT &pushed) {
  if (!descends(a, t) || !descent_place(top)) return 0;
  W.landings.clear();
  W.tops.clear();
  QZINT taken = 0, pushes = 0, low = qz_parse_stack.top + 1;
  for (;;) {
    // At a landing: top just uncovered, a the action there.
    if (descent_place(top)) {
      const descent *d = remembered_descent(top, a, t);
      if (d != nullptr && d->cut && taken + d->steps >= allowed) {
        remember_cut_landings(taken + d->steps, t);
        return allowed;
      }
      if (d != nullptr && !d->cut) {
        for (std::size_t i = 0; i < d->cells.size(); i++) set_cell(d->cells_from + (QZINT)i, d->cells[i]);
        low = d->cells_from - 1;
        taken += d->steps;
        if (d->pushed >= 0) {
          pushed = d->pushed;
          pushes += 1;
        }
        top = d->top;
        a = d->next;
        break;
      }
      W.landings.push_back({top, a, taken, pushes, (QZINT)W.tops.size()});
    }
    W.tops.push_back(top);
    // The pushes up to the next landing.
    bool landed = false;
    while (!landed && descends(a, t)) {
      if (taken == allowed) {
        remember_cut_landings(taken, t);
        return taken;
      }
      QZINT x = 0;
      if (kind_of(a, &x) == kind::state) {
        top += 1;
        set_cell(top, (std::int16_t)x);
        pushed = x;
        pushes += 1;
        a = action_of(x, t);
        taken += 1;
        continue;
      }
      const QZINT before = top;
      const std::int16_t reduction = a;
      if (!reduce(x, top, a)) {
        top = before; // left to the caller, which fails on it
        a = reduction;
        break;
      }
      taken += 1;
      landed = true;
    }
    if (!landed) break;
  }
  remember_landings(taken, pushes, pushed, top, a, t, low);
  return taken < allowed ? taken : allowed;
}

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

// ------------------------------------------------------------ forced insertion

bool forced_insertion_allowed() {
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

bool force_insertion(QZINT t) {
  const qz_message_record &record = B->local_messages[B->model_count + 1];
  QZINT string[2] = {0, t};
  const char *params[6];
  QZINT n = message_parameters(record, string, params);
  qz_token tokens[2] = {*token(0), {t, 0, error_at, nullptr}};
  qz_replace_tokens(tokens, 2, base, 1);
  resume_after_rewrite();
  message(error_at, is_generic(t) ? 2 : 1, record.format, params, n);
  return true;
}

// ------------------------------------------------------------ global recovery

bool in_state_set(const std::uint64_t *set, QZINT s) {
  return s >= 0 && (QZINT)set[0] > s && ((set[1 + s / 64] >> (s % 64)) & 1u) != 0;
}

void leave_state_set(QZINT s) { W.key_states.data[1 + s / 64] &= ~((std::uint64_t)1 << (s % 64)); }

bool set_next_trans(QZINT w, QZINT &top, std::int16_t action, QZINT depth);

// Tries every entry of state s's terminal row, then of its nonterminal row,
// each with its default last.
bool walk_rows(QZINT w, QZINT &top, QZINT s, QZINT depth) {
  const qz_row *rows[2] = {terminal_row(s), has_nonterminal_row(s) ? &B->nonterminal_rows[s] : nullptr};
  QZINT last_codes[2] = {B->eof_code, B->nonterminal_count};
  for (int r = 0; r < 2; r++) {
    if (rows[r] == nullptr) continue;
    QZINT first = push_row_entries(rows[r], last_codes[r]);
    QZINT last = W.entries_top;
    bool found = false;
    for (QZINT i = first; i < last && !found; i++) found = set_next_trans(w, top, W.entries.data[i].action, depth);
    W.entries_top = first;
    if (found || set_next_trans(w, top, rows[r]->default_action, depth)) return true;
  }
  return false;
}

bool set_next_trans(QZINT w, QZINT &top, std::int16_t action, QZINT depth) {
  QZINT x = action < 0 ? -(QZINT)action : action;
  if (x > B->last_state_code || x - B->last_predicate_list < 1 || depth < 1) return false;
  QZINT s = x - B->last_predicate_list;
  if (!in_state_set(W.key_states.data, s)) return false;
  leave_state_set(s);
  QZINT mark = W.log_top;
  top += 1;
  set_cell(top, (std::int16_t)s);
  if (action_of(s, terminal_of(0)) > 0 && validate_window(0, w, top, s)) return true;
  if (walk_rows(w, top, s, depth - 1)) return true;
  put_back(mark);
  top -= 1;
  return false;
}

void semantic_stop(QZINT count) {
  if (B->semantic_actions) B->semantic_actions(-7, count);
}

bool resume_at(QZINT p, QZINT q) {
  qz_parse_stack_t &ps = qz_parse_stack;
  ps.length = ps.top - p;
  semantic_stop(q - p);
  const qz_token *key = token(0);
  for (QZINT i = p + 1; i <= q; i++) {
    ps.base[i].state = cell(i);
    ps.base[i].token = {0, 0, key->position, nullptr};
  }
  ps.top = q;
  qz_parser_state.current_state = cell(q);
  qz_parser_state.changed_from = p + 1;
  forget_descents_above(p);
  const char *params[6];
  QZINT n = B->validation_length < 5 ? B->validation_length : 5;
  for (QZINT i = 0; i < n; i++) params[i] = token_text(i);
  message(key->position, 1, B->global_messages[B->followers_limit + 1], params, n);
  qz_token_state.current = qz_token_state.executed;
  return true;
}

// Resumption on key terminal t (token 0) at some stack position, or false.
bool resume_on_key(QZINT key_index) {
  const qz_parse_stack_t &ps = qz_parse_stack;
  QZINT t = terminal_of(0);
  const std::uint64_t *set = B->key_terminal_states ? B->key_terminal_states[key_index] : nullptr;
  if (set) {
    QZINT words = 1 + ((QZINT)set[0] + 63) / 64;
    W.key_states.ensure(words);
    std::memcpy(W.key_states.data, set, (std::size_t)words * sizeof(std::uint64_t));
  }
  QZINT w = B->validation_length - 1;
  for (QZINT j = 1; j < B->validation_length; j++)
    if (in_set(B->key_terminals, terminal_of(j))) {
      w = j;
      break;
    }
  for (QZINT p = ps.top; p > ps.bottom; p--) {
    QZINT s = cell(p);
    if (action_of(s, t) > 0 && validate_window(0, w, p, s)) return resume_at(p, p);
    if (set && in_state_set(W.key_states.data, s)) {
      QZINT top = p;
      if (walk_rows(w, top, s, ps.top - p)) return resume_at(p, top);
    }
  }
  return false;
}

bool global_recovery() {
  qz_token_state_t &T = qz_token_state;
  qz_parse_stack_t &ps = qz_parse_stack;
  T.executed = base;
  for (;;) {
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
    QZINT k = qzgetbit(B->key_terminals, t);
    if (k != 0 && resume_on_key(k)) return true;
  }
}

bool no_correction() {
  QZINT n = qzba_count(W.expected);
  QZINT only = n == 1 ? qzba_next_set(W.expected, -1) : -1;
  if (n == 1 && !W.incomplete && only != B->eof_code && forced_insertion_allowed())
    return force_insertion(only);
  if (n == 0) {
    const char *title = severity_title(2);
    qz_message(error_at, (unsigned char)title[0], "error: impossible recovery from syntax error", title + 1);
    return false;
  }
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
