// Which routines take a routine cell, as molven decides for whole modules:
// every usual guard of a NAT subtraction or division leaves its routine
// without a cell, and each near miss, which may raise, keeps it; a raise
// there names the routine in the trap dump.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codegen/tests/compiled_program.h"

using namespace codegen_test;

namespace {

// One row per routine under test. The declaration is pasted into a generated module, the call
// becomes an offer on gate G of MAIN, and NAME finds the routine's C function in the generated
// text. A GUARDED row's result is the printed value, such as 3 for BROKEN (10), where N runs 10,
// 7, 4, 1; a NEAR_MISSES row's is the predefined operation that raises.
struct ROUTINE {
  const char *name;
  const char *declaration; // of the function NAME, three lines at most
  const char *call;
  const char *result; // of CALL; for a routine with a cell, where CALL raises
};

// Each proves its subtractions and divisions safe.
const std::vector<ROUTINE> GUARDED = {
    {"CASES", R"(function CASES (N : NAT) : NAT is
      case N in 0 -> return 0 | 1 -> return 1 | any -> return CASES (N - 1) + CASES (N - 2) end case
   end function)",
     "CASES (10)", "55"},
    {"ALTERNATIVES", R"(function ALTERNATIVES (N : NAT) : NAT is
      case N in 0 | 1 -> return N | any -> return ALTERNATIVES (N - 1) + ALTERNATIVES (N - 2) end case
   end function)",
     "ALTERNATIVES (10)", "55"},
    {"ELSIFS", R"(function ELSIFS (N : NAT) : NAT is
      if N == 0 then return 0 elsif N == 1 then return 1 else return ELSIFS (N - 1) + ELSIFS (N - 2) end if
   end function)",
     "ELSIFS (10)", "55"},
    {"EITHER", R"(function EITHER (N : NAT) : NAT is
      if (N == 0) or (N == 1) then return N end if; return EITHER (N - 1) + EITHER (N - 2)
   end function)",
     "EITHER (10)", "55"},
    {"BARE_OR", R"(function BARE_OR (X : NAT) : NAT is
      if X == 0 or X == 1 then return X end if; return BARE_OR (X - 1) + BARE_OR (X - 2)
   end function)",
     "BARE_OR (10)", "55"},
    {"NEGATED", R"(function NEGATED (N : NAT) : NAT is
      if not (N >= 2) then return N end if; return NEGATED (N - 1) + NEGATED (N - 2)
   end function)",
     "NEGATED (10)", "55"},
    {"TEMPORARIES", R"(function TEMPORARIES (N : NAT) : NAT is
      if N >= 2 then var A, B : NAT in A := N - 1; B := A - 1; return TEMPORARIES (A) + TEMPORARIES (B) end var
      end if; return N end function)",
     "TEMPORARIES (10)", "55"},
    {"MIRRORED", R"(function MIRRORED (N : NAT) : NAT is
      if 2 > N then return N end if; if 3 != N then return N - 2 end if; return N - 3
   end function)",
     "MIRRORED (9)", "7"},
    {"CONJUNCTION", R"(function CONJUNCTION (N, M : NAT) : NAT is
      if (N >= 2) and (M > 0) then return (N - 2) + (M - 1) end if; return 0
   end function)",
     "CONJUNCTION (5, 3)", "5"},
    {"AND_THEN", R"(function AND_THEN (N : NAT) : NAT is
      if (N > 0) and then (N - 1 > 0) then return N - 1 end if; return 0
   end function)",
     "AND_THEN (5)", "4"},
    {"OR_ELSE", R"(function OR_ELSE (N : NAT) : NAT is
      if (N == 0) or else (N - 1 == 0) then return 0 end if; return N - 1
   end function)",
     "OR_ELSE (7)", "6"},
    {"BROKEN", R"(function BROKEN (in var N : NAT) : NAT is
      var C : NAT in C := 0; loop L in if N < 3 then break L end if; N := N - 3; C := C + 1 end loop;
      return C end var end function)",
     "BROKEN (10)", "3"},
    {"HALVES", R"(function HALVES (in var N : NAT) : NAT is
      var C : NAT in C := 0; while N >= 2 loop N := N - 2; C := C + 1 end loop; return C end var
   end function)",
     "HALVES (9)", "4"},
    {"KEPT", R"(function KEPT (in var C : NAT) : NAT is
      var I, S : NAT in I := 5; S := 0; while C > 0 loop S := S + (I - 5); I := 7; C := C - 1 end loop;
      return S end var end function)",
     "KEPT (3)", "4"},
    {"BOUND", R"(function BOUND (N : NAT) : NAT is
      case N var M : NAT in 0 -> return 0 | M -> return M - 1 end case
   end function)",
     "BOUND (4)", "3"},
    {"SUCCESSORS", R"(function SUCCESSORS (N : NAT) : NAT is
      case N in SUCC (SUCC (any)) -> return N - 2 | any -> return 0 end case
   end function)",
     "SUCCESSORS (7)", "5"},
    {"DIVIDED", R"(function DIVIDED (X, Y : NAT) : NAT is
      if Y == 0 then return 0 end if; return (X div Y) + (X mod Y)
   end function)",
     "DIVIDED (17, 5)", "5"},
};

