// The constructor of an array type, whose parameters are made only when
// asked for: before they are made, its arguments are matched and its
// fields found by name exactly as they are once made.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/string_tables.h"
#include "checks/typing.h"
#include "expansion_binding/bind.h"
#include "expansion_binding/bind_table.h"
#include "expansion_binding/expansion_binding.h"
#include "expansion_binding/tests/expansion_harness.h"
#include "tree/array_constructor.h"
#include "tree/tests/tree_test_support.h"

namespace {

TYPE_SET set_of(TYPE t) { return SOME_TYPES(xTYPE_LIST_CONS(t, xTYPE_LIST_NIL())); }

// The variable is BOOL with mode VAR even when it stands for a formal: in "X_3 -> 1" the formal is
// a BOOL variable and the actual a NAT value.
VARIABLE named(const char *name) {
  return xVARIABLE(NAMED(name), xVARIABLE_BINDING(MODE_VAR, GET_BOOL_TYPE(), false, 0));
}

// "T" a BOOL value, "1" a NAT one, "?B" a BOOL variable received; "N -> X"
// the same under the formal name N.
ARGUMENT argument(const std::string &text) {
  // In "X_3 -> T" the arrow is found at 3: the formal is the three characters before it, and the
  // actual starts four further on, past the arrow and its blanks.
  const size_t arrow = text.find(" -> ");
  const std::string actual = arrow == std::string::npos ? text : text.substr(arrow + 4);
  const VARIABLE_OPTION formal =
      arrow == std::string::npos ? ABSENT_VARIABLE() : PRESENT_VARIABLE(named(text.substr(0, arrow).c_str()));
  if (actual == "?B") return A_RESULT(formal, named("B"));
  // "1" alone gives a NAT value; other text that reaches this line, "T" among it, becomes a BOOL
  // one.
  return A_VALUE(formal, xV_RESULT(set_of(actual == "1" ? GET_NAT_TYPE() : GET_BOOL_TYPE()), 0));
}

struct CALL {
  std::vector<std::string> arguments;
  bool ellipsis;
};

// Walks the arguments from last to first because each cons puts its element at the head, which
// leaves the list in the order written.
ARGUMENT_LIST arguments_of(const CALL &c) {
  ARGUMENT_LIST l = xARGUMENT_LIST_NIL();
  for (auto a = c.arguments.rbegin(); a != c.arguments.rend(); ++a) l = xARGUMENT_LIST_CONS(argument(*a), l);
  return l;
}

// The calls of A, "array [2 .. 4] of BOOL", and the names asked as its fields.
const std::vector<CALL> calls = {
    {{}, false},
    {{}, true},
    {{"T"}, false},
    {{"T", "T", "T"}, false},
    {{"T", "T", "T", "T"}, false},
    {{"T", "T"}, true},
    {{"T", "T", "T", "T"}, true},
    {{"1", "T", "T"}, false},
    {{"?B", "T", "T"}, false},
    {{"X_3 -> T", "X_2 -> T", "X_4 -> T"}, false},
    {{"X_3 -> T"}, true},
    {{"X_3 -> 1"}, true},
    {{"T", "X_2 -> T"}, true},
    {{"X_2 -> T", "T", "T"}, false},
    {{"X_3 -> T", "T", "T"}, false},
    {{"X_4 -> T", "T", "T", "T"}, false},
    {{"X_3 -> T", "X_3 -> T"}, true},
    {{"x_4 -> T"}, true},
};
// The bounds 2 .. 4 make X_2, X_3 and X_4 the fields. The others probe the reading of the index:
// X_1 and X_5 lie just outside the bounds, X_02 has a leading zero, and 4294967298 is 2^32 + 2,
// which would pass for 2 if cut to 32 bits.
const std::vector<const char *> names = {"X_2", "X_4",          "x_3", "X_1", "X_5",
                                         "X_02", "X_4294967298", "X_",  "Y_3", "X"};

std::string call_text(const CALL &c) {
  std::string text = "A (";
  // Empty until an argument has been written, so that a call of "..." alone reads "A (...)" while
  // two arguments and "..." read "A (T, T, ...)".
  const char *separator = "";
  for (const std::string &a : c.arguments) {
    text += separator + a;
    separator = ", ";
  }
  if (c.ellipsis) text += std::string(separator) + "...";
  return text + ")";
}

// In the child, once the types are bound: for each call, whether it fits
// the constructor before and after its parameters are made, and for each
// name, whether it names a field before and after.
std::string compare_before_and_after() {
  BIND_TABLE_ALLOCATE(static_cast<uint64_t>(NAME_TABLE.top));
  BIND_TYPES();
  const FUNCTION_BINDING c = expansion_test::main_type("A")->BINDING->CONSTRUCTORS->HEAD->BINDING;
  TYPE element;
  std::string text = "pending " + std::to_string(PENDING_PARAMETERS(c, element)) + "\n";
  std::vector<ARGUMENT_LIST> lists;
  std::vector<bool> before, named_before;
  // The answers for the pending state must all be collected before PARAMETERS_OF runs below, since
  // from then on no parameter is pending. The argument lists are kept so that the very same trees
  // are matched again afterwards.
  for (const CALL &call : calls) {
    lists.push_back(arguments_of(call));
    before.push_back(MATCH_PROFILE(c, lists.back(), call.ellipsis));
  }
  uint64_t position;
  // POSITION is filled in for the call's sake and not compared. The name is asked by its
  // upper-case number, so "x_3" asks for X_3.
  for (const char *name : names)
    named_before.push_back(PENDING_PARAMETER_NAMED(c, SAVE_UPPER_CASE_NAME(name), position));
  // The turning point of the test: this call makes the parameters, and the pending count in the
  // text goes from 3 to 0.
  const VARIABLE_LIST made = PARAMETERS_OF(c);
  text += "made " + std::to_string(VARIABLE_LIST_LENGTH(made)) + ", pending " +
          std::to_string(PENDING_PARAMETERS(c, element)) + "\n";
  for (size_t i = 0; i < calls.size(); ++i) {
    const bool after = MATCH_ARGUMENTS(lists[i], calls[i].ellipsis, made);
    // The text shows the answer from before, and a differing answer from after adds "(made:
    // other)". No expected line holds that mark, so the test fails on a wrong first answer as well
    // as on a disagreement.
    text += call_text(calls[i]) + (before[i] ? " fits" : " does not fit") +
            (after == before[i] ? "" : " (made: other)") + "\n";
  }
  for (size_t i = 0; i < names.size(); ++i) {
    bool after = false;
    for (VARIABLE x : made) after = after || x->NAME.UPPER == SAVE_UPPER_CASE_NAME(names[i]);
    text += std::string(names[i]) + (named_before[i] ? " is a field" : " is none") +
            (after == named_before[i] ? "" : " (made: other)") + "\n";
  }
  return text;
}

TEST(ArrayConstructor, MatchedAndNamedAsItsParametersOnceMade) {
  const expansion_test::ExpansionRun run = expansion_test::expand_program(
      "module m is\n   type A is array [2 .. 4] of BOOL end type\nend module\n", compare_before_and_after);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.status, 0);
  // Named and positional arguments draw on the same formals. In "X_2 -> T, T, T" the name takes
  // X_2 and the others X_3 and X_4, so the call fits; in "T, X_2 -> T, ..." the positional T has
  // already taken X_2, so the name finds nothing. "..." stands for formals left over, possibly
  // none, but does not excuse a fourth argument.
  EXPECT_EQ(run.description, "pending 3\n"
                             "made 3, pending 0\n"
                             "A () does not fit\n"
                             "A (...) fits\n"
                             "A (T) does not fit\n"
                             "A (T, T, T) fits\n"
                             "A (T, T, T, T) does not fit\n"
                             "A (T, T, ...) fits\n"
                             "A (T, T, T, T, ...) does not fit\n"
                             "A (1, T, T) does not fit\n"
                             "A (?B, T, T) does not fit\n"
                             "A (X_3 -> T, X_2 -> T, X_4 -> T) fits\n"
                             "A (X_3 -> T, ...) fits\n"
                             "A (X_3 -> 1, ...) does not fit\n"
                             "A (T, X_2 -> T, ...) does not fit\n"
                             "A (X_2 -> T, T, T) fits\n"
                             "A (X_3 -> T, T, T) fits\n"
                             "A (X_4 -> T, T, T, T) does not fit\n"
                             "A (X_3 -> T, X_3 -> T, ...) does not fit\n"
                             "A (x_4 -> T, ...) fits\n"
                             "X_2 is a field\n"
                             "X_4 is a field\n"
                             "x_3 is a field\n"
                             "X_1 is none\n"
                             "X_5 is none\n"
                             "X_02 is none\n"
                             "X_4294967298 is none\n"
                             "X_ is none\n"
                             "Y_3 is none\n"
                             "X is none\n");
}

} // namespace
