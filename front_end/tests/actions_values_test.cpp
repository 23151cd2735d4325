// Trees of values, literal constants, argument lists and actual events, as
// the semantic actions build them from function bodies.  Each case is the
// body of a function; its dump is compared with trees/values_<case>.txt.
#include <gtest/gtest.h>

#include "front_end/tests/program_harness.h"
#include "tree/tree_dump.h"

namespace {

using keldar_test::BodyCase;

const std::vector<BodyCase> VALUE_CASES = {
    // Literals of every kind; a sign folds into a natural or real literal
    // only, located at the literal, with the sign at the operator.
    {"literals", "X := 5; X := 123456789012345678901234567890; X := 1.5; X := 2E3;\n"
                 "X := 'a'; X := \"s\"; X := \"\""},
    {"signs", "X := -5; X := +5; X := -1.5;\n"
              "X := -(5); X := - [E] 5; X := -X; X := -'a'; X := -5 of T;\n"
              "X := -\n 7"},
    // Priorities and left associativity of the infix operators; "of" binds
    // to the right operand; actual events after an operator.
    {"priorities", "X := A\n + B * C; X := A - B - C; X := A ** B ** C;\n"
                   "X := A and then B or else C; X := A = B and C < D;\n"
                   "X := A F B * C; X := A ## B + C; X := A + B of T;\n"
                   "X := A div B mod C rem D xor E => F <=> G"},
    {"operator_events", "X := A + [E1] B; X := A F [E1 -> E2, ...] B"},
    // Parentheses mark a call, and only a call.
    {"parentheses", "X := (A + B); X := (X); X := (-5); X := ((F (A)))"},
    {"lists", "X := {}; X := {1, 2, Y}"},
    // A name and one identifier in brackets: array element, or call with
    // one actual event when arguments follow.
    {"brackets", "X := A [I]; X := A [I] (X); X := A [I + 1]; X := F [E1, E2];\n"
                 "X := A [I] [J]; X := A [1] [2]"},
    {"fields", "X := X.F; X := X.[E] F; X := X.{F -> 1, ...}; X := X.{};\n"
               "X := X.{F -> 1, G -> 2}; X := A [1].F.G; X := F (1).{...};\n"
               "X := P.in; X := P.out; X := P; X := result; X := X\n .[E] F"},
    // Argument lists: positional, "?" and "!?", named with "...".
    {"arguments", "X := f (); X := f (...); X := f (X -> 1, ...); X := f (X -> 1, Y -> 2);\n"
                  "X := f (X -> ?Y); X := f (X -> !?Z); X := f (1, ?Y, !?Z)"},
    // Actual events, positional and named.
    {"actual_events", "X := F [E1 -> E2, E3 -> E4] (1); X := F [...]; X := F [E1, E2, E3] ()"},
    // Calls named by numerals, special identifiers and prefix operators.
    {"special_calls", "X := 5 (1); X := 5 [E] (1); X := 2E3 [E]; X := 1st; X := 1st [E] (A);\n"
                      "X := + (); X := - (?Y); X := - (!?Y); X := - (A, B); X := - (A -> 1);\n"
                      "X := ## [E] (A, B)"},
};

TEST(ValueActions, BuildTheTreesOfValuesConstantsAndArguments) {
  keldar_test::expect_body_trees("values", VALUE_CASES, false);
}

// Signed range bounds: both spellings at the sign, even when the number
// stands on the next line.
TEST(ValueActions, SignedBoundsAreLocatedAtTheirSign) {
  keldar_test::expect_program_tree(
      {{"M.kdr", "module M is\n  type R is range -\n 5 .. + 5 of INT end type\nend module\n"}},
      [] { return TREE_DUMP(keldar_test::main_module_binding()->TYPES->HEAD->BINDING->SCHEME); }, "",
      "values_signed_bounds.txt");
}

} // namespace
