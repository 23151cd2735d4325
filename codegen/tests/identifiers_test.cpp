// C identifiers of types, operations, functions, constructors, variables,
// events, loops and "case" constructs.
#include <gtest/gtest.h>

#include "codegen/identifiers.h"
#include "codegen/tests/program_builder.h"
#include "front_end/semantic_frame.h"

namespace codegen_test {
namespace {

// POSITION counts from 1: for 3 the loop steps to TAIL twice and HEAD is the third constructor.
// There is no test for the end of the list, so POSITION must not exceed the number of
// constructors; 0 or less gives the first one, like 1.
FUNCTION constructor(TYPE t, int position) {
  FUNCTION_LIST l = t->BINDING->CONSTRUCTORS;
  while (--position > 0) l = l->TAIL;
  return l->HEAD;
}

// Counts from 1 like constructor() and has the same precondition: K needs at least POSITION
// parameters. The fields of a constructor are its PARAMETERS, in the order in which the program
// lists them.
VARIABLE field(FUNCTION k, int position) {
  VARIABLE_LIST l = k->BINDING->PARAMETERS;
  while (--position > 0) l = l->TAIL;
  return l->HEAD;
}

// Changes the binding of F in place and returns the same F, so that the call can wrap the creation
// of a function. The expected names below that end in this number then do not depend on the number
// that F had before.
FUNCTION numbered(FUNCTION f, uint32_t number) {
  f->BINDING->NUMBER = number;
  return f;
}

TEST(Identifiers, FunctionsByPragmaGeneratedOperationOrNumber) {
  PROGRAM p;
  p.type("L", {{"NIL"}, {"CONS", {{"h", "NAT"}, {"t", "L"}}}});
  // The name is put in upper case and the number follows it, giving MAX_12.
  FUNCTION max = numbered(p.function("max", {{"a", "NAT"}, {"b", "NAT"}}, "NAT"), 12);
  // An operator has no letter to build a C identifier from, so FUNC stands in for it and the
  // number alone tells such functions apart.
  FUNCTION plus = numbered(p.function("+", {{"a", "NAT"}}, "NAT"), 7);
  FUNCTION named = p.function("f", {}, "NAT");
  named->BINDING->IMPLEMENTED_BY = "my_f";
  FUNCTION guarded = numbered(p.function("g", {}, "NAT"), 3);
  guarded->BINDING->IMPLEMENTED_BY = "my_g";
  guarded->BINDING->EXTERNAL = true;
  guarded->BINDING->REQUIRE = xGUARANTEE_LIST_CONS(GUARANTEE(xV_RESULT(ANY_TYPE(), 0), ABSENT_EVENT(), 0),
                                                   xGUARANTEE_LIST_NIL());
  FUNCTION length = p.function("length", {{"x", "L"}}, "NAT", ORIGIN_GENERATED);
  // Same spelling as PLUS above, but the generated origin changes the scheme: the operator is
  // spelled out and followed by the type, FUNC_PLUS_L, without a number.
  FUNCTION add = p.function("+", {{"x", "L"}, {"y", "L"}}, "L", ORIGIN_GENERATED);
  FUNCTION sub = p.function("-", {{"x", "L"}, {"y", "L"}}, "L", ORIGIN_GENERATED);
  FUNCTION power = p.function("**", {{"x", "L"}, {"y", "NAT"}}, "L", ORIGIN_GENERATED);
  FUNCTION member = p.function("member", {{"e", "NAT"}, {"x", "L"}}, "BOOL", ORIGIN_GENERATED);
  FUNCTION revappend = p.function("kdr_revappend", {{"x", "L"}, {"y", "L"}}, "", ORIGIN_GENERATED);
  // Generated too, yet expected with its number: the origin alone does not select the name made
  // from the type.
  FUNCTION head = numbered(p.function("head", {{"x", "L"}}, "NAT", ORIGIN_GENERATED), 5);
  p.finish();
  const std::pair<FUNCTION, const char *> cases[] = {
      {max, "MOLVEN_FUNCTION_MAX_12"},
      {plus, "MOLVEN_FUNCTION_FUNC_7"},
      {named, "my_f"},
      {guarded, "MOLVEN_FUNCTION_G_3"}, // external with a guarantee
      {length, "MOLVEN_LENGTH_L"},
      {add, "MOLVEN_FUNC_PLUS_L"},
      {sub, "MOLVEN_FUNC_MINUS_L"}, // distinct from "+"
      {power, "MOLVEN_FUNC_STAR_STAR_L"},
      {member, "MOLVEN_MEMBER_L"}, // owner: the second parameter's type
      {revappend, "KDR_REVAPPEND_MOLVEN_TYPE_L"},
      {head, "MOLVEN_FUNCTION_HEAD_5"},
  };
  // The case is captured in a lambda because c_text takes the writer to run and returns what it
  // wrote; NAME is streamed to tell which row failed.
  for (auto [f, name] : cases) EXPECT_EQ(c_text([f](GENERATOR &g) { WRITE_FUNCTION_C_NAME(g, f); }), name) << name;
  EXPECT_FALSE(IS_EXTERNAL_WITH_GUARANTEES(named));
  EXPECT_TRUE(IS_EXTERNAL_WITH_GUARANTEES(guarded));
}

TEST(Identifiers, TypesAndTheirOperations) {
  PROGRAM p;
  TYPE point = p.type("Point", {{"P", {{"x", "INT"}, {"y", "INT"}}}});
  TYPE own = p.type("Own", {{"O"}});
  // A user-written "string" on Own. Once it is listed in TYPE_FUNCTIONS below, the string function
  // of the type is this one, named by its number 9, where Point gets the default
  // MOLVEN_STRING_POINT.
  FUNCTION string = numbered(p.function("string", {{"o", "Own"}}, "STRING"), 9);
  FUNCTION less = p.function("<", {{"a", "Own"}, {"b", "Own"}}, "BOOL");
  less->BINDING->ORIGIN = ORIGIN_GENERATED;
  less->BINDING->IMPLEMENTED_BY = "own_less";
  p.finish();
  // The lists are filled by hand, and the writers for Own are expected to find "string" and "<"
  // through them. Point has no such entries and shows the default names beside them.
  own->BINDING->TYPE_FUNCTIONS = xFUNCTION_LIST_CONS(string, xFUNCTION_LIST_NIL());
  own->BINDING->WITH_FUNCTIONS = xFUNCTION_LIST_CONS(less, xFUNCTION_LIST_NIL());
  // Replaces the whole comparison name: own_cmp, not MOLVEN_CMP_OWN.
  own->BINDING->COMPARED_BY = "own_cmp";
  TYPE nat = p.predefined("NAT");
  VARIABLE x = field(constructor(point, 1), 1);
  // The lambdas all have different types, so std::function gives the table one element type. They
  // capture by reference, which holds because the table is used up before the test returns.
  const std::pair<std::function<void(GENERATOR &)>, const char *> cases[] = {
      {[&](GENERATOR &g) { WRITE_TYPE_C_NAME(g, point); }, "MOLVEN_TYPE_POINT"},
      {[&](GENERATOR &g) { WRITE_TYPE_C_NAME(g, nat); }, "ADT_NAT"},
      {[&](GENERATOR &g) { WRITE_CMP_NAME(g, point); }, "MOLVEN_CMP_POINT"},
      {[&](GENERATOR &g) { WRITE_CMP_NAME(g, own); }, "own_cmp"},
      {[&](GENERATOR &g) { WRITE_PRINT_NAME(g, point); }, "MOLVEN_PRINT_POINT"},
      {[&](GENERATOR &g) { WRITE_ITERATE_FIRST_NAME(g, point); }, "MOLVEN_ITERATE_FIRST_POINT"},
      {[&](GENERATOR &g) { WRITE_ITERATE_NEXT_NAME(g, nat); }, "ADT_NEXT_NAT"},
      {[&](GENERATOR &g) { WRITE_COMPARISON_OPERATOR_NAME(g, point, "=="); }, "MOLVEN_EQ_POINT"},
      {[&](GENERATOR &g) { WRITE_COMPARISON_OPERATOR_NAME(g, nat, "<>"); }, "ADT_DF_NAT"},
      {[&](GENERATOR &g) { WRITE_COMPARISON_OPERATOR_NAME(g, own, "<"); }, "own_less"},
      {[&](GENERATOR &g) { WRITE_STRING_FUNCTION_NAME(g, nat); }, "ADT_TO_STRING_NAT"},
      {[&](GENERATOR &g) { WRITE_STRING_FUNCTION_NAME(g, point); }, "MOLVEN_STRING_POINT"},
      {[&](GENERATOR &g) { WRITE_STRING_FUNCTION_NAME(g, own); }, "MOLVEN_FUNCTION_STRING_9"},
      {[&](GENERATOR &g) { WRITE_SELECTOR_NAME(g, point, x); }, "MOLVEN_GET_MOLVEN_TYPE_POINT__X"},
      {[&](GENERATOR &g) { WRITE_UPDATER_NAME(g, point, x); }, "MOLVEN_UPDATE_MOLVEN_TYPE_POINT__X"},
      {[&](GENERATOR &g) { WRITE_TYPE_WITH_LOCATION(g, point); }, "Point [m.kdr:10]"},
      {[&](GENERATOR &g) { WRITE_TYPE_WITH_LOCATION(g, nat); }, "NAT [keldar_predefined.kdr:0]"},
  };
  for (const auto &[write, name] : cases) EXPECT_EQ(c_text(write), name);
}

TEST(Identifiers, ConstructorsTheirSelectorsTestsAndTags) {
  PROGRAM p;
  // The two constructors "C" overload one name, and their fields "x" and "X" become equal in upper
  // case. Selectors for these need the position of the constructor, C__2__X and C__3__X, while "y"
  // occurs in one "C" only and stays C__Y.
  TYPE t = p.type("T", {{"A"}, {"C", {{"x", "NAT"}, {"y", "NAT"}}}, {"C", {{"X", "BOOL"}}}, {"+", {{"z", "T"}}}});
  p.finish();
  FUNCTION c2 = constructor(t, 2), c3 = constructor(t, 3), plus = constructor(t, 4);
  // Set so that the FUNC_44 expected below is fixed here; the numbers 101 and 102 of the two "C"
  // are not set in this test.
  plus->BINDING->NUMBER = 44;
  // Built by hand as a predefined constructor without parameters. Its C name ends in the type,
  // ADT_ZERO_NAT, but the match name is expected without that ending: MOLVEN_MATCH_ADT_ZERO.
  FUNCTION zero = xFUNCTION(MAKE_SPELLING("0", 0), xFUNCTION_BINDING(xVARIABLE_LIST_NIL(), ABSENT_TYPE(),
                                                                      xEVENT_LIST_NIL(), xGUARANTEE_LIST_NIL(),
                                                                      xGUARANTEE_LIST_NIL(), xI_NULL(0), true,
                                                                      ORIGIN_PREDEFINED, xPRAGMA_LIST_NIL(), false,
                                                                      "ADT_ZERO_NAT", 0, 0, nullptr));
  const std::pair<std::function<void(GENERATOR &)>, const char *> cases[] = {
      {[&](GENERATOR &g) { WRITE_CONSTRUCTOR_SELECTOR_NAME(g, c2, field(c2, 1)); },
       "MOLVEN_GET_MOLVEN_TYPE_T__C__2__X"},
      {[&](GENERATOR &g) { WRITE_CONSTRUCTOR_SELECTOR_NAME(g, c3, field(c3, 1)); },
       "MOLVEN_GET_MOLVEN_TYPE_T__C__3__X"},
      {[&](GENERATOR &g) { WRITE_CONSTRUCTOR_SELECTOR_NAME(g, c2, field(c2, 2)); }, "MOLVEN_GET_MOLVEN_TYPE_T__C__Y"},
      {[&](GENERATOR &g) { WRITE_CONSTRUCTOR_SELECTOR_NAME(g, plus, field(plus, 1)); },
       "MOLVEN_GET_MOLVEN_TYPE_T__FUNC_44__Z"},
      {[&](GENERATOR &g) { WRITE_FUNCTION_C_NAME(g, c2); }, "MOLVEN_FUNCTION_C_101"},
      {[&](GENERATOR &g) { WRITE_MATCH_NAME(g, c2); }, "MOLVEN_MATCH_MOLVEN_FUNCTION_C_101"},
      {[&](GENERATOR &g) { WRITE_MATCH_NAME(g, zero); }, "MOLVEN_MATCH_ADT_ZERO"},
      {[&](GENERATOR &g) { WRITE_ENUMERATION_VALUE_NAME(g, c3); }, "MOLVEN_ENUMVAL_MOLVEN_FUNCTION_C_102"},
      {[&](GENERATOR &g) { WRITE_FUNCTION_NAME(g, plus); }, "+"},
      {[&](GENERATOR &g) { WRITE_FUNCTION_NAME_LENGTH(g, c2, 6); }, "7"},
  };
  // The length row adds its last argument to the length of the name: "C" has 1 character, and 1 +
  // 6 gives 7.
  for (const auto &[write, name] : cases) EXPECT_EQ(c_text(write), name);
}

TEST(Identifiers, VariablesEventsLoopsAndCaseConstructs) {
  PROGRAM p;
  // Two spellings that differ in case only: both must give MOLVEN_VAR_MYVAR, since names of
  // variables ignore case and carry no number to separate them.
  VARIABLE mixed = p.variable("myVar", "NAT"), upper = p.variable("MYVAR", "NAT");
  p.finish();
  // The 4 here and the 2 of the loop below are the numbers that end their C names, E_4 and L_2.
  EVENT e = xEVENT(MAKE_SPELLING("e", 0), xEVENT_BINDING(nullptr, 4, nullptr, nullptr));
  LOOP l = xLOOP(MAKE_SPELLING("l", 0), xLOOP_BINDING(2, nullptr, nullptr));
  // Names of "case" constructs come from the line, 120. Variable 0 adds nothing to it and variable
  // 1 adds _1; CASE_NAME (at, 2) puts __2 after the line, so that variable 1 there is 120__2_1.
  const SOURCE_LOCATION at = MAKE_LOCATION(USER_FILE_INDEX, 120);
  const std::pair<std::function<void(GENERATOR &)>, const char *> cases[] = {
      {[&](GENERATOR &g) { WRITE_VARIABLE_C_NAME(g, mixed); }, "MOLVEN_VAR_MYVAR"},
      {[&](GENERATOR &g) { WRITE_VARIABLE_C_NAME(g, upper); }, "MOLVEN_VAR_MYVAR"},
      {[&](GENERATOR &g) { WRITE_IN_PARAMETER_NAME(g, mixed); }, "MOLVEN_IN_MYVAR"},
      {[&](GENERATOR &g) { WRITE_EVENT_C_NAME(g, e); }, "MOLVEN_EVENT_E_4"},
      {[&](GENERATOR &g) { WRITE_BREAK_LABEL(g, l); }, "MOLVEN_BREAK_L_2"},
      {[&](GENERATOR &g) { WRITE_CASE_LABEL(g, at); }, "MOLVEN_CASE_LABEL_120"},
      {[&](GENERATOR &g) { WRITE_CASE_VARIABLE_NAME(g, at, 0); }, "MOLVEN_CASEVAR_120"},
      {[&](GENERATOR &g) { WRITE_CASE_VARIABLE_NAME(g, at, 1); }, "MOLVEN_CASEVAR_120_1"},
      {[&](GENERATOR &g) { WRITE_CASE_BOUND_VARIABLE_NAME(g, at, mixed); }, "MOLVEN_CASEVAR_120_MYVAR"},
      {[&](GENERATOR &g) { WRITE_CASE_LABEL(g, CASE_NAME(at, 2)); }, "MOLVEN_CASE_LABEL_120__2"},
      {[&](GENERATOR &g) { WRITE_CASE_VARIABLE_NAME(g, CASE_NAME(at, 2), 1); }, "MOLVEN_CASEVAR_120__2_1"},
      {[&](GENERATOR &g) { WRITE_RESULT_NAME(g); }, "MOLVEN_RETURN"},
  };
  for (const auto &[write, name] : cases) EXPECT_EQ(c_text(write), name);
}

// Names keep their Latin-1 letters (only a-z change case); in C names each
// byte outside ASCII is "x" and two hexadecimal digits, printed names keep
// the byte (a C escape).
TEST(Identifiers, LettersOutsideAsciiAreSpelledInAscii) {
  PROGRAM p;
  TYPE t = p.type("\xe9t\xe9", {{"k\xe9", {{"\xff", "NAT"}}}});
  // The bytes e9 and c9 are the small and capital form of one letter. As case changes for a-z
  // only, the two variables keep different C names, CAFxe9 and CAFxc9, unlike myVar and MYVAR
  // above.
  VARIABLE lower = p.variable("caf\xe9", "NAT"), upper = p.variable("CAF\xc9", "NAT");
  FUNCTION cafe = numbered(p.function("caf\xe9", {}, "NAT"), 8);
  // The first byte decides: this name falls back to FUNC_9 although it contains a "t", whereas
  // "caf\xe9" starts with an ASCII letter and is kept. The type of the same spelling and the event
  // below have a fixed prefix and keep their bytes as xe9.
  FUNCTION ete = numbered(p.function("\xe9t\xe9", {}, "NAT"), 9);
  p.finish();
  FUNCTION k = constructor(t, 1);
  // The literal is split because a hexadecimal escape takes every hexadecimal digit that follows:
  // unsplit, the "c" would become part of it.
  EVENT e = xEVENT(MAKE_SPELLING("\xe9" "chec", 0), xEVENT_BINDING(nullptr, 3, nullptr, nullptr));
  const std::pair<std::function<void(GENERATOR &)>, const char *> cases[] = {
      {[&](GENERATOR &g) { WRITE_VARIABLE_C_NAME(g, lower); }, "MOLVEN_VAR_CAFxe9"},
      {[&](GENERATOR &g) { WRITE_VARIABLE_C_NAME(g, upper); }, "MOLVEN_VAR_CAFxc9"},
      {[&](GENERATOR &g) { WRITE_TYPE_C_NAME(g, t); }, "MOLVEN_TYPE_xe9Txe9"},
      {[&](GENERATOR &g) { WRITE_SELECTOR_NAME(g, t, field(k, 1)); }, "MOLVEN_GET_MOLVEN_TYPE_xe9Txe9__xff"},
      {[&](GENERATOR &g) { WRITE_CONSTRUCTOR_SELECTOR_NAME(g, k, field(k, 1)); },
       "MOLVEN_GET_MOLVEN_TYPE_xe9Txe9__Kxe9__xff"},
      {[&](GENERATOR &g) { WRITE_FUNCTION_C_NAME(g, cafe); }, "MOLVEN_FUNCTION_CAFxe9_8"},
      {[&](GENERATOR &g) { WRITE_FUNCTION_C_NAME(g, ete); }, "MOLVEN_FUNCTION_FUNC_9"}, // no ASCII letter first
      {[&](GENERATOR &g) { WRITE_EVENT_C_NAME(g, e); }, "MOLVEN_EVENT_xe9CHEC_3"},
      {[&](GENERATOR &g) { WRITE_FUNCTION_NAME(g, cafe); }, "CAF\\351"},
      {[&](GENERATOR &g) { WRITE_SPELLING_UPPER_TEXT(g, e->NAME); }, "\\351CHEC"},
      {[&](GENERATOR &g) { WRITE_FUNCTION_NAME_LENGTH(g, cafe, 0); }, "4"},
  };
  // In printed names the byte e9 is the octal escape \351 (3 * 64 + 5 * 8 + 1 = 233). The length
  // counts it as one character, so "caf\xe9" has 4 and not the 7 characters of its escaped text.
  for (const auto &[write, name] : cases) EXPECT_EQ(c_text(write), name);
}

} // namespace
} // namespace codegen_test
