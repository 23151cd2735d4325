// From the LALR(1) automaton to the runtime's compressed tables.
//
// Steps: the action of every state on every terminal, with conflicts
// settled by the description's directives (precedence for shift-reduce
// conflicts between a production and a terminal that both have a level,
// %prefer-shift for the named shift against the named reductions) and every
// other conflict reported; reduce-only states folded away; the remaining
// states numbered, those with gotos first; reduction rows, predicate lists
// and action codes assigned; rows packed into the shared check vector; the
// key-terminal state sets computed by a backward walk over the transitions.
#include "tools/lalrgen/tables.h"

#include <algorithm>
#include <map>
#include <set>

namespace lalrgen {

namespace {

// An action before encoding.
struct Logical {
  // error is the default, so a fresh row rejects every terminal until settle_state fills it in.
  // Targets are LR state numbers of the automaton, not the numbers given by number_states.
  enum Kind { error, shift, reduce, guarded } kind = error;
  int target = 0;     // LR state (shift, and guarded when the predicate fails)
  int production = 0; // reduce
  int predicate = 0;  // guarded
  int holds = 0;      // guarded: LR state when the predicate holds
};

class Builder {
public:
  Builder(const Automaton &a, ParserTables &t) : a_(a), g_(a.grammar()), t_(t) {}

  // The phase order matters: folding decides which states get numbers, numbers and row counts fix
  // the code ranges, encode turns actions into codes, and packing places bases above them. All
  // states are settled before the first failure test, so one run reports every conflict.
  bool run(std::string &error) {
    const int n = static_cast<int>(a_.states().size());
    t_.report.lr_states = n;
    t_.report.predicate_states.assign(1, 0);
    for (const Predicate &p : g_.predicates)
      if (static_cast<int>(t_.report.predicate_states.size()) <= p.number)
        t_.report.predicate_states.resize(p.number + 1, 0);
    terminal_actions_.assign(n, std::vector<Logical>(g_.terminal_count + 1));
    goto_actions_.assign(n, {});
    preference_uses_.assign(g_.preferences.size(), 0);
    for (int s = 0; s < n; ++s) settle_state(s);
    if (!t_.report.unsettled.empty()) {
      error = std::to_string(t_.report.unsettled.size()) + " unsettled conflict(s)";
      return false;
    }
    // A directive that settles or guards nothing no longer matches the
    // grammar it was written for.
    for (std::size_t k = 0; k < g_.preferences.size(); ++k)
      if (preference_uses_[k] == 0) {
        error = "line " + std::to_string(g_.preferences[k].line) + ": %prefer-shift settles no conflict";
        return false;
      }
    for (const Predicate &p : g_.predicates)
      if (t_.report.predicate_states[p.number] == 0) {
        error = "predicate " + std::to_string(p.number) + " guards no transition";
        return false;
      }
    fold();
    number_states();
    assign_rows();
    if (!encode(error)) return false;
    pack();
    key_terminal_sets();
    return true;
  }

private:
  // ------------------------------------------------------------ actions
  void settle_state(int s) {
    const State &state = a_.states()[s];
    std::vector<Logical> &row = terminal_actions_[s];
    for (const Transition &tr : state.transitions) {
      Logical l;
      if (tr.predicate != 0) {
        l.kind = Logical::guarded;
        l.predicate = tr.predicate;
        l.holds = tr.predicate_target;
        ++t_.report.predicate_states[tr.predicate];
      } else {
        l.kind = Logical::shift;
      }
      l.target = tr.target;
      if (g_.is_terminal(tr.symbol)) row[tr.symbol] = l;
      else goto_actions_[s].emplace_back(g_.nonterminal_number(tr.symbol), l);
    }
    std::vector<std::vector<int>> reducers(g_.terminal_count + 1);
    for (const Reduction &r : a_.reductions(s))
      for (int a = 1; a <= g_.terminal_count; ++a)
        if (r.lookahead.test(a)) reducers[a].push_back(r.production);
    for (int a = 1; a <= g_.terminal_count; ++a) {
      std::vector<int> &rs = reducers[a];
      if (rs.empty()) continue;
      bool shifts = row[a].kind != Logical::error;
      if (!shifts && rs.size() == 1) {
        row[a].kind = Logical::reduce;
        row[a].production = rs[0];
        continue;
      }
      // Asked before precedence, so a directive wins over levels. The shift already stands in the
      // row, so nothing is written.
      if (shifts && preferred_shift(s, a, rs)) {
        ++t_.report.settled_by_preference;
        continue;
      }
      // Precedence weighs one production against the terminal; with two or more reductions it is
      // not tried and the conflict is reported.
      if (shifts && rs.size() == 1) {
        const Production &p = g_.productions[rs[0]];
        int tp = g_.token_precedence[a];
        if (p.precedence != 0 && tp != 0) {
          ++t_.report.settled_by_precedence;
          // A higher level binds tighter. For a production of level 2, a terminal of level 1
          // reduces, one of level 3 keeps the shift, and one of level 2 reduces if that level is
          // left-associative and shifts otherwise.
          bool reduce = tp < p.precedence || (tp == p.precedence && g_.level_assoc[tp] == Assoc::left);
          if (reduce) {
            row[a] = Logical();
            row[a].kind = Logical::reduce;
            row[a].production = rs[0];
          }
          continue;
        }
      }
      report_conflict(s, a, shifts, rs);
    }
  }

