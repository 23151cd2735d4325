// Function binding's records of standard operations, and the priority
// warning that type checking asks for.
#include <gtest/gtest.h>

#include <string>

#include "base/string_tables.h"
#include "expansion_binding/bind.h"
#include "expansion_binding/tests/binding_test_support.h"

namespace {

using keldar_test::bind_program;
using keldar_test::main_type;
using keldar_test::predefined_library;

std::string names(FUNCTION_LIST l) {
  std::string text;
  for (; l->TAG == TAG_CONS; l = l->TAIL) text += std::string(IDENTIFIER_TABLE.entries[l->HEAD->NAME.TEXT].text) + " ";
  return text;
}

// A user function of a standard operation's name and profile is recorded
// with its type, the latest first; one with an exception parameter, with
// parameters of two types or with another result type is not.
TEST(FunctionBinding, TypeFunctions) {
  const auto run = bind_program(
      {predefined_library("type BOOL is FALSE, TRUE end type\n"
                          "type NAT is end type\n"
                          "type STRING is end type\n"),
       {"M.kdr", "module M is\n"
                 "  type T is A end type\n"
                 "  type U is B end type\n"
                 "  function == (X, Y : T) : BOOL is return TRUE end function\n"
                 "  function < [E : EXIT] (X, Y : T) : BOOL is return TRUE end function\n"
                 "  function > (X : T, Y : U) : BOOL is return TRUE end function\n"
                 "  function HASH (X : U) : NAT is return HASH (X) end function\n"
                 "  function ORD (X : T) : BOOL is return TRUE end function\n"
                 "  function SUCC (X : T) : T is return X end function\n"
                 "  function PRED (X : U) : T is return A end function\n"
                 "  function STRING (X : U) : STRING is return STRING (X) end function\n"
                 "end module\n"}},
      [] {
        return "T: " + names(main_type(0)->BINDING->TYPE_FUNCTIONS) +
               "U: " + names(main_type(1)->BINDING->TYPE_FUNCTIONS);
      });
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.summary, "T: SUCC == U: STRING HASH ");
}

// Warning 68 for an infix call bound to a built-in word operator whose name
// it writes in other letter case.
TEST(FunctionBinding, InfixOperatorPriority) {
  const auto run = bind_program({predefined_library(), {"M.kdr", "module M is\nend module\n"}}, [] {
    const struct {
      bool infix;
      const char *use, *declaration;
    } cases[] = {
        {true, "AND", "and"},   // warning
        {true, "and", "and"},   // as built in
        {false, "Mod", "mod"},  // not infix
        {true, "Div", "div"},   // warning
        {true, "Xor", "XOR"},   // a user's own XOR
        {true, "Plus", "plus"}, // no built-in word operator
        {true, "rEm", "rem"},   // warning
    };
    uint32_t line = 1;
    for (const auto &c : cases) {
      CHECK_INFIX_OPERATOR_PRIORITY(c.infix, MAKE_SPELLING(c.use, MAKE_LOCATION(1, line++)),
                                    MAKE_SPELLING(c.declaration, 0));
    }
    return std::string();
  });
  EXPECT_EQ(run.output, "M.kdr:1: warning: infix operator \"AND\" has a different priority than built-in \"and\"\n"
                        "M.kdr:4: warning: infix operator \"Div\" has a different priority than built-in \"div\"\n"
                        "M.kdr:7: warning: infix operator \"rEm\" has a different priority than built-in \"rem\"\n");
  EXPECT_EQ(run.status, 0);
}

} // namespace
