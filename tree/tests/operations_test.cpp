// Per-type operations: equality and inequality by shape, list length,
// head, prepend and reverse, the raise of an empty head, and comparisons
// that meet the cycles of bound trees.
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "tree/tests/tree_test_support.h"

namespace {

// Pairs of trees are built from separate nodes and compared with the _EQ and _NE functions, so
// that equality has to come from the fields and not from the pointers. The list operations are
// then checked the other way round, by pointer, to show which cells are new and which are shared.
// Raises are observed in two ways: RAISES tells whether the event handed to the lambda was raised,
// while UNDER_OUTERMOST_TRAP lets the raise end the process and therefore stands inside a death
// test.
SOURCE_LOCATION at(uint32_t line) { return MAKE_LOCATION(3, line); }
// Each call gives a new unbound occurrence. With the default line, two calls for one name differ
// in address only, which is what the equality tests need.
VARIABLE variable(const char *name, uint32_t line = 1) { return xVARIABLE(NAMED(name, at(line)), nullptr); }
TYPE type(const char *name) { return xTYPE(NAMED(name, at(1)), nullptr); }

// EQ gives EXPECTED, NE its negation.
#define EXPECT_EQUALITY(T, a, b, expected)            \
  do {                                                \
    EXPECT_EQ(T##_EQ((a), (b)), (expected)) << #a " == " #b; \
    EXPECT_EQ(T##_NE((a), (b)), !(expected)) << #a " != " #b; \
  } while (0)

TEST(ListEquality, LengthsAndElementsDecide) {
  // Distinct cells and distinct occurrences, spelled alike at one place.
  VARIABLE_LIST ab = variables({variable("a"), variable("b")});
  VARIABLE_LIST ab_again = variables({variable("a"), variable("b")});
  VARIABLE_LIST abc = variables({variable("a"), variable("b"), variable("c")});
  VARIABLE_LIST ab_elsewhere = variables({variable("a"), variable("b", 2)});
  // "b" and "B" share their UPPER index and differ only in TEXT.
  VARIABLE_LIST ab_case = variables({variable("a"), variable("B")});
  VARIABLE_LIST empty = xVARIABLE_LIST_NIL();
  EXPECT_EQUALITY(VARIABLE_LIST, empty, xVARIABLE_LIST_NIL(), true);
  // Unequal lengths are tried in both orders, because the list that ends first is then once the
  // left and once the right operand.
  EXPECT_EQUALITY(VARIABLE_LIST, variables({variable("a")}), empty, false);
  EXPECT_EQUALITY(VARIABLE_LIST, empty, variables({variable("a")}), false);
  EXPECT_EQUALITY(VARIABLE_LIST, ab, ab_again, true);
  EXPECT_EQUALITY(VARIABLE_LIST, ab, abc, false);
  EXPECT_EQUALITY(VARIABLE_LIST, abc, ab, false);
  EXPECT_EQUALITY(VARIABLE_LIST, ab, ab_elsewhere, false); // locations are fields
  EXPECT_EQUALITY(VARIABLE_LIST, ab, ab_case, false);      // so are the texts as written
  // Elements held whole: arguments compare by value.
  VALUE v = xV_RESULT(ANY_TYPE(), at(4));
  ARGUMENT_LIST one = xARGUMENT_LIST_CONS(A_VALUE(ABSENT_VARIABLE(), v), xARGUMENT_LIST_NIL());
  // A second V_RESULT with the same fields is built here, so the comparison must go into the node
  // that the argument points to.
  ARGUMENT_LIST same = xARGUMENT_LIST_CONS(A_VALUE(ABSENT_VARIABLE(), xV_RESULT(ANY_TYPE(), at(4))),
                                           xARGUMENT_LIST_NIL());
  // Only the formal differs from the first list; the value is the very same node.
  ARGUMENT_LIST named = xARGUMENT_LIST_CONS(A_VALUE(PRESENT_VARIABLE(variable("x")), v),
                                            xARGUMENT_LIST_NIL());
  EXPECT_EQUALITY(ARGUMENT_LIST, one, same, true);
  EXPECT_EQUALITY(ARGUMENT_LIST, one, named, false);
}

TEST(ValueEquality, TypeSetsRepresentationsLanguagesSchemes) {
  TYPE_LIST one_type = xTYPE_LIST_CONS(type("T"), xTYPE_LIST_NIL());
  EXPECT_EQUALITY(TYPE_SET, ANY_TYPE(), ANY_TYPE(), true);
  EXPECT_EQUALITY(TYPE_SET, ANY_TYPE(), VOID_TYPE(), false);
  // An empty list of types is a case of its own: equal to another empty one, but not to VOID_TYPE.
  EXPECT_EQUALITY(TYPE_SET, SOME_TYPES(xTYPE_LIST_NIL()), SOME_TYPES(xTYPE_LIST_NIL()), true);
  EXPECT_EQUALITY(TYPE_SET, SOME_TYPES(xTYPE_LIST_NIL()), SOME_TYPES(one_type), false);
  EXPECT_EQUALITY(TYPE_SET, SOME_TYPES(xTYPE_LIST_NIL()), VOID_TYPE(), false);
  // Here the tags agree and the counts differ; in the next check the counts agree and the tags
  // differ.
  EXPECT_EQUALITY(REPRESENTATION, REPRESENTATION_HASHED_BITS(8), REPRESENTATION_HASHED_BITS(16),
                  false);
  EXPECT_EQUALITY(REPRESENTATION, REPRESENTATION_HASHED_CARD(8), REPRESENTATION_HASHED_BITS(8),
                  false);
  EXPECT_EQUALITY(REPRESENTATION, REPRESENTATION_POINTER(), REPRESENTATION_POINTER(), true);
  EXPECT_EQUALITY(REPRESENTATION, REPRESENTATION_DEFAULT(), REPRESENTATION_NOPOINTER(), false);
  EXPECT_FALSE(LANGUAGE_EQ(LANGUAGE_C(), LANGUAGE_DEFAULT_C()));
  EXPECT_TRUE(LANGUAGE_EQ(LANGUAGE_LOTOS(), LANGUAGE_LOTOS()));
  // The prefix texts compare by their characters, not their addresses.
  char first[] = "ADA", second[] = "ADA";
  // Two arrays are sure to have different addresses, whereas two equal literals may be merged into
  // one.
  EXPECT_TRUE(LANGUAGE_EQ(LANGUAGE_UNKNOWN(first), LANGUAGE_UNKNOWN(second)));
  EXPECT_FALSE(LANGUAGE_EQ(LANGUAGE_UNKNOWN(first), LANGUAGE_UNKNOWN("C")));
  EXPECT_EQUALITY(SCHEME, SCHEME_GENERAL(), SCHEME_GENERAL(), true);
  EXPECT_EQUALITY(SCHEME, SCHEME_LIST(type("T")), SCHEME_SET(type("T")), false);
  CONSTANT one = K_NATURAL(NAMED("1", at(1))), two = K_NATURAL(NAMED("2", at(1)));
  EXPECT_EQUALITY(SCHEME, SCHEME_RANGE(one, two, type("T")), SCHEME_RANGE(one, two, type("T")), true);
  // Only the upper bound differs, 2 against 1.
  EXPECT_EQUALITY(SCHEME, SCHEME_RANGE(one, two, type("T")), SCHEME_RANGE(one, one, type("T")), false);
  EXPECT_EQUALITY(PRAGMA_LIST, xPRAGMA_LIST_CONS(PRAGMA_BITS(3, at(1)), xPRAGMA_LIST_NIL()),
                  xPRAGMA_LIST_CONS(PRAGMA_CARD(3, at(1)), xPRAGMA_LIST_NIL()), false);
}

TEST(OptionEquality, AbsentAndPresent) {
  VALUE_OPTION absent = ABSENT_VALUE();
  VALUE_OPTION present = PRESENT_VALUE(xV_RESULT(ANY_TYPE(), 0));
  EXPECT_EQUALITY(VALUE_OPTION, absent, ABSENT_VALUE(), true);
  EXPECT_EQUALITY(VALUE_OPTION, present, absent, false);
  EXPECT_EQUALITY(VALUE_OPTION, absent, present, false);
  // The two present values are separate nodes, so the content is compared, not the pointer.
  EXPECT_EQUALITY(VALUE_OPTION, present, PRESENT_VALUE(xV_RESULT(ANY_TYPE(), 0)), true);
  EXPECT_EQUALITY(FUNCTION_OPTION, ABSENT_FUNCTION(), ABSENT_FUNCTION(), true);
  EXPECT_EQUALITY(TYPE_OPTION, PRESENT_TYPE(type("T")), PRESENT_TYPE(type("U")), false);
  EXPECT_TRUE(PROCESS_OPTION_NE(PRESENT_PROCESS(xPROCESS(NAMED("P"), nullptr)), ABSENT_PROCESS()));
}

TEST(NodeEquality, MissingNodesAndTags) {
  VALUE node = xV_RESULT(ANY_TYPE(), at(1));
  EXPECT_EQUALITY(VALUE, static_cast<VALUE>(nullptr), static_cast<VALUE>(nullptr), true);
  // A missing node is tried on either side, since a comparison that looked at the tag first would
  // read through null in one of the two orders.
  EXPECT_EQUALITY(VALUE, node, static_cast<VALUE>(nullptr), false);
  EXPECT_EQUALITY(VALUE, static_cast<VALUE>(nullptr), node, false);
  EXPECT_EQUALITY(VALUE, node, xV_RESULT(ANY_TYPE(), at(2)), false);
  EXPECT_EQUALITY(VALUE, node, xV_RESULT(ANY_TYPE(), at(1)), true);
  EXPECT_EQUALITY(VALUE, node, xV_CONSTANT(K_STRING("\"r\""), ANY_TYPE(), at(1)), false);
  // The elements differ in nothing but their tag: both are at location 0.
  EXPECT_TRUE(BEHAVIOUR_LIST_NE(xBEHAVIOUR_LIST_CONS(xB_STOP(0), xBEHAVIOUR_LIST_NIL()),
                                xBEHAVIOUR_LIST_CONS(xB_NULL(0), xBEHAVIOUR_LIST_NIL())));
  EXPECT_FALSE(INSTRUCTION_LIST_NE(xINSTRUCTION_LIST_CONS(xI_NULL(0), xINSTRUCTION_LIST_NIL()),
                                   xINSTRUCTION_LIST_CONS(xI_NULL(0), xINSTRUCTION_LIST_NIL())));
}

// A function whose body calls itself, bound: F -> binding -> body -> call of
// F -> the same binding.
FUNCTION recursive_function(uint32_t number) {
  FUNCTION_BINDING binding = xFUNCTION_BINDING(
      xVARIABLE_LIST_NIL(), ABSENT_TYPE(), xEVENT_LIST_NIL(), xGUARANTEE_LIST_NIL(),
      xGUARANTEE_LIST_NIL(), nullptr, false, ORIGIN_USER_DEFINED, xPRAGMA_LIST_NIL(), false, "",
      number, 0, nullptr);
  // The body can only be set now, as the call in it refers to the binding just made. This closes
  // the cycle; a comparison that followed pointers without remembering where it had been would not
  // end.
  binding->BODY = xI_CALL(ABSENT_VARIABLE(), xFUNCTION(NAMED("F", at(2)), binding),
                          xJUNCTION_LIST_NIL(), xARGUMENT_LIST_NIL(), false, false, at(2));
  return xFUNCTION(NAMED("F", at(1)), binding);
}

TEST(BoundEquality, CyclesThroughBindingRecordsEnd) {
  FUNCTION f = recursive_function(1);
  FUNCTION twin = recursive_function(1);
  // NUMBER, a field of the binding record, is the only difference from f. To see it, the
  // comparison has to enter the bindings.
  FUNCTION other = recursive_function(2);
  FUNCTION_LIST fs = xFUNCTION_LIST_CONS(f, xFUNCTION_LIST_NIL());
  FUNCTION_LIST twins = xFUNCTION_LIST_CONS(twin, xFUNCTION_LIST_NIL());
  FUNCTION_LIST others = xFUNCTION_LIST_CONS(other, xFUNCTION_LIST_NIL());
  // The list cell is new but its element is the same occurrence f.
  EXPECT_EQUALITY(FUNCTION_LIST, fs, xFUNCTION_LIST_CONS(f, xFUNCTION_LIST_NIL()), true);
  // Two separate but alike cyclic bindings: no difference anywhere.
  EXPECT_EQUALITY(FUNCTION_LIST, fs, twins, true);
  EXPECT_EQUALITY(FUNCTION_LIST, fs, others, false);
  // The walk left no pair behind: the same question has the same answer.
  EXPECT_EQUALITY(FUNCTION_LIST, fs, others, false);
  // An unequal answer may end a walk early, so the equal pair is asked about again after one.
  EXPECT_EQUALITY(FUNCTION_LIST, fs, twins, true);
}

TEST(ListOperations, LengthHeadPrependReverse) {
  VARIABLE a = variable("a"), b = variable("b"), c = variable("c");
  VARIABLE_LIST abc = variables({a, b, c});
  EXPECT_EQ(VARIABLE_LIST_LENGTH(xVARIABLE_LIST_NIL()), 0u);
  EXPECT_EQ(VARIABLE_LIST_LENGTH(abc), 3u);
  EXPECT_EQ(VARIABLE_LIST_HEAD(abc), a);
  EXPECT_EQ(VARIABLE_LIST_LENGTH(abc), 3u);
  VARIABLE_LIST empty = xVARIABLE_LIST_NIL();
  // Prepending makes one new cell whose TAIL is the given list itself, and leaves that list's own
  // cell as it was, still tagged NIL.
  VARIABLE_LIST one = VARIABLE_LIST_PREPEND(c, empty);
  EXPECT_NE(one, empty);
  EXPECT_EQ(one->HEAD, c);
  EXPECT_EQ(one->TAIL, empty);
  EXPECT_EQ(empty->TAG, TAG_NIL);
  // Arguments are copied into the new cell.
  ARGUMENT argument = A_RESULT(ABSENT_VARIABLE(), a);
  ARGUMENT_LIST arguments = ARGUMENT_LIST_PREPEND(argument, xARGUMENT_LIST_NIL());
  // Lists of arguments hold the ARGUMENT itself, so changing the local variable afterwards must
  // not reach the cell.
  argument.A_RESULT.VARIABLE = b;
  EXPECT_EQ(arguments->HEAD.A_RESULT.VARIABLE, a);
  // Reversal makes new cells with the same elements.
  FUNCTION f = xFUNCTION(NAMED("f"), nullptr), g = xFUNCTION(NAMED("g"), nullptr);
  FUNCTION_LIST fg = xFUNCTION_LIST_CONS(f, xFUNCTION_LIST_CONS(g, xFUNCTION_LIST_NIL()));
  FUNCTION_LIST gf = FUNCTION_LIST_REVERSE(fg);
  // The length is asserted because the lines below follow TAIL without looking at the tags.
  ASSERT_EQ(FUNCTION_LIST_LENGTH(gf), 2u);
  EXPECT_EQ(gf->HEAD, g);
  EXPECT_EQ(gf->TAIL->HEAD, f);
  EXPECT_EQ(fg->HEAD, f);
  // This compares pointers, so it also shows that xFUNCTION_LIST_NIL gives the same cell on each
  // call.
  EXPECT_EQ(FUNCTION_LIST_REVERSE(xFUNCTION_LIST_NIL()), xFUNCTION_LIST_NIL());
  // One element that is itself an empty list still counts as one.
  EXPECT_EQ(PATTERN_LIST_LIST_LENGTH(xPATTERN_LIST_LIST_CONS(xPATTERN_LIST_NIL(), xPATTERN_LIST_LIST_NIL())), 1u);
}

TEST(ListOperations, HeadRaisingRaisesTheGivenEvent) {
  EXPECT_TRUE(RAISES([](MOLVEN_LIB_EVENT e) { FUNCTION_LIST_HEAD_RAISING(xFUNCTION_LIST_NIL(), e); }));
  EXPECT_TRUE(RAISES([](MOLVEN_LIB_EVENT e) { MODULE_LIST_HEAD_RAISING(xMODULE_LIST_NIL(), e); }));
  // A list with an element returns its head and leaves the event unraised, so RAISES gives false.
  EXPECT_FALSE(RAISES([](MOLVEN_LIB_EVENT e) {
    MODULE m = xMODULE(NAMED("m"), nullptr);
    EXPECT_EQ(MODULE_LIST_HEAD_RAISING(xMODULE_LIST_CONS(m, xMODULE_LIST_NIL()), e), m);
  }));
  // Routine frames and traps stay balanced around raises and returns.
  EXPECT_TRUE(RAISES([](MOLVEN_LIB_EVENT e) { VARIABLE_LIST_HEAD_RAISING(xVARIABLE_LIST_NIL(), e); }));
}

TEST(ListOperations, TypesOfTheChecksAndTheGenerator) {
  TYPE t = type("T");
  FUNCTION f = xFUNCTION(NAMED("f", at(1)), nullptr);
  SUB_DOMAIN_LIST anys = MOLVEN_FUNCTION_CONS_561(SUB_DOMAIN_ANY(t), MOLVEN_FUNCTION_NIL_560());
  SUB_DOMAIN_LIST built = SUB_DOMAIN_LIST_PREPEND(SUB_DOMAIN_F(f, anys), MOLVEN_FUNCTION_NIL_560());
  // The same shape is built again from new occurrences of f and T, so only a comparison by fields
  // can find the lists equal.
  SUB_DOMAIN_LIST built_again = SUB_DOMAIN_LIST_PREPEND(
      SUB_DOMAIN_F(xFUNCTION(NAMED("f", at(1)), nullptr),
                   MOLVEN_FUNCTION_CONS_561(SUB_DOMAIN_ANY(type("T")), MOLVEN_FUNCTION_NIL_560())),
      MOLVEN_FUNCTION_NIL_560());
  EXPECT_EQUALITY(SUB_DOMAIN_LIST, built, built_again, true);
  EXPECT_EQUALITY(SUB_DOMAIN_LIST, built, anys, false);
  EXPECT_EQUALITY(SUB_DOMAIN_LIST, MOLVEN_FUNCTION_NIL_560(), MOLVEN_FUNCTION_NIL_560(), true);
  // Both hold the same list; the tag, and the function that only SUB_DOMAIN_F carries, set them
  // apart.
  EXPECT_EQUALITY(SUB_DOMAIN, SUB_DOMAIN_ANONYMOUS(anys), SUB_DOMAIN_F(f, anys), false);
  // The inner call runs first, so the list reads 2, 1.
  NAT_LIST path = NAT_LIST_PREPEND(2, NAT_LIST_PREPEND(1, MOLVEN_FUNCTION_NIL_570()));
  EXPECT_EQ(path->HEAD, 2u);
  EXPECT_EQ(path->TAIL->HEAD, 1u);
  ACCESS x = MOLVEN_FUNCTION_ACCESS_CASE_X_596(at(3), 0);
  ACCESS_LIST accesses = ACCESS_LIST_PREPEND(
      MOLVEN_FUNCTION_ACCESS_FIELD_598(x, f, variable("x")), MOLVEN_FUNCTION_NIL_599());
  // The new access keeps the pointer to x, not a copy of it.
  EXPECT_EQ(accesses->HEAD->ACCESS_FIELD.ACCESS, x);
  EXPECT_EQ(accesses->TAIL, MOLVEN_FUNCTION_NIL_599());
}

TEST(ListOperationsDeathTest, HeadOfTheEmptyListEndsTheRunAtTheListLibrary) {
  EXPECT_EXIT(UNDER_OUTERMOST_TRAP([] { FUNCTION_LIST_HEAD(xFUNCTION_LIST_NIL()); }),
              ::testing::KilledBySignal(SIGTERM),
              "scheme_list\\.kdr:304: \"UNEXPECTED\" event raised");
  EXPECT_EXIT(UNDER_OUTERMOST_TRAP([] { VARIABLE_LIST_HEAD(xVARIABLE_LIST_NIL()); }),
              ::testing::KilledBySignal(SIGTERM),
              "scheme_list\\.kdr:304: \"UNEXPECTED\" event raised");
}

} // namespace