  // A directive applies when its terminal matches, all reductions in conflict are among those it
  // names, and the state holds its shifter production with the dot before a. The first match takes
  // the credit, so a later directive for the same conflicts stays at zero and makes run fail.
  bool preferred_shift(int s, int a, const std::vector<int> &reductions) {
    for (std::size_t k = 0; k < g_.preferences.size(); ++k) {
      const PreferShift &p = g_.preferences[k];
      if (p.terminal != a) continue;
      bool all = std::all_of(reductions.begin(), reductions.end(), [&](int r) {
        return std::find(p.reductions.begin(), p.reductions.end(), r) != p.reductions.end();
      });
      if (!all) continue;
      for (int it : a_.closure(s))
        if (a_.item_production(it) == p.shifter && a_.next_symbol(it) == a) {
          ++preference_uses_[k];
          return true;
        }
    }
    return false;
  }

  void report_conflict(int s, int a, bool shifts, const std::vector<int> &reductions) {
    std::string text = "conflict on " + g_.symbol_name(a) + " in the state of";
    for (int it : a_.states()[s].kernel) text += "\n    " + a_.item_text(it);
    if (shifts) text += "\n  shift";
    for (int r : reductions) text += "\n  reduce by production " + std::to_string(r);
    t_.report.unsettled.push_back(text);
  }

  // ------------------------------------------------------------ folding
  // A state folds when it has no transition and reduces one production
  // other than the accepting one on every terminal it accepts.
  void fold() {
    const int n = static_cast<int>(a_.states().size());
    folded_.assign(n, 0);
    for (int s = 1; s < n; ++s) {
      if (!a_.states()[s].transitions.empty()) continue;
      int production = -1;
      bool single = true;
      for (int a = 1; a <= g_.terminal_count; ++a) {
        const Logical &l = terminal_actions_[s][a];
        if (l.kind == Logical::error) continue;
        if (l.kind != Logical::reduce || (production >= 0 && production != l.production)) single = false;
        production = l.production;
      }
      // production is -1 for a state without actions and 0 for the accepting one; neither folds,
      // which leaves 0 free in folded_ to mean kept. A state that can do nothing but reduce by 3
      // gets folded_[s] = 3.
      if (single && production > 0) {
        folded_[s] = production;
        ++t_.report.folded_states;
      }
    }
  }

  // Kept states are numbered from 1, those with gotos first; the initial
  // state comes last.
  void number_states() {
    const int n = static_cast<int>(a_.states().size());
    number_.assign(n, 0);
    int next = 0;
    // Folded states keep number 0. If of states 0 to 4 state 2 is folded and 1 and 4 have gotos,
    // state 1 becomes 1, state 4 becomes 2, state 3 stays 3 and state 0 becomes 4.
    for (int s = 1; s < n; ++s)
      if (!folded_[s] && !goto_actions_[s].empty()) number_[s] = ++next;
    t_.report.goto_states = next;
    for (int s = 1; s < n; ++s)
      if (!folded_[s] && goto_actions_[s].empty()) number_[s] = ++next;
    number_[0] = ++next;
    t_.report.states = next;
    t_.initial_state = number_[0];
    for (int s = 0; s < n; ++s)
      for (int it : a_.states()[s].kernel)
        if (a_.item_production(it) == 0 && a_.next_symbol(it) == 0) t_.final_state = number_[s];
  }

