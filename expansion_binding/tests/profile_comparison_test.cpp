// Profile comparison on profiles built directly: a table of pairs.
#include <gtest/gtest.h>

#include <vector>

#include "expansion_binding/profile_comparison.h"
#include "expansion_binding/tests/binding_test_support.h"

namespace {

// Function bindings are built by hand, without parsing, and compared in pairs. profile turns a
// list of Parameter, an optional result type name and a number of exception parameters into a
// binding, using type_named for each type. Pairs holds a table of such bindings and tries each
// pair in both orders, while CompatibleModes checks the relation between modes as a full matrix.
struct Parameter {
  MODE mode;
  const char *type;
};

// Each call makes a new record with no binding, so two types called NAT can match only by name,
// never by pointer or declaration.
TYPE type_named(const char *name) { return xTYPE(MAKE_SPELLING(name, 0), nullptr); }

// A function binding with these parameters (named X1, X2, ...), this result
// type (none when null) and this many exception parameters (named after
// their position, on channels of different names).
FUNCTION_BINDING profile(const std::vector<Parameter> &parameters, const char *result = nullptr,
                         int events = 0) {
  VARIABLE_LIST p = xVARIABLE_LIST_NIL();
  // CONS adds at the front, so the parameters are walked from last to first to keep the list in
  // the order given.
  for (auto it = parameters.rbegin(); it != parameters.rend(); ++it) {
    // The number counts from the end: of two parameters, the first is named X1 and the last X0.
    const std::string name = "X" + std::to_string(it - parameters.rbegin());
    VARIABLE_BINDING binding = xVARIABLE_BINDING(it->mode, type_named(it->type), false, 0);
    p = xVARIABLE_LIST_CONS(xVARIABLE(MAKE_SPELLING(name.c_str(), 0), binding), p);
  }
  EVENT_LIST e = xEVENT_LIST_NIL();
  for (int i = 0; i < events; ++i) {
    const std::string name = "E" + std::to_string(i), channel = "C" + std::to_string(i);
    CHANNEL c = xCHANNEL(MAKE_SPELLING(channel.c_str(), 0), nullptr);
    // Adding at the front in rising order leaves the events reversed: two of them give E1, then
    // E0.
    e = xEVENT_LIST_CONS(xEVENT(MAKE_SPELLING(name.c_str(), 0), xEVENT_BINDING(c, 0, nullptr, nullptr)), e);
  }
  const TYPE_OPTION r = result != nullptr ? PRESENT_TYPE(type_named(result)) : ABSENT_TYPE();
  return xFUNCTION_BINDING(p, r, e, xGUARANTEE_LIST_NIL(), xGUARANTEE_LIST_NIL(), xI_NULL(0), false,
                           ORIGIN_USER_DEFINED, xPRAGMA_LIST_NIL(), false, "", 0, 0, nullptr);
}

TEST(ProfileComparison, Pairs) {
  struct Case {
    const char *what;
    FUNCTION_BINDING a, b;
    bool same;
  };
  // The two sides come from separate calls of profile and share no parameter, type or event
  // record, so a "true" row must be decided by content.
  const Case cases[] = {
      {"no parameters, result or events", profile({}), profile({}), true},
      {"in and in var", profile({{MODE_IN, "NAT"}}), profile({{MODE_IN_VAR, "NAT"}}), true},
      {"out and out var", profile({{MODE_OUT, "NAT"}}), profile({{MODE_OUT_VAR, "NAT"}}), true},
      {"in out and in out", profile({{MODE_IN_OUT, "NAT"}}), profile({{MODE_IN_OUT, "NAT"}}), true},
      {"in and out", profile({{MODE_IN, "NAT"}}), profile({{MODE_OUT, "NAT"}}), false},
      {"in out and in", profile({{MODE_IN_OUT, "NAT"}}), profile({{MODE_IN, "NAT"}}), false},
      {"out var and in out", profile({{MODE_OUT_VAR, "NAT"}}), profile({{MODE_IN_OUT, "NAT"}}), false},
      {"type names in other letter case", profile({{MODE_IN, "nat"}}), profile({{MODE_IN, "NAT"}}), true},
      {"other parameter type", profile({{MODE_IN, "NAT"}}), profile({{MODE_IN, "INT"}}), false},
      {"parameter order", profile({{MODE_IN, "NAT"}, {MODE_IN, "BOOL"}}),
       profile({{MODE_IN, "BOOL"}, {MODE_IN, "NAT"}}), false},
      {"fewer parameters", profile({{MODE_IN, "NAT"}}), profile({{MODE_IN, "NAT"}, {MODE_IN, "NAT"}}), false},
      {"more parameters", profile({{MODE_IN, "NAT"}, {MODE_IN, "NAT"}}), profile({{MODE_IN, "NAT"}}), false},
      {"result and none", profile({{MODE_IN, "NAT"}}, "BOOL"), profile({{MODE_IN, "NAT"}}), false},
      {"none and result", profile({}), profile({}, "BOOL"), false},
      {"results of other types", profile({}, "BOOL"), profile({}, "NAT"), false},
      {"results in other letter case", profile({}, "Bool"), profile({}, "BOOL"), true},
      {"one exception parameter each", profile({}, nullptr, 1), profile({}, nullptr, 1), true},
      {"one exception parameter and none", profile({}, nullptr, 1), profile({}), false},
      {"two exception parameters and one", profile({}, nullptr, 2), profile({}, nullptr, 1), false},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(IS_SAME_PROFILE(c.a, c.b), c.same) << c.what;
    // Swapping the sides also swaps which list runs out first: "fewer parameters" then compares
    // two against one.
    EXPECT_EQ(IS_SAME_PROFILE(c.b, c.a), c.same) << c.what << " (swapped)";
  }
}

TEST(ProfileComparison, CompatibleModes) {
  // Rows and columns: var, in, in var, out, out var, in out.
  const MODE modes[] = {MODE_VAR, MODE_IN, MODE_IN_VAR, MODE_OUT, MODE_OUT_VAR, MODE_IN_OUT};
  // The matrix is symmetric. "in" and "in var" form one group, "out" and "out var" another, while
  // "var" and "in out" match only themselves.
  const bool expected[6][6] = {
      {1, 0, 0, 0, 0, 0}, {0, 1, 1, 0, 0, 0}, {0, 1, 1, 0, 0, 0},
      {0, 0, 0, 1, 1, 0}, {0, 0, 0, 1, 1, 0}, {0, 0, 0, 0, 0, 1},
  };
  // A failure prints the two indices: "1, 3" means "in" against "out".
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j)
      EXPECT_EQ(COMPATIBLE_MODES(modes[i], modes[j]), expected[i][j]) << i << ", " << j;
}

} // namespace
