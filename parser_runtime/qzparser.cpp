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
//
// The simulation runs on dense tables (parse_dense), made from the packed
// rows when the parser opens or beforehand by the same code
// (qz_dense_tables.h), or, for tables that fail their checks, on the packed
// rows themselves (parse_packed); both record the same codes.  The
// dense loop makes no call between two shifts, so that its values stay in
// registers; what needs a call (a shift, a rare action, growth) is done
// outside it.
//
// State.  PS, P and T name the runtime's process-wide parse stack, parser
// state and token state, which recovery and the semantic actions read.  B
// (the open tables record's parser block) and D (its dense tables) live
// from the open to the close, across parses.  The two values of one run of
// the loop, the simulated depth and which action record is pending, are
// kept here too rather than in a context that run() would pass down:
// qz_look_further, part of the interface that recovery may call, reads the
// depth at a predicate list, and the loops hold both in registers between
// calls, storing them only before a call that reads them; run() saves and
// restores them around a parse nested in an action (interrupted_parse).
//
// Files.  The dense tables are made in qzp_dense.cpp, the walks of default
// reductions remembered and taken whole are in qzp_walks.cpp; qzp_parser.h
// holds what the three share, qz_memos.h the walk memo and the rules of
// its validity.
#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include <sys/mman.h>

#include "parser_runtime/qz_dense_tables.h"
#include "parser_runtime/qz_internal.h"
#include "parser_runtime/qz_tables.h"
#include "parser_runtime/qzp_parser.h"

using namespace qz_parse;

qz_parser_tables qz_parse::B;
std::vector<unsigned char> qz_parse::reduction_kinds;

qz_parse_stack_t qz_parse_stack;
qz_parser_state_t qz_parser_state;

static qz_parse_stack_t &PS = qz_parse_stack;
static qz_parser_state_t &P = qz_parser_state;
static qz_token_state_t &T = qz_token_state;
static walk_memo &WM = qz_walk_memos;

static const QZINT initial_capacity = 200;
static const QZINT initial_record_capacity = 50;

static int pending_record = 0; // index in P.records of the pending record
static QZINT depth = 0;        // simulated depth d

qz_action_record &qz_parse::pending(void) { return P.records[pending_record]; }
static qz_action_record &current(void) { return P.records[1 - pending_record]; }

void qz_parse::grow_stacks(void) {
  QZINT capacity = 2 * P.capacity;
  PS.base = static_cast<qz_parse_element *>(
      qz_realloc(PS.base, (std::size_t)(capacity + 1) * sizeof(qz_parse_element)));
  P.states = static_cast<std::int16_t *>(
      qz_realloc(P.states, (std::size_t)(capacity + 1) * sizeof(std::int16_t)));
  P.capacity = capacity;
}

void qz_parse::grow_records(void) {
  QZINT capacity = 2 * P.record_capacity;
  for (auto &r : P.records)
    r.actions = static_cast<std::int16_t *>(
        qz_realloc(r.actions, (std::size_t)(capacity + 1) * sizeof(std::int16_t)));
  P.record_capacity = capacity;
}

std::int16_t qz_row_action(const qz_row *row, QZINT j) { return row_lookup(B).action(row, j); }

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
    if (B.parser_actions && B.parser_actions(QZ_PREDICATE, pair->predicate) != 0) break;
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
      if (B.recovery) B.recovery(QZ_STOP, &cell, i);
      return cell;
    }
    return b;
  }
}

static void note_reduction_kinds(void) {
  reduction_kinds.assign((std::size_t)(B.last_predicate_list > 0 ? B.last_predicate_list + 1 : 1), PARSER_ACTION);
  for (QZINT x = 1; x <= B.last_reduction; x++) {
    const qz_reduction &row = B.reductions[x];
    if (row.production <= B.last_semantic_production && row.code < 10000)
      reduction_kinds[(std::size_t)x] = row.code == 0 ? NO_ACTION : SEMANTIC_ACTION;
  }
}

