// The grammar description read by the table generator.
//
// Symbols are small integers: terminals 1..terminal_count (the highest one
// is the end-of-file terminal), nonterminals terminal_count + 1 + n where n
// is the nonterminal number (n = 0 is the left side of production 0, which
// accepts).  Productions are indexed by their number.  The reader checks the
// description as a whole (numbers dense and unique, every nonterminal
// defined, declared nonterminal numbers in order of first occurrence) and
// reports the first problem with its line.
#ifndef MOLVEN_TOOLS_LALRGEN_GRAMMAR_H
#define MOLVEN_TOOLS_LALRGEN_GRAMMAR_H

#include <string>
#include <vector>

namespace lalrgen {

enum class Assoc { none, left, right };

struct Production {
  int number = -1;
  int action = 0;
  int lhs = 0;            // symbol
  std::vector<int> rhs;   // symbols
  int precedence = 0;     // level from 1 (loosest), 0 when none
  int line = 0;
};

// A conflict on `terminal` between the shift of production `shifter` and
// reductions of `reductions` is settled by shifting.
struct PreferShift {
  int terminal = 0;
  int shifter = 0;
  std::vector<int> reductions;
  int line = 0;
};

// Predicate `number` guards symbol `position` (from 1) of `production`.
struct Predicate {
  int number = 0;
  int production = 0;
  int position = 0;
  int line = 0;
};

// A correction model: elements >= 0 are input tokens, -1 any terminal,
// -2 a keyword close to the input token it replaces.
struct CorrectionModel {
  std::vector<long> elements;
  long right_context_head = 0;
};

struct Message {
  std::string format;
  std::vector<long> parameters;
};

struct Grammar {
  int terminal_count = 0;                    // also the end-of-file code
  std::vector<std::string> terminal_names;   // index 1..terminal_count
  std::vector<std::string> nonterminal_names; // index 0..nonterminal_count
  std::vector<Production> productions;       // index = production number
  std::vector<int> token_precedence;         // per terminal, 0 none
  std::vector<Assoc> level_assoc;            // per level, index 0 unused
  std::vector<std::string> level_names;      // per level, for reports
  std::vector<PreferShift> preferences;
  std::vector<Predicate> predicates;
  std::vector<CorrectionModel> models;
  std::vector<Message> local_messages;       // one per model, then forced insertion
  std::vector<std::string> expected_messages;
  std::vector<std::string> recovery_messages;
  std::vector<int> key_terminals;            // ascending
  long validation_length = 0;

  int nonterminal_count() const { return static_cast<int>(nonterminal_names.size()) - 1; }
  int symbol_count() const { return terminal_count + 1 + static_cast<int>(nonterminal_names.size()); }
  bool is_terminal(int symbol) const { return symbol <= terminal_count; }
  int nonterminal_number(int symbol) const { return symbol - terminal_count - 1; }
  int nonterminal_symbol(int number) const { return terminal_count + 1 + number; }
  std::string symbol_name(int symbol) const;
};

// Reads and checks a description; on failure returns false with a message
// "file:line: text" in `error`.
bool read_grammar(const std::string &path, Grammar &grammar, std::string &error);

} // namespace lalrgen

#endif