  // ------------------------------------------------------------ codes
  enum RowKind { goto_reduce, shift_reduce, lookahead_reduce };

  void need_row(RowKind kind, int production) { rows_needed_[kind].insert(production); }

  // A transition into a folded state becomes a reduction made together with the shift, so it needs
  // a shift_reduce row. A guarded action needs rows for both of its outcomes.
  void note_terminal(const Logical &l) {
    if (l.kind == Logical::reduce) need_row(lookahead_reduce, l.production);
    if ((l.kind == Logical::shift || l.kind == Logical::guarded) && folded_[l.target])
      need_row(shift_reduce, folded_[l.target]);
    if (l.kind == Logical::guarded && folded_[l.holds]) need_row(shift_reduce, folded_[l.holds]);
  }

  void note_goto(const Logical &l) {
    if (folded_[l.target]) need_row(goto_reduce, folded_[l.target]);
    if (l.kind == Logical::guarded && folded_[l.holds]) need_row(goto_reduce, folded_[l.holds]);
  }

  // Lays out the code ranges in ascending order: reduction rows, predicate lists at two codes
  // each, then states. With 10 rows, 3 lists and 20 states of which 8 have gotos, the lists are
  // 11, 13 and 15, last_predicate_list is 16, the states are 17 to 36 and last_goto_state_code is
  // 24. The later range tests on codes rest on this order.
  void assign_rows() {
    const int n = static_cast<int>(a_.states().size());
    for (int s = 0; s < n; ++s) {
      if (folded_[s]) continue;
      for (int a = 1; a <= g_.terminal_count; ++a) note_terminal(terminal_actions_[s][a]);
      for (const auto &[nt, l] : goto_actions_[s]) note_goto(l);
    }
    int row = 0;
    // Row 0 is a dummy, so rows count from 1 and code 0 stays free for error.
    t_.reductions.assign(1, ReductionRow());
    for (int kind : {goto_reduce, shift_reduce, lookahead_reduce}) {
      for (int p : rows_needed_[kind]) {
        row_of_[kind][p] = ++row;
        const Production &prod = g_.productions[p];
        ReductionRow r;
        r.code = static_cast<std::int16_t>(prod.action);
        r.production = static_cast<std::int16_t>(p);
        int symbols = static_cast<int>(prod.rhs.size());
        // A folded state is not entered, so the last symbol of the right side has no state of its
        // own to remove: a production of 3 symbols has length 2 in the goto and shift kinds and 3
        // for a look-ahead reduction.
        r.length = static_cast<std::int16_t>(kind == lookahead_reduce ? symbols : symbols - 1);
        t_.reductions.push_back(r);
      }
      if (kind == goto_reduce) t_.last_nt_reduction = row;
    }
    t_.last_reduction = row;
    // Predicate lists, one per distinct (context, predicate, successors).
    for (int s = 0; s < n; ++s) {
      if (folded_[s]) continue;
      for (int a = 1; a <= g_.terminal_count; ++a) note_list(true, terminal_actions_[s][a]);
      for (const auto &[nt, l] : goto_actions_[s]) note_list(false, l);
    }
    // Lists by predicate number; within one, in the order they were met.
    std::stable_sort(list_order_.begin(), list_order_.end(),
                     [](const ListKey &x, const ListKey &y) { return std::get<1>(x) < std::get<1>(y); });
    // note_list numbered the lists as met; after the sort they get their final positions, which
    // must match the order in which encode writes them.
    for (std::size_t k = 0; k < list_order_.size(); ++k) lists_[list_order_[k]] = static_cast<int>(k);
    t_.last_predicate_list = t_.last_reduction + 2 * static_cast<int>(lists_.size());
    t_.last_state_code = t_.last_predicate_list + t_.report.states;
    t_.last_goto_state_code = t_.last_predicate_list + t_.report.goto_states;
  }

  using ListKey = std::tuple<bool, int, int, int>;
  // The terminal flag is part of the key because the same successors encode with other signs and
  // rows on a terminal than on a nonterminal.
  void note_list(bool terminal, const Logical &l) {
    if (l.kind != Logical::guarded) return;
    ListKey key{terminal, l.predicate, l.holds, l.target};
    if (!lists_.count(key)) {
      int index = static_cast<int>(lists_.size());
      lists_[key] = index;
      list_order_.push_back(key);
    }
  }

