// The parser-table generator: description errors, conflict settlement and
// failure on unsettled conflicts, predicate placement, and the packed rows
// and key-terminal sets of the KELDAR tables checked against the actions
// they were packed from.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

#include "tools/lalrgen/grammar.h"
#include "tools/lalrgen/lalr.h"
#include "tools/lalrgen/tables.h"

using namespace lalrgen;

namespace {

// The process id keeps test processes running side by side apart. Within one process the same name
// gives the same path, so a later write replaces the earlier file.
std::string temp_path(const std::string &name) {
  const char *dir = std::getenv("TMPDIR");
  return std::string(dir ? dir : "/tmp") + "/lalrgen_test_" + std::to_string(::getpid()) + "_" + name;
}

// The unnamed stream is destroyed at the end of its statement, which flushes and closes the file
// before the path is handed to a reader or to the tool.
std::string write_file(const std::string &name, const std::string &text) {
  std::string path = temp_path(name);
  std::ofstream(path) << text;
  return path;
}

// A file that cannot be opened reads as empty text, not as a failure; the tool test relies on this
// to accept an output that was not written.
std::string read_file(const std::string &path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Reads a description given as text; the error, if any, in `error`.
bool read_text(const std::string &text, Grammar &g, std::string &error) {
  std::string path = write_file("grammar", text);
  bool ok = read_grammar(path, g, error);
  std::remove(path.c_str());
  return ok;
}

// `ok` holds the result of build_tables alone. It stays false when build() stops earlier, so a
// test that expects failure also needs the assertions inside build().
struct Built {
  Grammar grammar;
  ParserTables tables;
  bool ok = false;
  std::string error;
};

// The result goes through a parameter because ASSERT_TRUE needs a function returning void. A
// failed assertion leaves only this function; the calling test is marked failed but runs on.
void build(const std::string &text, Built &b) {
  ASSERT_TRUE(read_text(text, b.grammar, b.error)) << b.error;
  Automaton automaton(b.grammar);
  ASSERT_TRUE(automaton.build(b.error)) << b.error;
  b.ok = build_tables(automaton, b.tables, b.error);
}

// Statements with an optional "else": the classic shift-reduce conflict.
const char *DANGLING_ELSE = R"(
%token 1 "if"
%token 2 "then"
%token 3 "else"
%token 4 "x"
%token 5 "End Of File"
0 0 start ::= "End Of File" statement
1 1 statement ::= "if" "x" "then" statement
2 2 statement ::= "if" "x" "then" statement "else" statement
3 3 statement ::= "x"
)";

// After "if" "x" "then" statement, an "else" can be shifted for production 2 or can follow a
// reduction by production 1. That is the grammar's one conflict.
TEST(Conflicts, UnsettledConflictFailsAndIsReported) {
  Built b;
  build(DANGLING_ELSE, b);
  EXPECT_FALSE(b.ok);
  // A fatal check, since the lines below index element 0.
  ASSERT_EQ(b.tables.report.unsettled.size(), 1u);
  EXPECT_NE(b.tables.report.unsettled[0].find("conflict on \"else\""), std::string::npos);
  EXPECT_NE(b.tables.report.unsettled[0].find("reduce by production 1"), std::string::npos);
}

TEST(Conflicts, PreferenceSettlesOnlyTheNamedReductions) {
  Built named;
  build(std::string(DANGLING_ELSE) + "%prefer-shift \"else\" 2 over 1\n", named);
  EXPECT_TRUE(named.ok) << named.error;
  EXPECT_EQ(named.tables.report.settled_by_preference, 1);
  Built other;
  // Production 3 is complete after "x", where "else" only permits the reduction. Naming it leaves
  // the conflict with production 1 open, so the build must still fail.
  build(std::string(DANGLING_ELSE) + "%prefer-shift \"else\" 2 over 3\n", other);
  EXPECT_FALSE(other.ok);
}

// Precedence settles a conflict only when both the production (by %prec)
// and the terminal have a level: a production's last terminal gives none.
TEST(Conflicts, PrecedenceNeedsBothLevels) {
  const std::string tokens = R"(
%token 1 "+"
%token 2 "*"
%token 3 "x"
%token 4 "End Of File"
%left "+"
%left "*"
)";
  Built settled;
  build(tokens + R"(
0 0 start ::= "End Of File" e
1 1 e ::= e "+" e %prec "+"
2 2 e ::= e "*" e %prec "*"
3 3 e ::= "x"
)",
        settled);
  EXPECT_TRUE(settled.ok) << settled.error;
  // Two states end in a complete infix production, after e "+" e and after e "*" e. Each conflicts
  // on both operators, giving 2 * 2 = 4.
  EXPECT_EQ(settled.tables.report.settled_by_precedence, 4);
  Built unsettled;
  build(tokens + R"(
0 0 start ::= "End Of File" e
1 1 e ::= e "+" e
2 2 e ::= e "*" e %prec "*"
3 3 e ::= "x"
)",
        unsettled);
  EXPECT_FALSE(unsettled.ok);
  // Without %prec, production 1 has no level although "+" has one, so both look-aheads after e "+"
  // e stay open. The two after e "*" e are still settled.
  EXPECT_EQ(unsettled.tables.report.unsettled.size(), 2u);
}

