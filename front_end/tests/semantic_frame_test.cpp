// The frame around the semantic actions: results written in place,
// the stop after a global recovery, the verdicts at close, and stacks that
// follow a grown parse stack.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "front_end/front_end.h"
#include "front_end/semantic_frame.h"
#include "front_end/tests/program_harness.h"

namespace {

using keldar_test::parse_program;
using keldar_test::ProgramRun;

// The frame's open, actions and close on a parse stack set by hand; run in a
// child process, since the verdict flags of a close stay set for the run.
// Exits 0 when every check holds, else with the number of the failed one.
[[noreturn]] void check_frame_by_hand() {
  qzparser(-2, &GRAMMAR_TABLES); // the parse stack, 200 elements
  SEMANTIC_ACTIONS(-3, 0);
  SEMANTIC_ACTIONS(-4, 0);
  // A rule of three symbols at 10..12: the left-hand side is element 10, and
  // keeps the first symbol's attributes that the action does not set.
  qz_parse_stack.top = 12;
  qz_parse_stack.length = 2;
  MODULE_LIST list = xMODULE_LIST_NIL();
  ATTRIBUTE_AT<STACK_MODULE_LIST>(10) = list;
  if (&RESULT<STACK_MODULE_LIST>() != &ATTRIBUTE_AT<STACK_MODULE_LIST>(10)) _exit(1);
  SEMANTIC_ACTIONS(-5, 500); // no action of that number
  if (ATTRIBUTE<STACK_MODULE_LIST>(1) != list) _exit(2);
  // An empty rule at 12: the left-hand side is element 13.  Action 340
  // (declarations ::= %empty) sets its five declaration lists.
  qz_parse_stack.length = -1;
  SEMANTIC_ACTIONS(-5, 340);
  if (ATTRIBUTE_AT<STACK_FUNCTION_LIST>(13) == nullptr) _exit(3);
  // After a global recovery no action runs any more, until the next parse.
  SEMANTIC_ACTIONS(-7, 0);
  if (!HAS_PARSE_ERRORS()) _exit(4);
  ATTRIBUTE_AT<STACK_FUNCTION_LIST>(13) = nullptr;
  SEMANTIC_ACTIONS(-5, 340);
  if (ATTRIBUTE_AT<STACK_FUNCTION_LIST>(13) != nullptr) _exit(5);
  SEMANTIC_ACTIONS(-4, 0);
  if (HAS_PARSE_ERRORS()) _exit(6);
  SEMANTIC_ACTIONS(-5, 340);
  if (ATTRIBUTE_AT<STACK_FUNCTION_LIST>(13) == nullptr) _exit(7);
  // The close takes the verdicts from the error manager's counts.
  qz_error_state.counts[1] = 1;
  qz_error_state.counts[2] = 0;
  SEMANTIC_ACTIONS(-10, 0);
  if (HAS_PARSE_ERRORS() || !HAS_PARSE_WARNINGS()) _exit(8);
  if (ATTRIBUTE_ARRAYS.MODULE_LIST != nullptr) _exit(9);
  _exit(0);
}

TEST(SemanticFrame, WritesResultsInPlaceAndStopsAfterGlobalRecovery) {
  EXPECT_EXIT(check_frame_by_hand(), testing::ExitedWithCode(0), "");
}

TEST(SemanticFrame, StacksFollowADeepParse) {
  // 400 nested parentheses take the parse stack far beyond its first 200.
  const std::string value = std::string(400, '(') + "1" + std::string(400, ')');
  const ProgramRun run = parse_program(
      {{"M.kdr", "module M is\n  function F : NAT is\n    return " + value +
                     "\n  end function\nend module\n"}},
      keldar_test::dump_function_body);
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.dump,
            "I_RESULT\n  VALUE: V_CONSTANT\n    CONSTANT: K_NATURAL\n      DIGITS: \"1\" @1:3\n"
            "    TYPES: ANY_TYPE\n    LOCATION: @1:3\n  LOCATION: @1:3\n");
}

// Messages counted in this process before a parse (by earlier tests) are
// not the parse's own: its verdicts start from zero counts.
TEST(SemanticFrame, CountsLeftBeforeTheParseAreNotItsOwn) {
  qz_error_state.counts[1] = 1;
  qz_error_state.counts[2] = 1;
  const ProgramRun run = parse_program(keldar_test::function_program("    null"),
                                       keldar_test::dump_function_body);
  qzerr_mngr(-17);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.dump, "I_NULL\n  LOCATION: @1:3\n");
}

} // namespace
