// The KELDAR notation printer on hand-made trees: exact texts of values,
// patterns, arguments, declarations and profiles, the depth budget and its
// "...", and the parentheses chosen by the kind of an operand.
#include <unistd.h>

#include <csignal>

#include <gtest/gtest.h>

#include "notation/tests/notation_test_support.h"

namespace {

using namespace notation_test;

// Builds small trees by hand, prints them through the SHOW_ routines and compares the text
// character by character, so a changed blank or bracket fails a test. In most tests a lambda
// passed to shown() does the printing, and the numeric argument is the depth budget: going down
// into a nested part costs a level, and a part reached at 0 becomes "...". Most table rows use a
// budget of 5, deep enough that no row is cut and the layout alone is tested. The tests at the end
// cover the impossible inputs and plain string output.
class NotationPrinter : public ::testing::Test {
protected:
  // Google Test builds a fresh fixture and calls this before each TEST_F, so the call is repeated
  // and must tolerate that.
  void SetUp() override { open_tables_once(); }
};

// ------------------------------------------------------------ values

TEST_F(NotationPrinter, DepthBudgetCutsNestedCallsOff) {
  VALUE v = call("F", call("G", call("H", call("I", call("J", call("K", nat("1")))))));
  EXPECT_EQ(shown([&] { SHOW_VALUE(v, UNLIMITED_DEPTH); }), "F (G (H (I (J (K (1))))))");
  EXPECT_EQ(shown([&] { SHOW_VALUE(v, 5); }), "F (G (H (I (J (...)))))");
  EXPECT_EQ(shown([&] { SHOW_VALUE(v, 1); }), "F (...)");
}

TEST_F(NotationPrinter, ZeroBudgetKeepsTheParentheses) {
  // A coercion needs parentheses as an operand and a plain variable use does not. The pair shows
  // that the kind of the node decides on parentheses even when the budget is spent: "(...)"
  // against "...".
  VALUE coercion = xV_COERCION(use("X"), type("NAT"), ANY_TYPE(), 0);
  EXPECT_EQ(shown([&] { SHOW_VALUE(coercion, 0); }), "...");
  EXPECT_EQ(shown([&] { SHOW_VALUE_OPERAND(coercion, 0); }), "(...)");
  EXPECT_EQ(shown([&] { SHOW_VALUE_OPERAND(use("X"), 0); }), "...");
  EXPECT_EQ(shown([&] { SHOW_PATTERN(any(type("NAT")), 0); }), "...");
  EXPECT_EQ(shown([&] { SHOW_PATTERN_OPERAND(any(type("NAT")), 0); }), "(...)");
  // An operand at the last level: its own text, its parts cut off.
  EXPECT_EQ(shown([&] { SHOW_VALUE(infix(infix(use("A"), "+", use("B")), "*", use("C")), 1); }),
            "(...) * ...");
}

TEST_F(NotationPrinter, OperandsOfInfixCalls) {
  // Nested infix calls get parentheses on either side whatever the operators are. No precedence is
  // applied, so B * C is wrapped under + just as A + B is under *.
  VALUE a = use("A"), b = use("B"), c = use("C");
  EXPECT_EQ(shown([&] { SHOW_VALUE(infix(a, "+", infix(b, "*", c)), 5); }), "A + (B * C)");
  EXPECT_EQ(shown([&] { SHOW_VALUE(infix(infix(a, "+", b), "*", c), 5); }), "(A + B) * C");
  // A prefix call is bare unless it has actual events.
  JUNCTION_LIST e = junctions({JUNCTION(ABSENT_EVENT(), event("E"))});
  // G carries an actual event and F does not, so in the sum below G is wrapped and F (A) stays
  // bare.
  VALUE g = call("G", arguments({positional(b)}), e);
  EXPECT_EQ(shown([&] { SHOW_VALUE(infix(call("F", a), "+", g), 5); }), "F (A) + (G [E] (B))");
  // Actual events of an infix operator follow it without a blank.
  VALUE with_events =
      infix(a, "==", b, junctions({JUNCTION(PRESENT_EVENT(event("E1")), event("E2"))}));
  EXPECT_EQ(shown([&] { SHOW_VALUE(with_events, 5); }), "A ==[E1 -> E2] B");
  // Simple operands stay bare, the others get parentheses.
  VALUE list = xV_LIST(values({nat("1"), nat("2")}), nullptr, nullptr, nullptr, ANY_TYPE(), 0);
  VALUE field = xV_FIELD(use("R"), ABSENT_EVENT(), variable("X"), ANY_TYPE(), 0);
  // An indexed array is the one operand of these four that gets parentheses; the list, the field
  // and result stay bare.
  VALUE array = xV_ARRAY(use("T"), nat("0"), ANY_TYPE(), 0);
  VALUE result = xV_RESULT(ANY_TYPE(), 0);
  EXPECT_EQ(shown([&] { SHOW_VALUE(infix(list, "&", field), 5); }), "{1, 2} & R.X");
  EXPECT_EQ(shown([&] { SHOW_VALUE(infix(array, "<", result), 5); }), "(T [0]) < result");
}

TEST_F(NotationPrinter, FieldsUpdatesArraysAndCoercions) {
  VALUE r = use("R");
  EVENT_OPTION e = PRESENT_EVENT(event("E"));
  ARGUMENT_LIST x_to_v = arguments({A_VALUE(PRESENT_VARIABLE(variable("X")), use("V"))});
  // Events change the spacing as well as the content: "R.X" without them, "R .[E] X" with them. In
  // the update rows the flag after the argument list adds the ellipsis, which stands alone as
  // "{...}" when the list is empty, without a leading comma.
  struct {
    VALUE value;
    const char *text;
  } cases[] = {
      {xV_FIELD(r, ABSENT_EVENT(), variable("X"), ANY_TYPE(), 0), "R.X"},
      {xV_FIELD(r, e, variable("X"), ANY_TYPE(), 0), "R .[E] X"},
      {xV_UPDATE(r, ABSENT_EVENT(), x_to_v, false, ANY_TYPE(), 0), "R.{X -> V}"},
      {xV_UPDATE(r, e, x_to_v, false, ANY_TYPE(), 0), "R .[E] {X -> V}"},
      {xV_UPDATE(r, ABSENT_EVENT(), x_to_v, true, ANY_TYPE(), 0), "R.{X -> V, ...}"},
      {xV_UPDATE(xV_COERCION(r, type("T"), ANY_TYPE(), 0), ABSENT_EVENT(), xARGUMENT_LIST_NIL(),
                 true, ANY_TYPE(), 0),
       "(R of T).{...}"},
      {xV_ARRAY(use("A"), infix(use("I"), "+", nat("1")), ANY_TYPE(), 0), "A [I + 1]"},
      {xV_COERCION(call("F", r), type("Nat"), ANY_TYPE(), 0), "F (R) of Nat"},
      {xV_LIST(xVALUE_LIST_NIL(), nullptr, nullptr, nullptr, ANY_TYPE(), 0), "{}"},
      {use(variable("P"), QUALIFIER_IN), "P.in"},
      {use(variable("P"), QUALIFIER_OUT), "P.out"},
      {xV_RESULT(ANY_TYPE(), 0), "result"},
  };
  // EXPECT_EQ does not stop the test, so a failing row still lets the later rows run.
  for (const auto &c : cases) EXPECT_EQ(shown([&] { SHOW_VALUE(c.value, 5); }), c.text);
}

TEST_F(NotationPrinter, Constants) {
  // Numbers keep their source spelling, so 0x1F is not turned into decimal and 1.5E3 is not
  // expanded. A sign is joined to its digits without a blank. The string row holds a percent sign
  // and escaped quotes, which must come out exactly as stored.
  struct {
    CONSTANT constant;
    const char *text;
  } cases[] = {
      {K_NATURAL(name("0x1F")), "0x1F"},
      {K_INTEGER(name("-"), name("5")), "-5"},
      {K_INTEGER(name("+"), name("5")), "+5"},
      {K_REAL(ABSENT_SPELLING(), name("1.5E3")), "1.5E3"},
      {K_REAL(PRESENT_SPELLING(name("-")), name("2.0")), "-2.0"},
      {K_CHARACTER("'\\n'"), "'\\n'"},
      {K_STRING("\" 100% \\\"sure\\\" \""), "\" 100% \\\"sure\\\" \""},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(shown([&] { SHOW_CONSTANT(c.constant); }), c.text);
    // Wrapped as a value, the constant must give the same text. A budget of 1 is enough because it
    // has no nested parts to descend into.
    EXPECT_EQ(shown([&] { SHOW_VALUE(xV_CONSTANT(c.constant, ANY_TYPE(), 0), 1); }), c.text);
  }
}

// ------------------------------------------------- calls and arguments

TEST_F(NotationPrinter, ArgumentsAndOffers) {
  // A bare pattern argument, used to show that its "?" depends on the caller's flag, while the
  // marks of the result arguments, "?X" and "!?X", do not.
  PATTERN p = bind(variable("P"));
  VARIABLE x = variable("X");
  ARGUMENT_LIST offers = arguments({positional(p), A_RESULT(ABSENT_VARIABLE(), x),
                                    A_VALUE_RESULT(ABSENT_VARIABLE(), x),
                                    A_VALUE(PRESENT_VARIABLE(variable("Y")), nat("1"))});
  // After the list come two adjacent flags, first the ellipsis and then the "?" before patterns.
  // Swapping them still compiles, so the calls below vary them separately.
  EXPECT_EQ(shown([&] { SHOW_ARGUMENT_LIST(offers, false, true, 5); }), "?P, ?X, !?X, Y -> 1");
  EXPECT_EQ(shown([&] { SHOW_ARGUMENT_LIST(offers, false, false, 5); }), "P, ?X, !?X, Y -> 1");
  EXPECT_EQ(shown([&] { SHOW_ARGUMENT_LIST(offers, true, true, 5); }),
            "?P, ?X, !?X, Y -> 1, ...");
  // With no arguments the ellipsis is the whole text, so no separator may come before it.
  EXPECT_EQ(shown([&] { SHOW_ARGUMENT_LIST(xARGUMENT_LIST_NIL(), true, false, 5); }), "...");
  EXPECT_EQ(shown([&] { SHOW_ARGUMENT_LIST(xARGUMENT_LIST_NIL(), false, false, 5); }), "");
  // A named pattern, and the budget passed on unchanged to each element.
  ARGUMENT named = A_PATTERN(PRESENT_VARIABLE(variable("Z")), any(type("BOOL")));
  // SHOW_ARGUMENT takes its flag and budget before the argument, unlike the list routine. The name
  // and arrow are written even at budget 0, where the pattern after them is cut.
  EXPECT_EQ(shown([&] { SHOW_ARGUMENT(true, 5, named); }), "Z -> ?any BOOL");
  EXPECT_EQ(shown([&] { SHOW_ARGUMENT(false, 0, named); }), "Z -> ...");
  // An infix operand: parentheses as needed, never "?".
  EXPECT_EQ(shown([&] { SHOW_INFIX_ARGUMENT(5, positional(any(type("BOOL")))); }),
            "(any BOOL)");
  // The "?" held back for infix operands is the one for patterns; a result argument keeps its own
  // mark.
  EXPECT_EQ(shown([&] { SHOW_INFIX_ARGUMENT(5, A_RESULT(ABSENT_VARIABLE(), x)); }), "?X");
}

TEST_F(NotationPrinter, CallShapes) {
  JUNCTION_LIST none = xJUNCTION_LIST_NIL();
  // One junction names a formal event and one does not, which gives "E1 -> F1" beside a plain
  // "F2".
  JUNCTION_LIST two = junctions({JUNCTION(PRESENT_EVENT(event("E1")), event("F1")),
                                 JUNCTION(ABSENT_EVENT(), event("F2"))});
  ARGUMENT_LIST one = arguments({positional(use("X"))});
  // The two flags after the junctions ask for an ellipsis among the events and among the
  // arguments, in that order. The argument ellipsis opens parentheses even on an empty list, "F
  // (...)". The event ellipsis is dropped when there are no events, so it adds nothing to "F (X,
  // ...)".
  struct {
    VALUE value;
    const char *text;
  } cases[] = {
      {call("F", xARGUMENT_LIST_NIL()), "F"},
      {call("F", xARGUMENT_LIST_NIL(), none, false, true), "F (...)"},
      {call("F", xARGUMENT_LIST_NIL(), none, true, false), "F"},
      {call("F", one, none, true, true), "F (X, ...)"},
      {call("F", one, two), "F [E1 -> F1, F2] (X)"},
      {call("F", xARGUMENT_LIST_NIL(), two, true, false), "F [E1 -> F1, F2, ...]"},
      {call("Cons", one), "Cons (X)"},
  };
  for (const auto &c : cases) EXPECT_EQ(shown([&] { SHOW_VALUE(c.value, 5); }), c.text);
}

// --------------------------------------------------------------- patterns

TEST_F(NotationPrinter, Patterns) {
  VARIABLE x = variable("x");
  PATTERN cons = pattern_call("CONS", arguments({positional(bind(x)), positional(any())}));
  // The final true makes this an infix pattern, printed between its operands. Under a coercion it
  // yields two layers of parentheses: one around the whole pair as the operand of "of", one around
  // the typed "any NAT" as the operand of "::".
  PATTERN pair = pattern_call("::", arguments({positional(any(type("NAT"))), positional(bind(x))}),
                              true);
  VALUE positive = infix(use(x), ">", nat("0"));
  // Whether "any" is wrapped depends on its type: an untyped one stays bare in "x as any where x >
  // 0", while a typed one becomes "x as (any NAT)". A prefix call such as CONS stays bare after
  // "as".
  struct {
    PATTERN pattern;
    const char *text;
  } cases[] = {
      {any(), "any"},
      {any(type("Nat")), "any Nat"},
      {xD_CONSTANT(K_INTEGER(name("-"), name("1")), ANY_TYPE(), 0), "-1"},
      {bind(x), "x"},
      {xD_AS(x, cons, ANY_TYPE(), 0), "x as CONS (x, any)"},
      {xD_AS(x, any(type("NAT")), ANY_TYPE(), 0), "x as (any NAT)"},
      {xD_COERCION(bind(x), type("NAT"), ANY_TYPE(), 0), "x of NAT"},
      {xD_COERCION(pair, type("T"), ANY_TYPE(), 0), "((any NAT) :: x) of T"},
      {xD_CONDITION(xD_AS(x, any(), ANY_TYPE(), 0), positive, ANY_TYPE(), 0),
       "x as any where x > 0"},
      {xD_LIST(xPATTERN_LIST_CONS(bind(x), xPATTERN_LIST_CONS(any(), xPATTERN_LIST_NIL())),
               nullptr, nullptr, ANY_TYPE(), 0),
       "{x, any}"},
      {pattern_call("NIL", xARGUMENT_LIST_NIL()), "NIL"},
  };
  for (const auto &c : cases) EXPECT_EQ(shown([&] { SHOW_PATTERN(c.pattern, 5); }), c.text);
  // A condition inside an operand is parenthesised as a whole.
  EXPECT_EQ(shown([&] {
              SHOW_PATTERN_OPERAND(xD_CONDITION(bind(x), positive, ANY_TYPE(), 0), 5);
            }),
            "(x where x > 0)");
  // The budget: a pattern call passes it to SHOW_CALL undecreased.
  EXPECT_EQ(shown([&] { SHOW_PATTERN(cons, 1); }), "CONS (..., ...)");
  // Here "as" uses up the single level, so the call reaches 0 and even its name is lost. The
  // variable x is not subject to the budget.
  EXPECT_EQ(shown([&] { SHOW_PATTERN(xD_AS(x, cons, ANY_TYPE(), 0), 1); }), "x as ...");
}

// ------------------------------------------------- variables and types

TEST_F(NotationPrinter, Modes) {
  // The flag selects between the declaration wording and the shorter profile wording, which drops
  // "var" and leaves plain input unmarked. Non-empty texts end in a blank so that a name or type
  // can follow directly; the empty ones must not leave a stray blank.
  struct {
    MODE mode;
    const char *declaration;
    const char *profile;
  } cases[] = {
      {MODE_VAR, "", ""},
      {MODE_IN, "", ""},
      {MODE_IN_VAR, "in var ", ""},
      {MODE_OUT, "out ", "out "},
      {MODE_OUT_VAR, "out var ", "out "},
      {MODE_IN_OUT, "in out ", "in out "},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(shown([&] { SHOW_MODE(c.mode, true); }), c.declaration);
    EXPECT_EQ(shown([&] { SHOW_MODE(c.mode, false); }), c.profile);
  }
}

TEST_F(NotationPrinter, VariableLists) {
  // x and y agree in mode and type, so as neighbours they share one mode and one type. Putting z
  // between them breaks the run, and both are then written in full.
  VARIABLE x = variable("X", MODE_IN_VAR, type("NAT"));
  VARIABLE y = variable("y", MODE_IN_VAR, type("nat")); // same type up to letter case
  VARIABLE z = variable("Z", MODE_OUT, type("BOOL"));
  // The type is written once, as the last variable names it.
  EXPECT_EQ(shown([&] { SHOW_VARIABLE_LIST(variables({x, y}), true); }), "in var X, y: nat");
  EXPECT_EQ(shown([&] { SHOW_VARIABLE_LIST(variables({x}), true); }), "in var X: NAT");
  // This variable takes the helper's default mode and type; the type prints as NAT and the mode
  // prints nothing.
  EXPECT_EQ(shown([&] { SHOW_VARIABLE_LIST(variables({variable("X")}), true); }), "X: NAT");
  EXPECT_EQ(shown([&] { SHOW_VARIABLE_LIST(variables({x, z, y}), true); }),
            "in var X: NAT, out Z: BOOL, in var y: nat");
  // Without declarations the list shrinks to bare names, losing modes as well as types.
  EXPECT_EQ(shown([&] { SHOW_VARIABLE_LIST(variables({x, z, y}), false); }), "X, Z, y");
  EXPECT_EQ(shown([&] { SHOW_VARIABLE_LIST(xVARIABLE_LIST_NIL(), true); }), "");
  // The two flags are independent: the first controls the mode, the second the type.
  EXPECT_EQ(shown([&] { SHOW_VARIABLE_DECLARATION(z, false, true); }), "Z: BOOL");
  EXPECT_EQ(shown([&] { SHOW_VARIABLE_DECLARATION(z, true, false); }), "out Z");
}

TEST_F(NotationPrinter, TypeSets) {
  EXPECT_EQ(shown([&] { SHOW_TYPES(VOID_TYPE()); }), "no-result");
  EXPECT_EQ(shown([&] { SHOW_TYPES(ANY_TYPE()); }), "any");
  EXPECT_EQ(shown([&] { SHOW_TYPES(SOME_TYPES(types({type("NAT"), type("Int")}))); }), "NAT|Int");
  // An empty set of types prints nothing at all, so it differs from both "any" and "no-result".
  EXPECT_EQ(shown([&] { SHOW_TYPES(SOME_TYPES(xTYPE_LIST_NIL())); }), "");
  EXPECT_EQ(shown([&] { SHOW_TYPE_LIST(types({type("A"), type("B"), type("C")}), ", "); }),
            "A, B, C");
}

// ------------------------------------------------------------- profiles

TEST_F(NotationPrinter, FunctionHeaders) {
  // The flag decides whether the formal names appear. Modes use the profile wording either way, so
  // X has no mark and Y shows "out" without "var".
  FUNCTION f = declared("F",
                        variables({variable("X", MODE_IN_VAR, type("NAT")),
                                   variable("Y", MODE_OUT_VAR, type("BOOL"))}),
                        type("INT"));
  EXPECT_EQ(shown([&] { SHOW_FUNCTION_HEADER(f, false); }), "F (NAT, out BOOL) : INT");
  EXPECT_EQ(shown([&] { SHOW_FUNCTION_HEADER(f, true); }), "F (X : NAT, out Y : BOOL) : INT");
  EVENT_LIST events = xEVENT_LIST_CONS(event("E", "Exit"),
                                       xEVENT_LIST_CONS(event("G", "Ch"), xEVENT_LIST_NIL()));
  // A null result type is printed as "no-result". Events follow the same flag as variables: name
  // and channel when it is true, channel alone when it is false.
  FUNCTION p = declared("p", variables({variable("Z", MODE_IN_OUT, type("T"))}), nullptr, events);
  EXPECT_EQ(shown([&] { SHOW_FUNCTION_HEADER(p, true); }),
            "p [E : Exit, G : Ch] (in out Z : T) : no-result");
  EXPECT_EQ(shown([&] { SHOW_FUNCTION_HEADER(p, false); }), "p [Exit, Ch] (in out T) : no-result");
  // With neither events nor variables, both pairs of brackets disappear.
  FUNCTION constant = declared("zero", xVARIABLE_LIST_NIL(), type("NAT"));
  EXPECT_EQ(shown([&] { SHOW_FUNCTION_HEADER(constant, true); }), "zero : NAT");
}

TEST_F(NotationPrinter, FunctionLocations) {
  // The first number of a location selects the file and the second is the line: file 1 prints as
  // m.kdr and file 0 as the predefined one.
  FUNCTION f = declared("F", variables({variable("X")}), type("NAT"), xEVENT_LIST_NIL(),
                        MAKE_LOCATION(1, 12));
  FUNCTION g = declared("G", xVARIABLE_LIST_NIL(), nullptr, xEVENT_LIST_NIL(), MAKE_LOCATION(0, 7));
  FUNCTION_LIST l = xFUNCTION_LIST_CONS(f, xFUNCTION_LIST_CONS(g, xFUNCTION_LIST_NIL()));
  // Entries start with a tab and are separated by a newline, with none after the last; an empty
  // list therefore gives empty text.
  EXPECT_EQ(shown([&] { SHOW_FUNCTION_LOCATIONS(l, true); }),
            "\tF (X : NAT) : NAT at m.kdr:12\n\tG : no-result at keldar_predefined.kdr:7");
  EXPECT_EQ(shown([&] { SHOW_FUNCTION_LOCATIONS(xFUNCTION_LIST_NIL(), true); }), "");
}

TEST_F(NotationPrinter, CallProfiles) {
  FUNCTION f = function("F");
  TYPE nat_type = type("NAT");
  // Two possible types on one constant, to show that a profile lists them all as "NAT|INT" in
  // place of the value 1.
  VALUE typed = xV_CONSTANT(K_NATURAL(name("1")), SOME_TYPES(types({nat_type, type("INT")})), 0);
  PATTERN untyped = any();
  // A profile describes the actuals by type. The names R and S do not appear, but the formal names
  // Q and P do. The mode comes from the kind of argument, so S prints as "in out" although it was
  // declared MODE_IN.
  ARGUMENT_LIST a = arguments({positional(typed), A_RESULT(ABSENT_VARIABLE(), variable("R")),
                               A_VALUE_RESULT(PRESENT_VARIABLE(variable("Q")),
                                              variable("S", MODE_IN, type("BOOL"))),
                               A_PATTERN(PRESENT_VARIABLE(variable("P")), untyped)});
  // Events are shown by channel: C1 alone where no formal event is given, "E : C2" where one is.
  JUNCTION_LIST j = junctions({JUNCTION(ABSENT_EVENT(), event("E1", "C1")),
                               JUNCTION(PRESENT_EVENT(event("E")), event("E2", "C2"))});
  TYPE_SET bool_result = SOME_TYPES(types({type("BOOL")}));
  EXPECT_EQ(shown([&] { SHOW_CALL_PROFILE(f, j, a, false, false, bool_result); }),
            "F [C1, E : C2] (NAT|INT, out NAT, in out Q : BOOL, P : any) : BOOL");
  EXPECT_EQ(shown([&] { SHOW_CALL_PROFILE(f, j, a, true, true, VOID_TYPE()); }),
            "F [C1, E : C2, ...] (NAT|INT, out NAT, in out Q : BOOL, P : any, ...) : no-result");
  // An empty list with its ellipsis: the brackets appear here, unlike in a
  // value call.
  JUNCTION_LIST none = xJUNCTION_LIST_NIL();
  ARGUMENT_LIST nothing = xARGUMENT_LIST_NIL();
  EXPECT_EQ(shown([&] { SHOW_CALL_PROFILE(f, none, nothing, true, true, ANY_TYPE()); }),
            "F [...] (...) : any");
  EXPECT_EQ(shown([&] { SHOW_CALL_PROFILE(f, none, nothing, false, false, ANY_TYPE()); }),
            "F : any");
  // The same empty call with the same event ellipsis, printed as a value, leaves the brackets out.
  EXPECT_EQ(shown([&] { SHOW_VALUE(call("F", nothing, none, true, false), 5); }), "F");
}

// ------------------------------------------------------- failures

TEST_F(NotationPrinter, DepthDecrease) {
  // The unlimited budget must not count down, or a deep enough tree would be cut off after all.
  EXPECT_EQ(DECREMENT_DEPTH(UNLIMITED_DEPTH), UNLIMITED_DEPTH);
  EXPECT_EQ(DECREMENT_DEPTH(5), 4u);
  EXPECT_EQ(DECREMENT_DEPTH(1), 0u);
}

TEST_F(NotationPrinter, ImpossibleCasesRaiseUnexpected) {
  // Zero has no level left to give, so callers have to test for it before decreasing.
  expect_unexpected("notation_printer", [] { DECREMENT_DEPTH(0); });
  expect_unexpected("notation_printer", [] {
    // This lambda prints without going through shown(), so it sets the output stream itself.
    SHOW_STREAM = stdout;
    // The first flag marks the call as infix, yet it has a single argument, so there is no right
    // operand to print.
    VALUE lonely = xV_CALL(function("+"), xJUNCTION_LIST_NIL(), arguments({positional(nat("1"))}),
                           true, false, false, false, false, ANY_TYPE(), 0);
    SHOW_VALUE(lonely, 5);
  });
}

// A plain TEST, so the fixture's SetUp does not run and the tables are not opened for it.
TEST(ShowString, WritesTheTextUninterpreted) {
  SHOW_TO_STDOUT();
  testing::internal::CaptureStdout();
  // If the text were used as a printf format, %s and %d would read arguments that were never
  // passed.
  SHOW_STRING("100% %s %d\n");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "100% %s %d\n");
}

} // namespace
