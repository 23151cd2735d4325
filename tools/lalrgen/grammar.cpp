// Reader of the grammar description.
//
// The description is line-oriented: a line is a directive (starting with
// "%"), a production (starting with its number) or empty; "#" starts a
// comment outside quoted text.  Quoted texts take the escapes \" \\ \n and
// \t.  Terminals are always quoted and must be declared by %token before
// use; any bare name in a production is a nonterminal.  Nonterminal numbers
// are given by the order of first occurrence when the productions are read
// by production number (left side first); %nonterminal lines, when present,
// must agree with that order.
#include "tools/lalrgen/grammar.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>

namespace lalrgen {

namespace {

// The quoted flag keeps a terminal apart from a bare word of the same spelling: "|" in quotes is a
// text, while a bare | separates the parts of %model.
struct Word {
  std::string text;
  bool quoted = false;
};

// Carries the text alone; read_grammar catches it and puts the path and line number in front.
struct LineError {
  std::string text;
};

// Splits one line into words and quoted texts; throws LineError.
std::vector<Word> split_line(const std::string &line) {
  std::vector<Word> words;
  std::size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
    } else if (c == '#') {
      // A # inside quotes never reaches this test, since the quoted branch consumes everything up
      // to the closing quote.
      break;
    } else if (c == '"') {
      Word word;
      word.quoted = true;
      ++i;
      while (true) {
        if (i >= line.size()) throw LineError{"unterminated quoted text"};
        char d = line[i++];
        if (d == '"') break;
        if (d == '\\') {
          // A backslash may be the last character of the line, so the end is tested again before
          // the escape is read.
          if (i >= line.size()) throw LineError{"unterminated quoted text"};
          char e = line[i++];
          switch (e) {
          case 'n': word.text += '\n'; break;
          case 't': word.text += '\t'; break;
          case '"': case '\\': word.text += e; break;
          default: throw LineError{std::string("unknown escape \\") + e};
          }
        } else {
          word.text += d;
        }
      }
      // Pushed even when the text is empty, so "" gives a quoted word of length zero.
      words.push_back(word);
    } else {
      Word word;
      // A quote or # also ends a bare word, so abc"x" splits into two words without a blank. The
      // first character is none of these, hence the word is never empty and i moves on.
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' &&
             line[i] != '"' && line[i] != '#')
        word.text += line[i++];
      words.push_back(word);
    }
  }
  return words;
}

// Accepts a bare decimal word that strtol consumes to its end: 12 passes, 12x and abc stop at a
// letter and are refused. A minus sign is accepted, so callers that need a range test it
// themselves.
long to_number(const Word &word) {
  if (word.quoted || word.text.empty()) throw LineError{"number expected, found \"" + word.text + "\""};
  char *end = nullptr;
  long value = std::strtol(word.text.c_str(), &end, 10);
  if (*end != '\0') throw LineError{"number expected, found \"" + word.text + "\""};
  return value;
}

// A production as written, before nonterminals are numbered.
struct RawProduction {
  int number;
  int action;
  std::string lhs;
  // Kept as words because nonterminal numbers depend on the order of production numbers, which is
  // known only after the last line.
  std::vector<Word> rhs;
  int precedence;
  int line;
};

// Fills the grammar in two stages: line() takes the lines in file order, then finish() runs once.
// Terminals and precedence levels are resolved at once and so must be declared before use;
// production numbers in directives may point forward and are checked in finish().
class Reader {
public:
  explicit Reader(Grammar &g) : g_(g) {}

