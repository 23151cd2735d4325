// LR parser with delayed execution.
//
// The automaton first simulates the actions that each token causes on a
// light stack of states (`states`, depth d) and records them; the recorded
// actions of a token are performed on the real parse stack (tokens copied,
// semantic actions called) only when the following token is shifted.  Two
// action records alternate: "current" collects the actions of the token
// being processed, "pending" holds those of the previous token until the
// next shift.  An error therefore meets a parse stack on which the previous
// token's reductions have not yet run, and recovery may still change that
// token.  A state pushed in the simulation occupies the same index when it
// is performed, so the two stacks agree at every performed position.
#include <cstring>
#include <cstdlib>
#include <utility>

#include "parser_runtime/qz_internal.h"
#include "parser_runtime/qz_tables.h"

qz_parse_stack_t qz_parse_stack;
qz_parser_state_t qz_parser_state;

static qz_parse_stack_t &PS = qz_parse_stack;
static qz_parser_state_t &P = qz_parser_state;
static qz_parser_tables B; // copy of the parser block
static qz_token_state_t &T = qz_token_state;

static const QZINT initial_capacity = 200;
static const QZINT initial_record_capacity = 50;

static int pending_record = 0; // index in P.records of the pending record
static QZINT depth = 0;        // simulated depth d

static qz_action_record &pending(void) { return P.records[pending_record]; }
static qz_action_record &current(void) { return P.records[1 - pending_record]; }

static void grow_stacks(void) {
  QZINT capacity = 2 * P.capacity;
  PS.base = static_cast<qz_parse_element *>(
      qz_realloc(PS.base, (std::size_t)(capacity + 1) * sizeof(qz_parse_element)));
  P.states = static_cast<std::int16_t *>(
      qz_realloc(P.states, (std::size_t)(capacity + 1) * sizeof(std::int16_t)));
  P.capacity = capacity;
}

static void grow_records(void) {
  QZINT capacity = 2 * P.record_capacity;
  for (auto &r : P.records)
    r.actions = static_cast<std::int16_t *>(
        qz_realloc(r.actions, (std::size_t)(capacity + 1) * sizeof(std::int16_t)));
  P.record_capacity = capacity;
}

// What a row lookup needs of the tables.  The parse loop keeps a copy in
// locals, where the compiler can hold it in registers across the calls to
// the scanner and the actions (it cannot know that those leave B alone).
struct row_lookup {
  QZINT last_state_code;          // rows whose base is not above it hold one entry
  const qz_vector_element *check; // check vector, element of index `first`
  QZINT first;                    // vector_first
  std::uint64_t count;            // elements, 0 for an empty vector

  explicit row_lookup(const qz_parser_tables &b)
      : last_state_code(b.last_state_code), check(b.check_vector), first(b.vector_first),
        count(b.vector_last >= b.vector_first ? (std::uint64_t)(b.vector_last - b.vector_first + 1) : 0) {}

  // Element i of the check vector if it belongs to column j, else null.  One
  // unsigned comparison tests both ends of the vector.
  const qz_vector_element *element(QZINT i, QZINT j) const {
    const std::uint64_t k = (std::uint64_t)(i - first);
    return k < count && check[k].check == j ? &check[k] : nullptr;
  }

  // The action of column j in a compressed row.
  std::int16_t action(const qz_row *row, QZINT j) const {
    if (row->base <= last_state_code) return j == row->check ? row->base : row->default_action;
    if (const qz_vector_element *e = element(row->base + j, j)) return e->action;
    if (row->check != 0)
      if (const qz_vector_element *e = element(row->check + j, j)) return e->action;
    return row->default_action;
  }
};

std::int16_t qz_row_action(const qz_row *row, QZINT j) { return row_lookup(B).action(row, j); }

