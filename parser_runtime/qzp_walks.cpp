// The walks remembered of the parse loop on the dense tables
// (qzparser.cpp), and the walks taken whole.
//
// With default reductions, a token that the stack cannot take is found out
// only after the reductions it allows have walked down the stack: a stray
// token after a long statement list (the grammar keeps every item of a
// right-recursive list on the stack) reduces its way down the whole list
// before the error action, and recovery then starts from the configuration
// before the walk.  A stray closer ("end" after the declarations of a
// module, ")" after a list of imports) walks down the list and shifts, and
// the token after it errs; recovery replaces the closer, the list grows by
// one, and the next closer walks it down again.  What a walk does from a
// position where one of its reductions landed depends only on the entry it
// is at, the look-ahead and the states up to there; so the landings of a
// walk are remembered when its token's record is dropped (the walk ended in
// the error action, or it shifted and the next token erred): a later walk
// that lands on one with the same entry and look-ahead errs there at once,
// or takes the rest of the walk whole (see "walks taken whole") and goes
// on at the shift it ended with, so that an error costs its neighbourhood,
// not the depth of the stack.
//
// Walks taken whole.  A walk remembered to shift is taken whole: its codes
// are not written into the current record again, which holds in their
// place the code SKIPPED_WALK and the index of the walk in
// `skipped_walks`; performing the record performs the walk's codes.
//
// The memo (qz_walk_memos), where its landings are looked at and what
// forgets them are in qz_memos.h.
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "parser_runtime/qz_internal.h"
#include "parser_runtime/qzp_parser.h"

static qz_parse_stack_t &PS = qz_parse_stack;
static qz_parser_state_t &P = qz_parser_state;

// Landings are looked at qz_memo_depth positions below the depth of the
// last shift (the parse loop reads it once per start, into `below`).
QZINT qz_memo_depth = QZ_RECOVERY_MEMO_DEPTH;

void qz_set_recovery_memo_depth(QZINT depth) {
  // Off: a depth below every stack, which no walk and no descent reaches.
  qz_memo_depth = depth == QZ_RECOVERY_MEMOS_OFF ? (QZINT)1 << 40 : depth;
}

qz_parse::walk_memo qz_parse::qz_walk_memos;

void qz_check_recovery_memos(void) { qz_parse::qz_walk_memos.checking = true; }