  void line(const std::vector<Word> &w, int line_number) {
    // Blank and comment-only lines give no words; leaving here lets the code below read w[0].
    if (w.empty()) return;
    line_ = line_number;
    const std::string &head = w[0].text;
    // Without this test a quoted "%token" would be taken for the directive, as only the text is
    // compared below.
    if (w[0].quoted) throw LineError{"a line cannot start with quoted text"};
    if (head == "%token") token(w);
    else if (head == "%nonterminal") declared_nonterminal(w);
    else if (head == "%left" || head == "%right") level(w, head == "%left" ? Assoc::left : Assoc::right);
    else if (head == "%prefer-shift") prefer_shift(w);
    else if (head == "%predicate") predicate(w);
    else if (head == "%model") model(w);
    else if (head == "%local-message") local_message(w);
    else if (head == "%expected-message") g_.expected_messages.push_back(single_text(w));
    else if (head == "%recovery-message") g_.recovery_messages.push_back(single_text(w));
    else if (head == "%validation-length") {
      if (w.size() != 2) throw LineError{"%validation-length takes one number"};
      g_.validation_length = to_number(w[1]);
    } else if (head == "%key-terminals") {
      // Several %key-terminals lines add up; finish() sorts them and drops duplicates.
      for (std::size_t i = 1; i < w.size(); ++i) key_terminals_.push_back(terminal(w[i]));
    } else if (head[0] == '%') throw LineError{"unknown directive " + head};
    else production(w);
  }

  // Numbering comes first because it fills g_.productions, which the checks after it index.
  void finish() {
    number_nonterminals();
    for (const PreferShift &p : g_.preferences) {
      // Points an error at the directive itself, since reading has already moved to the end of the
      // file.
      line_ = p.line;
      check_production(p.shifter);
      for (int r : p.reductions) check_production(r);
    }
    for (const Predicate &p : g_.predicates) {
      line_ = p.line;
      check_production(p.production);
      // Runs after check_production, which makes the index valid. An %empty production has no
      // symbols, so it refuses every position.
      if (p.position < 1 || p.position > static_cast<int>(g_.productions[p.production].rhs.size()))
        throw LineError{"predicate position outside production " + std::to_string(p.production)};
    }
    // unique drops only neighbouring equals, so the sort must come first: 5 2 5 becomes 2 5 5,
    // then 2 5.
    std::sort(key_terminals_.begin(), key_terminals_.end());
    key_terminals_.erase(std::unique(key_terminals_.begin(), key_terminals_.end()), key_terminals_.end());
    g_.key_terminals = key_terminals_;
    line_ = 0;
    // Three models, for example, need four local messages. Without models neither message count is
    // checked.
    if (!g_.models.empty() && g_.local_messages.size() != g_.models.size() + 1)
      throw LineError{"one local message per correction model and one for the forced insertion are needed"};
    if (!g_.models.empty() && g_.recovery_messages.size() != 4)
      throw LineError{"four recovery messages are needed (announce, resume, end-of-file, stop)"};
  }

  int line() const { return line_; }

private:
  void token(const std::vector<Word> &w) {
    if (w.size() != 3 || !w[2].quoted) throw LineError{"%token takes a number and a quoted name"};
    long code = to_number(w[1]);
    // The first code must be 1 and each later one follows its predecessor, so codes index
    // terminal_names directly.
    if (code != g_.terminal_count + 1) throw LineError{"terminal codes must run 1, 2, 3, ... in order"};
    if (terminals_.count(w[2].text)) throw LineError{"terminal \"" + w[2].text + "\" declared twice"};
    // This makes terminal_count final once a production has been read.
    if (!productions_.empty()) throw LineError{"terminals must be declared before the productions"};
    g_.terminal_count = static_cast<int>(code);
    // The empty entry at index 0 lines the names up with codes that start at 1.
    if (g_.terminal_names.empty()) g_.terminal_names.push_back("");
    g_.terminal_names.push_back(w[2].text);
    terminals_[w[2].text] = static_cast<int>(code);
  }

  void declared_nonterminal(const std::vector<Word> &w) {
    if (w.size() != 3 || w[2].quoted) throw LineError{"%nonterminal takes a number and a name"};
    long number = to_number(w[1]);
    if (declared_.count(w[2].text)) throw LineError{"nonterminal " + w[2].text + " declared twice"};
    // Only recorded here; number_nonterminals compares the number with the order of first
    // occurrence.
    declared_[w[2].text] = {static_cast<int>(number), line_};
  }