// A preference that settles nothing fails the build: the grammar has
// drifted from what the directive was written for.
TEST(Conflicts, PreferenceThatSettlesNothingFails) {
  Built b;
  build(std::string(DANGLING_ELSE) + "%prefer-shift \"else\" 2 over 1\n%prefer-shift \"then\" 1 over 3\n", b);
  EXPECT_FALSE(b.ok);
  EXPECT_NE(b.error.find("line 12: %prefer-shift settles no conflict"), std::string::npos) << b.error;
}

TEST(Predicates, GuardedTransitionBecomesAPredicateList) {
  Built b;
  build(R"(
%token 1 "a"
%token 2 "b"
%token 3 "End Of File"
0 0 start ::= "End Of File" s
1 1 s ::= "a" "b"
2 2 s ::= "a"
3 3 s ::= "a" "a"
%predicate 1 1 1
)",
        b);
  ASSERT_TRUE(b.ok) << b.error;
  EXPECT_EQ(b.tables.report.predicate_states[1], 1);
  // One guarded pair and the closing pair that applies when the predicate does not hold.
  ASSERT_EQ(b.tables.predicate_lists.size(), 2u);
  EXPECT_EQ(b.tables.predicate_lists[0].check, 1);
  EXPECT_GT(b.tables.predicate_lists[0].action, 0); // shifts "a", then expects "b"
  EXPECT_LT(b.tables.predicate_lists[1].check, 0);
  // Productions 2 and 3 also begin with "a", so the action without the predicate must shift as
  // well.
  EXPECT_GT(b.tables.predicate_lists[1].action, 0);
}

