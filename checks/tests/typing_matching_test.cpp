// The rules by which actual parameters and offers fit formal ones (named or
// by position, modes, types, "..."), and the algebra of candidate type sets,
// on hand-made declarations.
#include <string>

#include "checks/typing.h"
#include "tree/tests/tree_test_support.h"

namespace {

TYPE type(const char *name) { return xTYPE(NAMED(name), nullptr); }

// Made on first use, once the string tables are open.
TYPE nat_type() {
  static const TYPE t = type("NAT");
  return t;
}
TYPE int_type() {
  static const TYPE t = type("INT");
  return t;
}
TYPE bool_type() {
  static const TYPE t = type("BOOL");
  return t;
}

VARIABLE variable(const char *name, MODE mode, TYPE t) {
  return xVARIABLE(NAMED(name), xVARIABLE_BINDING(mode, t, false, 0));
}

TYPE_SET some(const std::vector<TYPE> &types) {
  TYPE_LIST l = xTYPE_LIST_NIL();
  for (auto t = types.rbegin(); t != types.rend(); ++t) l = xTYPE_LIST_CONS(*t, l);
  return SOME_TYPES(l);
}

// A value whose candidate types are TYPES, passed by position or under the
// formal name NAME.
ARGUMENT value(const std::vector<TYPE> &types, const char *name = nullptr) {
  const VALUE v = xV_RESULT(some(types), 0);
  return A_VALUE(name ? PRESENT_VARIABLE(variable(name, MODE_VAR, nat_type())) : ABSENT_VARIABLE(),
                 v);
}

ARGUMENT result(VARIABLE x, const char *name = nullptr) {
  return A_RESULT(name ? PRESENT_VARIABLE(variable(name, MODE_VAR, nat_type())) : ABSENT_VARIABLE(),
                  x);
}

ARGUMENT value_result(VARIABLE x, const char *name = nullptr) {
  return A_VALUE_RESULT(
      name ? PRESENT_VARIABLE(variable(name, MODE_VAR, nat_type())) : ABSENT_VARIABLE(), x);
}

ARGUMENT_LIST arguments(const std::vector<ARGUMENT> &elements) {
  ARGUMENT_LIST l = xARGUMENT_LIST_NIL();
  for (auto e = elements.rbegin(); e != elements.rend(); ++e) l = xARGUMENT_LIST_CONS(*e, l);
  return l;
}

TEST(ArgumentMatching, NamesPositionsModesTypesAndEllipsis) {
  // F (X : NAT, out Y : BOOL, in out Z : NAT)
  const VARIABLE_LIST formals =
      variables({variable("X", MODE_IN, nat_type()), variable("Y", MODE_OUT, bool_type()),
                 variable("Z", MODE_IN_OUT, nat_type())});
  const VARIABLE b = variable("B", MODE_VAR, bool_type()), n = variable("N", MODE_VAR, nat_type());
  const std::vector<TYPE> numeral = {nat_type(), int_type()};
  struct {
    const char *call;
    std::vector<ARGUMENT> actual;
    bool ellipsis, fits;
  } cases[] = {
      {"F (1, ?B, !?N)", {value(numeral), result(b), value_result(n)}, false, true},
      {"F (Z -> !?N, X -> 1, Y -> ?B)",
       {value_result(n, "Z"), value(numeral, "X"), result(b, "Y")},
       false,
       true},
      // a positional argument takes the first formal not yet taken
      {"F (1, Z -> !?N, ?B)", {value(numeral), value_result(n, "Z"), result(b)}, false, true},
      {"F (1, ?B)", {value(numeral), result(b)}, false, false},
      {"F (1, ?B, ...)", {value(numeral), result(b)}, true, true},
      {"F (...)", {}, true, true},
      {"F (1, ?B, !?N, 2, ...)",
       {value(numeral), result(b), value_result(n), value(numeral)},
       true,
       false},
      {"F (W -> 1, ...)", {value(numeral, "W")}, true, false},
      // modes: a value is "in", ?X is "out", !?X is "in out" only
      {"F (?N, ...)", {result(n)}, true, false},
      {"F (1, 2, ...)", {value(numeral), value(numeral)}, true, false},
      {"F (1, ?B, ?N)", {value(numeral), result(b), result(n)}, false, false},
      // types: the formal's type among the argument's candidates
      {"F (TRUE, ...)", {value({bool_type()})}, true, false},
      {"F (1, !?B, ...)", {value(numeral), value_result(b)}, true, false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(MATCH_ARGUMENTS(arguments(c.actual), c.ellipsis, formals), c.fits) << c.call;
}

TEST(ArgumentMatching, ModesOfFormals) {
  const VARIABLE n = variable("N", MODE_VAR, nat_type());
  const ARGUMENT v = value({nat_type()}), r = result(n), vr = value_result(n);
  struct {
    MODE mode;
    bool value, result, value_result;
  } cases[] = {
      {MODE_IN, true, false, false},     {MODE_IN_VAR, true, false, false},
      {MODE_OUT, false, true, false},    {MODE_OUT_VAR, false, true, false},
      {MODE_IN_OUT, false, false, true},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(IS_MODE_COMPATIBLE(c.mode, v), c.value) << c.mode;
    EXPECT_EQ(IS_MODE_COMPATIBLE(c.mode, r), c.result) << c.mode;
    EXPECT_EQ(IS_MODE_COMPATIBLE(c.mode, vr), c.value_result) << c.mode;
  }
  // A channel's profile has no modes: every form of argument fits it.
  const VARIABLE_LIST profile = variables({variable("P", MODE_VAR, nat_type())});
  for (const ARGUMENT &a : {v, r, vr}) EXPECT_TRUE(MATCH_ARGUMENTS(arguments({a}), false, profile));
}

// Formals taken by name and by position from profiles short enough to be
// searched and long enough to be hashed, with a name declared twice: each
// take finds the first remaining formal of its name, a positional one the
// first remaining formal, and the declaration's list is untouched.
TEST(ArgumentMatching, RemainingFormalsTakenByNameAndPosition) {
  for (const int length : {5, 40}) {
    std::vector<VARIABLE> declared;
    for (int i = 0; i < length; i++)
      declared.push_back(variable(("X" + std::to_string(i)).c_str(), MODE_IN, nat_type()));
    declared[3] = variable("X1", MODE_IN, nat_type()); // X1 a second time
    const VARIABLE_LIST l = variables(declared);
    REMAINING_VARIABLES remaining(l);
    VARIABLE x = nullptr;
    const auto name = [](const char *n) { return variable(n, MODE_VAR, nat_type())->NAME.UPPER; };
    ASSERT_TRUE(remaining.take_by_name(name("x2"), x)) << length;
    EXPECT_EQ(x, declared[2]);
    ASSERT_TRUE(remaining.take_by_name(name("X1"), x));
    EXPECT_EQ(x, declared[1]);
    ASSERT_TRUE(remaining.take_first(x));
    EXPECT_EQ(x, declared[0]);
    ASSERT_TRUE(remaining.take_first(x)); // X2 and X1 taken: the second X1
    EXPECT_EQ(x, declared[3]);
    EXPECT_FALSE(remaining.take_by_name(name("X1"), x));
    EXPECT_FALSE(remaining.take_by_name(name("W"), x));
    for (int i = length - 1; i >= 4; i--) {
      ASSERT_TRUE(remaining.take_by_name(name(("X" + std::to_string(i)).c_str()), x));
      EXPECT_EQ(x, declared[i]);
    }
    EXPECT_TRUE(remaining.empty());
    EXPECT_FALSE(remaining.take_first(x));
    EXPECT_EQ(VARIABLE_LIST_LENGTH(l), static_cast<uint32_t>(length));
  }
}

// A call of many arguments named in the reverse order of the formals fits;
// one naming a formal twice does not.
TEST(ArgumentMatching, ManyNamedArguments) {
  std::vector<VARIABLE> formals;
  std::vector<ARGUMENT> reversed;
  for (int i = 0; i < 100; i++) {
    const std::string n = "X" + std::to_string(i);
    formals.push_back(variable(n.c_str(), MODE_IN, nat_type()));
    reversed.insert(reversed.begin(), value({nat_type()}, n.c_str()));
  }
  EXPECT_TRUE(MATCH_ARGUMENTS(arguments(reversed), false, variables(formals)));
  reversed[0] = value({nat_type()}, "X7");
  EXPECT_FALSE(MATCH_ARGUMENTS(arguments(reversed), true, variables(formals)));
}

TEST(ChannelProfiles, OffersAgainstOneProfile) {
  // (N : NAT, B : BOOL)
  const VARIABLE_LIST profile =
      variables({variable("N", MODE_VAR, nat_type()), variable("B", MODE_VAR, bool_type())});
  const VARIABLE b = variable("V", MODE_VAR, bool_type());
  struct {
    const char *action;
    std::vector<ARGUMENT> offers;
    bool ellipsis, fits;
  } cases[] = {
      {"G (1, ?V)", {value({nat_type(), int_type()}), result(b)}, false, true},
      {"G (B -> ?V, N -> 1)", {result(b, "B"), value({nat_type()}, "N")}, false, true},
      {"G (1)", {value({nat_type()})}, false, false},
      {"G (1, ...)", {value({nat_type()})}, true, true},
      {"G (1, ?V, 2, ...)", {value({nat_type()}), result(b), value({nat_type()})}, true, false},
      {"G (?V, 1)", {result(b), value({nat_type()})}, false, false},
      {"G (M -> 1, ...)", {value({nat_type()}, "M")}, true, false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(MATCHES_CHANNEL_PROFILE(profile, arguments(c.offers), c.ellipsis), c.fits)
        << c.action;
}

std::string text(TYPE_SET s) {
  switch (s.TAG) {
  case TAG_VOID_TYPE: return "void";
  case TAG_ANY_TYPE: return "any";
  case TAG_SOME_TYPES: break;
  }
  std::string names = "{";
  for (TYPE_LIST l = s.SOME_TYPES.TYPES; l->TAG == TAG_CONS; l = l->TAIL)
    names += std::string(SPELLING_TEXT(l->HEAD->NAME)) + (l->TAIL->TAG == TAG_CONS ? " " : "");
  return names + "}";
}

TEST(TypeSets, IntersectionAndMembership) {
  const TYPE_SET v = VOID_TYPE(), a = ANY_TYPE();
  const TYPE_SET nat_int = some({nat_type(), int_type()}),
                 int_bool = some({type("int"), bool_type()});
  struct {
    TYPE_SET left, right;
    const char *meet;
  } cases[] = {
      {v, v, "void"},
      {v, a, "{}"},
      {v, nat_int, "{}"},
      {a, v, "void"},
      {a, a, "any"},
      {a, nat_int, "{NAT INT}"},
      {nat_int, v, "{}"},
      {nat_int, a, "{NAT INT}"},
      // by name, letter case ignored, in the order of the left set
      {nat_int, int_bool, "{INT}"},
      {int_bool, nat_int, "{int}"},
      {nat_int, EMPTY_TYPE_SET(), "{}"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(text(TYPE_SET_INTERSECTION(c.left, c.right)), c.meet)
        << text(c.left) << " and " << text(c.right);
  EXPECT_FALSE(TYPE_SET_CONTAINS(nat_type(), v));
  EXPECT_TRUE(TYPE_SET_CONTAINS(nat_type(), a));
  EXPECT_TRUE(TYPE_SET_CONTAINS(type("nat"), nat_int));
  EXPECT_FALSE(TYPE_SET_CONTAINS(bool_type(), nat_int));
  EXPECT_TRUE(IS_EMPTY_TYPE_SET(EMPTY_TYPE_SET()));
  EXPECT_FALSE(IS_EMPTY_TYPE_SET(a));
}

// Sets longer than a few types are looked up by hashed names (a NIL may be
// of every list type of a program): the answers and their order must be
// those of the short sets.
TEST(TypeSets, LongSetsKeepTheirOrder) {
  std::vector<TYPE> many, every_third;
  for (int i = 0; i < 30; i++) many.push_back(type(("T" + std::to_string(i)).c_str()));
  for (int i = 27; i >= 0; i -= 3) every_third.push_back(type(("t" + std::to_string(i)).c_str()));
  EXPECT_EQ(text(TYPE_SET_INTERSECTION(some(many), some(every_third))),
            "{T0 T3 T6 T9 T12 T15 T18 T21 T24 T27}");
  EXPECT_EQ(text(TYPE_SET_INTERSECTION(some(every_third), some(many))),
            "{t27 t24 t21 t18 t15 t12 t9 t6 t3 t0}");

  // F (X : Ti) : R(i mod 12), declared in the order of i: the overloads that
  // a long set admits, the last declared first, and their result types in
  // the reverse order of their first appearance, each name once.
  FUNCTION_LIST overloads = xFUNCTION_LIST_NIL();
  for (int i = 0; i < 30; i++) {
    const VARIABLE x = variable("X", MODE_IN, many[i]);
    const TYPE r = type(("R" + std::to_string(i % 12)).c_str());
    overloads = xFUNCTION_LIST_CONS(
        xFUNCTION(NAMED("F"), xFUNCTION_BINDING(xVARIABLE_LIST_CONS(x, xVARIABLE_LIST_NIL()),
                                                PRESENT_TYPE(r), xEVENT_LIST_NIL(),
                                                xGUARANTEE_LIST_NIL(), xGUARANTEE_LIST_NIL(),
                                                xI_NULL(0), false, ORIGIN_USER_DEFINED,
                                                xPRAGMA_LIST_NIL(), false, "", 0, 0, nullptr)),
        overloads);
  }
  std::vector<TYPE> admitted(many.begin(), many.begin() + 26);
  const auto select = [&] {
    TYPE_SET results;
    const FUNCTION_LIST matches =
        SELECT_FUNCTIONS_BY_PROFILE(overloads, xJUNCTION_LIST_NIL(), arguments({value(admitted)}),
                                    false, false, results, ANY_TYPE(), false);
    std::string found;
    for (FUNCTION f : matches)
      found += std::string(SPELLING_TEXT(f->BINDING->PARAMETERS->HEAD->BINDING->TYPE->NAME)) + " ";
    return found + text(results);
  };
  const char *expected = "T0 T1 T2 T3 T4 T5 T6 T7 T8 T9 T10 T11 T12 T13 T14 T15 T16 T17 T18 T19 "
                         "T20 T21 T22 T23 T24 T25 {R2 R3 R4 R5 R6 R7 R8 R9 R10 R11 R0 R1}";
  EXPECT_EQ(select(), expected); // outside a run of the phase: every overload tried
  const TYPING_RUN run;          // inside one: through the index of the long list
  EXPECT_EQ(select(), expected);
  EXPECT_EQ(select(), expected);
}

} // namespace