  // Each %left or %right line opens the next higher level. Quoted words are terminals put on that
  // level; bare words name it for use by %prec.
  void level(const std::vector<Word> &w, Assoc assoc) {
    // Level 0 is occupied first, so that 0 can mean no precedence and the first directive gets
    // level 1.
    if (g_.level_assoc.empty()) {
      g_.level_assoc.push_back(Assoc::none);
      g_.level_names.push_back("");
    }
    int level = static_cast<int>(g_.level_assoc.size());
    g_.level_assoc.push_back(assoc);
    std::string name;
    for (std::size_t i = 1; i < w.size(); ++i) {
      if (w[i].quoted) {
        // terminal() also grows token_precedence, which keeps the index on the next lines in
        // range.
        int t = terminal(w[i]);
        if (g_.token_precedence[t] != 0) throw LineError{"terminal \"" + w[i].text + "\" has two precedences"};
        g_.token_precedence[t] = level;
        // The first terminal serves as the name only until a bare word replaces it: "+" "-" add is
        // reported as add.
        if (name.empty()) name = "\"" + w[i].text + "\"";
      } else {
        if (level_by_name_.count(w[i].text)) throw LineError{"level " + w[i].text + " named twice"};
        level_by_name_[w[i].text] = level;
        name = w[i].text;
      }
    }
    if (w.size() < 2) throw LineError{"a precedence level needs a terminal or a name"};
    g_.level_names.push_back(name);
  }

  void prefer_shift(const std::vector<Word> &w) {
    // The shortest form has five words, such as %prefer-shift "else" 12 over 11.
    if (w.size() < 5 || w[3].text != "over" || w[3].quoted)
      throw LineError{"%prefer-shift takes a terminal, a production, \"over\" and productions"};
    PreferShift p;
    p.terminal = terminal(w[1]);
    p.shifter = static_cast<int>(to_number(w[2]));
    for (std::size_t i = 4; i < w.size(); ++i) p.reductions.push_back(static_cast<int>(to_number(w[i])));
    // Both production numbers may refer to later lines, so the line is kept for the check in
    // finish().
    p.line = line_;
    g_.preferences.push_back(p);
  }

  void predicate(const std::vector<Word> &w) {
    if (w.size() != 4) throw LineError{"%predicate takes a number, a production and a position"};
    Predicate p;
    p.number = static_cast<int>(to_number(w[1]));
    p.production = static_cast<int>(to_number(w[2]));
    p.position = static_cast<int>(to_number(w[3]));
    p.line = line_;
    if (p.number < 1) throw LineError{"predicate numbers start at 1"};
    g_.predicates.push_back(p);
  }

  void model(const std::vector<Word> &w) {
    CorrectionModel m;
    std::size_t i = 1;
    // Stops at the first bare bar. A quoted one goes on to to_number, which refuses it.
    for (; i < w.size() && !(w[i].text == "|" && !w[i].quoted); ++i) {
      if (w[i].text == "X" && !w[i].quoted) m.elements.push_back(-1);
      else if (w[i].text == "S" && !w[i].quoted) m.elements.push_back(-2);
      else {
        long e = to_number(w[i]);
        // Negative values are reserved for the codes of X and S.
        if (e < 0) throw LineError{"input token numbers are not negative"};
        m.elements.push_back(e);
      }
    }
    // Exactly one word must follow the bar: in %model X 1 | 2 the bar is word 3 of 5. With no bar,
    // i equals the word count and the test fails too.
    if (i + 2 != w.size() || m.elements.empty())
      throw LineError{"%model takes elements, \"|\" and the right-context head"};
    m.right_context_head = to_number(w[i + 1]);
    g_.models.push_back(m);
  }

  void local_message(const std::vector<Word> &w) {
    if (w.size() < 2 || !w[1].quoted) throw LineError{"%local-message takes a quoted format and parameters"};
    Message m;
    m.format = w[1].text;
    for (std::size_t i = 2; i < w.size(); ++i) m.parameters.push_back(to_number(w[i]));
    g_.local_messages.push_back(m);
  }

  std::string single_text(const std::vector<Word> &w) {
    if (w.size() != 2 || !w[1].quoted) throw LineError{w[0].text + " takes one quoted text"};
    return w[1].text;
  }

