// The descents of parser recovery's simulations (qzp_rcvr.cpp), remembered.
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
// taken again at once while the parse stack up to there stays as it was
// (what forgets it: qz_memos.h).  A descent taken again counts the actions
// it stands for against the same limits, and is followed step by step
// where they would stop it.
//
// Descents are remembered at positions qz_memo_depth below the top at
// least (16; a test may set another), where the ordinary search of a
// correction seldom goes.
#include <vector>

#include "parser_runtime/qz_internal.h"
#include "parser_runtime/qzp_rcvr.h"

namespace qz_recovery {

descent_memo qz_descent_memos;
static descent_memo &DM = qz_descent_memos;

// A position where a descent landed, while it is being followed.
struct landing {
  QZINT position;
  std::int16_t action;
  QZINT steps;  // actions taken before it
  QZINT pushes; // states pushed before it
  QZINT index;  // its place among the tops landed at
};

// Of the descent being followed: its landings, and every top it landed at,
// in order.
static std::vector<landing> landings;
static std::vector<QZINT> tops;

// Whether action a consumes nothing and a descent for terminal t follows
// it: a state pushed without a shift, or a reduction other than the
// accepting one.  On the default path (t 0) a state pushed ends it: the
// search enumerates the terminals of that state.
static bool descends(std::int16_t a, QZINT t) {
  if (a >= 0) return false;
  QZINT x;
  kind what = kind_of(a, &x);
  if (what == kind::state) return t != 0;
  return what == kind::reduction && B->reductions[x].production != 0;
}

// Whether a descent may be remembered or taken again at position p: deep,
// and the cells up to it the parse stack's.
static inline bool descent_place(QZINT p) {
  return p + qz_memo_depth < qz_parse_stack.top && p > qz_parse_stack.bottom && p < lowest_written();
}

static const descent *remembered_descent(QZINT p, std::int16_t a, QZINT t) {
  if (p > DM.highest) return nullptr;
  for (const descent &d : DM.at[(std::size_t)p])
    if (d.action == a && d.terminal == t) return &d;
  return nullptr;
}

// Forgets the descents remembered above position p.
void forget_descents_above(QZINT p) {
  for (QZINT q = p + 1 > 0 ? p + 1 : 0; q <= DM.highest; q++)
    std::vector<descent>().swap(DM.at[(std::size_t)q]);
  if (DM.highest > p) DM.highest = p;
}

// The descents made for another parse, or at positions the parse stack
// changed since the last error, are forgotten.
void keep_valid_descents() {
  const qz_parse_stack_t &ps = qz_parse_stack;
  if (DM.bottom != ps.bottom) {
    forget_descents_above(-1);
    DM.bottom = ps.bottom;
  } else {
    forget_descents_above(qz_parser_state.lowest_top);
  }
}

// Remembers d at position p, in place of what was known of the same
// action and terminal there.
static void store_descent(QZINT p, descent &&d) {
  if ((QZINT)DM.at.size() <= p) DM.at.resize((std::size_t)p + 1);
  std::vector<descent> &here = DM.at[(std::size_t)p];
  for (descent &old : here)
    if (old.action == d.action && old.terminal == d.terminal) {
      old = std::move(d); // here is not empty, so p is at most descents_highest
      return;
    }
  here.push_back(std::move(d));
  if (p > DM.highest) DM.highest = p;
}

// The descent just followed for terminal t was cut short after `steps`
// actions: at each landing, that it takes more than the actions it had
// left.
static void remember_cut_landings(QZINT steps, QZINT t) {
  for (const landing &l : landings) {
    descent d{l.action, t, steps - l.steps, 0, 0, -1, 0, {}};
    d.cut = true;
    store_descent(l.position, std::move(d));
  }
}

// Remembers at each landing of the descent just followed what it did from
// there on: it took `steps` actions in all, pushed `pushes` states (the
// last one `pushed`), and ended at `top` before action `next`; `low` is
// the lowest top that a descent taken again at its end went to.
static void remember_landings(QZINT steps, QZINT pushes, QZINT pushed, QZINT top, std::int16_t next, QZINT t,
                              QZINT low) {
  QZINT i = (QZINT)tops.size();
  for (QZINT j = (QZINT)landings.size() - 1; j >= 0; j--) {
    const landing &l = landings[(std::size_t)j];
    for (; i > l.index; i--)
      if (tops[(std::size_t)i - 1] < low) low = tops[(std::size_t)i - 1];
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
  landings.clear();
  tops.clear();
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
      landings.push_back({top, a, taken, pushes, (QZINT)tops.size()});
    }
    tops.push_back(top);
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

void release_descents() {
  DM = descent_memo{};
  std::vector<landing>().swap(landings);
  std::vector<QZINT>().swap(tops);
}

} // namespace qz_recovery
