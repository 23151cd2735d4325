// LR(0) automaton with predicate splits, and its LALR(1) look-aheads.
//
// States are sets of LR(0) items identified by their kernels.  A predicate
// attached to symbol X of production P splits the transition on X in every
// state whose closure holds the item of P before X: the item of P moves to
// the "holds" successor, every other item moving on X to the "fails"
// successor.  Look-aheads are computed by propagation (each kernel item's
// LR(1) closure with a placeholder look-ahead yields the spontaneous
// look-aheads and the propagation links), which follows each item into the
// successor it actually moves to and so handles split transitions without
// special cases.
#ifndef MOLVEN_TOOLS_LALRGEN_LALR_H
#define MOLVEN_TOOLS_LALRGEN_LALR_H

#include <bitset>
#include <string>
#include <vector>

#include "tools/lalrgen/grammar.h"

namespace lalrgen {

constexpr int kMaxTerminals = 255;
// Bit 0 is the propagation placeholder; bits 1..kMaxTerminals are terminals.
using TermSet = std::bitset<kMaxTerminals + 1>;

struct Transition {
  int symbol = 0;
  int target = 0;           // the successor; for a predicated one, when it fails
  int predicate = 0;        // 0, or the predicate that guards this transition
  int predicate_target = -1; // successor when the predicate holds
};

struct State {
  std::vector<int> kernel;        // item ids, ascending
  std::vector<TermSet> lookaheads; // parallel to kernel
  std::vector<Transition> transitions;
  int accessing_symbol = 0;
};

struct Reduction {
  int production = 0;
  TermSet lookahead;
};

class Automaton {
public:
  explicit Automaton(const Grammar &grammar);

  // Builds the states and their look-aheads; false with `error` set when
  // the description cannot be handled (too many terminals, two predicates
  // on one transition).
  bool build(std::string &error);

  const Grammar &grammar() const { return g_; }
  const std::vector<State> &states() const { return states_; }
  int item(int production, int dot) const { return item_base_[production] + dot; }
  int item_production(int item) const { return item_production_[item]; }
  int item_dot(int item) const { return item_dot_[item]; }
  // Symbol after the dot, or 0 at the end.
  int next_symbol(int item) const;

  // Every item of the closure of a state's kernel (kernel first).
  std::vector<int> closure(int state) const;
  // The reductions of a state with their look-ahead sets.
  std::vector<Reduction> reductions(int state) const;
  std::string item_text(int item) const;

private:
  void compute_first_sets();
  void closure_lookaheads(const std::vector<std::pair<int, TermSet>> &seeds,
                          std::vector<TermSet> &by_nonterminal, std::vector<int> &touched) const;
  int successor(const State &state, int item) const;
  bool build_states(std::string &error);
  void compute_lookaheads();

  const Grammar &g_;
  std::vector<int> item_base_, item_production_, item_dot_;
  std::vector<int> predicate_of_item_;      // predicate guarding the symbol after the dot
  std::vector<std::vector<int>> productions_of_; // by nonterminal number
  std::vector<TermSet> first_suffix_;        // FIRST of the symbols from the dot on
  std::vector<bool> nullable_suffix_;
  std::vector<State> states_;
};

} // namespace lalrgen

#endif