  // Returns the code of a declared terminal and, as a side effect, makes token_precedence long
  // enough to be indexed by it.
  int terminal(const Word &w) {
    if (!w.quoted) throw LineError{"terminal expected in quotes, found " + w.text};
    auto it = terminals_.find(w.text);
    if (it == terminals_.end()) throw LineError{"undeclared terminal \"" + w.text + "\""};
    // Terminals may still be declared after a precedence line, so the size is tested at each call;
    // new entries start at 0, no precedence.
    if (g_.token_precedence.size() <= static_cast<std::size_t>(g_.terminal_count))
      g_.token_precedence.resize(g_.terminal_count + 1, 0);
    return it->second;
  }

  void production(const std::vector<Word> &w) {
    // Repeated here so that the table covers all terminals even if no line has looked one up; none
    // can be added after this production.
    if (g_.token_precedence.size() <= static_cast<std::size_t>(g_.terminal_count))
      g_.token_precedence.resize(g_.terminal_count + 1, 0);
    if (w.size() < 4 || w[3].text != "::=" || w[3].quoted || w[2].quoted)
      throw LineError{"production expected: NUMBER ACTION lhs ::= symbols"};
    RawProduction p;
    p.number = static_cast<int>(to_number(w[0]));
    p.action = static_cast<int>(to_number(w[1]));
    p.lhs = w[2].text;
    p.precedence = 0;
    p.line = line_;
    std::size_t i = 4;
    // %empty is counted instead of stored, so that a repeated one, or one beside symbols, can be
    // refused after the loop.
    int empties = 0;
    for (; i < w.size(); ++i) {
      if (!w[i].quoted && w[i].text == "%prec") break;
      if (!w[i].quoted && w[i].text == "%empty") {
        ++empties;
        continue;
      }
      if (!w[i].quoted && w[i].text[0] == '%') throw LineError{"unknown word " + w[i].text};
      // Called for its check alone: an undeclared terminal is reported at this line, and the code
      // is looked up again when the symbols are numbered.
      if (w[i].quoted) terminal(w[i]);
      p.rhs.push_back(w[i]);
    }
    if (empties > 1 || (empties == 1 && !p.rhs.empty()))
      throw LineError{"%empty stands alone on the right side"};
    if (empties == 0 && p.rhs.empty()) throw LineError{"an empty right side is written %empty"};
    // i stops short of the end only when the loop met %prec.
    if (i < w.size()) {
      if (i + 2 != w.size()) throw LineError{"%prec takes one level"};
      const Word &l = w[i + 1];
      // A quoted word lends the production the level of that terminal; a bare word is a level's
      // own name.
      if (l.quoted) {
        int t = terminal(l);
        if (g_.token_precedence[t] == 0) throw LineError{"terminal \"" + l.text + "\" has no precedence"};
        p.precedence = g_.token_precedence[t];
      } else {
        auto it = level_by_name_.find(l.text);
        if (it == level_by_name_.end()) throw LineError{"unknown precedence level " + l.text};
        p.precedence = it->second;
      }
    }
    if (p.number < 0) throw LineError{"production numbers start at 0"};
    // Productions may come in any order, so a duplicate is sought among all earlier ones and
    // reported at its second appearance.
    for (const RawProduction &q : productions_)
      if (q.number == p.number) throw LineError{"production " + std::to_string(p.number) + " given twice"};
    productions_.push_back(p);
  }