  // List k starts at element 2k of predicate_lists. With last_reduction 10, list 2 has code 15,
  // and 15 - 10 - 1 gives back element 4.
  int list_code(bool terminal, const Logical &l) const {
    return t_.last_reduction + 1 + 2 * lists_.at(ListKey{terminal, l.predicate, l.holds, l.target});
  }

  int state_code(int lr_state) const { return t_.last_predicate_list + number_[lr_state]; }

  // Action of a transition to an LR state: on a terminal it shifts.
  int transition_code(bool terminal, int lr_state) const {
    // Positive codes consume a terminal; gotos are negative. A folded target is replaced by the
    // row of its reduction, so no code refers to a state without a number.
    if (folded_[lr_state]) {
      int row = row_of_[terminal ? shift_reduce : goto_reduce].at(folded_[lr_state]);
      return terminal ? row : -row;
    }
    return terminal ? state_code(lr_state) : -state_code(lr_state);
  }

  // A look-ahead reduction and a predicate list are negative because neither has consumed the
  // terminal yet; 0 is left for error. shifts relies on positive meaning a shift.
  int terminal_code(const Logical &l) const {
    switch (l.kind) {
    case Logical::error: return 0;
    case Logical::shift: return transition_code(true, l.target);
    case Logical::reduce: return -row_of_[lookahead_reduce].at(l.production);
    case Logical::guarded: return -list_code(true, l);
    }
    return 0;
  }

  int goto_code(const Logical &l) const {
    return l.kind == Logical::guarded ? -list_code(false, l) : transition_code(false, l.target);
  }

  bool encode(std::string &error) {
    // A row's next goes up to last_state_code plus a nonterminal number, so that sum, not the last
    // state code alone, is held to 16 bits.
    if (t_.last_state_code + g_.nonterminal_count() > 32767) {
      error = "the tables exceed the 16-bit action codes";
      return false;
    }
    t_.eof_code = g_.terminal_count;
    t_.nonterminal_count = g_.nonterminal_count();
    t_.last_semantic_production = static_cast<int>(g_.productions.size()) - 1;
    // The address test leaves out the dummy row 0 but not the row of the accepting production,
    // whose production is 0 as well.
    for (ReductionRow &r : t_.reductions)
      if (r.production != 0 || &r != &t_.reductions[0])
        r.next = static_cast<std::int16_t>(t_.last_state_code + g_.nonterminal_number(g_.productions[r.production].lhs));
    for (const ListKey &key : list_order_) {
      auto [terminal, predicate, holds, fails] = key;
      t_.predicate_lists.push_back({static_cast<std::int16_t>(predicate),
                                    static_cast<std::int16_t>(transition_code(terminal, holds))});
      t_.predicate_lists.push_back({-1, static_cast<std::int16_t>(transition_code(terminal, fails))});
    }
    const int n = static_cast<int>(a_.states().size());
    t_.terminal_codes.assign(t_.report.states + 1, std::vector<int>(g_.terminal_count + 1, 0));
    t_.goto_codes.assign(t_.report.goto_states + 1, {});
    for (int s = 0; s < n; ++s) {
      if (folded_[s]) continue;
      for (int a = 1; a <= g_.terminal_count; ++a) t_.terminal_codes[number_[s]][a] = terminal_code(terminal_actions_[s][a]);
      for (const auto &[nt, l] : goto_actions_[s]) t_.goto_codes[number_[s]].emplace_back(nt, goto_code(l));
    }
    return true;
  }

  // ------------------------------------------------------------ packing
  // Rows are first split into sub-rows (a row may reuse, as its secondary
  // base, a smaller row's sub-row whose entries it all holds; the rest forms
  // its primary sub-row), then the distinct sub-rows are placed first-fit,
  // largest first, each at a base of its own.
  struct SubRow {
    bool terminal;
    std::vector<std::pair<int, int>> entries; // (code j, action), ascending j
    int base = 0;
  };

