// The test-only tree dump: exact text of small trees, sharing and cycles.
#include <string>

#include "tree/tests/tree_test_support.h"
#include "tree/tree_dump.h"

namespace {

// Small trees are built by hand with the node constructors, and the whole text that TREE_DUMP
// returns is compared with a literal, so a change of field order, indentation or label shows up as
// a failure. Occurrences made with a null binding print on one line, spelling and location only,
// which keeps the texts short. Where a test is about sharing, it passes one pointer to two places
// or closes a cycle by setting a field after construction.
VALUE variable_value(const char *name, SOURCE_LOCATION location) {
  return xV_VARIABLE(xVARIABLE(NAMED(name, location), nullptr), QUALIFIER_NONE, ANY_TYPE(),
                     location);
}

TEST(TreeDump, PrintsConstructorsFieldsListsAndLocationsInOrder) {
  SOURCE_LOCATION at = MAKE_LOCATION(1, 12);
  // The constant's text holds its own quotes and one backslash, five characters in all. The dump
  // quotes and escapes them once more, hence "\"a\\b\"" in the expected text.
  ARGUMENT_LIST arguments = xARGUMENT_LIST_CONS(
      A_VALUE(ABSENT_VARIABLE(), variable_value("x", at)),
      xARGUMENT_LIST_CONS(
          A_VALUE(PRESENT_VARIABLE(xVARIABLE(NAMED("y", at), nullptr)),
                  xV_CONSTANT(K_STRING("\"a\\b\""), ANY_TYPE(), MAKE_LOCATION(1, 13))),
          xARGUMENT_LIST_NIL()));
  // Of the five flags only INFIX is true.
  VALUE call = xV_CALL(xFUNCTION(NAMED("==", at), nullptr), xJUNCTION_LIST_NIL(), arguments,
                       true, false, false, false, false, ANY_TYPE(), at);
  // The branch list ends in nullptr instead of a NIL cell. The dump still counts its two elements
  // and then marks the end with "<null tail>"; the conditions, closed by NIL, get no such mark.
  INSTRUCTION i = xI_IF(xVALUE_LIST_CONS(call, xVALUE_LIST_NIL()),
                        xINSTRUCTION_LIST_CONS(xI_NULL(MAKE_LOCATION(1, 13)),
                                               xINSTRUCTION_LIST_CONS(xI_RETURN(0), nullptr)),
                        MAKE_LOCATION(1, 11));
  EXPECT_EQ(TREE_DUMP(i), R"(I_IF
  CONDITIONS: [1]
    - V_CALL
        FUNCTION: FUNCTION "==" @1:12
        JUNCTIONS: []
        ARGUMENTS: [2]
          - A_VALUE
              FORMAL: ABSENT_VARIABLE
              VALUE: V_VARIABLE
                VARIABLE: VARIABLE "x" @1:12
                QUALIFIER: QUALIFIER_NONE
                TYPES: ANY_TYPE
                LOCATION: @1:12
          - A_VALUE
              FORMAL: VARIABLE "y" @1:12
              VALUE: V_CONSTANT
                CONSTANT: K_STRING
                  TEXT: "\"a\\b\""
                TYPES: ANY_TYPE
                LOCATION: @1:13
        INFIX: true
        PARENTHESISED: false
        JUNCTION_ELLIPSIS: false
        ARGUMENT_ELLIPSIS: false
        FROM_IDENTIFIER: false
        TYPES: ANY_TYPE
        LOCATION: @1:12
  BRANCHES: [2]
    - I_NULL
        LOCATION: @1:13
    - I_RETURN
        LOCATION: @0:0
    - <null tail>
  LOCATION: @1:11
)");
}

TEST(TreeDump, ValueTypesEnumerationsOptionsAndNulls) {
  EXPECT_EQ(TREE_DUMP(MODE_IN_OUT), "MODE_IN_OUT\n");
  EXPECT_EQ(TREE_DUMP(ABSENT_TYPE()), "ABSENT_TYPE\n");
  // A bare nullptr has no tree type, so the cast says which one is meant.
  EXPECT_EQ(TREE_DUMP(static_cast<VALUE>(nullptr)), "null\n");
  EXPECT_EQ(TREE_DUMP(static_cast<TYPE_LIST>(nullptr)), "null\n");
  EXPECT_EQ(TREE_DUMP(REPRESENTATION_HASHED_BITS(8)), "REPRESENTATION_HASHED_BITS\n  COUNT: 8\n");
  EXPECT_EQ(TREE_DUMP(PRAGMA_IMPLEMENTEDBY(LANGUAGE_UNKNOWN("ADA"), "f", MAKE_LOCATION(2, 3))),
            "PRAGMA_IMPLEMENTEDBY\n  LANGUAGE: LANGUAGE_UNKNOWN\n    NAME: \"ADA\"\n"
            "  NAME: \"f\"\n  LOCATION: @2:3\n");
  // A present option prints as its content, without a level of its own: SIGN is followed directly
  // by the spelling.
  EXPECT_EQ(TREE_DUMP(K_REAL(PRESENT_SPELLING(NAMED("-", MAKE_LOCATION(1, 2))),
                             NAMED("1.5", MAKE_LOCATION(1, 2)))),
            "K_REAL\n  SIGN: \"-\" @1:2\n  DIGITS: \"1.5\" @1:2\n");
  // A spelling whose upper-case index is not its text's shows both.
  SPELLING odd = NAMED("abc", 0);
  // NAMED upper-cases "xyz", so UPPER now leads to "XYZ" while TEXT still leads to "abc".
  odd.UPPER = NAMED("xyz").UPPER;
  EXPECT_EQ(TREE_DUMP(odd), "\"abc\" upper \"XYZ\" @0:0\n");
}

// F's body calls F: the walk meets F's binding again inside it.  Shared
// nodes get a label at their first printing and are not printed twice.
TEST(TreeDump, SharedAndCyclicNodesArePrintedOnceWithALabel) {
  // The body stays null at first because the call inside it needs this binding to exist; it is
  // filled in below.
  FUNCTION_BINDING binding = xFUNCTION_BINDING(
      xVARIABLE_LIST_NIL(), ABSENT_TYPE(), xEVENT_LIST_NIL(), xGUARANTEE_LIST_NIL(),
      xGUARANTEE_LIST_NIL(), nullptr, false, ORIGIN_USER_DEFINED, xPRAGMA_LIST_NIL(), false, "",
      3, 0, nullptr);
  FUNCTION declaration = xFUNCTION(NAMED("F", MAKE_LOCATION(1, 1)), binding);
  FUNCTION use = xFUNCTION(NAMED("F", MAKE_LOCATION(1, 2)), binding);
  binding->BODY = xI_CALL(ABSENT_VARIABLE(), use, xJUNCTION_LIST_NIL(), xARGUMENT_LIST_NIL(),
                          false, false, MAKE_LOCATION(1, 2));
  VALUE shared = variable_value("v", 0);
  // One pointer serves as both VALUE and INDEX, so the second place prints only the label.
  VALUE twice = xV_ARRAY(shared, shared, ANY_TYPE(), 0);
  EXPECT_EQ(TREE_DUMP(declaration), R"(FUNCTION "F" @1:1
  BINDING: FUNCTION_BINDING #1
    PARAMETERS: []
    RESULT_TYPE: ABSENT_TYPE
    EVENTS: []
    REQUIRE: []
    ENSURE: []
    BODY: I_CALL
      RESULT: ABSENT_VARIABLE
      FUNCTION: FUNCTION "F" @1:2
        BINDING: FUNCTION_BINDING #1 (again)
      JUNCTIONS: []
      ARGUMENTS: []
      JUNCTION_ELLIPSIS: false
      ARGUMENT_ELLIPSIS: false
      LOCATION: @1:2
    CONSTRUCTOR: false
    ORIGIN: ORIGIN_USER_DEFINED
    PRAGMAS: []
    EXTERNAL: false
    IMPLEMENTED_BY: ""
    NUMBER: 3
    BOUND: 0
    ASSIGNED_AT_RETURN: null
)");
  // Labels are numbered afresh in each dump: this one starts at #1 again after the binding above
  // had it.
  EXPECT_EQ(TREE_DUMP(twice), R"(V_ARRAY
  VALUE: V_VARIABLE #1
    VARIABLE: VARIABLE "v" @0:0
    QUALIFIER: QUALIFIER_NONE
    TYPES: ANY_TYPE
    LOCATION: @0:0
  INDEX: V_VARIABLE #1 (again)
  TYPES: ANY_TYPE
  LOCATION: @0:0
)");
  // The same value dumps to the same text every time.
  EXPECT_EQ(TREE_DUMP(declaration), TREE_DUMP(declaration));
}

} // namespace