void qz_parse::finish_record(qz_action_record *r, QZINT top, QZINT lowest) {
  PS.top = top;
  P.lowest_top = lowest;
  T.lowest_kept = T.executed - T.look_back;
  r->top = r->bottom;
}

// Inline in the parse loop, which performs a record at nearly every shift:
// a call there cost more than the loop's own work on a record of one or
// two actions.
[[gnu::always_inline]] static inline void perform_record(qz_action_record *r) {
  if (!WM.skipped_walks.empty()) [[unlikely]] {
    perform_record_taking_walks(r);
    return;
  }
  // The stack's base and top in locals between the action calls, which see
  // them in PS (and may move the stack: they are reloaded after each call).
  qz_parse_element *base = PS.base;
  QZINT top = PS.top;
  QZINT lowest = P.lowest_top; // see qz_parser_state_t
  perform_codes(r->actions + r->bottom + 1, r->top - r->bottom, base, top, lowest);
  finish_record(r, top, lowest);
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

// A (re)start of a parse loop in state s: both records empty, the current
// one starting in s; the current record.
static qz_action_record *start_records(QZINT s) {
  current().state = (std::int16_t)s;
  for (auto &r : P.records) r.top = r.bottom;
  if (!WM.skipped_walks.empty()) WM.skipped_walks.clear();
  WM.walks_in_record[0] = WM.walks_in_record[1] = 0;
  WM.last_shifted.record = nullptr;
  return &current();
}

// At the push of state t that follows a shift: the record of the token just
// shifted (cur, up to top) becomes pending; the one performed at the shift
// becomes current, whose top and actions the loop then uses.
[[gnu::always_inline]] static inline void swap_records(qz_action_record *&cur, qz_action_record *&pend, QZINT &top,
                                                       std::int16_t *&actions, QZINT t) {
  cur->top = top;
  std::swap(cur, pend);
  cur->state = (std::int16_t)t;
  pending_record = 1 - pending_record;
  top = cur->top;
  actions = cur->actions;
}

// A predicate list x after no shift, the records and depth stored: the
// pending record is performed first, as the grammar's predicates read the
// parse stack, and the current record's state is marked.  The action chosen.
static std::int16_t choose_after_pending(qz_action_record *cur, qz_action_record *pend, QZINT x) {
  perform_if_any(*pend);
  const std::int16_t a = choose_predicate(x);
  if (cur->state > 0) cur->state = (std::int16_t)-cur->state;
  return a;
}

// The accepting reduction a after no shift, the records and depth stored:
// recorded, then both records performed.
static bool accept_records(qz_action_record *cur, qz_action_record *pend, QZINT a) {
  if (cur->top >= P.record_capacity) grow_records();
  cur->actions[++cur->top] = (std::int16_t)a;
  perform_if_any(*pend);
  perform_if_any(*cur);
  qztoken_mngr(QZ_TOKEN_RENUMBER, 0);
  return true;
}

// The look-ahead shifted: the next token is scanned and becomes the
// look-ahead; its terminal.
static QZINT next_look_ahead(void) {
  T.current += 1;
  while (T.last_scanned < T.current) B.scan();
  return qz_token_slot(T.current)->terminal; // just scanned
}

static void note_written(std::vector<cell_range> *written, QZINT from, QZINT to) {
  if (written == nullptr || from > to) return;
  if (!written->empty() && from <= written->back().to + 1 && to >= written->back().from - 1) {
    cell_range &last = written->back();
    if (from < last.from) last.from = from;
    if (to > last.to) last.to = to;
    return;
  }
  written->push_back({from, to});
}

replayed_depths qz_parse::replay_unperformed(QZINT limit, bool pending_only, std::vector<cell_range> *written) {
  QZINT d = PS.top, lowest = PS.top;
  const qz_action_record *last_record = pending_only ? &pending() : &current();
  for (const qz_action_record *r : {&pending(), &current()}) {
    const QZINT last = r == last_record && limit - 1 < r->top ? limit - 1 : r->top;
    for (QZINT k = r->bottom + 1; k <= last; k++) {
      if (r->actions[k] == SKIPPED_WALK) {
        const walk_end &end = *WM.skipped_walks[(std::size_t)r->actions[++k]].codes->end;
        note_written(written, end.lowest + 1, end.depth);
        d = end.depth;
        if (end.lowest < lowest) lowest = end.lowest;
        continue;
      }
      const QZINT a = r->actions[k] < 0 ? -(QZINT)r->actions[k] : r->actions[k];
      if (a > B.last_predicate_list) {
        d += 1;
        note_written(written, d, d);
      } else if (a <= B.last_reduction) {
        d -= B.reductions[a].length;
        if (d < lowest) lowest = d;
      }
    }
    if (r == last_record) break;
  }
  return {d, lowest};
}

static std::vector<cell_range> written_cells; // of the records at an error

// The error action met: recovery is called on the configuration before the
// previous token (the pending record not performed), unless a predicate
// performed it already.  True when parsing resumes, in state s with the
// look-ahead at T.current; the state stack is made again from the parse
// stack where the simulation or the recovery may have changed it (where
// the simulation of the records wrote, and from the element the recovery
// names), so that an error costs its neighbourhood, not the whole stack;
// the records start empty.  When the replay of the records does not end at
// the simulated depth, nothing is known, and the stack is made again whole.
static bool recover(QZINT &s) {
  if (pending().top != pending().bottom && pending().state < 0) qz_perform_actions(&pending());
  P.current_state = T.current == T.executed ? std::abs((int)current().state) : pending().state;
  written_cells.clear();
  const replayed_depths replayed = replay_unperformed(current().top + 1, false, &written_cells);
  if (replayed.end != depth || replayed.lowest < PS.bottom) written_cells.assign(1, {PS.bottom + 1, PS.top});
  P.changed_from = PS.bottom + 1;
  bool resumes = B.recovery ? B.recovery(QZ_RUN, nullptr, 0) != 0 : no_recovery();
  if (!resumes) return false;
  depth = PS.top;
  written_cells.push_back({P.changed_from, PS.top});
  for (const cell_range &range : written_cells) {
    const QZINT from = range.from > PS.bottom ? range.from : PS.bottom + 1;
    const QZINT to = range.to < PS.top ? range.to : PS.top;
    for (QZINT i = from; i <= to; i++) P.states[i] = (std::int16_t)PS.base[i].state;
  }
  s = P.current_state;
  return true;
}

// What the dense loop reads of the tables, in its locals: the tables do
// not change during a parse, and the compiler cannot know that across the
// calls to the scanner and the actions.
struct dense_loop_tables {
  const std::uint32_t *gotos;
  const qz_unit_chain *chains;
  QZINT goto_columns;
  std::uint64_t goto_states;
  QZINT last_state_code;
  QZINT last_predicate_list;
  QZINT last_reduction;
  QZINT below; // qz_memo_depth, see "walks remembered"
};

// The goto of nonterminal column j from the state at depth d.
[[gnu::always_inline]] static inline std::uint32_t goto_entry(const dense_loop_tables &k, const std::int16_t *states,
                                                              QZINT d, QZINT j) {
  const QZINT state = states[d];
  if ((std::uint64_t)state >= k.goto_states) qz_internal_error("qzparser", "nonterminal row of an impossible state");
  return k.gotos[state * k.goto_columns + j];
}

// The shift of a token of code x (without its shift bit) in the dense
// loop, its code recorded and the arrays' room checked: the walk since the
// last shift kept if it may be remembered, the previous token's record
// performed, the next token scanned, and the shift's state pushed or its
// reduction made; the loop's values moved as it moves them.  Inline: they
// are the loop's locals, which stay in registers.
[[gnu::always_inline]] static inline void shift_dense(const dense_loop_tables &k, QZINT x, qz_action_record *&cur,
                                                      qz_action_record *&pend, QZINT &top, std::int16_t *&actions,
                                                      std::int16_t *&states, QZINT &d, std::uint32_t &e,
                                                      QZINT &floor, const std::uint32_t *&la_column,
                                                      bool &shift_mark) {
  if (!WM.landings.empty() || WM.last_shifted.record != nullptr) [[unlikely]]
    keep_shifted_walk(cur, top, la_column, d, e, floor);
  if (pend->top != pend->bottom) {
    perform_record(pend);
    actions = cur->actions;
    states = P.states;
  }
  la_column = dense_column(next_look_ahead());
  WM.landings.clear();
  if (x <= k.last_predicate_list) {
    shift_mark = true;
    const qz_reduction &row = B.reductions[x];
    d -= row.length;
    floor = floor_at(d, k.below);
    e = row.next <= k.last_state_code ? entry_of(row.next) : goto_entry(k, states, d, row.next - k.last_state_code);
    return;
  }
  const QZINT t = x - k.last_predicate_list;
  floor = floor_at(d, k.below);
  states[++d] = (std::int16_t)t;
  shift_mark = false;
  swap_records(cur, pend, top, actions, t);
  e = la_column[t];
}

// A reduction of the dense loop landed at depth d below the floor: the
// floor lowered to it when nothing is remembered there; else the walk
// remembered there erring (true, as the error action would, further down)
// or taken whole, the loop's values moved as it moves them.  Inline: they
// are the loop's locals, which stay in registers.
[[gnu::always_inline]] static inline bool land_dense(qz_action_record *cur, QZINT &top, std::int16_t *&actions,
                                                     std::int16_t *&states, QZINT &d, std::uint32_t &e, QZINT &floor,
                                                     const std::uint32_t *la_column, bool shift_mark) {
  const remembered_walk *known = lands_remembered(d, e, la_column, top, shift_mark);
  if (known == nullptr) {
    floor = d;
    return false;
  }
  if (known->shifts.codes == nullptr) return true;
  const walk_taken taken = take_walk_whole(known->shifts, cur, top);
  top = taken.top;
  d = taken.depth;
  e = taken.entry;
  floor = taken.floor;
  actions = cur->actions;
  states = P.states;
  return false;
}

// The error action met in the dense loop, the records and depth stored:
// the walks whose records are dropped remembered, then recovery: whether
// the parse resumes, and in which state.  Returned, so that the loop's
// state stays in a register.
struct resumption {
  bool resumes;
  QZINT state;
};

static resumption recover_dense(const std::uint32_t *la_column) {
  remember_erring_walk(la_column);
  remember_shifted_walk();
  QZINT s = 0;
  if (!recover(s)) return {false, s};
  forget_remembered_above(P.changed_from - 1);
  return {true, s};
}

// The parse loop on the dense tables.  An action code above the predicate
// lists pushes a state on the state stack; a reduction pops its states and
// finds the next action in its row, or in the goto row of the state it
// uncovers.  Every code is recorded in the current record; the shift of a
// token performs the pending record and scans the next token.
static bool parse_dense(void) {
  const dense_loop_tables k{D.goto_entries,     D.chains,         D.goto_columns,   (std::uint64_t)D.goto_states,
                            B.last_state_code, B.last_predicate_list, B.last_reduction, qz_memo_depth};
  for (auto &r : P.records) r.bottom = r.top;
  depth = PS.bottom;
  QZINT s = B.initial_state;
  const std::uint32_t *la_column = dense_column(B.eof_code);
  for (;;) {
    // Loop head: (re)start in state s with the look-ahead's column la_column.
    if (s < 0 || s >= D.states) qz_internal_error("qzparser", "terminal row of an impossible state");
    // The current record (its top and actions), the simulated depth and the
    // state stack in locals; each is stored back before a call that reads
    // it and reloaded after a call that may have moved it (actions may run
    // a nested parse, which grows the arrays).
    qz_action_record *cur = start_records(s), *pend = &pending();
    QZINT top = cur->top, d = depth;
    std::int16_t *actions = cur->actions, *states = P.states;
    std::uint32_t e = la_column[s]; // the entry of the next action
    bool shift_mark = false;
    QZINT floor = floor_at(d, k.below); // see "walks remembered"
    WM.landings.clear();
    // Room in the record for CODES more codes and in the stack for one more
    // state, the arrays taken again where they moved.
    auto make_room = [&](QZINT codes) {
      if (top + codes > P.record_capacity) grow_records();
      if (d >= P.capacity) grow_stacks();
      actions = cur->actions;
      states = P.states;
    };
    for (;;) {
      // The pushes and reductions between two shifts, with no call, so that
      // the loop's values stay in registers; whatever else (a shift, a rare
      // action, a full array) stops it and is done below.
      enum { OTHER, FULL, NO_GOTO, DEEP } stop;
      for (;;) {
        if (e & ENTRY_OTHER) [[unlikely]] {
          stop = OTHER;
          break;
        }
        // Room for a unit chain's codes, whatever the entry.
        if (top + 1 + UNIT_CHAIN_CODES > P.record_capacity || d >= P.capacity) [[unlikely]] {
          stop = FULL;
          break;
        }
        actions[++top] = (std::int16_t)e;
        if (e & ENTRY_CHAIN) {
          const qz_unit_chain &chain = k.chains[(e >> 16) & (ENTRY_INDEX_LIMIT - 1)];
          std::memcpy(actions + top + 1, chain.codes, UNIT_CHAIN_CODES * sizeof(std::int16_t));
          top += chain.count;
          e = chain.next;
          continue;
        }
        if (e & ENTRY_REDUCE) {
          // Its states popped, the goto of the state it uncovers.
          d -= (e >> 24) & 63;
          const QZINT state = states[d];
          if ((std::uint64_t)state >= k.goto_states) [[unlikely]] { // also a negative state
            stop = NO_GOTO;
            break;
          }
          e = k.gotos[state * k.goto_columns + ((e >> 16) & 255)];
          if (d < floor) [[unlikely]] {
            stop = DEEP;
            break;
          }
          continue;
        }
        const QZINT t = e >> 16; // a state pushed
        states[++d] = (std::int16_t)t;
        if (shift_mark) {
          shift_mark = false;
          swap_records(cur, pend, top, actions, t);
        }
        e = la_column[t];
      }
      cur->top = top;
      depth = d;
      if (stop == NO_GOTO) qz_internal_error("qzparser", "nonterminal row of an impossible state");
      if (stop == FULL) {
        make_room(1 + UNIT_CHAIN_CODES);
        continue;
      }
      if (stop == DEEP) {
        if (land_dense(cur, top, actions, states, d, e, floor, la_column, shift_mark)) break; // errs
        continue;
      }
      const std::int16_t a = (std::int16_t)e;
      if (a < -k.last_state_code) {
        // A read-further code: the action it decides on is followed next.
        const std::int16_t b = qz_look_further(a, T.current);
        if (!within_tables(b) || shift_into_rare(b)) qz_internal_error("qzparser", "action beyond the states");
        e = entry_of(b);
        actions = cur->actions;
        WM.landings.clear(); // what follows reads further than the look-ahead
        continue;
      }
      const QZINT x = a < 0 ? -a : a; // the code without its shift
      if (x == 0) break;               // error
      if (x > k.last_reduction && x <= k.last_predicate_list) { // a predicate list (never after a shift)
        e = entry_of(choose_after_pending(cur, pend, x));
        actions = cur->actions;
        states = P.states;
        WM.landings.clear(); // what follows depends on a predicate
        continue;
      }
      if (a < 0 && x <= k.last_reduction && B.reductions[x].production == 0)
        return accept_records(cur, pend, a); // the accepting reduction (never after a shift)
      if (top >= P.record_capacity || d >= P.capacity) {
        make_room(1);
        continue;
      }
      actions[++top] = a;
      cur->top = top;
      if (a < 0) {
        // A reduction whose row gives its next action directly.
        const qz_reduction &row = B.reductions[x];
        d -= row.length;
        e = entry_of(row.next);
        if (d < floor) {
          forget_remembered_above(d);
          floor = d;
        }
        continue;
      }
      // The shift of a token (the arrays' room was checked above).
      shift_dense(k, x, cur, pend, top, actions, states, d, e, floor, la_column, shift_mark);
    }
    cur->top = top;
    depth = d;
    const resumption r = recover_dense(la_column);
    if (!r.resumes) return false;
    s = r.state;
    la_column = dense_column(terminal_of(T.current));
  }
}

// The parse loop on the packed rows, for tables whose dense form was not
// made: every action is looked up in its row and checked.
static bool parse_packed(void) {
  // Loop invariants in locals: the tables do not change during a parse, and
  // the compiler cannot know that across the calls to the scanner and the
  // actions.
  const row_lookup rows(B);
  const QZINT last_predicate_list = B.last_predicate_list;
  const QZINT last_reduction = B.last_reduction;
  // States 0 .. goto_rows - 1 have a nonterminal row (none when negative).
  const QZINT last_goto_state = B.last_goto_state_code - last_predicate_list;
  const std::uint64_t goto_rows = last_goto_state >= 0 ? (std::uint64_t)last_goto_state + 1 : 0;

  for (auto &r : P.records) r.bottom = r.top;
  depth = PS.bottom;
  QZINT la = B.eof_code;
  QZINT s = B.initial_state;
  for (;;) {
    // Loop head: (re)start in state s with look-ahead la.
    qz_action_record *cur = start_records(s), *pend = &pending();
    QZINT a = rows.action(terminal_row(s), la); // an int16 action code, widened once
    bool shift_mark = false;
    QZINT top = cur->top, d = depth;
    std::int16_t *actions = cur->actions, *states = P.states;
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
        la = next_look_ahead();
        shift_mark = true;
      } else {
        x = -a;
      }
      if (x > last_predicate_list) {
        if (x > rows.last_state_code) qz_internal_error("qzparser", "action beyond the states");
        QZINT t = x - last_predicate_list;
        if (d >= P.capacity) [[unlikely]] {
          grow_stacks();
          states = P.states;
        }
        states[d + 1] = (std::int16_t)t;
        if (shift_mark) {
          shift_mark = false;
          swap_records(cur, pend, top, actions, t);
        }
        d += 1;
        a = rows.action(&B.terminal_rows[t], la);
        continue;
      }
      if (x > last_reduction) [[unlikely]] {
        cur->top = top - 1; // the list code is not an action to perform
        depth = d;
        a = choose_after_pending(cur, pend, x);
        top = cur->top;
        actions = cur->actions;
        states = P.states;
        continue;
      }
      if (x == 0) [[unlikely]] break; // error
      const qz_reduction &row = B.reductions[x];
      if (row.production == 0) [[unlikely]] {
        cur->top = top - 1; // recorded again as it is accepted
        depth = d;
        return accept_records(cur, pend, a);
      }
      d -= row.length;
      a = row.next;
      if (a > rows.last_state_code) {
        const QZINT state = states[d];
        if ((std::uint64_t)state >= goto_rows) [[unlikely]] // also catches a negative state
          qz_internal_error("qzparser", "nonterminal row of an impossible state");
        a = rows.action(&B.nonterminal_rows[state], a - rows.last_state_code);
      }
    }
    cur->top = top;
    depth = d;
    if (!recover(s)) return false;
    la = terminal_of(T.current);
  }
}

