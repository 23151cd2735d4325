// Declaration-list queries (result orders of the set operations) and the
// tree accessors: types and locations, "if" shapes, literal shapes and
// values with their refusals, predicates and the LOTOS name counters.
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "tree/tests/tree_test_support.h"

namespace {

// Lists and trees are built in memory and handed to the query functions, whose results are
// compared as text where order matters and as pointers where sharing matters. The set operations
// run under both comparisons, by spelling and by binding, and the expected orders come from
// walking the first list and putting results in front. The accessors, literal readers and
// predicates follow, each with inputs they accept and inputs they refuse. A refusal is either the
// "UNEXPECTED" event, which ends the process by signal under the outermost trap, or a located
// error message with exit code 1, so both kinds are death tests.
SOURCE_LOCATION at(uint32_t line) { return MAKE_LOCATION(3, line); }

// Variables named by one letter, each bound to its own record, so that the
// comparison by spelling and the one by binding agree unless a test makes
// them differ.
VARIABLE named(const char *name) {
  // Two calls with one name give variables that are the same by spelling but not by binding.
  return xVARIABLE(NAMED(name, at(1)), xVARIABLE_BINDING(MODE_IN, nullptr, false, 0));
}

// The texts of the elements, in list order: "b a c d".
template <typename L> std::string texts(L l) {
  // Works for lists whose elements have a NAME. The text is the one written in the source, not its
  // upper-case form, and a space is set only between elements, so an empty list gives an empty
  // string.
  std::string result;
  for (; l->TAG == TAG_CONS; l = l->TAIL)
    result += std::string(result.empty() ? "" : " ") + IDENTIFIER_TABLE.entries[l->HEAD->NAME.TEXT].text;
  return result;
}

struct Fixture {
  VARIABLE a = named("a"), b = named("b"), c = named("c"), d = named("d");
};

TEST(SetOperations, ResultOrders) {
  Fixture v;
  for (COMPARISON c : {COMPARISON_SPELLING, COMPARISON_BINDING}) {
    SCOPED_TRACE(c);
    VARIABLE_LIST cd = variables({v.c, v.d});
    // The result starts as "c d". Then a goes in front, b goes in front of that, and the second a
    // and the c are already members: "b a c d".
    EXPECT_EQ(texts(VARIABLE_LIST_UNION(variables({v.a, v.b, v.a, v.c}), cd, c)), "b a c d");
    // With nothing to add, the second list itself comes back, not a copy.
    EXPECT_EQ(VARIABLE_LIST_UNION(xVARIABLE_LIST_NIL(), cd, c), cd);
    // The duplicate a is dropped even though the second list is empty, because members are looked
    // up in the growing result.
    EXPECT_EQ(texts(VARIABLE_LIST_UNION(variables({v.a, v.b, v.a}), xVARIABLE_LIST_NIL(), c)), "b a");
    // Unlike the union, the intersection keeps duplicates of the first list: both a's are in the
    // second.
    EXPECT_EQ(texts(VARIABLE_LIST_INTERSECTION(variables({v.a, v.b, v.a}), variables({v.a}), c)), "a a");
    // Survivors are put in front one by one, so a and c come out as "c a".
    EXPECT_EQ(texts(VARIABLE_LIST_DIFFERENCE(variables({v.a, v.b, v.c}), variables({v.b}), c)), "c a");
    // Every a goes, and what remains is reversed. The function version tested further down removes
    // one match and keeps the order.
    EXPECT_EQ(texts(VARIABLE_LIST_REMOVE(v.a, variables({v.a, v.b, v.a, v.c}), c)), "c b");
    EXPECT_EQ(VARIABLE_LIST_INSERT(v.a, cd, c)->HEAD, v.a);
    EXPECT_EQ(VARIABLE_LIST_INSERT(v.c, cd, c), cd); // the very list given
    EXPECT_TRUE(VARIABLE_LIST_INCLUDED(xVARIABLE_LIST_NIL(), cd, c));
    // Neither order nor repetition matters for inclusion.
    EXPECT_TRUE(VARIABLE_LIST_INCLUDED(variables({v.d, v.c, v.d}), cd, c));
    EXPECT_FALSE(VARIABLE_LIST_INCLUDED(variables({v.d, v.a}), cd, c));
    EXPECT_EQ(texts(VARIABLE_LIST_UNION(variables({v.a}), variables({v.c}), c)), "a c");
  }
  // The operands are left as they were.
  VARIABLE_LIST operand = variables({v.a, v.b});
  // The results are dropped on purpose; only the effect on the operand is of interest.
  VARIABLE_LIST_REMOVE(v.a, operand, COMPARISON_SPELLING);
  VARIABLE_LIST_UNION(operand, variables({v.c}), COMPARISON_SPELLING);
  EXPECT_EQ(texts(operand), "a b");
}

// Long lists are hashed rather than walked: the orders stay those of the
// walk (the lists here are long enough to be hashed).
TEST(SetOperations, LongListsGiveTheSameOrders) {
  std::vector<VARIABLE> many;
  // Forty variables, each with its own binding, so that spelling and binding again give the same
  // answers.
  for (int i = 0; i < 40; i++) {
    std::string name = "v" + std::to_string(i);
    many.push_back(named(name.c_str()));
  }
  VARIABLE_LIST all = variables(many);
  std::vector<VARIABLE> evens, odds_twice;
  std::string even_names, reversed_odds;
  for (int i = 0; i < 40; i++) {
    if (i % 2 == 0) {
      evens.push_back(many[i]);
      // Each name is added at the front, so the text runs from v38 down to v0, the order in which
      // a walk that prepends its results leaves them.
      even_names = "v" + std::to_string(i) + (even_names.empty() ? "" : " ") + even_names;
    } else {
      // Each odd variable is entered twice in a row, while the expected text names it once: the
      // union has to drop the second.
      odds_twice.push_back(many[i]);
      odds_twice.push_back(many[i]);
      reversed_odds = "v" + std::to_string(i) + (reversed_odds.empty() ? "" : " ") + reversed_odds;
    }
  }
  for (COMPARISON c : {COMPARISON_SPELLING, COMPARISON_BINDING}) {
    SCOPED_TRACE(c);
    EXPECT_EQ(texts(VARIABLE_LIST_INTERSECTION(all, variables(evens), c)), even_names);
    // The difference is reversed like the intersection, so it starts with v39 and ends with v1.
    EXPECT_EQ(texts(VARIABLE_LIST_DIFFERENCE(all, variables(evens), c)), reversed_odds);
    // The odd ones, each once, in front of the even ones.
    EXPECT_EQ(texts(VARIABLE_LIST_UNION(variables(odds_twice), variables(evens), c)),
              reversed_odds + " " + texts(variables(evens)));
    EXPECT_TRUE(VARIABLE_LIST_INCLUDED(variables(odds_twice), all, c));
    // The even variables are missing from the second list, so a single failed lookup must make the
    // answer false.
    EXPECT_FALSE(VARIABLE_LIST_INCLUDED(all, variables(odds_twice), c));
    // A long list into a short one, whose result grows long on the way:
    // the members already taken are still found.
    EXPECT_EQ(texts(VARIABLE_LIST_UNION(variables(odds_twice), variables({many[1]}), c)), reversed_odds);
  }
}

TEST(SetOperations, FunctionRemoveTakesTheFirstMatchAndKeepsOrder) {
  FUNCTION f = xFUNCTION(NAMED("f"), nullptr), g = xFUNCTION(NAMED("g"), nullptr);
  FUNCTION h = xFUNCTION(NAMED("h"), nullptr);
  FUNCTION_LIST tail = xFUNCTION_LIST_CONS(f, xFUNCTION_LIST_NIL());
  FUNCTION_LIST fgf = xFUNCTION_LIST_CONS(f, xFUNCTION_LIST_CONS(g, tail));
  FUNCTION_LIST gf = FUNCTION_LIST_REMOVE(f, fgf, COMPARISON_SPELLING);
  EXPECT_EQ(texts(gf), "g f");
  EXPECT_EQ(gf, fgf->TAIL); // nothing before the match: the rest is shared
  // The list is now g f g f, with the first match in second place.
  FUNCTION_LIST gff = xFUNCTION_LIST_CONS(g, fgf);
  FUNCTION_LIST removed = FUNCTION_LIST_REMOVE(f, gff, COMPARISON_SPELLING);
  EXPECT_EQ(texts(removed), "g g f");
  EXPECT_NE(removed, gff);             // a new cell before the match
  EXPECT_EQ(removed->TAIL, fgf->TAIL); // the cells after it shared
  // h is not in the list, so the walk reaches the end having copied each cell: equal content,
  // different list.
  FUNCTION_LIST copy = FUNCTION_LIST_REMOVE(h, fgf, COMPARISON_SPELLING);
  EXPECT_EQ(texts(copy), "f g f");
  EXPECT_NE(copy, fgf);
  // Removing from the empty list gives the empty list's own cell, compared by pointer.
  EXPECT_EQ(FUNCTION_LIST_REMOVE(f, xFUNCTION_LIST_NIL(), COMPARISON_SPELLING), xFUNCTION_LIST_NIL());
  EXPECT_EQ(texts(fgf), "f g f");
  EXPECT_EQ(texts(FUNCTION_LIST_UNION(fgf, xFUNCTION_LIST_CONS(h, xFUNCTION_LIST_NIL()),
                                      COMPARISON_BINDING)),
            "h"); // unbound functions are all the same under binding
}

TEST(SetOperations, SpellingAndBindingComparisons) {
  VARIABLE x = named("x"), big_x = named("X");
  EXPECT_TRUE(SAME_VARIABLE(x, big_x, COMPARISON_SPELLING));
  EXPECT_FALSE(SAME_VARIABLE(x, big_x, COMPARISON_BINDING));
  // Another name at another place but the same binding record: the reverse of x and X above.
  VARIABLE use = xVARIABLE(NAMED("y", at(9)), x->BINDING);
  EXPECT_FALSE(SAME_VARIABLE(x, use, COMPARISON_SPELLING));
  EXPECT_TRUE(SAME_VARIABLE(x, use, COMPARISON_BINDING));
  // Neither type is bound, and two null bindings count as the same, whatever the names.
  EXPECT_TRUE(SAME_TYPE(xTYPE(NAMED("s"), nullptr), xTYPE(NAMED("t"), nullptr), COMPARISON_BINDING));
  EXPECT_TRUE(EVENT_LIST_MEMBER(xEVENT(NAMED("E"), nullptr),
                                xEVENT_LIST_CONS(xEVENT(NAMED("e"), nullptr), xEVENT_LIST_NIL()),
                                COMPARISON_SPELLING));
  FUNCTION_LIST withs = xFUNCTION_LIST_CONS(xFUNCTION(NAMED("Union"), nullptr), xFUNCTION_LIST_NIL());
  // The name is given in capitals and matches the function written "Union", so the letter case in
  // the list does not matter.
  EXPECT_TRUE(FUNCTION_LIST_HAS_NAME("UNION", withs));
  EXPECT_FALSE(FUNCTION_LIST_HAS_NAME("APPEND", withs));
}

TEST(SetOperations, NamedAssociationLooksAtTheFirstElementOnly) {
  ARGUMENT positional = A_VALUE(ABSENT_VARIABLE(), xV_RESULT(ANY_TYPE(), 0));
  // The pattern can stay null because these queries are decided by the formal alone.
  ARGUMENT named_one = A_PATTERN(PRESENT_VARIABLE(named("x")), nullptr);
  EXPECT_FALSE(IS_NAMED_ARGUMENT_LIST(xARGUMENT_LIST_NIL()));
  // The named argument stands second, behind a positional one, and is not looked at.
  EXPECT_FALSE(IS_NAMED_ARGUMENT_LIST(
      xARGUMENT_LIST_CONS(positional, xARGUMENT_LIST_CONS(named_one, xARGUMENT_LIST_NIL()))));
  EXPECT_TRUE(IS_NAMED_ARGUMENT_LIST(xARGUMENT_LIST_CONS(named_one, xARGUMENT_LIST_NIL())));
  EVENT e = xEVENT(NAMED("e"), nullptr);
  EXPECT_TRUE(IS_NAMED_JUNCTION_LIST(xJUNCTION_LIST_CONS(JUNCTION(PRESENT_EVENT(e), e), xJUNCTION_LIST_NIL())));
  EXPECT_FALSE(IS_NAMED_JUNCTION_LIST(xJUNCTION_LIST_CONS(JUNCTION(ABSENT_EVENT(), e), xJUNCTION_LIST_NIL())));
  EXPECT_EQ(GET_ARGUMENT_FORMAL(A_RESULT(PRESENT_VARIABLE(named("r")), named("s"))).TAG, TAG_PRESENT);
}

// ------------------------------------------------------------ accessors

TYPE type(const char *name) { return xTYPE(NAMED(name), nullptr); }

TEST(Accessors, TypesAndLocations) {
  TYPE nat = type("NAT"), integer = type("INT");
  VALUE v = xV_RESULT(SOME_TYPES(xTYPE_LIST_CONS(nat, xTYPE_LIST_CONS(integer, xTYPE_LIST_NIL()))), at(5));
  // Of several possible types the first in the list is taken, here NAT.
  EXPECT_EQ(TYPE_OF_VALUE(v), nat);
  EXPECT_EQ(LOCATION_OF_VALUE(v), at(5));
  VARIABLE x = xVARIABLE(NAMED("x"), xVARIABLE_BINDING(MODE_OUT, integer, false, 0));
  // An A_RESULT argument holds a variable instead of a value, so its type set is made from the
  // type in the variable's binding and has exactly one element.
  TYPE_SET of_result = TYPES_OF_ARGUMENT(A_RESULT(ABSENT_VARIABLE(), x));
  // Asserted, because SOME_TYPES may be read only under this tag.
  ASSERT_EQ(of_result.TAG, TAG_SOME_TYPES);
  EXPECT_EQ(TYPE_LIST_LENGTH(of_result.SOME_TYPES.TYPES), 1u);
  EXPECT_EQ(of_result.SOME_TYPES.TYPES->HEAD, integer);
  EXPECT_EQ(TYPES_OF_ARGUMENT(A_VALUE(ABSENT_VARIABLE(), v)).TAG, TAG_SOME_TYPES);
  // A sequence whose first element is a sequence: the innermost first.
  INSTRUCTION inner = xI_SEQUENCE(xINSTRUCTION_LIST_CONS(
      xI_RETURN(at(7)), xINSTRUCTION_LIST_CONS(xI_NULL(at(8)), xINSTRUCTION_LIST_NIL())));
  INSTRUCTION outer = xI_SEQUENCE(
      xINSTRUCTION_LIST_CONS(inner, xINSTRUCTION_LIST_CONS(xI_NULL(at(9)), xINSTRUCTION_LIST_NIL())));
  EXPECT_EQ(LOCATION_OF_INSTRUCTION(outer), at(7));
  EXPECT_EQ(LOCATION_OF_BEHAVIOUR(xB_SEQUENCE(xBEHAVIOUR_LIST_CONS(xB_STOP(at(4)), xBEHAVIOUR_LIST_NIL()))),
            at(4));
  PATTERN first = xD_ANY(ABSENT_TYPE(), ANY_TYPE(), at(11));
  PATTERN_LIST_LIST_LIST branches = xPATTERN_LIST_LIST_LIST_CONS(
      xPATTERN_LIST_LIST_CONS(
          xPATTERN_LIST_CONS(first, xPATTERN_LIST_CONS(xD_ANY(ABSENT_TYPE(), ANY_TYPE(), at(12)),
                                                       xPATTERN_LIST_NIL())),
          xPATTERN_LIST_LIST_NIL()),
      xPATTERN_LIST_LIST_LIST_NIL());
  EXPECT_EQ(LOCATION_OF_PATTERN_LIST_LIST_LIST(branches), at(11));
  // The guarantee has a location of its own, 13, which is used rather than the 5 of its value.
  EXPECT_EQ(LOCATION_OF_GUARANTEE_LIST(
                xGUARANTEE_LIST_CONS(GUARANTEE(v, ABSENT_EVENT(), at(13)), xGUARANTEE_LIST_NIL())),
            at(13));
}

VALUE_LIST conditions(int n) {
  // Gives n alike conditions. The content is of no interest to the callers, which compare list
  // lengths only.
  VALUE_LIST l = xVALUE_LIST_NIL();
  while (n-- > 0) l = xVALUE_LIST_CONS(xV_RESULT(ANY_TYPE(), 0), l);
  return l;
}

INSTRUCTION_LIST branches(int n) {
  INSTRUCTION_LIST l = xINSTRUCTION_LIST_NIL();
  while (n-- > 0) l = xINSTRUCTION_LIST_CONS(xI_NULL(0), l);
  return l;
}

TEST(Accessors, HasElse) {
  // As many branches as conditions means there is no else; exactly one branch more, as in the next
  // check, is the else.
  EXPECT_FALSE(HAS_ELSE_INSTRUCTION(conditions(2), branches(2)));
  EXPECT_TRUE(HAS_ELSE_INSTRUCTION(conditions(2), branches(3)));
  EXPECT_FALSE(HAS_ELSE_BEHAVIOUR(false, conditions(1),
                                  xBEHAVIOUR_LIST_CONS(xB_STOP(0), xBEHAVIOUR_LIST_NIL())));
  // "only if" has an else whatever the lists, even impossible ones.
  EXPECT_TRUE(HAS_ELSE_BEHAVIOUR(true, conditions(3), xBEHAVIOUR_LIST_NIL()));
}

// The line is left open as a pattern, so query_tree.cpp can be edited without touching these
// tests.
constexpr const char *QUERY_DUMP = "query_tree\\.cpp:[0-9]+: \"UNEXPECTED\" event raised";

TEST(AccessorsDeathTest, ImpossibleInputsRaiseUnexpected) {
  // Two conditions allow two or three branches. Four is too many and one, in the next check, too
  // few; both raise instead of giving an answer.
  EXPECT_EXIT(UNDER_OUTERMOST_TRAP([] { HAS_ELSE_INSTRUCTION(conditions(2), branches(4)); }),
              ::testing::KilledBySignal(SIGTERM), QUERY_DUMP);
  EXPECT_EXIT(UNDER_OUTERMOST_TRAP([] { HAS_ELSE_INSTRUCTION(conditions(2), branches(1)); }),
              ::testing::KilledBySignal(SIGTERM), QUERY_DUMP);
  // ANY_TYPE has no list from which a first type could be taken; in the check after it the list
  // exists but is empty.
  EXPECT_EXIT(UNDER_OUTERMOST_TRAP([] { TYPE_OF_VALUE(xV_RESULT(ANY_TYPE(), 0)); }),
              ::testing::KilledBySignal(SIGTERM), QUERY_DUMP);
  EXPECT_EXIT(UNDER_OUTERMOST_TRAP([] { TYPE_OF_PATTERN(xD_ANY(ABSENT_TYPE(), SOME_TYPES(xTYPE_LIST_NIL()), 0)); }),
              ::testing::KilledBySignal(SIGTERM), QUERY_DUMP);
  // An empty sequence has no first instruction to take a location from.
  EXPECT_EXIT(UNDER_OUTERMOST_TRAP([] { LOCATION_OF_INSTRUCTION(xI_SEQUENCE(xINSTRUCTION_LIST_NIL())); }),
              ::testing::KilledBySignal(SIGTERM), QUERY_DUMP);
  EXPECT_EXIT(UNDER_OUTERMOST_TRAP([] { LOCATION_OF_PATTERN_LIST(xPATTERN_LIST_NIL()); }),
              ::testing::KilledBySignal(SIGTERM), QUERY_DUMP);
  EXPECT_EXIT(UNDER_OUTERMOST_TRAP([] {
                // 2 is neither of the two comparisons used in this file, and the function raises
                // rather than falling back on one of them.
                SAME_TYPE(type("a"), type("b"), static_cast<COMPARISON>(2));
              }),
              ::testing::KilledBySignal(SIGTERM), QUERY_DUMP);
}

// ------------------------------------------------------ literal shapes

TEST(LiteralShape, NaturalAndRealSpellings) {
  // Accepted are decimal digits with leading zeros, and the prefixes for bases 16, 8 and 2 in
  // either letter case. A single underscore may follow a digit, even at the very end.
  for (const char *text : {"42", "1_000", "1_", "012", "0x1F", "0B101", "0o17", "0", "0_", "0x1_F_"})
    EXPECT_TRUE(IS_NATURAL_LITERAL(NAMED(text).TEXT)) << text;
  // In order: a double underscore, a prefix without digits, digits outside the base, a leading
  // underscore, a letter after decimal digits, and a prefix that does not start at the first
  // character.
  for (const char *text : {"1__0", "0x", "0b102", "0xG", "_1", "1a", "00x1"})
    EXPECT_FALSE(IS_NATURAL_LITERAL(NAMED(text).TEXT)) << text;
  // The E is what makes the literal real. The digits behind it may be missing, and underscores
  // follow the same rule as in naturals.
  for (const char *text : {"1E5", "1e", "1_0E1_0", "12e3_"})
    EXPECT_TRUE(IS_REAL_LITERAL(NAMED(text).TEXT)) << text;
  // This check refuses a decimal point and a signed exponent, although REAL_CONSTANT_VALUE below
  // does read a text with a point.
  for (const char *text : {"15", "E5", "1.5E3", "1E-5", "_1E5", "1__0E1", "1E5x"})
    EXPECT_FALSE(IS_REAL_LITERAL(NAMED(text).TEXT)) << text;
  EXPECT_FALSE(IS_DIGIT_IN_BASE('8', 8));
  EXPECT_TRUE(IS_DIGIT_IN_BASE('8', 10));
  EXPECT_FALSE(IS_DIGIT_IN_BASE('a', 10));
  EXPECT_TRUE(IS_DIGIT_IN_BASE('a', 16));
  EXPECT_TRUE(IS_DIGIT_IN_BASE('F', 16));
  EXPECT_FALSE(IS_DIGIT_IN_BASE('2', 2));
  EXPECT_TRUE(IS_DIGIT_IN_BASE('1', 2));
  EXPECT_FALSE(IS_DIGIT_IN_BASE('g', 16));
}

// ------------------------------------------------------ literal values

CONSTANT natural(const char *digits) { return K_NATURAL(NAMED(digits, at(7))); }
CONSTANT integer(const char *sign, const char *digits) {
  return K_INTEGER(NAMED(sign, at(7)), NAMED(digits, at(7)));
}

TEST(LiteralValue, NaturalsIntegersCharacters) {
  // 4294967295 is 2^32 - 1, the largest value accepted; one more is refused in the death test
  // below.
  EXPECT_EQ(NATURAL_CONSTANT_VALUE(natural("4294967295")), 4294967295u);
  EXPECT_EQ(NATURAL_CONSTANT_VALUE(natural("0x1F")), 31u);
  // An integer with a plus sign is taken as a natural; one with a minus sign raises, as tested
  // below.
  EXPECT_EQ(NATURAL_CONSTANT_VALUE(integer("+", "12")), 12u);
  EXPECT_EQ(INTEGER_CONSTANT_VALUE(integer("-", "5")), -5);
  EXPECT_EQ(INTEGER_CONSTANT_VALUE(integer("+", "5")), 5);
  EXPECT_EQ(INTEGER_CONSTANT_VALUE(natural("5")), 5);
  // The smallest value this function gives: the digits must fit a positive INT before the sign is
  // applied.
  EXPECT_EQ(INTEGER_CONSTANT_VALUE(integer("-", "2147483647")), -2147483647);
  // The sign converted with the digits: the smallest INT is a literal.
  EXPECT_EQ(SIGNED_CONSTANT_VALUE(integer("-", "2147483648")), INT32_MIN);
  // The sign goes together with a base prefix: 0x1F is 31, hence -31.
  EXPECT_EQ(SIGNED_CONSTANT_VALUE(integer("-", "0x1F")), -31);
  EXPECT_EQ(SIGNED_CONSTANT_VALUE(integer("+", "2147483647")), 2147483647);
  EXPECT_EQ(SIGNED_CONSTANT_VALUE(natural("0b101")), 5);
  // The underscore is skipped and the exponent applied: 1000.5 times 10 is 10005, then the sign.
  // The value is exact in binary, so plain equality will do.
  EXPECT_EQ(REAL_CONSTANT_VALUE(K_REAL(PRESENT_SPELLING(NAMED("-", at(7))), NAMED("1_000.5E1", at(7)))), -10005.0);
  // The text of a character constant includes its quotes.
  EXPECT_EQ(CHARACTER_CONSTANT_VALUE(K_CHARACTER("'a'")), 'a');
  // The conversions' traps are closed again: a raise after them still
  // reaches the trap that is open around them.
  EXPECT_TRUE(RAISES([](MOLVEN_LIB_EVENT e) {
    NATURAL_CONSTANT_VALUE(natural("7"));
    FUNCTION_LIST_HEAD_RAISING(xFUNCTION_LIST_NIL(), e);
  }));
}

// Messages go to standard output: the death tests read standard error.
#define ON_STDERR(body) \
  {                     \
    dup2(2, 1);         \
    body;               \
  }

TEST(LiteralValueDeathTest, TooLargeIsMessage18) {
  // The digits alone, 2147483648, exceed the largest INT, so this is refused even though the
  // signed value would fit; SIGNED_CONSTANT_VALUE accepts the same constant. The message shows the
  // sign as well.
  EXPECT_EXIT(ON_STDERR(INTEGER_CONSTANT_VALUE(integer("-", "2147483648"))),
              ::testing::ExitedWithCode(1),
              "m\\.kdr:7: error: too large natural constant -2147483648\n");
  EXPECT_EXIT(ON_STDERR(INTEGER_CONSTANT_VALUE(natural("2147483648"))),
              ::testing::ExitedWithCode(1), "m\\.kdr:7: error: too large natural constant 2147483648\n");
  EXPECT_EXIT(ON_STDERR(NATURAL_CONSTANT_VALUE(natural("4294967296"))),
              ::testing::ExitedWithCode(1), "m\\.kdr:7: error: too large natural constant 4294967296\n");
  // Digits that cannot be read to the end get the same message as a number that is too large, with
  // the text as written.
  EXPECT_EXIT(ON_STDERR(NATURAL_CONSTANT_VALUE(natural("1_2x"))), ::testing::ExitedWithCode(1),
              "m\\.kdr:7: error: too large natural constant 1_2x\n");
  // One below the smallest INT, so converting the sign with the digits does not help any more.
  EXPECT_EXIT(ON_STDERR(SIGNED_CONSTANT_VALUE(integer("-", "2147483649"))), ::testing::ExitedWithCode(1),
              "m\\.kdr:7: error: too large natural constant -2147483649\n");
  // A real too close to zero to be represented is refused with this same message.
  EXPECT_EXIT(ON_STDERR(REAL_CONSTANT_VALUE(K_REAL(ABSENT_SPELLING(), NAMED("1E-999", at(7))))),
              ::testing::ExitedWithCode(1), "m\\.kdr:7: error: too large natural constant 1E-999\n");
}

TEST(LiteralValueDeathTest, OtherConstantsRaiseUnexpected) {
  // A negative number is a matter of the wrong kind of constant, not of size: it raises the event
  // instead of printing the message.
  EXPECT_EXIT(UNDER_OUTERMOST_TRAP([] { NATURAL_CONSTANT_VALUE(integer("-", "1")); }),
              ::testing::KilledBySignal(SIGTERM), QUERY_DUMP);
  EXPECT_EXIT(UNDER_OUTERMOST_TRAP([] { INTEGER_CONSTANT_VALUE(K_STRING("\"1\"")); }),
              ::testing::KilledBySignal(SIGTERM), QUERY_DUMP);
  EXPECT_EXIT(UNDER_OUTERMOST_TRAP([] { CHARACTER_CONSTANT_VALUE(natural("1")); }),
              ::testing::KilledBySignal(SIGTERM), QUERY_DUMP);
}

// ---------------------------------------------------------- predicates

VALUE call_of(const char *name, ARGUMENT_LIST arguments, bool infix = false) {
  // Builds an unbound call without junctions. Callers choose only name, arguments and the infix
  // flag.
  return xV_CALL(xFUNCTION(NAMED(name), nullptr), xJUNCTION_LIST_NIL(), arguments, infix, false,
                 false, false, false, ANY_TYPE(), 0);
}

TEST(Predicates, ChannelsTrueModesAndTypes) {
  CHANNEL any = xCHANNEL(NAMED("Any"), nullptr); // never read: no binding
  EXPECT_TRUE(IS_ANY_CHANNEL(any));
  EXPECT_FALSE(IS_EXCEPTION_CHANNEL(any));
  EXPECT_TRUE(IS_EXCEPTION_CHANNEL(xCHANNEL(NAMED("exit"), xCHANNEL_BINDING(true, xVARIABLE_LIST_LIST_NIL()))));
  EXPECT_FALSE(IS_EXCEPTION_CHANNEL(xCHANNEL(NAMED("C"), xCHANNEL_BINDING(false, xVARIABLE_LIST_LIST_NIL()))));
  for (const char *name : {"true", "TRUE", "True"})
    EXPECT_TRUE(IS_TRUE_VALUE(call_of(name, xARGUMENT_LIST_NIL()))) << name;
  ARGUMENT_LIST one = xARGUMENT_LIST_CONS(A_VALUE(ABSENT_VARIABLE(), xV_RESULT(ANY_TYPE(), 0)),
                                          xARGUMENT_LIST_NIL());
  // With an argument it is a call of some function named true, no longer the constant.
  EXPECT_FALSE(IS_TRUE_VALUE(call_of("true", one)));
  EXPECT_FALSE(IS_TRUE_VALUE(call_of("FALSE", xARGUMENT_LIST_NIL())));
  EXPECT_FALSE(IS_TRUE_VALUE(xV_RESULT(ANY_TYPE(), 0)));
  EXPECT_TRUE(IS_CONS_FUNCTION(xFUNCTION(NAMED("cons"), nullptr)));
  EXPECT_TRUE(IS_IN_MODE(MODE_IN_VAR));
  // MODE_IN_OUT counts neither as an "in" mode nor, two lines below, as an "out" mode.
  EXPECT_FALSE(IS_IN_MODE(MODE_IN_OUT));
  EXPECT_TRUE(IS_OUT_MODE(MODE_OUT_VAR));
  EXPECT_FALSE(IS_OUT_MODE(MODE_IN_OUT));
  EXPECT_TRUE(IS_NULL_INSTRUCTION(xI_NULL(at(3))));
  EXPECT_FALSE(IS_NULL_INSTRUCTION(xI_RETURN(0)));

  TYPE t = type("T"), t_again = type("t"), u = type("U");
  auto x = [](MODE m, TYPE of) { return xVARIABLE(NAMED("x"), xVARIABLE_BINDING(m, of, false, 0)); };
  // An empty list has no pair that could differ, so the answer is true.
  EXPECT_TRUE(VARIABLES_HAVE_SAME_MODE(xVARIABLE_LIST_NIL()));
  // The three types have null bindings. Only a comparison by spelling without regard to letter
  // case can take T and t as the same and still tell T from U.
  EXPECT_TRUE(VARIABLES_HAVE_SAME_TYPE(variables({x(MODE_IN, t), x(MODE_OUT, t_again)})));
  EXPECT_FALSE(VARIABLES_HAVE_SAME_MODE(variables({x(MODE_IN, t), x(MODE_OUT, t_again)})));
  EXPECT_FALSE(VARIABLES_HAVE_SAME_TYPE(variables({x(MODE_IN, t), x(MODE_IN, u)})));
}

// Scheme, constructors and the external flag are what the predicates are tested on; the other
// fields get empty or false values, and a test that needs more sets them on the binding
// afterwards.
TYPE type_with(SCHEME scheme, FUNCTION_LIST constructors, bool external = false) {
  TYPE_BINDING b = xTYPE_BINDING(scheme, constructors, xFUNCTION_LIST_NIL(), xFUNCTION_LIST_NIL(),
                                 xPRAGMA_LIST_LIST_NIL(), false, false, ORIGIN_USER_DEFINED,
                                 xPRAGMA_LIST_NIL(), external, "", "", "", "", "", false,
                                 REPRESENTATION_DEFAULT(), xTYPE_LIST_NIL(), 0, 0, 0, false,
                                 false, false, false, KIND_ORDINARY);
  return xTYPE(NAMED("T"), b);
}

FUNCTION constructor(VARIABLE_LIST parameters, PRAGMA_LIST pragmas = xPRAGMA_LIST_NIL()) {
  return xFUNCTION(NAMED("C"), xFUNCTION_BINDING(parameters, ABSENT_TYPE(), xEVENT_LIST_NIL(),
                                                 xGUARANTEE_LIST_NIL(), xGUARANTEE_LIST_NIL(),
                                                 xI_NULL(0), true, ORIGIN_USER_DEFINED, pragmas,
                                                 false, "", 0, 0, nullptr));
}

TEST(Predicates, EnumeratedAndRangeTypes) {
  FUNCTION_LIST constants = xFUNCTION_LIST_CONS(constructor(xVARIABLE_LIST_NIL()),
                                                xFUNCTION_LIST_NIL());
  // A constructor with one parameter is put in front of the constant one. A single constructor
  // with a field is enough to make the type no longer enumerated.
  FUNCTION_LIST with_field = xFUNCTION_LIST_CONS(constructor(variables({named("f")})), constants);
  EXPECT_TRUE(IS_ENUMERATED_TYPE(type_with(SCHEME_GENERAL(), constants)));
  EXPECT_FALSE(IS_ENUMERATED_TYPE(type_with(SCHEME_GENERAL(), with_field)));
  // The same constructors as in the first check; being external alone changes the answer.
  EXPECT_FALSE(IS_ENUMERATED_TYPE(type_with(SCHEME_GENERAL(), constants, true)));
  // Constant constructors do not suffice either: the scheme here is a set, not the general one.
  EXPECT_FALSE(IS_ENUMERATED_TYPE(type_with(SCHEME_SET(type("E")), constants)));
  CONSTANT one = natural("1");
  // For a range type the scheme decides, and the same constructors under the general scheme give
  // false.
  EXPECT_TRUE(IS_RANGE_TYPE(type_with(SCHEME_RANGE(one, one, type("NAT")), constants)));
  EXPECT_FALSE(IS_RANGE_TYPE(type_with(SCHEME_GENERAL(), constants)));
}

TEST(Predicates, QualifiedOccurrences) {
  VARIABLE x = named("x");
  // A second occurrence of x that shares its binding. Occurrences are matched by binding, so
  // searching for x finds this one.
  VARIABLE x_use = xVARIABLE(NAMED("x", at(5)), x->BINDING);
  VALUE in_use = xV_VARIABLE(x_use, QUALIFIER_IN, ANY_TYPE(), 0);
  ARGUMENT_LIST arguments = xARGUMENT_LIST_CONS(A_RESULT(ABSENT_VARIABLE(), x),
                                                xARGUMENT_LIST_CONS(A_VALUE(ABSENT_VARIABLE(), in_use),
                                                                    xARGUMENT_LIST_NIL()));
  // The occurrence lies two levels down, in the second argument of a call whose field is taken, so
  // the search has to pass through both nodes.
  VALUE nested = xV_FIELD(call_of("f", arguments), ABSENT_EVENT(), named("g"), ANY_TYPE(), 0);
  GUARANTEE_LIST ensure = xGUARANTEE_LIST_CONS(GUARANTEE(nested, ABSENT_EVENT(), 0), xGUARANTEE_LIST_NIL());
  EXPECT_TRUE(OCCURS_QUALIFIED_IN_GUARANTEE_LIST(x, QUALIFIER_IN, ensure));
  // The variable is there, but with QUALIFIER_IN; the qualifier has to match too.
  EXPECT_FALSE(OCCURS_QUALIFIED_IN_GUARANTEE_LIST(x, QUALIFIER_OUT, ensure));
  EXPECT_FALSE(OCCURS_QUALIFIED_IN_GUARANTEE_LIST(named("x"), QUALIFIER_IN, ensure)); // other binding
  // A_RESULT arguments are skipped: x as "?x" is no qualified occurrence.
  EXPECT_FALSE(OCCURS_QUALIFIED_IN_ARGUMENT_LIST(x, QUALIFIER_NONE, arguments));
  // Here the occurrence is in the index, not in the array value, so both parts must be searched.
  VALUE array = xV_ARRAY(xV_RESULT(ANY_TYPE(), 0), in_use, ANY_TYPE(), 0);
  EXPECT_TRUE(OCCURS_QUALIFIED_IN_VALUE(x, QUALIFIER_IN, array));
}

TEST(LotosNames, CountedOverModulesTypesFunctionsAndProcesses) {
  PRAGMA lotos = PRAGMA_IMPLEMENTEDBY(LANGUAGE_LOTOS(), "l", 0);
  PRAGMA c = PRAGMA_IMPLEMENTEDBY(LANGUAGE_C(), "c", 0);
  auto pragmas = [](std::vector<PRAGMA> ps) {
    PRAGMA_LIST l = xPRAGMA_LIST_NIL();
    for (PRAGMA p : ps) l = xPRAGMA_LIST_CONS(p, l);
    return l;
  };
  EXPECT_EQ(COUNT_LOTOS_IMPLEMENTEDBY(pragmas({lotos, c, lotos, PRAGMA_EXTERNAL(0)})), 2u);
  TYPE t = type_with(SCHEME_GENERAL(), xFUNCTION_LIST_CONS(constructor(xVARIABLE_LIST_NIL(), pragmas({lotos})),
                                                           xFUNCTION_LIST_NIL()));
  t->BINDING->PRAGMAS = pragmas({lotos});
  t->BINDING->WITH_PRAGMAS = xPRAGMA_LIST_LIST_CONS(pragmas({lotos, lotos}), xPRAGMA_LIST_LIST_NIL());
  t->BINDING->WITH_FUNCTIONS = xFUNCTION_LIST_CONS(constructor(xVARIABLE_LIST_NIL(), pragmas({lotos})),
                                                   xFUNCTION_LIST_NIL());
  t->BINDING->TYPE_FUNCTIONS = t->BINDING->WITH_FUNCTIONS; // not counted
  FUNCTION unbound = xFUNCTION(NAMED("u"), nullptr);
  PROCESS p = xPROCESS(NAMED("P"), xPROCESS_BINDING(xVARIABLE_LIST_NIL(), xEVENT_LIST_NIL(),
                                                    xGUARANTEE_LIST_NIL(), xGUARANTEE_LIST_NIL(),
                                                    xB_STOP(0), pragmas({lotos}), ""));
  MODULE_BINDING b = xMODULE_BINDING(
      xTYPE_LIST_CONS(t, xTYPE_LIST_NIL()), xCHANNEL_LIST_NIL(),
      xFUNCTION_LIST_CONS(unbound, xFUNCTION_LIST_CONS(constructor(xVARIABLE_LIST_NIL(), pragmas({lotos})),
                                                       xFUNCTION_LIST_NIL())),
      xPROCESS_LIST_CONS(p, xPROCESS_LIST_NIL()), t->BINDING->WITH_FUNCTIONS, pragmas({lotos}), "");
  MODULE_LIST modules = xMODULE_LIST_CONS(xMODULE(NAMED("m"), b), xMODULE_LIST_NIL());
  // Type: 1 own + 2 with + 1 constructor + 1 with function; function 1;
  // process 1; the module's own pragmas and "with" functions not counted.
  EXPECT_EQ(COUNT_LOTOS_IMPLEMENTEDBY_MODULES(modules), 7u);
  EXPECT_EQ(COUNT_LOTOS_IMPLEMENTEDBY_MODULES(xMODULE_LIST_NIL()), 0u);
}

} // namespace
