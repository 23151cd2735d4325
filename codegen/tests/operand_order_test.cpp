// Operands are evaluated from left to right in every place where the
// generator writes an expression, whatever the C compiler: a table of
// places, each a routine in which two operands of one operation raise
// different events, F [E1] (X) on the left and F [E2] (X) on the right
// (each raises where X > 0), whose trap tells which came first.  The
// program is built with every C compiler found, gcc and clang at -O0 and
// -O2, and gcc under the address and undefined-behaviour sanitizers; each
// build must print what the left-to-right order gives.  Where the first
// raise must end the program (a pattern compared as a whole and a brace
// list call no routine that takes an event, so only UNEXPECTED can be
// raised there), each place is a program of its own, whose dump must name
// the routine of the left operand.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "codegen/tests/c_program.h"
#include "codegen/tests/compiled_program.h"

using namespace codegen_test;

namespace {

// Each C compiler found, with the optimisation levels that treat the
// order of evaluation differently, and a sanitized build.
std::vector<std::string> builds() {
  std::vector<std::string> found;
  for (const std::string &compiler : c_compilers()) {
    const std::string warnings = compiler + " -Wall -Wextra";
    if (compiler.find("tcc") != std::string::npos) {
      found.push_back(warnings);
      continue;
    }
    found.push_back(warnings + " -O0");
    found.push_back(warnings + " -O2");
    if (compiler.find("gcc") != std::string::npos) {
      found.push_back(warnings + " -O0 -fsanitize=address,undefined -fno-sanitize-recover=all");
    }
  }
  return found;
}

// The program of MODULE (named NAME) built in each way and run: what each
// build printed, or why it differs from what it should be.
std::vector<std::pair<std::string, PROGRAM_RUN>> runs(const std::string &name, const std::string &module) {
  std::vector<std::pair<std::string, PROGRAM_RUN>> all;
  const COMPILATION compiled = compile_module(name, module);
  EXPECT_EQ(compiled.status, 0) << compiled.output;
  if (compiled.status != 0) return all;
  for (const std::string &build : builds()) {
    const PROGRAM_RUN run = build_and_run(compiled, "export ASAN_OPTIONS=detect_leaks=0;", build);
    EXPECT_EQ(run.diagnostics, "") << build;
    all.emplace_back(build, run);
  }
  return all;
}

// A place: the body of a routine of X, where L (V) stands for F [E1] (V)
// and R (V) for F [E2] (V), and its results for some X; 1 is E1's, 2 E2's.
struct PLACE {
  const char *name;
  const char *body;
  std::vector<std::pair<int, int>> results; // X, the result
};

const std::vector<PLACE> PLACES = {
    {"where", "case X var Y : NAT in Y where L(Y) == R(Y) -> return 3 | any -> return 4 end case", {{0, 3}, {1, 1}}},
    {"where after where", // the second condition is evaluated only where the first holds
     "case X var Y : NAT in (Y where Y == 0) where L(Y + 1) == R(Y + 1) -> return 3 | any -> return 4 end case",
     {{0, 1}, {1, 4}}},
    {"where in a field", "case P (X, X) var Y : NAT in P (Y where L(Y) == R(Y), any) -> return 3 | any -> return 4 end case",
     {{0, 3}, {1, 1}}},
    {"where jumped to", // the second alternative jumps into the first's blocks
     "case X var Y : NAT in Y where (Y == 0) and then (L(Y) == R(Y)) | 7 -> return 3 | any -> return 4 end case",
     {{0, 3}, {1, 4}, {7, 3}}},
    {"if", "if L(X) == R(X) then return 3 end if; return 4", {{0, 3}, {1, 1}}},
    {"elsif", "if X == 5 then return 5 elsif L(X) == R(X) then return 3 end if; return 4", {{0, 3}, {1, 1}}},
    {"while", "var I : NAT in I := 0; while (I < 1) and (L(X) <= R(X)) loop I := I + 1 end loop; return I + 3 end var",
     {{0, 4}, {1, 1}}},
    {"for", "var I : NAT in for I := 0 while (I < 2) and (L(X) == R(X)) by I := I + 1 loop null end loop; "
            "return I + 3 end var",
     {{0, 5}, {1, 1}}},
    {"for step", "var I : NAT in for I := 0 while I < 1 by I := L(X + 1) + R(X + 1) loop null end loop; return I end var",
     {{0, 1}, {1, 1}}},
    {"case value", "case L(X) + R(X) in 20 -> return 3 | any -> return 4 end case", {{0, 3}, {1, 1}}},
    {"case values", "case L(X), R(X) in 10, 10 -> return 3 | any, any -> return 4 end case", {{0, 3}, {1, 1}}},
    {"return", "return L(X) + R(X)", {{0, 20}, {1, 1}}},
    {"assignment", "var N : NAT in N := L(X) * R(X); return N end var", {{0, 100}, {1, 1}}},
    {"procedure call", "var Z : NAT in ADD (L(X), R(X), ?Z); return Z end var", {{0, 20}, {1, 1}}},
    {"argument", "return SUM (L(X), R(X))", {{0, 20}, {1, 1}}},
    {"nested", "return L(X) + (2 * R(X))", {{0, 30}, {1, 1}}},
    {"brace list", "return LENGTH ({L(X), R(X)} of NATS)", {{0, 2}, {1, 1}}},
    {"constructor", "return P (L(X), R(X)).A", {{0, 10}, {1, 1}}},
    {"update", "return P (0, 0).{A -> L(X), B -> R(X)}.B", {{0, 10}, {1, 1}}},
    {"assert", "assert L(X) == R(X); return 3", {{0, 3}, {1, 1}}},
    {"require", "return REQUIRED [E1, E2] (X)", {{0, 3}, {1, 1}}},
    {"ensure", "return ENSURED [E1, E2] (X)", {{0, 3}, {1, 1}}},
    {"and then", "if (X == 0) and then (L(X + 1) == R(X + 1)) then return 3 end if; return 4", {{0, 1}, {1, 4}}},
    {"or else", "if (X == 1) or else (L(X + 1) == R(X + 1)) then return 3 end if; return 4", {{0, 1}, {1, 3}}},
    {"tail call", "return TAIL [E1, E2] (1, X)", {{0, 20}, {1, 1}}},
    {"deferred operation", "return L(X) div R(X)", {{0, 1}, {1, 1}}},
};

// TEXT with L (...) and R (...) written out.
std::string operands(std::string text) {
  for (const auto &[from, to] : {std::pair<std::string, std::string>{"L(", "F [E1] ("}, {"R(", "F [E2] ("}}) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
      text.replace(at, from.size(), to);
    }
  }
  return text;
}

