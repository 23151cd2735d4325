// LR(0) states, predicate splits and LALR(1) look-aheads by propagation.
//
// Items are numbered production by production: item(P, d) for the dot
// before symbol d (0..length).  FIRST sets of every item suffix are computed
// once, so that a closure step costs one set union.  The look-ahead
// closure of a set of seed items keeps one look-ahead set per nonterminal
// (every item B ::= . gamma of one closure shares the set of B), which keeps
// the propagation pass linear in the number of kernel items times the
// closure size.
#include "tools/lalrgen/lalr.h"

#include <algorithm>
#include <map>

namespace lalrgen {

// A production with n symbols takes n + 1 consecutive item ids, one per dot position, so adding 1
// to an item moves its dot over one symbol. With lengths 1, 3 and 0 the bases are 0, 2 and 6 and
// there are 7 items. The stored p.number is later used to index g_.productions, so numbers must
// equal positions in that vector.
Automaton::Automaton(const Grammar &grammar) : g_(grammar) {
  int count = 0;
  for (const Production &p : g_.productions) {
    item_base_.push_back(count);
    for (std::size_t d = 0; d <= p.rhs.size(); ++d) {
      item_production_.push_back(p.number);
      item_dot_.push_back(static_cast<int>(d));
    }
    count += static_cast<int>(p.rhs.size()) + 1;
  }
  predicate_of_item_.assign(count, 0);
  productions_of_.resize(g_.nonterminal_names.size());
  for (const Production &p : g_.productions)
    productions_of_[g_.nonterminal_number(p.lhs)].push_back(p.number);
}

// 0 marks a complete item, which requires that no grammar symbol is numbered 0.
int Automaton::next_symbol(int item) const {
  const Production &p = g_.productions[item_production_[item]];
  int d = item_dot_[item];
  return d < static_cast<int>(p.rhs.size()) ? p.rhs[d] : 0;
}

std::string Automaton::item_text(int item) const {
  const Production &p = g_.productions[item_production_[item]];
  std::string text = std::to_string(p.number) + ": " + g_.symbol_name(p.lhs) + " ::=";
  for (std::size_t d = 0; d <= p.rhs.size(); ++d) {
    if (static_cast<int>(d) == item_dot_[item]) text += " .";
    if (d < p.rhs.size()) text += " " + g_.symbol_name(p.rhs[d]);
  }
  return text;
}

// Two phases: a fixpoint finds FIRST and nullability per nonterminal, then a right-to-left pass
// over every production extends them to the suffix after each dot, which closure_lookaheads reads.
void Automaton::compute_first_sets() {
  int n = static_cast<int>(g_.nonterminal_names.size());
  std::vector<TermSet> first(n);
  std::vector<bool> nullable(n, false);
  bool changed = true;
  // Repeated because a production may use nonterminals whose sets are still growing; sets and
  // flags only grow, so the loop ends.
  while (changed) {
    changed = false;
    for (const Production &p : g_.productions) {
      int a = g_.nonterminal_number(p.lhs);
      TermSet add;
      bool all_nullable = true;
      for (int s : p.rhs) {
        if (g_.is_terminal(s)) {
          add.set(s);
          all_nullable = false;
          break;
        }
        // A nullable symbol lets the scan go on to the next one: with B nullable, A ::= B c adds
        // FIRST(B) and c.
        add |= first[g_.nonterminal_number(s)];
        if (!nullable[g_.nonterminal_number(s)]) {
          all_nullable = false;
          break;
        }
      }
      if ((first[a] | add) != first[a]) {
        first[a] |= add;
        changed = true;
      }
      if (all_nullable && !nullable[a]) {
        nullable[a] = true;
        changed = true;
      }
    }
  }
  first_suffix_.assign(item_production_.size(), TermSet());
  // The item at the end of a production keeps these initial values, an empty FIRST and nullable,
  // and is the base case that the loop below reads as it + 1.
  nullable_suffix_.assign(item_production_.size(), true);
  for (const Production &p : g_.productions) {
    int len = static_cast<int>(p.rhs.size());
    for (int d = len - 1; d >= 0; --d) {
      int it = item(p.number, d), s = p.rhs[d];
      if (g_.is_terminal(s)) {
        first_suffix_[it].set(s);
        nullable_suffix_[it] = false;
      } else {
        int b = g_.nonterminal_number(s);
        first_suffix_[it] = first[b];
        if (nullable[b]) first_suffix_[it] |= first_suffix_[it + 1];
        nullable_suffix_[it] = nullable[b] && nullable_suffix_[it + 1];
      }
    }
  }
}

std::vector<int> Automaton::closure(int state) const {
  std::vector<int> items = states_[state].kernel;
  std::vector<bool> seen(g_.nonterminal_names.size(), false);
  // items grows while it is walked, so it is indexed rather than iterated; seen keeps a recursive
  // nonterminal from being added again and the loop from running forever.
  for (std::size_t i = 0; i < items.size(); ++i) {
    int s = next_symbol(items[i]);
    if (s == 0 || g_.is_terminal(s)) continue;
    int b = g_.nonterminal_number(s);
    if (seen[b]) continue;
    seen[b] = true;
    for (int p : productions_of_[b]) items.push_back(item(p, 0));
  }
  return items;
}

// Look-ahead sets of the nonterminals of the closure of `seeds` (item and
// its look-ahead).  `by_nonterminal` must be all empty on entry for the
// nonterminals not in `touched`; the caller clears the touched ones after use.
void Automaton::closure_lookaheads(const std::vector<std::pair<int, TermSet>> &seeds,
                                   std::vector<TermSet> &by_nonterminal,
                                   std::vector<int> &touched) const {
  std::vector<int> work;
  std::vector<bool> in_work(by_nonterminal.size(), false), in_touched(by_nonterminal.size(), false);
  for (int b : touched) in_touched[b] = true;
  // A nonterminal is expanded once when first met and again whenever its
  // set grows.
  auto add = [&](int b, const TermSet &set) {
    // A first meeting queues b even if its set stays empty, or the nonterminals that begin its own
    // productions would not be reached.
    bool first = !in_touched[b];
    if (first) {
      in_touched[b] = true;
      touched.push_back(b);
    }
    TermSet merged = by_nonterminal[b] | set;
    bool changed = merged != by_nonterminal[b];
    by_nonterminal[b] = merged;
    if ((first || changed) && !in_work[b]) {
      in_work[b] = true;
      work.push_back(b);
    }
  };
  for (const auto &[it, la] : seeds) {
    int s = next_symbol(it);
    if (s == 0 || g_.is_terminal(s)) continue;
    // For A ::= alpha . B beta with look-ahead la, B is followed by FIRST(beta), and also by la
    // when beta can vanish.
    TermSet set = first_suffix_[it + 1];
    if (nullable_suffix_[it + 1]) set |= la;
    add(g_.nonterminal_number(s), set);
  }
  while (!work.empty()) {
    int b = work.back();
    work.pop_back();
    // Cleared before the expansion, so that a left-recursive production which enlarges the set of
    // b can queue b again.
    in_work[b] = false;
    for (int p : productions_of_[b]) {
      const Production &prod = g_.productions[p];
      if (prod.rhs.empty() || g_.is_terminal(prod.rhs[0])) continue;
      int it = item(p, 0);
      TermSet set = first_suffix_[it + 1];
      if (nullable_suffix_[it + 1]) set |= by_nonterminal[b];
      add(g_.nonterminal_number(prod.rhs[0]), set);
    }
  }
}

// Mirrors the split made by build_states: an item guarded by the transition's predicate moves to
// the "holds" successor, while an unsplit transition takes guarded items to target as well.
// compute_lookaheads depends on this to find the moved item in the successor's kernel.
int Automaton::successor(const State &state, int item) const {
  int s = next_symbol(item);
  for (const Transition &t : state.transitions)
    if (t.symbol == s) {
      if (t.predicate != 0 && predicate_of_item_[item] == t.predicate) return t.predicate_target;
      return t.target;
    }
  return -1;
}

bool Automaton::build_states(std::string &error) {
  // Positions count from 1 and dots from 0, so a predicate at position 1 marks the item with the
  // dot at 0.
  for (const Predicate &p : g_.predicates) predicate_of_item_[item(p.production, p.position - 1)] = p.number;
  std::map<std::vector<int>, int> by_kernel;
  auto state_of = [&](std::vector<int> kernel, int symbol) {
    // Sorting makes the kernel a canonical key, so equal item sets meet in one state, and gives
    // kernel_index the order its binary search needs.
    std::sort(kernel.begin(), kernel.end());
    auto [it, inserted] = by_kernel.emplace(kernel, static_cast<int>(states_.size()));
    if (inserted) {
      State s;
      s.kernel = kernel;
      s.accessing_symbol = symbol;
      states_.push_back(s);
    }
    return it->second;
  };
  state_of({item(0, 0)}, 0);
  // state_of appends to states_ during this loop, which ends when no state yields a new kernel.
  // The append may move the vector, so transitions are gathered locally and stored by index
  // afterwards.
  for (std::size_t s = 0; s < states_.size(); ++s) {
    std::vector<int> items = closure(static_cast<int>(s));
    // Successor kernels by symbol, in the order symbols first appear.
    std::vector<int> order;
    std::map<int, std::vector<int>> plain, guarded;
    std::map<int, int> guard;
    for (int it : items) {
      int x = next_symbol(it);
      if (x == 0) continue;
      if (!plain.count(x) && !guarded.count(x)) order.push_back(x);
      if (predicate_of_item_[it] != 0) {
        if (guard.count(x) && guard[x] != predicate_of_item_[it]) {
          error = "two predicates guard the transition on " + g_.symbol_name(x);
          return false;
        }
        guard[x] = predicate_of_item_[it];
        guarded[x].push_back(it + 1);
      } else {
        plain[x].push_back(it + 1);
      }
    }
    std::vector<Transition> transitions;
    for (int x : order) {
      Transition t;
      t.symbol = x;
      // A split needs both guarded and plain items on x. If all items on x are guarded, there is
      // nothing to choose between and the transition carries no predicate.
      if (guarded.count(x) && plain.count(x)) {
        t.predicate = guard[x];
        t.predicate_target = state_of(guarded[x], x);
        t.target = state_of(plain[x], x);
      } else {
        t.target = state_of(guarded.count(x) ? guarded[x] : plain[x], x);
      }
      transitions.push_back(t);
    }
    states_[s].transitions = transitions;
  }
  return true;
}

void Automaton::compute_lookaheads() {
  // Flattened kernel items: offset[s] + index in the kernel.
  std::vector<int> offset(states_.size() + 1, 0);
  for (std::size_t s = 0; s < states_.size(); ++s) {
    offset[s + 1] = offset[s] + static_cast<int>(states_[s].kernel.size());
    states_[s].lookaheads.assign(states_[s].kernel.size(), TermSet());
  }
  std::vector<std::vector<int>> links(offset.back());
  std::vector<TermSet> la(offset.back());
  la[0].set(g_.terminal_count); // production 0 is followed by the end of file
  auto kernel_index = [&](int state, int item) {
    const std::vector<int> &k = states_[state].kernel;
    return offset[state] + static_cast<int>(std::lower_bound(k.begin(), k.end(), item) - k.begin());
  };
  std::vector<TermSet> by_nt(g_.nonterminal_names.size());
  std::vector<int> touched;
  TermSet placeholder;
  placeholder.set(0);
  for (std::size_t s = 0; s < states_.size(); ++s) {
    const State &state = states_[s];
    for (std::size_t k = 0; k < state.kernel.size(); ++k) {
      int from = offset[s] + static_cast<int>(k);
      int kit = state.kernel[k];
      touched.clear();
      // Bit 0 stands for the unknown look-ahead of kit. Where it turns up after the closure, the
      // look-ahead of kit propagates; the other bits arise in the closure itself, whatever kit
      // has.
      closure_lookaheads({{kit, placeholder}}, by_nt, touched);
      auto visit = [&](int it, const TermSet &set) {
        if (next_symbol(it) == 0) return;
        int target = successor(state, it);
        int to = kernel_index(target, it + 1);
        TermSet spontaneous = set;
        spontaneous.reset(0);
        la[to] |= spontaneous;
        if (set.test(0)) links[from].push_back(to);
      };
      visit(kit, placeholder);
      for (int b : touched)
        for (int p : productions_of_[b]) visit(item(p, 0), by_nt[b]);
      // by_nt is shared by all rounds; a bit left here would leak into the closure of the next
      // kernel item.
      for (int b : touched) by_nt[b].reset();
    }
  }
  std::vector<int> work;
  std::vector<bool> queued(la.size(), false);
  for (std::size_t i = 0; i < la.size(); ++i)
    if (la[i].any()) {
      work.push_back(static_cast<int>(i));
      queued[i] = true;
    }
  while (!work.empty()) {
    int from = work.back();
    work.pop_back();
    queued[from] = false;
    for (int to : links[from]) {
      TermSet merged = la[to] | la[from];
      // Requeued only on growth; the sets are bounded, so cycles among the links settle.
      if (merged != la[to]) {
        la[to] = merged;
        if (!queued[to]) {
          queued[to] = true;
          work.push_back(to);
        }
      }
    }
  }
  for (std::size_t s = 0; s < states_.size(); ++s)
    for (std::size_t k = 0; k < states_[s].kernel.size(); ++k) states_[s].lookaheads[k] = la[offset[s] + k];
}

// The limit is tested first because a terminal number above kMaxTerminals has no bit in TermSet:
// 255 terminals pass and 256 fail. Propagation needs both the suffix sets and the finished states.
bool Automaton::build(std::string &error) {
  if (g_.terminal_count > kMaxTerminals) {
    error = "more than " + std::to_string(kMaxTerminals) + " terminals";
    return false;
  }
  compute_first_sets();
  if (!build_states(error)) return false;
  compute_lookaheads();
  return true;
}

// Complete kernel items take their stored look-aheads. An empty production is complete with the
// dot at 0 and so comes from the closure, whose look-aheads are recomputed here from the real sets
// instead of the placeholder.
std::vector<Reduction> Automaton::reductions(int state) const {
  const State &st = states_[state];
  std::vector<Reduction> result;
  std::vector<std::pair<int, TermSet>> seeds;
  for (std::size_t k = 0; k < st.kernel.size(); ++k) {
    seeds.emplace_back(st.kernel[k], st.lookaheads[k]);
    if (next_symbol(st.kernel[k]) == 0) result.push_back({item_production_[st.kernel[k]], st.lookaheads[k]});
  }
  std::vector<TermSet> by_nt(g_.nonterminal_names.size());
  std::vector<int> touched;
  closure_lookaheads(seeds, by_nt, touched);
  for (int b : touched)
    for (int p : productions_of_[b])
      if (g_.productions[p].rhs.empty()) result.push_back({p, by_nt[b]});
  return result;
}

} // namespace lalrgen