// Each may raise: the result is where the raise is, as the dump prints it
// after the routine.
const std::vector<ROUTINE> NEAR_MISSES = {
    {"TOO_LITTLE", R"(function TOO_LITTLE (N : NAT) : NAT is
      if N >= 1 then return N - 2 end if; return 0
   end function)",
     "TOO_LITTLE (1)", "-"},
    {"TWICE", R"(function TWICE (N : NAT) : NAT is
      if N < 2 then return 0 end if; var A : NAT in A := N - 1; A := N - 2; return A - 1 end var
   end function)",
     "TWICE (2)", "-"},
    {"VARIABLE_BOUND", R"(function VARIABLE_BOUND (N, K : NAT) : NAT is
      if N < K then return 0 end if; return N - 1
   end function)",
     "VARIABLE_BOUND (0, 0)", "-"},
    {"IN_LOOP", R"(function IN_LOOP (in var C : NAT) : NAT is
      var I, S : NAT in I := 1; S := 0; while C > 0 loop S := S + (I - 1); I := 0; C := C - 1 end loop;
      return S end var end function)",
     "IN_LOOP (2)", "-"},
    {"ONE_OF_TWO", R"(function ONE_OF_TWO (N, M : NAT) : NAT is
      if (N >= 1) and (M >= 1) then return 0 end if; return N - 1
   end function)",
     "ONE_OF_TWO (0, 5)", "-"},
    {"BOTH_EVALUATED", R"(function BOTH_EVALUATED (N : NAT) : NAT is
      if (N > 0) and (N - 1 > 0) then return 1 end if; return 0
   end function)",
     "BOTH_EVALUATED (0)", "-"},
    {"WRAPPED", R"(function WRAPPED (N : NAT) : NAT is
      var A : NAT in A := N + 1; return A - 1 end var
   end function)",
     "WRAPPED (4294967295)", "-"},
    {"OTHER_DIVISOR", R"(function OTHER_DIVISOR (X, Y : NAT) : NAT is
      if X == 0 then return 0 end if; return X div Y
   end function)",
     "OTHER_DIVISOR (3, 0)", "div"},
};

// The definition of the static C function of result NAT whose name begins
// with NAME, up to the separator after it.
std::string definition(const std::string &c_text, const std::string &name) {
  // The newline before "static" ties the match to a line start, so a forward declaration, which
  // opens its line with a comment, is passed over and the body is found.
  const size_t head = c_text.find("\nstatic ADT_NAT " + name);
  if (head == std::string::npos) return "";
  // With no separator after the function, find gives npos and the oversized count makes substr run
  // to the end of the text.
  return c_text.substr(head, c_text.find("\n/* ---", head) - head);
}

