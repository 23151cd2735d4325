// Lookups of a function by identifier number.
#include "checks/function_lookup.h"
#include "tree/tests/tree_test_support.h"

namespace {

// Builds small function lists and types by hand and checks that a lookup by upper-case name number
// returns the first match in list order, or absent, and that a type is asked only about its own
// functions.
FUNCTION function(const char *name) {
  return xFUNCTION(NAMED(name), xFUNCTION_BINDING(xVARIABLE_LIST_NIL(), ABSENT_TYPE(),
                                                  xEVENT_LIST_NIL(), xGUARANTEE_LIST_NIL(),
                                                  xGUARANTEE_LIST_NIL(), xI_NULL(0), false,
                                                  ORIGIN_USER_DEFINED, xPRAGMA_LIST_NIL(), false,
                                                  "", 0, 0, nullptr));
}

// Conses from the last element to the first, so the list keeps the order of the vector; the
// first-match test relies on this. An empty vector gives NIL.
FUNCTION_LIST functions(const std::vector<FUNCTION> &elements) {
  FUNCTION_LIST l = xFUNCTION_LIST_NIL();
  for (auto e = elements.rbegin(); e != elements.rend(); ++e) l = xFUNCTION_LIST_CONS(*e, l);
  return l;
}

// Takes the two function lists separately, so that a test can put a function in one and leave the
// other empty.
TYPE type(FUNCTION_LIST with_functions, FUNCTION_LIST type_functions) {
  TYPE_BINDING b = xTYPE_BINDING(SCHEME_GENERAL(), xFUNCTION_LIST_NIL(), with_functions,
                                 type_functions, xPRAGMA_LIST_LIST_NIL(), false, false,
                                 ORIGIN_USER_DEFINED, xPRAGMA_LIST_NIL(), false, "", "", "", "",
                                 "", false, REPRESENTATION_DEFAULT(), xTYPE_LIST_NIL(), 0, 0, 0,
                                 false, false, false, false, KIND_ORDINARY);
  return xTYPE(NAMED("T"), b);
}

TEST(FunctionLookup, FirstFunctionOfTheNumberLetterCaseIgnored) {
  // "String" and "STRING" are distinct nodes with the same upper-case number, so the result shows
  // which of two duplicates wins.
  FUNCTION equal = function("=="), first_string = function("String"), second = function("STRING");
  FUNCTION_LIST l = functions({equal, first_string, second});
  FUNCTION_OPTION found = FIND_FUNCTION_BY_NUMBER(l, NAME_STRING());
  ASSERT_EQ(found.TAG, TAG_PRESENT);
  EXPECT_EQ(found.FUNCTION, first_string);
  EXPECT_EQ(FIND_FUNCTION_BY_NUMBER(l, equal->NAME.UPPER).FUNCTION, equal);
  EXPECT_EQ(FIND_FUNCTION_BY_NUMBER(l, NAME_HASH()).TAG, TAG_ABSENT);
  EXPECT_EQ(FIND_FUNCTION_BY_NUMBER(xFUNCTION_LIST_NIL(), NAME_STRING()).TAG, TAG_ABSENT);
}

TEST(FunctionLookup, TypeFunctionsOnlyNotTheWithClause) {
  // The number comes from a separate "==" node, so a match below rests on the name, not on node
  // identity.
  const uint64_t equal = function("==")->NAME.UPPER;
  EXPECT_TRUE(HAS_TYPE_FUNCTION(type(xFUNCTION_LIST_NIL(), functions({function("==")})), equal));
  EXPECT_FALSE(HAS_TYPE_FUNCTION(type(functions({function("==")}), xFUNCTION_LIST_NIL()), equal));
  EXPECT_FALSE(HAS_TYPE_FUNCTION(type(xFUNCTION_LIST_NIL(), functions({function("<")})), equal));
}

} // namespace
