// Trees of instructions, as the semantic actions build them from function
// bodies, and the deprecation counts of "eval" and "case ... in var".  Each
// case is the body of a function; its dump is compared with
// trees/instructions_<case>.txt.
#include <gtest/gtest.h>

#include "front_end/tests/program_harness.h"

namespace {

using keldar_test::BodyCase;

const std::vector<BodyCase> INSTRUCTION_CASES = {
    {"simple", "null; X := 1; return; return X; raise E; raise E ();\n"
               "assert X; assert X raise E (); break L; use X, Y; access E1, E2"},
    // Calls written with "eval", with a name alone, with actual events, with
    // a bracketed name, and of a prefix operator.
    {"calls", "F; F (X); F [E]; F [E] (X); P [G1, G2] (X); F [...] (...);\n"
              "+ (X, Y); ## [E]; - [E] (?Y)"},
    {"array_assignments", "A [\n I] := V; A [I + 1] := V; A [1] := V"},
    {"var", "var X, Y : T, Z : U in X := Y end var"},
    {"if", "if C then I1 := 1 end if;\n"
           "if C1 then I1 := 1 elsif C2 then I2 := 2 else I3 := 3 end if;\n"
           "if C1 then null elsif C2 then null end if"},
    {"case", "case X in P1 | P2 -> I1 := 1 | P3 -> I2 := 2 end case;\n"
             "case X, Y in P, Q -> null end case;\n"
             "case X var Y : T in P -> null end case"},
    {"trap", "trap E1 : C1 -> I1 := 1 | E2 : any -> I2 := 2 in I0 := 0 end trap"},
    // Loops with and without labels; a "break" names its loop with a record
    // of its own.
    {"loops", "loop L in break L end loop; loop null end loop;\n"
              "while C loop null end loop; while C loop W in break W end loop;\n"
              "for I := 0 while I < N by I := I + 1 loop L in null end loop;\n"
              "for null while C by null loop null end loop"},
};

TEST(InstructionActions, BuildTheTreesOfInstructions) {
  keldar_test::expect_body_trees("instructions", INSTRUCTION_CASES, false);
}

// The deprecated forms build the same trees as their replacements and are
// counted, with the location of the first use.
TEST(InstructionActions, DeprecatedFormsAreCountedAndBuiltAsTheirReplacements) {
  keldar_test::expect_program_tree(
      keldar_test::function_program("eval F (X);\n"
                                    "eval X := F [E] (Y);\n"
                                    "case X in var Y : T in P -> null end case;\n"
                                    "case X in var Y : T in P -> null end case;\n"
                                    "F (X)"),
      keldar_test::dump_function_body,
      "M.kdr:5: warning: \"case ... in var\" is deprecated and should be replaced by \"case ... var\" "
      "(2 occurrences found)\n"
      "M.kdr:3: warning: \"eval\" before function calls in instructions is deprecated and should be "
      "removed (2 occurrences found)\n",
      "instructions_deprecated.txt");
}

} // namespace
