// The explanations after type errors on hand-made trees: the exact text of
// each, the ordinal suffixes, the branch lists of parallel conflicts and the
// missing patterns cut after five.
#include <unistd.h>

#include <csignal>
#include <string>

#include <gtest/gtest.h>

#include "notation/explanations.h"
#include "notation/tests/notation_test_support.h"

namespace {

using namespace notation_test;

// Compares the explanation texts with literals, character by character, line breaks and tabs
// included. The tests build small trees with the support helpers, call an EXPLAIN_ function inside
// a lambda given to shown, and compare what shown returns. Two tests work differently: the ordinal
// test compares returned strings directly, and the last test expects impossible arguments to raise
// an event. Variants within a test change one thing at a time, such as an ellipsis, a count or a
// missing part, so that singular and plural wording and dropped sentences are both covered.
class Explanations : public ::testing::Test {
protected:
  // GoogleTest builds a new fixture and calls this before each test, so the call is repeated for
  // every TEST_F of the class.
  void SetUp() override { open_tables_once(); }
};

// The candidate types of a value or pattern whose type is not settled. The order given here is the
// order printed: NAT then INT appears as "NAT|INT".
TYPE_SET some(std::initializer_list<TYPE> elements) { return SOME_TYPES(types(elements)); }

// A type with its own binding, for the !nopointer cycle and the field
// owners.
TYPE type_in_component(const char *text, uint32_t component, SOURCE_LOCATION location) {
  // Only the component varies between calls; the remaining binding fields are fixed values. The
  // location goes into the name, and that is where the "at file:line" part of the cycle
  // explanation comes from.
  TYPE_BINDING b = xTYPE_BINDING(SCHEME_GENERAL(), xFUNCTION_LIST_NIL(), xFUNCTION_LIST_NIL(),
                                 xFUNCTION_LIST_NIL(), xPRAGMA_LIST_LIST_NIL(), false, false,
                                 ORIGIN_USER_DEFINED, xPRAGMA_LIST_NIL(), false, "", "", "", "", "",
                                 false, REPRESENTATION_DEFAULT(), xTYPE_LIST_NIL(), 0, 0, component,
                                 false, false, false, false, KIND_ORDINARY);
  return xTYPE(name(text, location), b);
}

FUNCTION_LIST functions(std::initializer_list<FUNCTION> elements) {
  // Elements keep the order of the braces, so functions({g, f}) lists g first in the expected
  // texts.
  return list_of(xFUNCTION_LIST_NIL, xFUNCTION_LIST_CONS, elements);
}

SUB_DOMAIN_LIST sub_domains(std::initializer_list<SUB_DOMAIN> elements) {
  return list_of(MOLVEN_FUNCTION_NIL_560, MOLVEN_FUNCTION_CONS_561, elements);
}

SUB_DOMAIN_LIST anys(unsigned n, TYPE t) {
  SUB_DOMAIN_LIST l = MOLVEN_FUNCTION_NIL_560();
  // Each step puts a new cell in front of the list. The elements are all alike, so the direction
  // does not show, and n = 0 gives the empty list.
  for (unsigned i = 0; i < n; i++) l = MOLVEN_FUNCTION_CONS_561(SUB_DOMAIN_ANY(t), l);
  return l;
}

TEST_F(Explanations, OrdinalSuffixes) {
  // The last digit alone does not decide the suffix: 1 gives "1st" and 21 gives "21st", but 11 and
  // 111 take "th", likewise for 12, 13, 112 and 113. The row 101 shows that the "st" form comes
  // back after a hundred. 4294967295 is the largest uint32_t, so a signed conversion or an
  // increment inside the function would show up in its text.
  struct {
    uint32_t n;
    const char *text;
  } cases[] = {{0, "0th"},     {1, "1st"},     {2, "2nd"},     {3, "3rd"},
               {4, "4th"},     {11, "11th"},   {12, "12th"},   {13, "13th"},
               {21, "21st"},   {22, "22nd"},   {23, "23rd"},   {101, "101st"},
               {111, "111th"}, {112, "112th"}, {113, "113th"}, {4294967295u, "4294967295th"}};
  // The number is streamed into the failure message, because the failing row would otherwise be
  // known only by its text.
  for (const auto &c : cases) EXPECT_EQ(ORDINAL_STRING(c.n), c.text) << c.n;
}

// ------------------------------------------------- parallel conflicts

// Branches of a "par" whose locations hold their sets: line 1 modifies X,
// line 2 reads it, line 3 does both, line 0 neither.
bool modifies(VARIABLE, BEHAVIOUR b, bool every_path) {
  EXPECT_FALSE(every_path);
  return LOCATION_LINE(b->B_NULL.LOCATION) & 1;
}
bool reads(VARIABLE, BEHAVIOUR b, bool where_also) {
  EXPECT_TRUE(where_also);
  return LOCATION_LINE(b->B_NULL.LOCATION) & 2;
}

BEHAVIOUR_LIST branches(std::initializer_list<uint32_t> lines) {
  BEHAVIOUR_LIST l = xBEHAVIOUR_LIST_NIL();
  // Cells are added at the front, so walking the lines backwards leaves the list in the order
  // written. That order matters, because the ordinals in the texts are positions in this list.
  for (auto line = std::rbegin(lines); line != std::rend(lines); ++line)
    l = xBEHAVIOUR_LIST_CONS(xB_NULL(MAKE_LOCATION(1, *line)), l);
  return l;
}

TEST_F(Explanations, ParallelConflicts) {
  VARIABLE x = variable("X");
  EXPECT_EQ(shown([&] {
              EXPLAIN_READ_WRITE_CONFLICT(x, branches({1, 2, 1, 0}), modifies, reads);
            }),
            "X is modified in the 1st and 3rd parallel branches but used in the 2nd parallel "
            "branch\n");
  // Branches 1 and 4 do both and so appear in both lists. Three ordinals are joined with commas,
  // including one before "and"; two are joined by "and" alone.
  EXPECT_EQ(shown([&] {
              EXPLAIN_READ_WRITE_CONFLICT(x, branches({3, 1, 0, 3}), modifies, reads);
            }),
            "X is modified in the 1st, 2nd, and 4th parallel branches but used in the 1st and 4th "
            "parallel branches\n");
  // Only the second branch modifies X. The third merely reads it, which this explanation does not
  // report, so the singular form appears.
  EXPECT_EQ(shown([&] {
              EXPLAIN_WRITE_WRITE_CONFLICT(x, branches({0, 1, 2}), modifies);
            }),
            "X is modified in the 2nd parallel branch\n");
  EXPECT_EQ(shown([&] {
              EXPLAIN_WRITE_WRITE_CONFLICT(x, branches({1, 1, 1, 1}), modifies);
            }),
            "X is modified in the 1st, 2nd, 3rd, and 4th parallel branches\n");
}

// ---------------------------------------------------------- ambiguities

TEST_F(Explanations, AmbiguousActionsAndOffers) {
  EVENT gate = event("G", "C");
  // The first offer is a constant with two candidate types, the second a pattern. The text shows
  // the pattern as "?y", hence offers are printed as receptions, and the types of both as
  // "(NAT|INT, BOOL, ...)".
  ARGUMENT_LIST offers = arguments(
      {positional(xV_CONSTANT(K_NATURAL(name("1")), some({type("NAT"), type("INT")}), 0)),
       positional(xD_VARIABLE(variable("y", MODE_VAR, type("BOOL")), some({type("BOOL")}), 0))});
  VALUE_OPTION where = PRESENT_VALUE(use("b"));
  // The two profiles differ in the type of their first parameter, and within each one the types
  // differ too. So every variable is printed with its own type, and the "in" mode adds no word.
  VARIABLE_LIST p1 =
      variables({variable("X", MODE_IN, type("NAT")), variable("B", MODE_IN, type("BOOL"))});
  VARIABLE_LIST p2 =
      variables({variable("I", MODE_IN, type("INT")), variable("B", MODE_IN, type("BOOL"))});
  VARIABLE_LIST_LIST profiles =
      xVARIABLE_LIST_LIST_CONS(p1, xVARIABLE_LIST_LIST_CONS(p2, xVARIABLE_LIST_LIST_NIL()));
  // The flag after the offers asks for the ellipsis, which then appears in the action and in the
  // offer type alike. The condition b is not printed: its presence alone yields "where ...".
  EXPECT_EQ(
      shown([&] { EXPLAIN_AMBIGUOUS_ACTION(gate, offers, true, where, channel("C"), profiles); }),
      "in behaviour:\n\tG (1, ?y, ...) where ...\n"
      "the offer type:\n\t(NAT|INT, BOOL, ...)\n"
      "is matched by more than one profile of channel C:\n"
      "\t(X: NAT, B: BOOL),\n\t(I: INT, B: BOOL)\n");
  // With the ellipsis off and no condition, the action line loses both "..." parts. The candidate
  // types come from the last argument, not from the offer.
  EXPECT_EQ(shown([&] {
              EXPLAIN_AMBIGUOUS_OFFER(gate, offers, false, ABSENT_VALUE(), offers->HEAD,
                                      some({type("NAT"), type("INT")}));
            }),
            "in behaviour:\n\tG (1, ?y)\noffer 1 may have several types NAT|INT,\n"
            "one of which should be chosen using an \"of\" coercion\n");
  // The same action with no offers at all, and with "..." only.
  EXPECT_EQ(shown([&] {
              // Without offers the action is the bare gate name, yet the offer type still prints
              // its parentheses, as "()".
              EXPLAIN_OFFER_CHANNEL_MISMATCH(gate, xARGUMENT_LIST_NIL(), false, ABSENT_VALUE(),
                                             channel("C"));
            }),
            "in behaviour:\n\tG\nchannel C cannot match the offer type:\n\t()\n");
  EXPECT_EQ(
      shown([&] {
        EXPLAIN_OFFER_CHANNEL_MISMATCH(gate, xARGUMENT_LIST_NIL(), true, where, channel("C"));
      }),
      "in behaviour:\n\tG (...) where ...\nchannel C cannot match the offer type:\n\t(...)\n");
}

TEST_F(Explanations, AmbiguousCaseValues) {
  VALUE v = use("V");
  TYPE_SET ts = some({type("NAT"), type("INT")});
  const char *tail = "value may have several types NAT|INT,\n"
                     "one of which should be chosen using an \"of\" coercion\n";
  // From the three calls, the first flag set means that no value precedes V and the second that
  // none follows it. With both set V is the only value, so the text says "the value" without an
  // ordinal, even though the position 1 is passed.
  EXPECT_EQ(shown([&] { EXPLAIN_AMBIGUOUS_CASE_VALUE(v, 1, true, true, ts); }),
            std::string("in instruction:\n\tcase V in ...\nthe ") + tail);
  // Both flags clear put "..." on each side of V, and the position 2 becomes "2nd".
  EXPECT_EQ(shown([&] { EXPLAIN_AMBIGUOUS_CASE_VALUE(v, 2, false, false, ts); }),
            std::string("in instruction:\n\tcase ..., V, ... in ...\nthe 2nd ") + tail);
  // The position is 1 as in the first call, but a value follows, so "1st" is now needed to tell
  // which value is meant.
  EXPECT_EQ(shown([&] { EXPLAIN_AMBIGUOUS_CASE_VALUE(v, 1, true, false, ts); }),
            std::string("in instruction:\n\tcase V, ... in ...\nthe 1st ") + tail);
}

TEST_F(Explanations, CandidateLists) {
  TYPE t = type("T");
  // f and g differ in parameter type and line number, so the expected text tells which of them is
  // printed and in what order.
  FUNCTION f = declared("-", variables({variable("X", MODE_IN, type("NAT"))}), t, xEVENT_LIST_NIL(),
                        MAKE_LOCATION(1, 3));
  FUNCTION g = declared("-", variables({variable("Y", MODE_IN, type("INT"))}), t, xEVENT_LIST_NIL(),
                        MAKE_LOCATION(1, 4));
  // One candidate selects the wording "the following function". Sign and digits are passed as two
  // names and must come out joined as "-3".
  EXPECT_EQ(shown([&] {
              EXPLAIN_AMBIGUOUS_CONSTANT_OR_CALL(functions({f}), type("INT"), name("-"), name("3"));
            }),
            "-3 may denote a constant of type INT or a call to the following function:\n"
            "\t- (NAT) : T at m.kdr:3\n");
  EXPECT_EQ(
      shown([&] {
        EXPLAIN_AMBIGUOUS_CONSTANT_OR_CALL(functions({g, f}), type("INT"), name("-"), name("3"));
      }),
      "-3 may denote a constant of type INT or a call to one of the following functions:\n"
      "\t- (INT) : T at m.kdr:4\n\t- (NAT) : T at m.kdr:3\n");
  PATTERN p =
      xD_LIST(xPATTERN_LIST_CONS(any(), xPATTERN_LIST_NIL()), nullptr, nullptr, ANY_TYPE(), 0);
  VALUE v = xV_LIST(values({nat("1")}), nullptr, nullptr, nullptr, ANY_TYPE(), 0);
  EXPECT_EQ(shown([&] {
              EXPLAIN_AMBIGUOUS_PATTERN_LIST(p, functions({g, f}));
            }),
            "while expanding pattern:\n\t{any}\nseveral functions can be used:\n"
            "\t- (INT) : T at m.kdr:4\n\t- (NAT) : T at m.kdr:3\n");
  // Unlike the constant explanation, this one keeps the words "several functions" when only one
  // candidate is given.
  EXPECT_EQ(shown([&] { EXPLAIN_AMBIGUOUS_VALUE_LIST(v, functions({f})); }),
            "while expanding value:\n\t{1}\nseveral functions can be used:\n"
            "\t- (NAT) : T at m.kdr:3\n");
}

TEST_F(Explanations, CallsWithoutOrWithSeveralOverloads) {
  TYPE nat_type = type("NAT");
  // The overloads have the same parameters and differ only in their result type. The first number
  // of MAKE_LOCATION selects the file: 1 is printed as m.kdr, 0 as keldar_predefined.kdr.
  FUNCTION f1 = declared("F", variables({variable("X", MODE_IN, nat_type)}), nat_type,
                         xEVENT_LIST_NIL(), MAKE_LOCATION(1, 7));
  FUNCTION f2 = declared("F", variables({variable("X", MODE_IN, nat_type)}), type("BOOL"),
                         xEVENT_LIST_NIL(), MAKE_LOCATION(0, 9));
  VALUE one = xV_CONSTANT(K_NATURAL(name("1")), some({nat_type, type("INT")}), 0);
  ARGUMENT_LIST positional_one = arguments({positional(one)});
  // The same value as in positional_one, now tied to the formal name X. Comparing the two shows
  // how named association changes both the call and its profile.
  ARGUMENT_LIST named_one = arguments({A_VALUE(PRESENT_VARIABLE(variable("X")), one)});
  VARIABLE_OPTION r = PRESENT_VARIABLE(variable("R"));
  // The present variable r puts "R := " before the call. The unconstrained result type prints as
  // "any", and since the argument is positional the candidates list bare types.
  EXPECT_EQ(shown([&] {
              EXPLAIN_AMBIGUOUS_FUNCTION_CALL("instruction", r, function("F"), xJUNCTION_LIST_NIL(),
                                              positional_one, false, false, false,
                                              functions({f1, f2}), ANY_TYPE());
            }),
            "in instruction:\n\tR := F (1)\nfunction F is called with profile:\n"
            "\tF (NAT|INT) : any\nbut several overloaded functions exist for this profile:\n"
            "\tF (NAT) : NAT at m.kdr:7\n\tF (NAT) : BOOL at keldar_predefined.kdr:9\n");
  // Named association shows the candidates with their parameter names.
  EXPECT_EQ(shown([&] {
              // The ellipsis appears after the argument in the call and after its type in the
              // profile. The call keeps its own spelling f, while the candidates show F as
              // declared.
              EXPLAIN_FUNCTION_PROFILE("value", ABSENT_VARIABLE(), function("f"),
                                       xJUNCTION_LIST_NIL(), named_one, false, false, true,
                                       some({type("INT")}), functions({f1, f2}));
            }),
            "in value:\n\tf (X -> 1, ...)\nno function exists with the requested profile:\n"
            "\tf (X : NAT|INT, ...) : INT\n"
            "but other functions exist with the same name and different profiles:\n"
            "\tF (X : NAT) : NAT at m.kdr:7\n\tF (X : NAT) : BOOL at keldar_predefined.kdr:9\n");
  // An infix call.
  VALUE a = use("A"), b = use("B");
  // The call is written between its operands, but its profile puts the operator first: "+ (any,
  // any)". With no other candidates the heading is still printed, followed by an empty line.
  EXPECT_EQ(shown([&] {
              EXPLAIN_FUNCTION_PROFILE("pattern", ABSENT_VARIABLE(), function("+"),
                                       xJUNCTION_LIST_NIL(),
                                       arguments({positional(a), positional(b)}), true, false,
                                       false, ANY_TYPE(), xFUNCTION_LIST_NIL());
            }),
            "in pattern:\n\tA + B\nno function exists with the requested profile:\n"
            "\t+ (any, any) : any\n"
            "but other functions exist with the same name and different profiles:\n\n");
}

TEST_F(Explanations, ProcessProfiles) {
  TYPE nat_type = type("NAT");
  // The declared process has one event on channel C, an "in" parameter and an "out" parameter.
  // Only the second shows a mode word, giving "(NAT, out BOOL)".
  PROCESS_BINDING b = xPROCESS_BINDING(
      variables({variable("X", MODE_IN, nat_type), variable("Y", MODE_OUT, type("BOOL"))}),
      xEVENT_LIST_CONS(event("G", "C"), xEVENT_LIST_NIL()), xGUARANTEE_LIST_NIL(),
      xGUARANTEE_LIST_NIL(), xB_NULL(0), xPRAGMA_LIST_NIL(), "");
  PROCESS p = xPROCESS(name("P"), b);
  // Six calls surround the constant. A depth budget of six would replace the 1 by "...", so the
  // expected text requires at least seven levels or no limit.
  VALUE deep = call("F", call("G", call("H", call("I", call("J", call("K", nat("1")))))));
  // Every argument shown, however deep; events "..." only: no brackets in
  // the call, "[...]" in its profile.
  EXPECT_EQ(shown([&] {
              EXPLAIN_PROCESS_PROFILE(p, xJUNCTION_LIST_NIL(), arguments({positional(deep)}), true,
                                      false);
            }),
            "in behaviour\n\tP (F (G (H (I (J (K (1)))))))\n"
            "the call uses process profile:\n\tP [...] (any)\n"
            "but the called process has profile:\n\tP [C] (NAT, out BOOL)\n");
  // The formal event G is bound to the actual event H, which lies on another channel. The call
  // prints "G -> H" and its profile "G : D", while the declared profile says "G : C", which makes
  // the mismatch visible.
  JUNCTION_LIST j = junctions({JUNCTION(PRESENT_EVENT(event("G")), event("H", "D"))});
  // No argument is named here, but the junction is, and that is enough for the declared profile to
  // show the names of its events and of its parameters.
  EXPECT_EQ(shown([&] { EXPLAIN_PROCESS_PROFILE(p, j, xARGUMENT_LIST_NIL(), false, true); }),
            "in behaviour\n\tP [G -> H] (...)\n"
            "the call uses process profile:\n\tP [G : D] (...)\n"
            "but the called process has profile:\n\tP [G : C] (X : NAT, out Y : BOOL)\n");
}

TEST_F(Explanations, InOutParameterAndHomonyms) {
  EXPECT_EQ(shown([&] { EXPLAIN_AMBIGUOUS_IN_OUT_PARAMETER(variable("Z")); }),
            "local \"in out\" parameter Z could be expanded into either \"Z.in\" or \"Z.out\"\n");
  // All five arguments are plain strings set into one sentence, the fourth and fifth being the two
  // differing attributes, so this case needs no tree.
  EXPECT_EQ(shown([&] { EXPLAIN_HOMONYMOUS_PARAMETER("variable", "X", "type", "NAT", "INT"); }),
            "variable X has type NAT whereas the homonymous parameter has type INT\n");
}

// ------------------------------------------------ fields and exceptions

TEST_F(Explanations, FieldExceptions) {
  TYPE t = type("T");
  VALUE r = use("R");
  // The access holds an exception, so the dot is printed as " .[E] " with spaces around it, in
  // contrast to the plain "R.F" of an access without one.
  VALUE access = xV_FIELD(r, PRESENT_EVENT(event("E")), variable("X"), ANY_TYPE(), 0);
  EXPECT_EQ(shown([&] {
              EXPLAIN_SUPERFLUOUS_EXCEPTION(event("E"), access, r, t, variables({variable("X")}));
            }),
            "exception E is superfluous in value:\n\tR .[E] X\n"
            "since R has type T, all constructors of which have a field X\n");
  // With an empty field list the sentence starting with "since" is left out altogether, and the
  // text ends after the value.
  EXPECT_EQ(
      shown([&] { EXPLAIN_SUPERFLUOUS_EXCEPTION(event("E"), access, r, t, xVARIABLE_LIST_NIL()); }),
      "exception E is superfluous in value:\n\tR .[E] X\n");
  // Two named arguments without an exception print as "R.{X -> 1, Y -> 2}", with the plain dot
  // straight before the brace.
  VALUE update = xV_UPDATE(r, ABSENT_EVENT(),
                           arguments({A_VALUE(PRESENT_VARIABLE(variable("X")), nat("1")),
                                      A_VALUE(PRESENT_VARIABLE(variable("Y")), nat("2"))}),
                           false, ANY_TYPE(), 0);
  // Two fields turn "a field" into "fields", and they are listed by name only.
  EXPECT_EQ(shown([&] {
              EXPLAIN_NEEDED_EXCEPTION(update, r, t, variables({variable("X"), variable("Y")}));
            }),
            "an exception is needed in value:\n\tR.{X -> 1, Y -> 2}\n"
            "since R has type T, not all constructors of which have fields X, Y\n");
}

// ------------------------------------------------------ pattern coverage

TEST_F(Explanations, MissingPatterns) {
  TYPE nat_type = type("NAT");
  TYPE list_type = type("NAT_LIST");
  FUNCTION cons = declared(
      "CONS", variables({variable("X", MODE_IN, nat_type), variable("L", MODE_IN, list_type)}),
      list_type);
  FUNCTION nil = declared("NIL", xVARIABLE_LIST_NIL(), list_type);
  // Both components are given type NAT although the second parameter L is declared as NAT_LIST.
  // The expected "L : NAT" therefore shows that the name comes from the parameter and the type
  // from the sub-domain.
  SUB_DOMAIN cons_any = SUB_DOMAIN_F(cons, anys(2, nat_type));
  // A constructor's components take its parameters' names.
  EXPECT_EQ(shown([&] { EXPLAIN_MISSING_PATTERNS(types({list_type}), sub_domains({cons_any})); }),
            "the following pattern of type NAT_LIST is missing:\n\tCONS (X : NAT, L : NAT)\n");
  // Tuples of a multi-value case, a nested constructor, a constant.
  SUB_DOMAIN nested = SUB_DOMAIN_F(
      cons, sub_domains({SUB_DOMAIN_ANY(nat_type), SUB_DOMAIN_F(nil, MOLVEN_FUNCTION_NIL_560())}));
  // An anonymous domain stands for the values of one case with several values: its parts are
  // joined by ", " without parentheses. The expected text also shows that a component gets its
  // parameter name only when it is an "any": NIL inside CONS is printed without "L : ".
  SUB_DOMAIN tuple1 = SUB_DOMAIN_ANONYMOUS(sub_domains({nested, SUB_DOMAIN_ANY(nat_type)}));
  SUB_DOMAIN tuple2 = SUB_DOMAIN_ANONYMOUS(
      sub_domains({SUB_DOMAIN_F(nil, MOLVEN_FUNCTION_NIL_560()), SUB_DOMAIN_ANY(nat_type)}));
  // Each tuple has two parts, one per type in the list. Two types and two patterns put both nouns
  // and the verb into the plural.
  EXPECT_EQ(shown([&] {
              EXPLAIN_MISSING_PATTERNS(types({list_type, nat_type}), sub_domains({tuple1, tuple2}));
            }),
            "the following patterns of types NAT_LIST, NAT are missing:\n"
            "\tCONS (X : NAT, NIL), any\n\tNIL, any\n");
  // Five are listed whole; from six on the rest is counted.
  const std::string five = "\tany\n\tany\n\tany\n\tany\n\tany";
  // Five is the limit itself, so there must be no closing line about further patterns.
  EXPECT_EQ(shown([&] { EXPLAIN_MISSING_PATTERNS(types({nat_type}), anys(5, nat_type)); }),
            "the following patterns of type NAT are missing:\n" + five + "\n");
  // Six patterns leave 6 - 5 = 1 unlisted, which takes the singular "1 other pattern".
  EXPECT_EQ(shown([&] { EXPLAIN_MISSING_PATTERNS(types({nat_type}), anys(6, nat_type)); }),
            "the following patterns of type NAT are missing:\n" + five +
                "\n\t(plus 1 other pattern not listed here)\n");
  // Eight patterns leave 8 - 5 = 3, which takes the plural.
  EXPECT_EQ(shown([&] { EXPLAIN_MISSING_PATTERNS(types({nat_type}), anys(8, nat_type)); }),
            "the following patterns of type NAT are missing:\n" + five +
                "\n\t(plus 3 other patterns not listed here)\n");
}

TEST_F(Explanations, PossiblyUnmatchedValues) {
  TYPE t1 = type("T1"), t2 = type("T2");
  FUNCTION c = declared("C", xVARIABLE_LIST_NIL(), t1);
  // A tuple made only of "any" parts says nothing about which values are missing. When it is the
  // sole domain, the text drops the "namely those of the following form" part; beside another
  // domain it is listed as "any, any".
  SUB_DOMAIN all_any = SUB_DOMAIN_ANONYMOUS(anys(2, t1));
  SUB_DOMAIN one_form = SUB_DOMAIN_F(c, MOLVEN_FUNCTION_NIL_560());
  // The plural ending, shared by the two rows that have two types. The first of them has a single
  // missing domain, so the plural does not depend on the number of domains.
  const char *any_patterns = "\n(\"any\" patterns might be necessary to match the missing cases)\n";
  struct {
    TYPE_LIST types;
    SUB_DOMAIN_LIST missing;
    // The two flags name the cause: constants, conditional patterns, or both joined by "and". Each
    // of these three combinations has a row; the case with both clear has none.
    bool conditional, constants;
    std::string text;
  } cases[] = {
      {types({t1, t2}), sub_domains({all_any}), false, true,
       std::string("some values of types T1, T2 might not be matched by the given constants") +
           any_patterns},
      {types({t1}), sub_domains({one_form}), true, false,
       "some values of type T1, namely those of the following form:\n\tC\n"
       "might not be matched by the given conditional patterns\n"
       "(an \"any\" pattern might be necessary to match the missing cases)\n"},
      {types({t1, t2}), sub_domains({one_form, all_any}), true, true,
       std::string("some values of types T1, T2, namely those of the following forms:\n"
                   "\tC\n\tany, any\n"
                   "might not be matched by the given constants and conditional patterns") +
           any_patterns},
  };
  // The rows run in one test, and since EXPECT_EQ does not stop the loop, a wrong text in one row
  // does not hide the others.
  for (const auto &k : cases)
    EXPECT_EQ(shown([&] {
                EXPLAIN_POSSIBLY_UNMATCHED_VALUES(k.types, k.missing, k.conditional, k.constants);
              }),
              k.text);
}

// ------------------------------------------------------- type mismatches

TEST_F(Explanations, TypeMismatches) {
  TYPE nat_type = type("NAT"), int_type = type("INT"), bool_type = type("BOOL");
  // Two ready type sets, one with a single type and one with two candidates, show that the
  // mismatch texts print "INT" and "NAT|INT" through the same path.
  TYPE_SET ints = some({int_type});
  TYPE_SET several = some({nat_type, int_type});
  // X carries type T in its binding. Explanations given only the variable, such as the one for an
  // assignment, still print T, so they read the type from there.
  VARIABLE x = variable("X", MODE_VAR, type("T"));
  VALUE i = use("I");
  // The constant is written 1 but typed NAT|INT. Explanations that receive no separate type set
  // take the type of the right-hand side from this node.
  VALUE v = xV_CONSTANT(K_NATURAL(name("1")), several, 0);
  VALUE c = infix(use("A"), "+", use("B"));
  // The inner pattern has a type and so is not simple, hence "Y as (any INT)". Wrapped again in a
  // coercion, the whole becomes an operand too: "(Y as (any INT)) of NAT".
  PATTERN p = xD_AS(variable("Y", MODE_VAR, bool_type), any(int_type), ANY_TYPE(), 0);
  PATTERN list =
      xD_LIST(xPATTERN_LIST_CONS(any(), xPATTERN_LIST_NIL()), nullptr, nullptr, ANY_TYPE(), 0);
  VALUE value_list =
      xV_LIST(values({nat("1"), use("C")}), nullptr, nullptr, nullptr, ANY_TYPE(), 0);
  VALUE access = xV_ARRAY(use("A"), i, ANY_TYPE(), 0);
  VALUE field = xV_FIELD(use("R"), ABSENT_EVENT(), variable("F"), ANY_TYPE(), 0);
  ARGUMENT_LIST fields = arguments({A_VALUE(PRESENT_VARIABLE(variable("F")), v)});
  VALUE update = xV_UPDATE(use("R"), ABSENT_EVENT(), fields, false, ANY_TYPE(), 0);
  // One row per explanation or variant. The closures capture the nodes above by reference, so they
  // may be run only inside this test. The element explanations print the given position as a plain
  // number: the row with position 12 uses a list of two elements, so the number is not checked
  // against the length.
  struct {
    std::function<void()> explain;
    const char *text;
  } mismatches[] = {
      {[&] { EXPLAIN_NON_ARRAY_VALUE(access, ints); },
       "in value:\n\tA [I]\nthe left-hand value has non-array type INT\n"},
      {[&] { EXPLAIN_NON_ARRAY_VARIABLE("behaviour", x, i, v); },
       "in behaviour:\n\tX [I] := 1\nvariable X has non-array type T\n"},
      {[&] { EXPLAIN_ARRAY_ASSIGNMENT_TYPE("instruction", x, i, v, bool_type); },
       "in instruction:\n\tX [I] := 1\n"
       "the type T of X is an array of BOOL but the right-hand value has type NAT|INT\n"},
      {[&] { EXPLAIN_ARRAY_ASSIGNMENT_INDEX("instruction", x, i, v, ints, nat_type); },
       "in instruction:\n\tX [I] := 1\nthe bracketed array index has type INT instead of NAT\n"},
      {[&] { EXPLAIN_ARRAY_ACCESS_INDEX(c, i, ints, nat_type); },
       "in value:\n\tA + B [I]\nthe bracketed array index has type INT instead of NAT\n"},
      {[&] { EXPLAIN_AS_PATTERN_TYPE(p, variable("Y", MODE_VAR, bool_type), ints); },
       "in pattern:\n\tY as (any INT)\n"
       "variable Y has type BOOL but the right-hand pattern has type INT\n"},
      {[&] { EXPLAIN_ANY_ASSIGNMENT_TYPE(x, int_type, PRESENT_VALUE(c)); },
       "in instruction:\n\tX := any INT where ...\n"
       "variable X has type T but the right-hand type is INT\n"},
      {[&] { EXPLAIN_ANY_ASSIGNMENT_TYPE(x, int_type, ABSENT_VALUE()); },
       "in instruction:\n\tX := any INT\nvariable X has type T but the right-hand type is INT\n"},
      {[&] { EXPLAIN_ASSIGNMENT_TYPE(x, c, several); },
       "in instruction:\n\tX := A + B\n"
       "variable X has type T but the right-hand value has type NAT|INT\n"},
      {[&] { EXPLAIN_CASE_PATTERN_TYPE(i, p, true, true, ints, some({bool_type})); },
       "in instruction:\n\tcase I in ...\n\t     Y as (any INT) -> ...\n"
       "the value has type INT but the pattern has type BOOL\n"},
      {[&] { EXPLAIN_CASE_PATTERN_TYPE(i, p, false, true, ints, some({bool_type})); },
       "in instruction:\n\tcase ..., I in ...\n\t     ..., Y as (any INT) -> ...\n"
       "the value has type INT but the pattern has type BOOL\n"},
      {[&] { EXPLAIN_FIELD_ACCESS(field, variable("F"), ints); },
       "in value:\n\tR.F\nthe left-hand value has type INT, thus no field named F\n"},
      {[&] { EXPLAIN_FIELD_UPDATE(update, fields, ints); },
       "in value:\n\tR.{F -> 1}\nthe left-hand value has type INT, "
       "thus no constructor with profile:\n\tF : NAT|INT, ...\n"},
      {[&] { EXPLAIN_FOR_CONDITION(c, several); },
       "in instruction:\n\tfor ... while A + B by ... loop ...\n"
       "the condition has type NAT|INT instead of BOOL\n"},
      {[&] { EXPLAIN_CONDITION(c, ints, "ensure"); },
       "in instruction:\n\tensure A + B ...\nthe condition has type INT instead of BOOL\n"},
      {[&] { EXPLAIN_IF_CONDITION(i, true, ints); },
       "in instruction:\n\tif I then ...\nthe condition has type INT instead of BOOL\n"},
      {[&] { EXPLAIN_IF_CONDITION(i, false, ints); },
       "in instruction:\n\t... elsif I then ...\nthe condition has type INT instead of BOOL\n"},
      {[&] { EXPLAIN_PATTERN_ELEMENT_TYPE(list, 2, ints, some({bool_type})); },
       "in pattern:\n\t{any}\n"
       "the element in position 2 has type INT but the previous one(s) have type BOOL\n"},
      {[&] { EXPLAIN_VALUE_ELEMENT_TYPE(value_list, 12, ints, several); },
       "in value:\n\t{1, C}\n"
       "the element in position 12 has type INT but the previous one(s) have type NAT|INT\n"},
      {[&] { EXPLAIN_OF_PATTERN_TYPE(xD_COERCION(p, nat_type, ANY_TYPE(), 0), nat_type, ints); },
       "in pattern:\n\t(Y as (any INT)) of NAT\nthe left-hand pattern has type INT instead of "
       "NAT\n"},
      {[&] { EXPLAIN_OF_VALUE_TYPE(xV_COERCION(i, bool_type, ANY_TYPE(), 0), bool_type, several); },
       "in value:\n\tI of BOOL\nthe left-hand value has type NAT|INT instead of BOOL\n"},
      {[&] { EXPLAIN_RETURN_TYPE(c, bool_type, ints); },
       "in instruction:\n\treturn A + B\n"
       "the returned value has type INT where type BOOL is expected\n"},
      {[&] { EXPLAIN_WHERE_CONDITION(xD_CONDITION(any(), c, ANY_TYPE(), 0), ints); },
       "in pattern:\n\tany where A + B\nthe right-hand value has type INT instead of BOOL\n"},
      {[&] { EXPLAIN_WHILE_CONDITION(i, VOID_TYPE()); },
       "in instruction:\n\twhile I loop ...\nthe condition has type no-result instead of BOOL\n"},
  };
  // A failing row is recognised by its expected text, which names the construct; the remaining
  // rows are still run.
  for (const auto &m : mismatches) EXPECT_EQ(shown(m.explain), m.text);
}

// ----------------------------------------------------------- brace lists

TEST_F(Explanations, BraceLists) {
  PATTERN p =
      xD_LIST(xPATTERN_LIST_CONS(any(), xPATTERN_LIST_NIL()), nullptr, nullptr, ANY_TYPE(), 0);
  // An empty brace list still prints its braces, "{}", so the explanation names a visible
  // construct.
  VALUE v = xV_LIST(xVALUE_LIST_NIL(), nullptr, nullptr, nullptr, ANY_TYPE(), 0);
  // This explanation is a single line without a colon; the ones below put the pattern or value on
  // an indented line of its own.
  EXPECT_EQ(shown([&] { EXPLAIN_PATTERN_EXPANSION(p); }), "while expanding pattern {any}\n");
  // The second argument is set into the sentence as given, after "no". A known element type adds
  // "for elements of type NAT".
  EXPECT_EQ(
      shown([&] { EXPLAIN_MISSING_PATTERN_CONSTRUCTORS(p, "CONS function", some({type("NAT")})); }),
      "while expanding pattern:\n\t{any}\nno CONS function defined for elements of type NAT\n");
  // Elements of any type: no type named.
  EXPECT_EQ(shown([&] { EXPLAIN_MISSING_VALUE_CONSTRUCTORS(v, "NIL function", ANY_TYPE()); }),
            "while expanding value:\n\t{}\nno NIL function defined\n");
}

// ------------------------------------------------ pointer representation

TEST_F(Explanations, NopointerCycleListsTheFirstComponent) {
  // A, B and D share component 4 while C has 5. Only A and B are expected: the listing stops at
  // the first type of another component, so D is left out although its number matches.
  TYPE_LIST l = types({type_in_component("A", 4, MAKE_LOCATION(1, 10)),
                       type_in_component("B", 4, MAKE_LOCATION(0, 20)),
                       type_in_component("C", 5, MAKE_LOCATION(1, 30)),
                       type_in_component("D", 4, MAKE_LOCATION(1, 40))});
  EXPECT_EQ(shown([&] { EXPLAIN_NOPOINTER_CYCLE(l); }),
            "remove !nopointer from some of the following mutually-recursive types:\n"
            "\tA at m.kdr:10\n\tB at keldar_predefined.kdr:20\n");
}

TEST_F(Explanations, ImpossibleArgumentsRaiseUnexpected) {
  // The component to list is taken from the first type, so an empty list offers nothing to explain
  // and must raise the event.
  expect_unexpected("explanations", [] { EXPLAIN_NOPOINTER_CYCLE(xTYPE_LIST_NIL()); });
  expect_unexpected("explanations", [] {
    // Text written before the event is raised goes to SHOW_STREAM, and fprintf must not be given a
    // null stream, so it is set inside the lambda.
    SHOW_STREAM = stdout;
    // With no candidate function neither the singular nor the plural wording fits, and the call
    // must raise instead of ending its sentence with an empty list.
    EXPLAIN_AMBIGUOUS_CONSTANT_OR_CALL(xFUNCTION_LIST_NIL(), type("INT"), name("-"), name("1"));
  });
}

} // namespace
