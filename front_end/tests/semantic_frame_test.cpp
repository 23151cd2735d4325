// The frame around the semantic actions: results written in place,
// the stop after a global recovery, the verdicts at close, and stacks that
// follow a grown parse stack.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <string>

#include "front_end/front_end.h"
#include "front_end/semantic_frame.h"
#include "front_end/tests/program_harness.h"

namespace {

using keldar_test::main_module_binding;
using keldar_test::parse_program;
using keldar_test::ProgramRun;

// The frame's open, actions and close on a parse stack set by hand; run in a
// child process, since the verdict flags of a close stay set for the run.
// Exits 0 when every check holds, else with the number of the failed one.
[[noreturn]] void check_frame_by_hand() {
  qzparser(QZ_ALLOCATE, &GRAMMAR_TABLES); // the parse stack, 200 elements
  SEMANTIC_ACTIONS(QZ_OPEN, 0);
  SEMANTIC_ACTIONS(QZ_START, 0);
  // A rule of three symbols at 10..12: the left-hand side is element 10, and
  // keeps the first symbol's attributes that the action does not set.
  qz_parse_stack.top = 12;
  qz_parse_stack.length = 2;
  MODULE_LIST list = xMODULE_LIST_NIL();
  ATTRIBUTE_AT<STACK_MODULE_LIST>(10) = list;
  if (&RESULT<STACK_MODULE_LIST>() != &ATTRIBUTE_AT<STACK_MODULE_LIST>(10)) _exit(1);
  SEMANTIC_ACTIONS(QZ_RUN, 500); // no action of that number
  if (ATTRIBUTE<STACK_MODULE_LIST>(1) != list) _exit(2);
  // An empty rule at 12: the left-hand side is element 13.  Action 340
  // (declarations ::= %empty) sets its five declaration lists.
  qz_parse_stack.length = -1;
  SEMANTIC_ACTIONS(QZ_RUN, 340);
  if (ATTRIBUTE_AT<STACK_FUNCTION_LIST>(13) == nullptr) _exit(3);
  // After a global recovery no action runs any more, until the next parse.
  SEMANTIC_ACTIONS(QZ_STOP, 0);
  if (!HAS_PARSE_ERRORS()) _exit(4);
  ATTRIBUTE_AT<STACK_FUNCTION_LIST>(13) = nullptr;
  SEMANTIC_ACTIONS(QZ_RUN, 340);
  if (ATTRIBUTE_AT<STACK_FUNCTION_LIST>(13) != nullptr) _exit(5);
  SEMANTIC_ACTIONS(QZ_START, 0);
  if (HAS_PARSE_ERRORS()) _exit(6);
  SEMANTIC_ACTIONS(QZ_RUN, 340);
  if (ATTRIBUTE_AT<STACK_FUNCTION_LIST>(13) == nullptr) _exit(7);
  // The close takes the verdicts from the error manager's counts.
  qz_error_state.counts[QZ_SEVERITY_WARNING] = 1;
  qz_error_state.counts[QZ_SEVERITY_ERROR] = 0;
  SEMANTIC_ACTIONS(QZ_CLOSE, 0);
  if (HAS_PARSE_ERRORS() || !HAS_PARSE_WARNINGS()) _exit(8);
  if (ATTRIBUTE_ARRAYS.MODULE_LIST != nullptr) _exit(9);
  _exit(0);
}

TEST(SemanticFrame, WritesResultsInPlaceAndStopsAfterGlobalRecovery) {
  EXPECT_EXIT(check_frame_by_hand(), testing::ExitedWithCode(0), "");
}

// The first production of the grammar, after the accepting one, that has
// no action (0), or 0 when there is none.
int production_without_action() {
  std::ifstream grammar(KELDAR_GRAMMAR_FILE);
  const std::regex production(R"(^([0-9]+)\s+0\s+\S+\s+::=)");
  std::smatch match;
  for (std::string line; std::getline(grammar, line);)
    if (std::regex_search(line, match, production) && std::stoi(match[1]) > 0) return std::stoi(match[1]);
  return 0;
}

// A number inside 1 .. LAST_ACTION that no group knows (the grammar gives
// such a rule action 0, so a parse never asks for it) is the compiler's
// fault: the run ends at its first reduction, before any later one.
TEST(SemanticFrame, AnActionThatNoGroupKnowsEndsTheRun) {
  const int number = production_without_action();
  ASSERT_GT(number, 0);
  EXPECT_DEATH(
      {
        qzparser(QZ_ALLOCATE, &GRAMMAR_TABLES);
        SEMANTIC_ACTIONS(QZ_OPEN, 0);
        SEMANTIC_ACTIONS(QZ_START, 0);
        qz_parse_stack.top = 12;
        qz_parse_stack.length = 1;
        SEMANTIC_ACTIONS(QZ_RUN, number);
        _exit(0);
      },
      "");
}

// Stacks start on the heap and stay there while the parse stack is small
// (up to 25600 elements); beyond, they move to mappings of their own.
// Either way every element written is kept (only the pages written are
// copied to a mapping) and the new room reads as zeros.
[[noreturn]] void check_growth(QZINT capacity) {
  qzparser(QZ_ALLOCATE, &GRAMMAR_TABLES); // the parse stack, 200 elements
  SEMANTIC_ACTIONS(QZ_OPEN, 0);
  SEMANTIC_ACTIONS(QZ_START, 0);
  const VALUE first = VALUE::AT(0x1000);
  const VALUE last = VALUE::AT(0x2000);
  ATTRIBUTE_AT<STACK_VALUE>(0) = first;
  ATTRIBUTE_AT<STACK_VALUE>(201) = last;
  qz_parser_state.capacity = capacity; // the parser grew its stack
  qz_parse_stack.top = 1;
  qz_parse_stack.length = 0;
  SEMANTIC_ACTIONS(QZ_RUN, 500);
  if (ATTRIBUTE_AT<STACK_VALUE>(0) != first || ATTRIBUTE_AT<STACK_VALUE>(201) != last) _exit(1);
  for (QZINT i : {QZINT{1}, QZINT{200}, QZINT{202}, capacity - 1}) {
    if (ATTRIBUTE_AT<STACK_VALUE>(i) != nullptr || ATTRIBUTE_AT<STACK_FUNCTION_LIST>(i) != nullptr) _exit(2);
  }
  ATTRIBUTE_AT<STACK_VALUE>(capacity - 1) = last; // the new room is writable
  _exit(0);
}

TEST(SemanticFrame, StacksKeepTheirElementsWhenTheParseStackGrows) {
  for (QZINT capacity : {QZINT{12800}, QZINT{25600}, QZINT{25601}, QZINT{100000}}) {
    EXPECT_EXIT(check_growth(capacity), testing::ExitedWithCode(0), "") << capacity;
  }
}

// A reduction whose left-hand side has risen 512 elements gives back no
// page below it: any element there may hold a live attribute.
[[noreturn]] void check_rise_by_hand() {
  qzparser(QZ_ALLOCATE, &GRAMMAR_TABLES);
  qz_parser_state.capacity = 32768; // the frame sizes its stacks by it: mapped
  SEMANTIC_ACTIONS(QZ_OPEN, 0);
  SEMANTIC_ACTIONS(QZ_START, 0);
  // Stack VALUE: P elements a page.  Every element of the first four pages
  // holds a value; element P + 188 is written by an action.
  const QZINT P = static_cast<QZINT>(sysconf(_SC_PAGESIZE) / sizeof(VALUE));
  const VALUE left = VALUE::AT(0x1000);
  const VALUE kept = VALUE::AT(0x2000);
  for (QZINT i = 0; i < 4 * P; ++i) ATTRIBUTE_AT<STACK_VALUE>(i) = left;
  qz_parse_stack.top = P + 188;
  qz_parse_stack.length = 0;
  RESULT<STACK_VALUE>() = kept;
  // A rule of two symbols at 3P + 63..3P + 64: pages 0 to 2 lie wholly below.
  qz_parse_stack.top = 3 * P + 64;
  qz_parse_stack.length = 1;
  SEMANTIC_ACTIONS(QZ_RUN, 500);
  for (QZINT i : {QZINT{0}, P - 1, P, 2 * P - 1, 2 * P, 3 * P - 1, 3 * P, 4 * P - 1}) {
    if (ATTRIBUTE_AT<STACK_VALUE>(i) != left) _exit(1);
  }
  if (ATTRIBUTE_AT<STACK_VALUE>(P + 188) != kept) _exit(2);
  _exit(0);
}

TEST(SemanticFrame, GivesBackNoPageBelowTheTop) {
  EXPECT_EXIT(check_rise_by_hand(), testing::ExitedWithCode(0), "");
}

// Once the stack has fallen 4096 elements below where it last rose to, the
// pages wholly above its top go, in every stack.
[[noreturn]] void check_release_after_a_fall() {
  qzparser(QZ_ALLOCATE, &GRAMMAR_TABLES);
  qz_parser_state.capacity = 32768; // mapped stacks
  SEMANTIC_ACTIONS(QZ_OPEN, 0);
  SEMANTIC_ACTIONS(QZ_START, 0);
  const VALUE held = VALUE::AT(0x1000);
  for (QZINT i = 0; i < 12002; ++i) ATTRIBUTE_AT<STACK_VALUE>(i) = held;
  // A rise to 12000 keeps every page.
  qz_parse_stack.top = 12001;
  qz_parse_stack.length = 1;
  SEMANTIC_ACTIONS(QZ_RUN, 500);
  if (ATTRIBUTE_AT<STACK_VALUE>(0) != held || ATTRIBUTE_AT<STACK_VALUE>(11999) != held) _exit(1);
  // A fall to 6000..6001, below 12000 - 4096: element 6001 is the top.
  qz_parse_stack.top = 6001;
  SEMANTIC_ACTIONS(QZ_RUN, 500);
  if (ATTRIBUTE_AT<STACK_VALUE>(6001) != held || ATTRIBUTE_AT<STACK_VALUE>(6143) != held) _exit(2);
  if (ATTRIBUTE_AT<STACK_VALUE>(6144) != nullptr || ATTRIBUTE_AT<STACK_VALUE>(11999) != nullptr) _exit(3);
  if (ATTRIBUTE_AT<STACK_VALUE>(5000) != held) _exit(4);
  _exit(0);
}

TEST(SemanticFrame, GivesBackThePagesAboveAFallenStack) {
  EXPECT_EXIT(check_release_after_a_fall(), testing::ExitedWithCode(0), "");
}

TEST(SemanticFrame, StacksFollowADeepParse) {
  // 400 nested parentheses take the parse stack far beyond its first 200;
  // 40000 beyond what the heap keeps, and far enough for the pages above
  // the falling stack to go.
  for (int depth : {400, 40000}) {
    const std::string value = std::string(depth, '(') + "1" + std::string(depth, ')');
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
}

// The names and results of the main module's functions, in order.
std::string function_results() {
  std::string text;
  for (FUNCTION f : main_module_binding()->FUNCTIONS) {
    const VALUE v = f->BINDING->BODY->I_RESULT.VALUE;
    text += std::string(SPELLING_TEXT(f->NAME)) + " " + SPELLING_TEXT(v->V_CONSTANT.CONSTANT.K_NATURAL.DIGITS) + "\n";
  }
  return text;
}

TEST(SemanticFrame, ALongListOfDeclarationsKeepsEveryItem) {
  // The declarations' rule recurses to the right: the stack deepens by one
  // element per function, each function's phrase writing stacks above it.
  std::string source = "module M is\n", expected;
  for (int i = 0; i < 3000; ++i) {
    const std::string n = std::to_string(i);
    source += "  type T" + n + " is A" + n + ", B" + n + " end type\n";
    source += "  function F" + n + " : NAT is\n    return " + n + "\n  end function\n";
    expected += "F" + n + " " + n + "\n";
  }
  const ProgramRun run = parse_program({{"M.kdr", source + "end module\n"}}, function_results);
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.dump, expected);
}

// Messages counted in this process before a parse (by earlier tests) are
// not the parse's own: its verdicts start from zero counts.
TEST(SemanticFrame, CountsLeftBeforeTheParseAreNotItsOwn) {
  qz_error_state.counts[QZ_SEVERITY_WARNING] = 1;
  qz_error_state.counts[QZ_SEVERITY_ERROR] = 1;
  const ProgramRun run = parse_program(keldar_test::function_program("    null"),
                                       keldar_test::dump_function_body);
  qzerr_mngr(QZ_ERR_CLEAR_COUNTS);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.dump, "I_NULL\n  LOCATION: @1:3\n");
}

} // namespace