  // Both lists ascend by code, so one pass is enough: i moves on at each match. An entry matches
  // only if code and action both agree.
  static bool subset(const std::vector<std::pair<int, int>> &small, const std::vector<std::pair<int, int>> &big) {
    std::size_t i = 0;
    for (const auto &e : big)
      if (i < small.size() && small[i] == e) ++i;
    return i == small.size();
  }

  // The index of the sub-row with these entries, made when new.
  int sub_row(bool terminal, const std::vector<std::pair<int, int>> &entries) {
    auto key = std::make_pair(terminal, entries);
    auto found = sub_row_index_.find(key);
    if (found != sub_row_index_.end()) return found->second;
    sub_rows_.push_back({terminal, entries});
    int index = static_cast<int>(sub_rows_.size()) - 1;
    sub_row_index_.emplace(key, index);
    return index;
  }

  void place(SubRow &r) {
    // Bases start above last_state_code so that row_action can tell a base from a direct action.
    // The search ends, as past the end of slots_ every slot is free.
    for (int base = t_.last_state_code + 1;; ++base) {
      // A slot stores just the code j, not its row, so two sub-rows with one base would read each
      // other's entries. With distinct bases that cannot happen: slot 103 holding code 3 belongs
      // to base 100, and base 101 looks there for code 2 and is refused.
      if (used_bases_.count(base)) continue;
      bool free = true;
      for (const auto &[j, action] : r.entries) {
        std::size_t i = static_cast<std::size_t>(base + j);
        if (i < slots_.size() && slots_[i].check != 0) {
          free = false;
          break;
        }
      }
      if (!free) continue;
      used_bases_.insert(base);
      for (const auto &[j, action] : r.entries) {
        std::size_t i = static_cast<std::size_t>(base + j);
        if (i >= slots_.size()) slots_.resize(i + 1);
        slots_[i] = {static_cast<std::int16_t>(j), static_cast<std::int16_t>(action)};
      }
      r.base = base;
      return;
    }
  }

  struct Split {
    int primary = -1, secondary = -1; // sub-row indexes; -1 none
  };

  Split split_row(bool terminal, const std::vector<std::pair<int, int>> &entries) {
    Split split;
    // An empty row needs its default alone, and a single entry is stored in the Row itself.
    if (entries.size() < 2) return split;
    // The largest sub-row made so far that this row contains serves as the
    // secondary base when it holds at least half of the row.
    int best = -1;
    // pack offers rows from small to large, so the sub-rows of smaller rows are already here. A
    // sub-row of the same size is left to sub_row, which finds an identical one.
    for (int k = 0; k < static_cast<int>(sub_rows_.size()); ++k) {
      const SubRow &r = sub_rows_[k];
      if (r.terminal == terminal && r.entries.size() >= 2 && r.entries.size() < entries.size() &&
          (best < 0 || r.entries.size() > sub_rows_[best].entries.size()) && subset(r.entries, entries))
        best = k;
    }
    // For 8 entries a shared part of 5 is taken and the other 3 become the primary; a shared part
    // of 3 is refused and the whole row is the primary.
    if (best >= 0 && sub_rows_[best].entries.size() * 2 >= entries.size()) {
      std::vector<std::pair<int, int>> rest;
      // A reference into sub_rows_, which the call to sub_row may reallocate, so it must not be
      // used after that call.
      const auto &shared = sub_rows_[best].entries;
      for (const auto &e : entries)
        if (!std::binary_search(shared.begin(), shared.end(), e)) rest.push_back(e);
      split.secondary = best;
      split.primary = sub_row(terminal, rest);
    } else {
      split.primary = sub_row(terminal, entries);
    }
    return split;
  }

  static int most_frequent(const std::vector<int> &codes, bool reductions_only) {
    std::map<int, int> count;
    for (int c : codes)
      if (c != 0) ++count[c];
    // The map runs in ascending order and a tie does not replace the best, so the smallest code
    // wins: -7 over -4 at equal counts. 0 comes back when no code qualifies.
    int best = 0, best_count = 0;
    for (const auto &[c, k] : count)
      if ((!reductions_only || c < 0) && k > best_count) {
        best = c;
        best_count = k;
      }
    return best;
  }

