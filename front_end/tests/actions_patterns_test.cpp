// Trees of patterns, as the semantic actions build them in the branches of
// "case" instructions.  Each case is the body of a function; its dump is
// compared with trees/patterns_<case>.txt.
#include <gtest/gtest.h>

#include "front_end/tests/program_harness.h"

namespace {

using keldar_test::BodyCase;

const std::vector<BodyCase> PATTERN_CASES = {
    // "any" with and without a type; "any" followed by an identifier used as
    // an infix operator; constants; variables.
    {"simple", "case X in\n"
               "  any -> null\n"
               "| any T -> null\n"
               "| any F Y -> null\n"
               "| 5 | 1.5 | 'c' | \"s\" -> null\n"
               "| Y -> null\n"
               "end case"},
    // A sign folds into a natural or real literal only; "of" binds tighter
    // than a prefix operator; "-(5)" is a call with one pattern argument.
    {"signs", "case X in\n"
              "  -5 -> null\n"
              "| +1.5 -> null\n"
              "| -(5) -> null\n"
              "| -(5, Y) -> null\n"
              "| -Y -> null\n"
              "| -5 of T -> null\n"
              "| - -5 -> null\n"
              "end case"},
    // Constructor applications: positional, named with "...", by numeral,
    // special identifier and prefix operator; parentheses.
    {"applications", "case X in\n"
                     "  C (Y, any) -> null\n"
                     "| C (F1 -> Y, ...) -> null\n"
                     "| C (...) | C () -> null\n"
                     "| 5 (Y) | 1st | 1st (Y) -> null\n"
                     "| (A + B) | (Y) -> null\n"
                     "end case"},
    // Infix operators of every class, with their priorities.
    {"infix", "case X in\n"
              "  A + B * C -> null\n"
              "| A - B - C -> null\n"
              "| A ** B F C -> null\n"
              "| A = B and C xor D -> null\n"
              "| A ## B <=> C => D -> null\n"
              "| A div B mod C rem D / E -> null\n"
              "end case"},
    // List patterns, "as", "where", "of"; several values per branch.
    {"compound", "case X, Z in\n"
                 "  {}, {Y} -> null\n"
                 "| {Y, W}, Y\n as C (W) -> null\n"
                 "| Y where Y > 1 and then Y < 5, Y of T -> null\n"
                 "| Y as A + B, any where B -> null\n"
                 "end case"},
};

TEST(PatternActions, BuildTheTreesOfPatterns) {
  keldar_test::expect_body_trees("patterns", PATTERN_CASES, false);
}

} // namespace