  // Turns the raw productions into symbol numbers, then compares the result with the %nonterminal
  // lines.
  void number_nonterminals() {
    std::sort(productions_.begin(), productions_.end(),
              [](const RawProduction &a, const RawProduction &b) { return a.number < b.number; });
    if (productions_.empty()) throw LineError{"no productions"};
    // With duplicates and negatives already refused, the first mismatch after sorting is the gap:
    // 0, 1, 3 fails at index 2, so production 2 is missing.
    for (std::size_t i = 0; i < productions_.size(); ++i)
      if (productions_[i].number != static_cast<int>(i))
        throw LineError{"production " + std::to_string(i) + " is missing"};
    if (g_.terminal_count == 0) throw LineError{"no terminals"};
    std::map<std::string, int> number;
    // Gives a name the next free number at first sight and appends it, so a number is also its
    // index in nonterminal_names.
    auto note = [&](const std::string &name) {
      if (!number.count(name)) {
        int n = static_cast<int>(g_.nonterminal_names.size());
        number[name] = n;
        g_.nonterminal_names.push_back(name);
      }
    };
    note(productions_[0].lhs); // number 0: the accepting production's side
    // The left side is noted before the right. If production 0 is start ::= list and production 1
    // is list ::= item, then start, list and item get 0, 1 and 2.
    for (const RawProduction &p : productions_) {
      if (p.number != 0) note(p.lhs);
      for (const Word &s : p.rhs)
        if (!s.quoted) note(s.text);
    }
    std::set<int> defined;
    g_.productions.resize(productions_.size());
    for (const RawProduction &raw : productions_) {
      Production &p = g_.productions[raw.number];
      p.number = raw.number;
      p.action = raw.action;
      // Symbols of nonterminals follow the terminals: with 10 terminals, nonterminal 2 becomes
      // symbol 13.
      p.lhs = g_.nonterminal_symbol(number[raw.lhs]);
      p.precedence = raw.precedence;
      p.line = raw.line;
      for (const Word &s : raw.rhs)
        p.rhs.push_back(s.quoted ? terminals_[s.text] : g_.nonterminal_symbol(number[s.text]));
      defined.insert(number[raw.lhs]);
      // Nonterminal 0 may head production 0 only.
      if (raw.number != 0 && number[raw.lhs] == 0) {
        line_ = raw.line;
        throw LineError{"the accepting production's left side has another production"};
      }
    }
    for (const auto &[name, n] : number)
      if (!defined.count(n)) throw LineError{"nonterminal " + name + " has no production"};
    for (const auto &[name, d] : declared_) {
      // Errors about a declaration point at its own line.
      line_ = d.second;
      auto it = number.find(name);
      if (it == number.end()) throw LineError{"nonterminal " + name + " is not used"};
      if (it->second != d.first)
        throw LineError{"nonterminal " + name + " is number " + std::to_string(it->second) +
                        " by order of first occurrence"};
    }
    // Without any %nonterminal line this check is off. The added one stands for nonterminal 0,
    // which may go undeclared.
    if (!declared_.empty() && declared_.size() + 1 != number.size()) {
      line_ = 0;
      for (const auto &[name, n] : number)
        if (n != 0 && !declared_.count(name)) throw LineError{"nonterminal " + name + " is not declared"};
    }
  }

  // Usable only after number_nonterminals has filled g_.productions.
  void check_production(int number) {
    if (number < 0 || number >= static_cast<int>(g_.productions.size()))
      throw LineError{"no production " + std::to_string(number)};
  }

  Grammar &g_;
  // Line of the item being checked, 0 when an error belongs to no line.
  int line_ = 0;
  std::map<std::string, int> terminals_;
  // Name to the declared number and the line of the declaration.
  std::map<std::string, std::pair<int, int>> declared_;
  std::map<std::string, int> level_by_name_;
  // In file order until number_nonterminals sorts them by number.
  std::vector<RawProduction> productions_;
  std::vector<int> key_terminals_;
};

} // namespace

std::string Grammar::symbol_name(int symbol) const {
  if (is_terminal(symbol)) return "\"" + terminal_names[symbol] + "\"";
  return nonterminal_names[nonterminal_number(symbol)];
}

// Splits and hands over each line, then lets the reader finish. The reader appends to the grammar,
// so pass a fresh one; after a failure it may be partly filled.
bool read_grammar(const std::string &path, Grammar &grammar, std::string &error) {
  std::ifstream in(path);
  if (!in) {
    error = path + ": cannot be read";
    return false;
  }
  Reader reader(grammar);
  std::string text;
  int line_number = 0;
  bool reading = true;
  try {
    while (std::getline(in, text)) {
      ++line_number;
      reader.line(split_line(text), line_number);
    }
    // Cleared before finish(), whose errors take their line from the reader.
    reading = false;
    reader.finish();
  } catch (const LineError &e) {
    // split_line can throw before the reader has learned the current line, so the local counter is
    // used while reading.
    int at = reading ? line_number : reader.line();
    error = at > 0 ? path + ":" + std::to_string(at) + ": " + e.text : path + ": " + e.text;
    return false;
  }
  return true;
}

} // namespace lalrgen