std::string place_routine(size_t i) { return "AT" + std::to_string(i); }

const char *const ROUTINES = R"(
   type NATS is list of NAT with LENGTH end type
   type PAIR is P (A, B : NAT) with get, set end type
   function F [E : EXIT] (X : NAT) : NAT is
      if X > 0 then raise E end if;
      return 10
   end function
   function ADD (X, Y : NAT, out Z : NAT) is Z := X + Y end function
   function SUM (X, Y : NAT) : NAT is return X + Y end function
   function REQUIRED [E1, E2 : EXIT] (X : NAT) : NAT is require L(X) == R(X); return 3 end function
   function ENSURED [E1, E2 : EXIT] (X : NAT) : NAT is ensure L(X) == R(X) + result - 3; return 3 end function
   function TAIL [E1, E2 : EXIT] (N, X : NAT) : NAT is
      if N == 0 then return X end if;
      return TAIL [E1, E2] (N - 1, L(X) + R(X))
   end function
)";

// The lines of TEXT.
std::vector<std::string> lines_of(const std::string &text) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    const size_t end = std::min(text.find('\n', at), text.size());
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

// The places in routines of one program, each offered on a line of its
// own, whose last offer, in the process, raises the process's own E1 and
// E2 side by side: the dump names E1.
TEST(OperandOrder, EveryPlaceEvaluatesItsOperandsFromLeftToRight) {
  std::string module = "module places is\n" + operands(ROUTINES);
  std::string offers;
  std::vector<std::string> expected;
  for (size_t i = 0; i < PLACES.size(); ++i) {
    module += "   function " + place_routine(i) + " (X : NAT) : NAT is\n" +
              "      trap E1 : EXIT -> return 1 | E2 : EXIT -> return 2 in\n         " + operands(PLACES[i].body) +
              "\n      end trap\n   end function\n";
    offers += "      G (\"" + std::string(PLACES[i].name) + "\"";
    expected.push_back("\"G !\"" + std::string(PLACES[i].name) + "\"");
    for (const auto &[x, result] : PLACES[i].results) {
      offers += ", " + place_routine(i) + " (" + std::to_string(x) + ")";
      expected.back() += " !" + std::to_string(result);
    }
    offers += ");\n";
    expected.back() += "\"";
  }
  module += "   process MAIN [G : any, E1, E2 : EXIT] is\n" + offers + "      G (" + operands("L(1) + R(1)") +
            ")\n   end process\nend module\n";
  const size_t raise = module.find("raise E");
  expected.push_back("places.kdr:" + std::to_string(std::count(module.begin(), module.begin() + raise, '\n') + 1) +
                     ": \"E1\" event raised");
  for (const auto &[build, run] : runs("places", module)) {
    EXPECT_EQ(run.status, 128 + 15) << build << "\n" << run.output;
    const std::vector<std::string> lines = lines_of(run.output);
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(i < lines.size() ? lines[i] : "", expected[i]) << build;
    }
  }
}