// The rows unpacked into two plain arrays, one action per state and column,
// so that the parse looks an action up with one load instead of the row's
// default, bases and checks.  They are made when the parser opens on a
// tables record other than the last one, and only from tables whose every action leads to
// a reduction row, predicate list or state that exists (checked then, once):
// the parse can then follow them without testing each one.  Recovery keeps
// to the packed rows, whose order of entries it enumerates.
struct dense_tables {
  const qz_tables *tables = nullptr; // the record they were made from
  qz_parser_tables block{};          // its parser block then
  bool usable = false;               // false: the parse uses the packed rows
  // By terminal, then state: the look-ahead changes once a token, so the
  // parse takes its column once and looks each state up in it.
  std::int16_t *terminal_actions = nullptr; // terminal * states + state
  std::int16_t *goto_actions = nullptr;     // state * goto_columns + nonterminal
  QZINT states = 0;                         // states with a terminal row
  QZINT terminal_columns = 0;               // eof_code + 1
  QZINT goto_columns = 0;                   // nonterminal_count + 1
};
static dense_tables D;

static void release_dense_tables(void) {
  if (D.terminal_actions) qz_free(D.terminal_actions);
  if (D.goto_actions) qz_free(D.goto_actions);
  D = dense_tables{};
}

// Whether action code a (not a read-further code) is within the tables: a
// reduction row, a predicate list or a state.
static bool within_tables(QZINT a) { return a >= -B.last_state_code && a <= B.last_state_code; }

// Whether every reduction row's goto is a nonterminal or an action within
// the tables, and every predicate list's actions are within them.
static bool rows_and_lists_valid(void) {
  for (QZINT x = 1; x <= B.last_reduction; x++) {
    const qz_reduction &row = B.reductions[x];
    if (row.length < 0 || row.production < 0) return false;
    if (row.next > B.last_state_code ? row.next - B.last_state_code > B.nonterminal_count
                                     : !within_tables(row.next))
      return false;
  }
  for (QZINT x = B.last_reduction + 1; x <= B.last_predicate_list; x++)
    for (const qz_predicate_pair *p = &B.predicate_lists[x - B.last_reduction - 1];; ++p) {
      if (!within_tables(p->action)) return false;
      if (p->predicate < 0) break;
    }
  return true;
}

static void make_dense_tables(const qz_tables *tables) {
  if (D.tables == tables && std::memcmp(&D.block, &B, sizeof B) == 0) return;
  release_dense_tables();
  D.tables = tables;
  D.block = B;
  const row_lookup rows(B);
  const QZINT states = B.last_state_code - B.last_predicate_list + 1;
  const QZINT goto_states = B.last_goto_state_code - B.last_predicate_list + 1;
  if (states <= 0 || goto_states < 0 || goto_states > states || B.eof_code <= 0 ||
      B.nonterminal_count <= 0 || B.initial_state <= 0 || B.initial_state >= states)
    return;
  D.states = states;
  D.terminal_columns = B.eof_code + 1;
  D.goto_columns = B.nonterminal_count + 1;
  D.terminal_actions =
      static_cast<std::int16_t *>(qz_malloc((std::size_t)(states * D.terminal_columns) * sizeof(std::int16_t)));
  D.goto_actions = static_cast<std::int16_t *>(
      qz_malloc((std::size_t)((goto_states > 0 ? goto_states : 1) * D.goto_columns) * sizeof(std::int16_t)));
  bool valid = rows_and_lists_valid();
  for (QZINT s = 0; s < states; s++)
    for (QZINT j = 0; j < D.terminal_columns; j++) {
      const std::int16_t a = rows.action(&B.terminal_rows[s], j);
      D.terminal_actions[j * states + s] = a;
      if (a < -B.last_state_code) valid = valid && -a - B.last_state_code < states;
      else valid = valid && within_tables(a);
    }
  for (QZINT s = 0; s < goto_states; s++)
    for (QZINT j = 0; j < D.goto_columns; j++) {
      const std::int16_t a = rows.action(&B.nonterminal_rows[s], j);
      D.goto_actions[s * D.goto_columns + j] = a;
      valid = valid && within_tables(a);
    }
  D.usable = valid;
}

static const qz_row *terminal_row(QZINT state) {
  if (state < 0 || state > B.last_state_code - B.last_predicate_list)
    qz_internal_error("qzparser", "terminal row of an impossible state");
  return &B.terminal_rows[state];
}

static QZINT terminal_of(QZINT index) { return qz_get_token(index)->terminal; }