static bool parse(void) {
  return D.usable && D.tables == P.tables ? parse_dense() : parse_packed();
}

// What a parse nested in an action (run) saves of the parse it interrupts,
// and restores after it: the parse stack's header, the action records'
// extents, which record is pending, the simulated depth, the lowest top and
// the walks the records take whole.  The nested parse starts above the
// interrupted one's top, with no walk taken, every state above its bottom
// its own; after it, the lowest top is the lower of the two, and no walk is
// kept of the token shifted last.  The memos are not saved: their bottom
// key makes each parse forget those of the other (qz_memos.h).
struct interrupted_parse {
  qz_parse_stack_t stack;
  qz_action_record records[2]; // top, bottom and state restored
  int pending_record;
  QZINT depth;
  QZINT lowest_top;
  std::vector<walk_part> skipped_walks;
  int walks_in_record[2];
};

static interrupted_parse interrupt_parse(void) {
  interrupted_parse saved{PS, {P.records[0], P.records[1]}, pending_record, depth, P.lowest_top, {},
                          {WM.walks_in_record[0], WM.walks_in_record[1]}};
  std::swap(saved.skipped_walks, WM.skipped_walks);
  PS.bottom = PS.top + 5;
  while (PS.bottom >= P.capacity) grow_stacks();
  P.lowest_top = PS.bottom; // every state above it is this parse's
  PS.top = PS.bottom;
  P.states[PS.bottom] = 0;
  PS.base[PS.bottom].state = 0;
  return saved;
}