// True if the routine's C definition enters a cell. The underscore closes the name, since a number
// follows it in generated names, so a routine whose name merely starts alike does not match. A
// definition that is not found contains no ENTER either and would pass as having no cell, hence
// the check that the text is not empty.
bool has_cell(const std::string &c_text, const ROUTINE &r) {
  const std::string text = definition(c_text, std::string("MOLVEN_FUNCTION_") + r.name + "_");
  EXPECT_NE(text, "") << r.name;
  return text.find("MOLVEN_LIB_ROUTINE_ENTER") != std::string::npos;
}

} // namespace

// All routines share one module, so the decision has to be made routine by routine: a guard in one
// must not free a near miss of its cell, nor a near miss give one to a guarded routine. Running
// the program then shows that the routines without cells still compute the right values.
TEST(RoutineCells, GuardsOfNatArithmeticLeaveNoCell) {
  std::string module = "module guards is\n", offers;
  std::string expected = "\"G";
  for (const ROUTINE &r : GUARDED) {
    module += std::string("   ") + r.declaration + "\n";
    offers += std::string(offers.empty() ? "" : ", ") + r.call;
    // Expects one " !value" per offer in table order, so offers and results have to grow in the
    // same loop. The label starts with 55 from CASES and ends with 5 from DIVIDED, 17 div 5 + 17
    // mod 5 = 3 + 2.
    expected += std::string(" !") + r.result;
  }
  // The near misses are declared but not offered, because a call such as TOO_LITTLE (1) would
  // raise and end the run.
  for (const ROUTINE &r : NEAR_MISSES) module += std::string("   ") + r.declaration + "\n";
  module += "   process MAIN [G : any] is\n      G (" + offers + ")\n   end process\nend module\n";
  const COMPILATION c = compile_module("guards", module);
  ASSERT_EQ(c.status, 0) << c.output;
  for (const ROUTINE &r : GUARDED) EXPECT_FALSE(has_cell(c.c_text, r)) << r.name;
  for (const ROUTINE &r : NEAR_MISSES) EXPECT_TRUE(has_cell(c.c_text, r)) << r.name;
  EXPECT_EQ(build_and_run(c).output, expected + "\"\n");
}

// The routine stands on line 2, below it the predefined operation that
// raised, at the header's line of its failure.
TEST(RoutineCells, NearMissesKeepTheirCellsAndTheDumpShowsThem) {
  // A raise ends the program, so each near miss gets a module and a run of its own. The arguments
  // pass the guard and still break the operation: TWICE (2) sets A to 2 - 2 = 0 and then takes 0 -
  // 1, and WRAPPED (4294967295) wraps A to 0 before subtracting 1.
  for (const ROUTINE &r : NEAR_MISSES) {
    const COMPILATION c = compile_module("near", std::string("module near is\n   ") + r.declaration +
                                                     "\n   process MAIN [G : any] is\n      G (" + r.call +
                                                     ")\n   end process\nend module\n");
    ASSERT_EQ(c.status, 0) << c.output;
    const PROGRAM_RUN run = build_and_run(c);
    const bool minus = std::string(r.result) == "-";
    const std::string dump = std::string("keldar_predefined.h:") + (minus ? "683" : "703") +
                             ": \"UNEXPECTED\" event raised\nroutine call stack:\n\t" + r.name + " [near.kdr:2]\n\t" +
                             r.result + " [keldar_predefined.kdr:" + (minus ? "219" : "228") + "]\n";
    // 143 is the usual shell status of a process ended by signal 15, SIGTERM.
    EXPECT_EQ(run.status, 128 + 15) << r.name;
    // Whatever precedes the header's name is cut off, and from there to the end the text must
    // match exactly. If the name is absent the whole output is compared, so that the failure shows
    // what the program printed.
    const size_t place = run.output.find("keldar_predefined.h:");
    EXPECT_EQ(place == std::string::npos ? run.output : run.output.substr(place), dump) << r.name;
  }
}