// Predicate list x: the action of the first pair whose predicate holds, or
// of the last pair (negative predicate).  The grammar's predicates see the
// parse stack's top at the simulated depth.
static std::int16_t choose_predicate(QZINT x) {
  const qz_predicate_pair *pair = &B.predicate_lists[x - B.last_reduction - 1];
  QZINT saved_top = PS.top;
  PS.top = depth;
  for (; pair->predicate >= 0; ++pair)
    if (B.parser_actions && B.parser_actions(-6, pair->predicate) != 0) break;
  PS.top = saved_top;
  return pair->action;
}

std::int16_t qz_look_further(std::int16_t a, QZINT i) {
  for (;;) {
    QZINT t = -(QZINT)a - B.last_state_code;
    i += 1;
    std::int16_t b = qz_row_action(terminal_row(t), terminal_of(i));
    if (b >= -B.last_predicate_list && b < -B.last_reduction) {
      QZINT saved = T.current;
      T.current = i;
      b = choose_predicate(-b);
      T.current = saved;
    }
    if (b < -B.last_state_code) {
      a = b;
      continue;
    }
    if (b == 0) {
      std::int16_t cell = (std::int16_t)t;
      if (B.recovery) B.recovery(-7, &cell, i);
      return cell;
    }
    return b;
  }
}

static void copy_position(qz_parse_element &e, const qz_token &t) { e.token.position = t.position; }

// Inline in the parse loop, which performs a record at nearly every shift:
// a call there cost more than the loop's own work on a record of one or
// two actions.
[[gnu::always_inline]] static inline void perform_record(qz_action_record *r) {
  // The stack's base and top in locals between the action calls, which see
  // them in PS (and may move the stack: they are reloaded after each call).
  qz_parse_element *base = PS.base;
  QZINT top = PS.top;
  const QZINT last_predicate_list = B.last_predicate_list;
  for (QZINT k = r->bottom + 1; k <= r->top; k++) {
    QZINT a = r->actions[k];
    bool shifted = a > 0;
    if (shifted) {
      // Before the look-ahead, on a kept page: its slot needs no check.
      base[top].token = *qz_token_slot(T.executed);
      T.executed += 1;
    } else {
      a = -a;
    }
    if (a > last_predicate_list) {
      PS.top = ++top;
      base[top].state = a - last_predicate_list;
      continue;
    }
    const qz_reduction &row = B.reductions[a];
    PS.production = row.production;
    if (row.production == 0) continue;
    bool semantic = row.production <= B.last_semantic_production && row.code < 10000;
    QZINT length = row.length;
    if (a > B.last_nt_reduction && !shifted) {
      length -= 1;
      if (row.length == 0) copy_position(base[top], *qz_get_token(T.executed));
      PS.top = --top;
    }
    PS.length = length;
    if (semantic) {
      if (B.semantic_actions) B.semantic_actions(-5, row.code);
    } else if (B.parser_actions) {
      B.parser_actions(-5, row.code);
    }
    base = PS.base;
    top = PS.top - PS.length;
    PS.top = top;
    base[top].token.terminal = semantic ? 0 : -1;
  }
  T.lowest_kept = T.executed - T.look_back;
  r->top = r->bottom;
}

void qz_perform_actions(qz_action_record *r) { perform_record(r); }

static void perform_if_any(qz_action_record &r) {
  if (r.top != r.bottom) qz_perform_actions(&r);
}

// No recovery routine: report the error at the error token and stop.
static bool no_recovery(void) {
  const char *title = P.tables->severity_titles[2];
  qz_message(qz_get_token(T.current)->position, (unsigned char)title[0],
             "error: impossible recovery from syntax error", title + 1);
  return false;
}