static void resume_interrupted(interrupted_parse &saved) {
  PS.production = saved.stack.production;
  PS.top = saved.stack.top;
  PS.length = saved.stack.length;
  PS.bottom = saved.stack.bottom;
  for (int k = 0; k < 2; k++) {
    P.records[k].top = saved.records[k].top;
    P.records[k].bottom = saved.records[k].bottom;
    P.records[k].state = saved.records[k].state;
  }
  pending_record = saved.pending_record;
  depth = saved.depth;
  WM.skipped_walks = std::move(saved.skipped_walks);
  WM.walks_in_record[0] = saved.walks_in_record[0];
  WM.walks_in_record[1] = saved.walks_in_record[1];
  WM.last_shifted.record = nullptr;
  if (saved.lowest_top < P.lowest_top) P.lowest_top = saved.lowest_top;
}

static bool run(void) {
  interrupted_parse saved = interrupt_parse();
  const bool accepted = parse();
  resume_interrupted(saved);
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
  qztoken_mngr(QZ_TOKEN_RESET, 0);
  qz_token *t0 = qz_get_token(0);
  *t0 = {B.eof_code, 1, qz_source_state.current_position, nullptr};
  T.look_back = 1;
}

QZINT qzparser(QZINT what, const qz_tables *tables) {
  switch (what) {
  case QZ_ALLOCATE: allocate(); return 1;
  case QZ_OPEN:
    qzcheck_magic(tables->magic, QZ_MAGIC, "PARSER");
    P.tables = tables;
    B = tables->parser_tables;
    make_dense_tables(tables);
    note_reduction_kinds();
    qztoken_mngr(QZ_TOKEN_ALLOCATE, 2);
    if (B.recovery) B.recovery(QZ_OPEN, nullptr, 0);
    return 1;
  case QZ_START: start(); return 1;
  case QZ_RUN: return run();
  case QZ_FINISH: qztoken_mngr(QZ_TOKEN_RENUMBER, 0); return 1;
  case QZ_CLOSE:
    qztoken_mngr(QZ_TOKEN_FREE, 0);
    if (B.recovery) B.recovery(QZ_CLOSE, nullptr, 0);
    return 1;
  case QZ_FREE:
    release();
    release_dense_tables();
    reduction_kinds = std::vector<unsigned char>();
    return 1;
  default:
    std::fprintf(qz_err(),
                 "The function \"qzparser\" is out of date with respect to its specification "
                 "because \"what_to_do\" has value %ld = 0x%lx\n",
                 (long)what, (unsigned long)what);
    qzexit(1);
  }
}