// A place whose operands can raise UNEXPECTED alone: LEFT (0) raises it in
// LEFT, RIGHT (0) in RIGHT, which the program runs only if C evaluates the
// right operand first.
struct ENDING {
  const char *name;
  const char *declarations;
  const char *offer;
};

const std::vector<ENDING> ENDINGS = {
    {"pattern_as_a_whole",
     "   function AT (N : NAT) : NAT is\n"
     "      case N in LEFT (0) + RIGHT (0) -> return 1 | any -> return 2 end case\n"
     "   end function\n",
     "AT (0)"},
    // INSERT (0, NIL) runs RIGHT (0), after the elements
    {"brace_list_insert",
     "   type SHIFTED is list of NAT end type\n"
     "   function INSERT (X : NAT, L : SHIFTED) : SHIFTED is return CONS (RIGHT (X), L) end function\n",
     "{LEFT (0), 0} of SHIFTED"},
    // the library's INSERT compares PT (0) with PT (1): "<", RIGHT (0)
    {"sorted_list_insert",
     "   type PT is PT (N : NAT) with get end type\n"
     "   function < (X, Y : PT) : BOOL is return RIGHT (X.N) < Y.N end function\n"
     "   type PTS is sorted list of PT end type\n",
     "{PT (LEFT (0)), PT (0), PT (1)} of PTS"},
};

TEST(OperandOrder, RaisesThatEndTheProgramComeFromTheLeftOperand) {
  for (const ENDING &e : ENDINGS) {
    const std::string module = std::string("module ") + e.name + " is\n" +
                               "   function LEFT (X : NAT) : NAT is return X - 1 end function\n"
                               "   function RIGHT (X : NAT) : NAT is return 1 div X end function\n" +
                               e.declarations + "   process MAIN [G : any] is\n      G (" + e.offer +
                               ")\n   end process\nend module\n";
    for (const auto &[build, run] : runs(e.name, module)) {
      EXPECT_EQ(run.status, 128 + 15) << e.name << ": " << build << "\n" << run.output;
      EXPECT_NE(run.output.find("\"UNEXPECTED\" event raised\nroutine call stack:\n"), std::string::npos)
          << e.name << ": " << build << "\n" << run.output;
      EXPECT_NE(run.output.find("\tLEFT ["), std::string::npos) << e.name << ": " << build << "\n" << run.output;
      EXPECT_EQ(run.output.find("RIGHT"), std::string::npos) << e.name << ": " << build << "\n" << run.output;
    }
  }
}

} // namespace
