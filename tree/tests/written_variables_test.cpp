// Which variables a statement writes itself, and how (the query that the
// flow analysis and the C generator share).
#include <string>
#include <vector>

#include "tree/tests/tree_test_support.h"
#include "tree/written_variables.h"

namespace {

// The binding stays null because the walk under test hands over variable nodes without reading
// their bindings, and the tests compare names only. Each call makes a new node, even for a
// repeated name.
VARIABLE variable(const char *name) { return xVARIABLE(NAMED(name), nullptr); }
VALUE read(const char *name) { return xV_VARIABLE(variable(name), QUALIFIER_NONE, ANY_TYPE(), 0); }
FUNCTION function(const char *name) { return xFUNCTION(NAMED(name), nullptr); }

// Conses from the last element back to the first, so the list keeps the order of the vector; an
// empty vector gives the empty list.
ARGUMENT_LIST arguments(const std::vector<ARGUMENT> &elements) {
  ARGUMENT_LIST l = xARGUMENT_LIST_NIL();
  for (auto a = elements.rbegin(); a != elements.rend(); ++a) l = xARGUMENT_LIST_CONS(*a, l);
  return l;
}
ARGUMENT value(VALUE v) { return A_VALUE(ABSENT_VARIABLE(), v); }
ARGUMENT result(const char *name) { return A_RESULT(ABSENT_VARIABLE(), variable(name)); }
ARGUMENT value_result(const char *name) { return A_VALUE_RESULT(ABSENT_VARIABLE(), variable(name)); }
ARGUMENT pattern(PATTERN p) { return A_PATTERN(ABSENT_VARIABLE(), p); }
PATTERN bind(const char *name) { return xD_VARIABLE(variable(name), ANY_TYPE(), 0); }

// The walk reads only the tag and the arguments of a call, so the junctions stay empty and every
// flag false.
VALUE call(const char *name, ARGUMENT_LIST l) {
  return xV_CALL(function(name), xJUNCTION_LIST_NIL(), l, false, false, false, false, false, ANY_TYPE(), 0);
}
// One branch per pattern, each with a single alternative of a single pattern: {p, q} becomes
// [[[p]], [[q]]], which the three nested loops over a "case" visit as p, then q.
PATTERN_LIST_LIST_LIST branches(const std::vector<PATTERN> &one_pattern_each) {
  PATTERN_LIST_LIST_LIST l = xPATTERN_LIST_LIST_LIST_NIL();
  for (auto p = one_pattern_each.rbegin(); p != one_pattern_each.rend(); ++p)
    l = xPATTERN_LIST_LIST_LIST_CONS(
        xPATTERN_LIST_LIST_CONS(xPATTERN_LIST_CONS(*p, xPATTERN_LIST_NIL()), xPATTERN_LIST_LIST_NIL()), l);
  return l;
}

// Indexed by WRITE, so the entries must stay in the order of its enumerators.
const char *KIND[] = {"assigned", "result", "argument"};

// "name kind; " for every write of S, in the order met.
template <typename S> std::string writes(S s) {
  std::string seen;
  // Returning false keeps the walk going to its end; the type of S picks the instruction or the
  // behaviour overload.
  SOME_VARIABLE_WRITTEN_HERE(s, [&](VARIABLE x, WRITE how) {
    seen += std::string(SPELLING_TEXT(x->NAME)) + " " + KIND[how] + "; ";
    return false;
  });
  return seen;
}

TEST(WrittenVariables, EachStatementSaysWhatItWritesAndHow) {
  // x := f (?a, !?b, c (y, z) where y > 0, g (?d)): a call nested in an
  // argument writes nothing, and a "where" condition binds nothing.
  PATTERN constructor = xD_CALL(function("c"), arguments({pattern(bind("y")), pattern(bind("z"))}), false, false,
                                false, false, ANY_TYPE(), 0);
  // y occurs both in the constructor pattern and as the condition, yet is expected once; d sits in
  // a value argument, which the walk skips.
  VALUE right = call("f", arguments({result("a"), value_result("b"),
                                     pattern(xD_CONDITION(constructor, read("y"), ANY_TYPE(), 0)),
                                     value(call("g", arguments({result("d")})))}));
  EXPECT_EQ(writes(xI_ASSIGN(variable("x"), right, 0)),
            "x assigned; a argument; b argument; y argument; z argument; ");
  // The right-hand side is a plain read, not a call, so only the target is reported.
  EXPECT_EQ(writes(xB_ASSIGN(variable("x"), read("a"), 0)), "x assigned; ");

  // The statements below share this list, which the walk only reads. "s as t" reports s before the
  // pattern inside it, and v is never reported.
  ARGUMENT_LIST passed = arguments({value(read("v")), result("a"), pattern(xD_AS(variable("s"), bind("t"), ANY_TYPE(), 0))});
  EXPECT_EQ(writes(xI_CALL(PRESENT_VARIABLE(variable("r")), function("f"), xJUNCTION_LIST_NIL(), passed, false, false, 0)),
            "r result; a argument; s argument; t argument; ");
  // With no result variable, the walk starts directly at the arguments.
  EXPECT_EQ(writes(xB_CALL(ABSENT_VARIABLE(), function("f"), xJUNCTION_LIST_NIL(), passed, false, false, 0)),
            "a argument; s argument; t argument; ");
  EXPECT_EQ(writes(xB_ACTION(xEVENT(NAMED("G"), nullptr), passed, false, ABSENT_VALUE(), 0)),
            "a argument; s argument; t argument; ");
  EXPECT_EQ(writes(xB_ANY(variable("n"), ABSENT_TYPE(), PRESENT_VALUE(read("m")), 0)), "n assigned; ");
  EXPECT_EQ(writes(xI_ARRAY_ASSIGN(variable("arr"), read("i"), read("v"), 0)), "arr assigned; ");

  // A "case" writes what its patterns bind, not what its branches do.
  EXPECT_EQ(writes(xI_CASE(xVALUE_LIST_NIL(), xVARIABLE_LIST_NIL(), branches({bind("p"), bind("q")}),
                           xINSTRUCTION_LIST_CONS(xI_ASSIGN(variable("w"), read("v"), 0),
                                                  xINSTRUCTION_LIST_CONS(xI_NULL(0), xINSTRUCTION_LIST_NIL())),
                           true, 0)),
            "p argument; q argument; ");
  // Nor does a block write what its body does.
  EXPECT_EQ(writes(xI_VAR(xVARIABLE_LIST_NIL(), xI_ASSIGN(variable("w"), read("v"), 0), 0)), "");
}

TEST(WrittenVariables, StopsAtTheFirstWriteTheCallerWants) {
  INSTRUCTION i = xI_CALL(PRESENT_VARIABLE(variable("r")), function("f"), xJUNCTION_LIST_NIL(),
                          arguments({result("a"), result("b")}), false, false, 0);
  std::string seen;
  // The calls see "r", then "ra", where the lambda returns true; going on to b would leave "rab".
  EXPECT_TRUE(SOME_VARIABLE_WRITTEN_HERE(i, [&](VARIABLE x, WRITE) {
    seen += SPELLING_TEXT(x->NAME);
    return seen == "ra";
  }));
  EXPECT_EQ(seen, "ra");
  // When no write is accepted, the walk visits r, a and b and returns false.
  EXPECT_FALSE(SOME_VARIABLE_WRITTEN_HERE(i, [](VARIABLE, WRITE) { return false; }));
}

} // namespace