// Dense: the actions come from the dense tables (D), made from the tables
// in use and checked; otherwise from the packed rows, each action checked.
template <bool Dense> static bool parse_tables(void) {
  // Loop invariants in locals: the tables do not change during a parse, and
  // the compiler cannot know that across the calls to the scanner and the
  // actions.
  const row_lookup rows(B);
  // The column of the look-ahead la in the dense terminal actions, null
  // when la is no terminal of the tables (the packed rows then decide).
  auto column_of = [](QZINT la) -> const std::int16_t * {
    return Dense && (std::uint64_t)la < (std::uint64_t)D.terminal_columns ? D.terminal_actions + la * D.states
                                                                         : nullptr;
  };
  const std::int16_t *const goto_actions = D.goto_actions;
  const QZINT goto_columns = D.goto_columns;
  const QZINT last_predicate_list = B.last_predicate_list;
  const QZINT last_reduction = B.last_reduction;
  // States 0 .. goto_rows - 1 have a nonterminal row (none when negative).
  const QZINT last_goto_state = B.last_goto_state_code - last_predicate_list;
  const std::uint64_t goto_rows = last_goto_state >= 0 ? (std::uint64_t)last_goto_state + 1 : 0;

  for (auto &r : P.records) r.bottom = r.top;
  depth = PS.bottom;
  QZINT la = B.eof_code;
  const std::int16_t *la_column = column_of(la);
  QZINT s = B.initial_state;
  for (;;) {
    // Loop head: (re)start in state s with look-ahead la.
    current().state = (std::int16_t)s;
    QZINT a = rows.action(terminal_row(s), la); // an int16 action code, widened once
    for (auto &r : P.records) r.top = r.bottom;
    bool shift_mark = false;
    // The current record (its top and actions), the simulated depth and the
    // state stack in locals; each is stored back before a call that reads
    // it and reloaded after a call that may have moved it (actions may run
    // a nested parse, which grows the arrays).
    qz_action_record *cur = &current();
    qz_action_record *pend = &pending();
    QZINT top = cur->top;
    std::int16_t *actions = cur->actions;
    std::int16_t *states = P.states;
    QZINT d = depth;
    for (;;) {
      if (a < -rows.last_state_code) [[unlikely]] {
        cur->top = top;
        depth = d;
        a = qz_look_further((std::int16_t)a, T.current);
        actions = cur->actions;
      }
      if (top >= P.record_capacity) [[unlikely]] {
        cur->top = top;
        grow_records();
        actions = cur->actions;
      }
      actions[++top] = (std::int16_t)a;
      QZINT x = a;
      if (a > 0) {
        cur->top = top;
        if (pend->top != pend->bottom) {
          perform_record(pend);
          actions = cur->actions;
          states = P.states;
        }
        T.current += 1;
        while (T.last_scanned < T.current) B.scan();
        la = qz_token_slot(T.current)->terminal; // just scanned
        la_column = column_of(la);
        shift_mark = true;
      } else {
        x = -a;
      }
      if (x > last_predicate_list) {
        if (!Dense && x > rows.last_state_code) qz_internal_error("qzparser", "action beyond the states");
        // t is a state of the tables (1 .. last_state_code -
        // last_predicate_list): its terminal row needs no range test.
        QZINT t = x - last_predicate_list;
        if (d >= P.capacity) [[unlikely]] {
          grow_stacks();
          states = P.states;
        }
        states[d + 1] = (std::int16_t)t;
        if (shift_mark) {
          // The record of the token just shifted becomes pending; the one
          // performed at the shift becomes current.
          shift_mark = false;
          cur->top = top;
          std::swap(cur, pend);
          cur->state = (std::int16_t)t;
          pending_record = 1 - pending_record;
          top = cur->top;
          actions = cur->actions;
        }
        d += 1;
        s = t;
        if (la_column) a = la_column[t];
        else a = rows.action(&B.terminal_rows[t], la);
        continue;
      }
      if (x > last_reduction) [[unlikely]] {
        cur->top = top;
        depth = d;
        perform_if_any(*pend);
        actions = cur->actions;
        states = P.states;
        top -= 1; // the list code is not an action to perform
        cur->top = top;
        a = choose_predicate(x);
        if (cur->state > 0) cur->state = (std::int16_t)-cur->state;
        continue;
      }
      if (x == 0) [[unlikely]] break; // error
      const qz_reduction &row = B.reductions[x];
      if (row.production == 0) [[unlikely]] {
        cur->top = top;
        depth = d;
        perform_if_any(*pend);
        perform_if_any(*cur);
        qztoken_mngr(-8, 0);
        return true;
      }
      d -= row.length;
      a = row.next;
      if (a > rows.last_state_code) {
        const QZINT state = states[d];
        if ((std::uint64_t)state >= goto_rows) [[unlikely]] // also catches a negative state
          qz_internal_error("qzparser", "nonterminal row of an impossible state");
        if (Dense) a = goto_actions[state * goto_columns + (a - rows.last_state_code)];
        else a = rows.action(&B.nonterminal_rows[state], a - rows.last_state_code);
      }
    }
    // Error.
    cur->top = top;
    depth = d;
    if (pending().top != pending().bottom && pending().state < 0) qz_perform_actions(&pending());
    P.current_state = T.current == T.executed ? std::abs((int)current().state) : pending().state;
    bool resumes = B.recovery ? B.recovery(-5, nullptr, 0) != 0 : no_recovery();
    if (!resumes) return false;
    depth = PS.top;
    for (QZINT i = PS.bottom + 1; i <= PS.top; i++) P.states[i] = (std::int16_t)PS.base[i].state;
    la = terminal_of(T.current);
    la_column = column_of(la);
    s = P.current_state;
  }
}

