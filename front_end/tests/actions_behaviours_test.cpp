// Trees of behaviours and of the offers of gate actions, as the semantic
// actions build them from process bodies, and the counts of "eval",
// "case ... in var", "select" and "alt".  Each case is the body of a
// process; its dump is compared with trees/behaviours_<case>.txt.
#include <gtest/gtest.h>

#include "front_end/tests/program_harness.h"

namespace {

using keldar_test::BodyCase;

const std::vector<BodyCase> BEHAVIOUR_CASES = {
    {"simple", "stop; null; X := 1; X := any; X := any T where X > 0; X := any where C;\n"
               "A [I] := V; A [I + 1] := V; raise E (); assert X raise E; break L;\n"
               "use X; access E"},
    // Function calls with "eval" or of a prefix operator; process calls.
    {"calls", "eval F (X); + (X); ## [E];\n"
              "P [G] (X); P [G1, G2] (X); P [G]; P [G1 -> G2, ...] (...)"},
    // Gate actions and their offers.
    {"actions", "G; G where C; G (); G (...); G (1, ?X, !?Y);\n"
                "G (A -> 1, B -> ?X, ...) where C; G (A -> !?Y); G (?X of T, ?any)"},
    {"if", "if C then B1 else B2 end if;\n"
           "only\n if C1 then B1 elsif C2 then B2 end if;\n"
           "if C1 then null elsif C2 then null end if"},
    {"choices", "alt B1 [] B2 [] B3 end alt; alt B1 end alt"},
    {"par", "par G in B1 || H -> B2 end par; par B1 || B2 end par;\n"
            "par G, H in G, H -> B1 || B2 || H -> B3 end par"},
    {"hide_disrupt", "hide G : C, H, K : any in B end hide;\n"
                     "disrupt B1 by B2 end disrupt"},
    {"case_trap_var", "case X in P1 | P2 -> B1 | P3 -> B2 end case;\n"
                      "case X var Y : T in P -> stop end case;\n"
                      "trap E1 : C -> B1 | E2 : any -> B2 in B0 end trap;\n"
                      "var X : T in B end var"},
    {"loops", "loop L in break L end loop; loop stop end loop;\n"
              "while C loop W in null end loop;\n"
              "for X := 0 while X < N by X := X + 1 loop stop end loop;\n"
              "for null while C by null loop L in stop end loop"},
};

TEST(BehaviourActions, BuildTheTreesOfBehavioursAndOffers) {
  keldar_test::expect_body_trees("behaviours", BEHAVIOUR_CASES, true);
}

// "eval" is counted only with a result; "case ... in var" like in
// instructions; "select" builds the same node as "alt".
TEST(BehaviourActions, DeprecatedFormsAreCountedAndBuiltAsTheirReplacements) {
  keldar_test::expect_program_tree(
      keldar_test::process_program("eval F (X);\n"
                                   "eval Y := F (X);\n"
                                   "case X in var Y : T in P -> stop end case;\n"
                                   "select B1 [] B2 end select;\n"
                                   "select B3 end select"),
      keldar_test::dump_process_body,
      "M.kdr:5: warning: \"case ... in var\" is deprecated and should be replaced by \"case ... var\" "
      "(1 occurrence found)\n"
      "M.kdr:4: warning: \"eval\" before function calls with results in behaviours is deprecated and "
      "should be removed (1 occurrence found)\n",
      "behaviours_deprecated.txt");
}

// "select" and "alt" in one parse: message 16 at the first "select", fatal.
TEST(BehaviourActions, SelectMixedWithAltStopsTheRun) {
  const keldar_test::ProgramRun run = keldar_test::parse_program(
      keldar_test::process_program("alt B1 end alt;\n"
                                   "select B2 end select;\n"
                                   "select B3 end select"),
      keldar_test::dump_process_body);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, "M.kdr:4: error: \"select\" (2 occurrences) cannot be mixed with \"alt\" "
                        "(1 occurrence)\n");
}

} // namespace