  void pack() {
    struct Pending {
      bool terminal;
      int state;
      int default_action;
      std::vector<std::pair<int, int>> entries;
      Split split;
    };
    std::vector<Pending> pending;
    for (int s = 1; s <= t_.report.states; ++s) {
      const std::vector<int> &codes = t_.terminal_codes[s];
      // The default is the most frequent look-ahead reduction, never the
      // accepting one, so that the end of the input is checked.
      std::vector<int> reductions;
      for (int a = 1; a <= g_.terminal_count; ++a)
        if (codes[a] < 0 && -codes[a] <= t_.last_reduction && t_.reductions[-codes[a]].production != 0)
          reductions.push_back(codes[a]);
      int d = most_frequent(reductions, true);
      Pending p{true, s, d, {}, {}};
      // Columns equal to the default are dropped, and so are error columns, which therefore answer
      // with the default reduction when there is one.
      for (int a = 1; a <= g_.terminal_count; ++a)
        if (codes[a] != 0 && codes[a] != d) p.entries.emplace_back(a, codes[a]);
      pending.push_back(p);
    }
    for (int s = 1; s <= t_.report.goto_states; ++s) {
      std::vector<int> codes;
      for (const auto &[nt, c] : t_.goto_codes[s]) codes.push_back(c);
      // An LR parser does not ask for a goto its state lacks, so any goto code may be the default.
      int d = most_frequent(codes, false);
      Pending p{false, s, d, {}, {}};
      for (const auto &[nt, c] : t_.goto_codes[s])
        if (c != d) p.entries.emplace_back(nt, c);
      // Gotos arrive in transition order, but subset and binary_search need them ascending by
      // code.
      std::sort(p.entries.begin(), p.entries.end());
      pending.push_back(p);
    }
    std::stable_sort(pending.begin(), pending.end(),
                     [](const Pending &x, const Pending &y) { return x.entries.size() < y.entries.size(); });
    for (Pending &p : pending) p.split = split_row(p.terminal, p.entries);

    // Sorts indexes rather than sub_rows_ itself, since the splits refer to sub-rows by index.
    // Large sub-rows go first because they are the hardest to fit between others.
    std::vector<int> order(sub_rows_.size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = static_cast<int>(k);
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
      return sub_rows_[x].entries.size() > sub_rows_[y].entries.size();
    });
    for (int k : order) place(sub_rows_[k]);

    t_.terminal_rows.assign(t_.report.states + 1, Row());
    t_.nonterminal_rows.assign(t_.report.goto_states + 1, Row());
    for (const Pending &p : pending) {
      Row row;
      row.default_action = static_cast<std::int16_t>(p.default_action);
      // The single entry sits in the row: base holds the action, which is at most last_state_code,
      // and check holds its code.
      if (p.entries.size() == 1) {
        row.base = static_cast<std::int16_t>(p.entries[0].second);
        row.check = static_cast<std::int16_t>(p.entries[0].first);
      } else if (p.split.primary >= 0) {
        row.base = static_cast<std::int16_t>(sub_rows_[p.split.primary].base);
        if (p.split.secondary >= 0) row.check = static_cast<std::int16_t>(sub_rows_[p.split.secondary].base);
      }
      (p.terminal ? t_.terminal_rows : t_.nonterminal_rows)[p.state] = row;
    }
    int first = -1, last = t_.last_state_code;
    for (std::size_t i = 0; i < slots_.size(); ++i)
      if (slots_[i].check != 0) {
        if (first < 0) first = static_cast<int>(i);
        last = static_cast<int>(i);
      }
    if (first < 0) first = last = t_.last_state_code + 1;
    t_.vector_first = first;
    t_.vector_last = last;
    slots_.resize(last + 1);
    t_.check_vector.assign(slots_.begin() + first, slots_.begin() + last + 1);
  }