static bool parse(void) {
  return D.usable && D.tables == P.tables ? parse_tables<true>() : parse_tables<false>();
}

static bool run(void) {
  qz_parse_stack_t saved_header = PS;
  qz_action_record saved_records[2] = {P.records[0], P.records[1]};
  int saved_pending = pending_record;
  QZINT saved_depth = depth;
  PS.bottom = PS.top + 5;
  while (PS.bottom >= P.capacity) grow_stacks();
  PS.top = PS.bottom;
  P.states[PS.bottom] = 0;
  PS.base[PS.bottom].state = 0;
  bool accepted = parse();
  PS.production = saved_header.production;
  PS.top = saved_header.top;
  PS.length = saved_header.length;
  PS.bottom = saved_header.bottom;
  for (int k = 0; k < 2; k++) {
    P.records[k].top = saved_records[k].top;
    P.records[k].bottom = saved_records[k].bottom;
    P.records[k].state = saved_records[k].state;
  }
  pending_record = saved_pending;
  depth = saved_depth;
  return accepted;
}

static void allocate(void) {
  P.capacity = initial_capacity;
  P.record_capacity = initial_record_capacity;
  PS.base = static_cast<qz_parse_element *>(
      qz_calloc((std::size_t)P.capacity + 1, sizeof(qz_parse_element)));
  P.states = static_cast<std::int16_t *>(qz_calloc((std::size_t)P.capacity + 1, sizeof(std::int16_t)));
  for (auto &r : P.records) {
    r.actions = static_cast<std::int16_t *>(
        qz_calloc((std::size_t)P.record_capacity + 1, sizeof(std::int16_t)));
    r.top = r.bottom = 1;
    r.state = 0;
  }
  PS.top = PS.bottom = 0;
  pending_record = 0;
}

static void release(void) {
  for (auto &r : P.records) {
    if (r.actions) qz_free(r.actions);
    r.actions = nullptr;
  }
  if (P.states) qz_free(P.states);
  if (PS.base) qz_free(PS.base);
  P.states = nullptr;
  PS.base = nullptr;
  P.capacity = P.record_capacity = 0;
}

static void start(void) {
  qztoken_mngr(-4, 0);
  qz_token *t0 = qz_get_token(0);
  *t0 = {B.eof_code, 1, qz_source_state.current_position, nullptr};
  T.look_back = 1;
}

QZINT qzparser(QZINT what, const qz_tables *tables) {
  switch (what) {
  case -2: allocate(); return 1;
  case -3:
    qzcheck_magic(tables->magic, QZ_MAGIC, "PARSER");
    P.tables = tables;
    B = tables->parser_tables;
    make_dense_tables(tables);
    qztoken_mngr(-3, 2);
    if (B.recovery) B.recovery(-3, nullptr, 0);
    return 1;
  case -4: start(); return 1;
  case -5: return run();
  case -8: qztoken_mngr(-8, 0); return 1;
  case -10:
    qztoken_mngr(-10, 0);
    if (B.recovery) B.recovery(-10, nullptr, 0);
    return 1;
  case -11:
    release();
    release_dense_tables();
    return 1;
  default:
    std::fprintf(qz_err(),
                 "The function \"qzparser\" is out of date with respect to its specification "
                 "because \"what_to_do\" has value %ld = 0x%lx\n",
                 (long)what, (unsigned long)what);
    qzexit(1);
  }
}