namespace qz_parse {

static walk_memo &WM = qz_walk_memos;

// A digest of the states at positions bottom + 1 .. p, for the check.
template <typename State> static std::uint64_t states_digest(const State &state_at, QZINT p) {
  std::uint64_t h = 14695981039346656037u;
  for (QZINT i = PS.bottom + 1; i <= p; i++) h = (h ^ (std::uint64_t)state_at(i)) * 1099511628211u;
  return h;
}

void forget_remembered_above(QZINT p) {
  while (!WM.remembered_at.empty() && WM.remembered_at.back() > p) {
    WM.remembered[(std::size_t)WM.remembered_at.back()] = remembered_walk{};
    WM.remembered_at.pop_back();
  }
  WM.highest = WM.remembered_at.empty() ? -1 : WM.remembered_at.back();
}

static void remember_at(QZINT p, remembered_walk &&walk) {
  if (WM.checking) walk.digest = states_digest([](QZINT i) { return PS.base[i].state; }, p);
  if ((QZINT)WM.remembered.size() <= p) WM.remembered.resize((std::size_t)p + 1);
  if (WM.remembered[(std::size_t)p].column == nullptr)
    WM.remembered_at.insert(std::lower_bound(WM.remembered_at.begin(), WM.remembered_at.end(), p), p);
  WM.remembered[(std::size_t)p] = std::move(walk);
  WM.highest = WM.remembered_at.back();
}

static void keep_remembered_of_this_parse(void) {
  if (WM.bottom == PS.bottom) return;
  forget_remembered_above(-1);
  WM.bottom = PS.bottom;
}

// A reduction of the walk landed at position d below the floor, with entry
// e for the look-ahead's column: what is known of the walk from there,
// null if nothing.  If nothing, the landing is noted and what is
// remembered above it forgotten, since the walk pushes over it next.
// Nothing is known while `swap_pending`: the walk follows the reduction of
// a shift, whose state pushed next swaps the action records, and erring or
// going on here instead would leave them as they were, which recovery and
// the walks remembered read.
const remembered_walk *lands_remembered(QZINT d, std::uint32_t e, const std::uint32_t *column, QZINT record_top,
                                        bool swap_pending) {
  keep_remembered_of_this_parse();
  if (WM.checking && d <= WM.highest && WM.remembered[(std::size_t)d].column != nullptr &&
      WM.remembered[(std::size_t)d].digest != states_digest([](QZINT i) { return P.states[i]; }, d))
    qz_internal_error("qzparser", "a walk remembered on states that changed");
  if (!swap_pending && d <= WM.highest) {
    const remembered_walk &known = WM.remembered[(std::size_t)d];
    if (known.column == column && known.entry == e &&
        (known.shifts.codes == nullptr || WM.skipped_walks.size() < SKIPPED_WALKS_LIMIT))
      return &known;
  }
  forget_remembered_above(d);
  WM.landings.push_back({d, e, record_top, swap_pending});
  return nullptr;
}

// The walk since the last shift ended in the error action, for the
// look-ahead's column: its landings where no state had changed before it
// are remembered.
void remember_erring_walk(const std::uint32_t *column) {
  if (WM.landings.empty()) return;
  const QZINT unchanged = replay_unperformed(WM.landings.front().record_top).lowest;
  keep_remembered_of_this_parse();
  for (const walk_landing &l : WM.landings) {
    if (l.position <= unchanged && l.position > PS.bottom) remember_at(l.position, {l.entry, column, {}});
  }
  WM.landings.clear();
}

// At the shift of a token, whose code is `shift_code` in `record`, at depth
// d with entry e, the walk since the last shift having gone down to
// `lowest`: its landings made after the records' swap kept with where it
// ended (the states it leaves copied), in case the next token errs.  An
// earlier walk kept is dropped: its record is performed now.
void keep_shifted_walk(const qz_action_record *record, QZINT shift_code, const std::uint32_t *column, QZINT d,
                       std::uint32_t e, QZINT lowest) {
  WM.last_shifted.record = nullptr;
  WM.last_shifted.landings.clear();
  for (const walk_landing &l : WM.landings)
    if (!l.swap_pending) WM.last_shifted.landings.push_back(l);
  if (WM.last_shifted.landings.empty() || lowest < PS.bottom) return;
  walk_end end{d, e, lowest, {}};
  for (QZINT i = lowest + 1; i <= d; i++) end.cells.push_back(P.states[i]);
  WM.last_shifted.record = record;
  WM.last_shifted.shift_code = shift_code;
  WM.last_shifted.column = column;
  WM.last_shifted.end = std::make_shared<const walk_end>(std::move(end));
}

// At an error, the walk of the token shifted last, if its record is the
// pending one and is to be dropped unperformed: its landings where no state
// had changed before it are remembered, with the codes from each to the
// shift (up to a walk it took whole, whose codes follow).
void remember_shifted_walk(void) {
  const qz_action_record &r = pending();
  if (WM.last_shifted.record != &r || r.state < 0 || r.top < WM.last_shifted.shift_code) {
    WM.last_shifted.record = nullptr;
    return;
  }
  WM.last_shifted.record = nullptr;
  const QZINT first = WM.last_shifted.landings.front().record_top;
  auto codes = std::make_shared<walk_codes>();
  for (QZINT k = first + 1; k < WM.last_shifted.shift_code; k++) {
    if (r.actions[k] == SKIPPED_WALK) {
      codes->rest = WM.skipped_walks[(std::size_t)r.actions[k + 1]];
      break;
    }
    codes->codes.push_back(r.actions[k]);
  }
  codes->end = WM.last_shifted.end;
  const QZINT unchanged = replay_unperformed(first, true).lowest;
  keep_remembered_of_this_parse();
  const std::shared_ptr<const walk_codes> shared = std::move(codes);
  for (const walk_landing &l : WM.last_shifted.landings) {
    if (l.position <= unchanged && l.position > PS.bottom)
      remember_at(l.position, {l.entry, WM.last_shifted.column, {shared, (std::size_t)(l.record_top - first)}});
  }
}

// A walk landed where it is remembered to shift, the part of it from there
// being `part`: taken whole (in the current record `cur`, up to `top`),
// with the states it leaves.
walk_taken take_walk_whole(const walk_part part, qz_action_record *cur, QZINT top) {
  const walk_end &end = *part.codes->end;
  while (end.depth >= P.capacity) grow_stacks();
  if (top + 2 > P.record_capacity) grow_records();
  cur->actions[++top] = SKIPPED_WALK;
  cur->actions[++top] = (std::int16_t)WM.skipped_walks.size();
  cur->top = top;
  WM.skipped_walks.push_back(part);
  walks_in(cur) += 1;
  for (std::size_t i = 0; i < end.cells.size(); i++) P.states[end.lowest + 1 + (QZINT)i] = end.cells[i];
  forget_remembered_above(end.lowest);
  return {top, end.depth, end.entry, end.lowest};
}

// The parse loop on the dense tables.  An action code above the predicate
// lists pushes a state on the state stack; a reduction pops its states and
// finds the next action in its row, or in the goto row of the state it
// uncovers.  Every code is recorded in the current record; the shift of a

// A record, while some record takes walks whole: each walk's codes
// performed in its place.
void perform_record_taking_walks(qz_action_record *r) {
  qz_parse_element *base = PS.base;
  QZINT top = PS.top;
  QZINT lowest = P.lowest_top;
  QZINT k = r->bottom + 1;
  while (k <= r->top) {
    QZINT next = k;
    while (next <= r->top && r->actions[next] != SKIPPED_WALK) next++;
    perform_codes(r->actions + k, next - k, base, top, lowest);
    if (next > r->top) break;
    // The part is copied: an action may parse a source of its own, which
    // starts with no walk taken.
    for (walk_part part = WM.skipped_walks[(std::size_t)r->actions[next + 1]]; part.codes; part = part.codes->rest)
      perform_codes(part.codes->codes.data() + part.first, (QZINT)(part.codes->codes.size() - part.first), base,
                    top, lowest);
    k = next + 2;
  }
  finish_record(r, top, lowest);
  walks_in(r) = 0;
  if (WM.walks_in_record[0] == 0 && WM.walks_in_record[1] == 0) WM.skipped_walks.clear();
}

} // namespace qz_parse