  // ------------------------------------------------------------ key sets
  // The set of a key terminal holds every state from which a state that
  // shifts the terminal is reachable through transitions.
  void key_terminal_sets() {
    // Works on the unpacked codes, where an error is still 0 and not hidden by a default
    // reduction. into holds the transitions reversed: for each state, the states that lead to it.
    const int states = t_.report.states;
    std::vector<std::vector<int>> into(states + 1);
    auto transition = [&](int from, int code) {
      int x = code < 0 ? -code : code;
      // Reductions fall outside this range and give no edge, among them shifts into folded states.
      if (x > t_.last_predicate_list && x <= t_.last_state_code) into[x - t_.last_predicate_list].push_back(from);
    };
    // A list's actions are transitions or reductions, never lists.
    auto edge = [&](int from, int code) {
      int x = code < 0 ? -code : code;
      transition(from, code);
      if (x > t_.last_reduction && x <= t_.last_predicate_list)
        for (int i = x - t_.last_reduction - 1;; ++i) {
          transition(from, t_.predicate_lists[i].action);
          if (t_.predicate_lists[i].check < 0) break;
        }
    };
    for (int s = 1; s <= states; ++s) {
      for (int a = 1; a <= g_.terminal_count; ++a) edge(s, t_.terminal_codes[s][a]);
      if (s <= t_.report.goto_states)
        for (const auto &[nt, c] : t_.goto_codes[s]) edge(s, c);
    }
    t_.state_bits = states + 1;
    // Rounds up to whole words: 64 states need 65 bits, as bit 0 is unused, hence 2 words.
    const std::size_t words = static_cast<std::size_t>(t_.state_bits + 63) / 64;
    for (int k : g_.key_terminals) {
      std::vector<bool> in(states + 1, false);
      std::vector<int> work;
      for (int s = 1; s <= states; ++s)
        if (shifts(t_.terminal_codes[s][k])) {
          in[s] = true;
          work.push_back(s);
        }
      while (!work.empty()) {
        int s = work.back();
        work.pop_back();
        for (int from : into[s])
          if (!in[from]) {
            in[from] = true;
            work.push_back(from);
          }
      }
      std::vector<std::uint64_t> bits(words, 0);
      for (int s = 0; s <= states; ++s)
        if (in[s]) bits[s / 64] |= std::uint64_t(1) << (s % 64);
      t_.key_terminal_states.push_back(bits);
    }
  }

  // A list counts as a shift when either of its branches is positive, including a shift into a
  // folded state. Code 0 fails both tests.
  bool shifts(int code) const {
    if (code > 0) return true;
    int x = -code;
    if (x > t_.last_reduction && x <= t_.last_predicate_list)
      for (int i = x - t_.last_reduction - 1;; ++i) {
        if (t_.predicate_lists[i].action > 0) return true;
        if (t_.predicate_lists[i].check < 0) break;
      }
    return false;
  }

  const Automaton &a_;
  const Grammar &g_;
  ParserTables &t_;
  std::vector<int> preference_uses_; // conflicts settled, by %prefer-shift directive
  std::vector<std::vector<Logical>> terminal_actions_;
  std::vector<std::vector<std::pair<int, Logical>>> goto_actions_;
  // By LR state: folded_ is the production reduced or 0, number_ the table number or 0 for a
  // folded state.
  std::vector<int> folded_, number_;
  std::set<int> rows_needed_[3];
  std::map<int, int> row_of_[3];
  std::map<ListKey, int> lists_;
  std::vector<ListKey> list_order_;
  std::vector<SubRow> sub_rows_;
  std::map<std::pair<bool, std::vector<std::pair<int, int>>>, int> sub_row_index_;
  std::set<int> used_bases_;
  // Indexed by absolute position, base plus code; pack copies the used range to check_vector.
  std::vector<VectorElement> slots_;
};

} // namespace

// tables should be fresh, since lists, key sets and report counts are appended to or incremented.
// On false it is partly filled, and after conflicts report.unsettled holds their texts.
bool build_tables(const Automaton &automaton, ParserTables &tables, std::string &error) {
  Builder builder(automaton, tables);
  return builder.run(error);
}

// The lookup that mirrors pack; j is a terminal or nonterminal number to suit the kind of row. A
// base up to last_state_code is a direct action for the one code in check; a larger one is an
// offset into the vector, with check as an optional second offset.
std::int16_t row_action(const ParserTables &t, const Row &row, int j) {
  if (row.base <= t.last_state_code) return row.check == j ? row.base : row.default_action;
  auto element = [&](int base) -> const VectorElement * {
    int i = base + j;
    if (i < t.vector_first || i > t.vector_last) return nullptr;
    const VectorElement &e = t.check_vector[i - t.vector_first];
    return e.check == j ? &e : nullptr;
  };
  if (const VectorElement *e = element(row.base)) return e->action;
  if (row.check != 0)
    if (const VectorElement *e = element(row.check)) return e->action;
  return row.default_action;
}

} // namespace lalrgen