TEST(Description, ErrorsNameTheLine) {
  // Messages are matched as substrings. A pattern starting with a colon pins the line number while
  // leaving out the temporary path, which changes from run to run.
  const struct {
    const char *text, *message;
  } cases[] = {
      {"%token 1 \"a\"\n0 0 s ::= \"b\"\n", ":2: undeclared terminal \"b\""},
      {"%token 2 \"a\"\n", ":1: terminal codes must run"},
      {"%token 1 \"a\"\n0 0 s ::= t\n2 2 t ::= \"a\"\n", "production 1 is missing"},
      {"%token 1 \"a\"\n0 0 s ::= t\n0 0 t ::= \"a\"\n", ":3: production 0 given twice"},
      {"%token 1 \"a\"\n0 0 s ::= t\n1 1 t ::= \"a\" %empty\n", ":3: %empty stands alone"},
      {"%token 1 \"a\"\n0 0 s ::= t\n1 1 t ::=\n", ":3: an empty right side is written %empty"},
      {"%token 1 \"a\"\n0 0 s ::= t u\n1 1 t ::= \"a\"\n", "nonterminal u has no production"},
      {"%token 1 \"a\"\n%nonterminal 2 t\n0 0 s ::= t\n1 1 t ::= \"a\"\n", ":2: nonterminal t is number 1"},
      {"%token 1 \"a\"\n%frobnicate\n", ":2: unknown directive %frobnicate"},
      {"%token 1 \"a\"\n%model 0 Y | 1\n", ":2: number expected"},
      {"%token 1 \"a\"\n%left \"a\"\n%left \"a\"\n", ":3: terminal \"a\" has two precedences"},
      {"%token 1 \"a\n", ":1: unterminated quoted text"},
  };
  for (const auto &c : cases) {
    // A fresh grammar for each case, so that no declaration carries over into the next.
    Grammar g;
    std::string error;
    EXPECT_FALSE(read_text(c.text, g, error)) << c.text;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

// The KELDAR tables ------------------------------------------------------

class KeldarTables : public testing::Test {
protected:
  // The tables are built once and shared by the tests below, which must only read them. The
  // automaton may go out of scope here because ParserTables holds its data in its own vectors.
  static void SetUpTestSuite() {
    built_ = new Built;
    std::string error;
    ASSERT_TRUE(read_grammar(KELDAR_GRAMMAR_FILE, built_->grammar, error)) << error;
    Automaton automaton(built_->grammar);
    ASSERT_TRUE(automaton.build(error)) << error;
    built_->ok = build_tables(automaton, built_->tables, error);
    ASSERT_TRUE(built_->ok) << error;
  }
  static void TearDownTestSuite() { delete built_; }
  static Built *built_;
};

Built *KeldarTables::built_ = nullptr;

TEST_F(KeldarTables, NumbersFollowTheDescription) {
  const Grammar &g = built_->grammar;
  EXPECT_EQ(g.terminal_count, 121);
  EXPECT_EQ(g.nonterminal_count(), 145);
  // Numbers 0 to 431; the tool test adds its extra production as 432 and must follow if this count
  // changes.
  EXPECT_EQ(g.productions.size(), 432u);
  EXPECT_EQ(g.nonterminal_names[1], "compilation-unit");
  EXPECT_EQ(g.nonterminal_names[145], "imported-modules");
  EXPECT_EQ(g.productions[213].action, 0);
  EXPECT_EQ(built_->tables.report.settled_by_preference, 1);
  EXPECT_TRUE(built_->tables.report.unsettled.empty());
}

// Every packed row answers, for every code, the action it was packed
// from; an error may read as the row's default reduction.
TEST_F(KeldarTables, PackedRowsGiveTheActions) {
  const ParserTables &t = built_->tables;
  for (std::size_t s = 1; s < t.terminal_codes.size(); ++s)
    for (int a = 1; a <= t.eof_code; ++a) {
      int code = t.terminal_codes[s][a];
      int packed = row_action(t, t.terminal_rows[s], a);
      // A default reduction on a wrong token does not shift it, so the error still surfaces later.
      // With default -5, an error entry may read 0 or -5; another value would mean the lookup hit
      // an element of some other row.
      if (code == 0) {
        EXPECT_TRUE(packed == 0 || packed == t.terminal_rows[s].default_action) << s << " " << a;
      } else {
        EXPECT_EQ(packed, code) << "state " << s << " terminal " << a;
      }
    }
  // Only existing gotos are compared. An LR parser looks up a nonterminal only in a state that has
  // a goto for it, so the other entries may hold anything.
  for (std::size_t s = 1; s < t.goto_codes.size(); ++s)
    for (const auto &[nt, code] : t.goto_codes[s]) EXPECT_EQ(row_action(t, t.nonterminal_rows[s], nt), code);
}

// The accepting reduction is never a default: input after the end of the
// program must be an error.
TEST_F(KeldarTables, AcceptingReductionIsNoDefault) {
  const ParserTables &t = built_->tables;
  for (std::size_t s = 1; s < t.terminal_rows.size(); ++s) {
    int d = t.terminal_rows[s].default_action;
    // Negative codes beyond last_reduction name predicate lists or states, not reduction rows.
    // With last_reduction 500, -12 leads to row 12, while -510 must not be used as an index.
    if (d < 0 && -d <= t.last_reduction) {
      EXPECT_NE(t.reductions[-d].production, 0) << s;
    }
  }
}

TEST_F(KeldarTables, KeyTerminalSetsHoldEveryStateThatShiftsThem) {
  const ParserTables &t = built_->tables;
  const Grammar &g = built_->grammar;
  ASSERT_EQ(t.key_terminal_states.size(), g.key_terminals.size());
  for (std::size_t k = 0; k < g.key_terminals.size(); ++k)
    for (std::size_t s = 1; s < t.terminal_codes.size(); ++s) {
      // One bit per state in 64-bit words: state 70 is bit 6 of word 1.
      bool in = (t.key_terminal_states[k][s / 64] >> (s % 64)) & 1;
      // The check runs one way: a state missing from the set fails, an extra one does not.
      if (t.terminal_codes[s][g.key_terminals[k]] > 0) {
        EXPECT_TRUE(in) << k << " " << s;
      }
    }
}

// The tool ---------------------------------------------------------------

// Runs the tool; its standard output and error in `report`.
int run_tool(const std::string &grammar, const std::string &output, std::string &report) {
  std::string log = temp_path("report");
  // The order of the redirections matters: standard output goes to the log first, then standard
  // error joins it.
  std::string command = std::string(LALRGEN_PATH) + " " + grammar + " " + output + " >" + log + " 2>&1";
  int status = std::system(command.c_str());
  report = read_file(log);
  std::remove(log.c_str());
  // An abnormal end gives -1, and a shell that cannot find the tool exits with 127, so neither
  // passes for the expected 0 or 1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Tool, KeldarGrammarWithAnExtraConflictFails) {
  std::string output = temp_path("out.inc"), report;
  // The unchanged grammar must pass first; this ties the later failure to the added production.
  EXPECT_EQ(run_tool(KELDAR_GRAMMAR_FILE, output, report), 0);
  EXPECT_NE(read_file(output).find("#define KELDAR_PARSER_BLOCK"), std::string::npos);
  EXPECT_NE(report.find(" states kept ("), std::string::npos) << report;
  EXPECT_NE(report.find("1 by preferred shift, 0 unsettled"), std::string::npos) << report;
  // Without this removal the text of the successful run would remain, and the check that the
  // failing run leaves no output would not hold.
  std::remove(output.c_str());
  // Two values side by side are ambiguous with every infix operator.
  std::string grammar =
      write_file("keldar.grammar", read_file(KELDAR_GRAMMAR_FILE) + "432 432 value ::= value value\n");
  EXPECT_EQ(run_tool(grammar, output, report), 1);
  EXPECT_TRUE(read_file(output).empty());
  EXPECT_NE(report.find("conflict on"), std::string::npos) << report;
  EXPECT_NE(report.find("reduce by production 432"), std::string::npos) << report;
  EXPECT_NE(report.find("unsettled conflict(s)"), std::string::npos) << report;
  std::remove(grammar.c_str());
  std::remove(output.c_str());
}

} // namespace
