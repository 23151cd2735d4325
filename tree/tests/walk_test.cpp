// The walking aids generated with the tree: range-for over lists, the
// children of a node (VISIT_CHILDREN, INSPECT), and the twins that let one
// walk serve instructions and behaviours.
#include <string>
#include <type_traits>

#include "tree/tests/tree_test_support.h"

namespace {

VARIABLE variable(const char *name) { return xVARIABLE(NAMED(name), nullptr); }
VALUE read(const char *name) { return xV_VARIABLE(variable(name), QUALIFIER_NONE, ANY_TYPE(), 0); }

// F (ARGUMENTS...), unbound, with positional arguments.
VALUE call(const char *name, std::initializer_list<VALUE> arguments) {
  ARGUMENT_LIST l = xARGUMENT_LIST_NIL();
  for (auto a = std::rbegin(arguments); a != std::rend(arguments); ++a)
    l = xARGUMENT_LIST_CONS(A_VALUE(ABSENT_VARIABLE(), *a), l);
  return xV_CALL(xFUNCTION(NAMED(name), nullptr), xJUNCTION_LIST_NIL(), l, false, false, false, false,
                 false, ANY_TYPE(), 0);
}

const char *name_of(VALUE v) {
  switch (v->TAG) {
  case TAG_V_VARIABLE: return SPELLING_TEXT(v->V_VARIABLE.VARIABLE->NAME);
  case TAG_V_CALL: return SPELLING_TEXT(v->V_CALL.FUNCTION->NAME);
  default: return "?";
  }
}

TEST(ListIteration, WalksTheElementsInOrderAndStopsAtAnyEnd) {
  std::string seen;
  for (VARIABLE x : variables({variable("a"), variable("b"), variable("c")}))
    seen += SPELLING_TEXT(x->NAME);
  EXPECT_EQ(seen, "abc");

  VARIABLE_LIST unset = nullptr;
  for ([[maybe_unused]] VARIABLE x : unset) ADD_FAILURE() << "a null list is empty";
  for ([[maybe_unused]] VARIABLE x : xVARIABLE_LIST_NIL()) ADD_FAILURE() << "NIL is empty";

  // A cell whose tail is not set yet ends the walk after its element.
  VARIABLE_LIST open = xVARIABLE_LIST_CONS(variable("d"), nullptr);
  seen.clear();
  for (VARIABLE x : open) seen += SPELLING_TEXT(x->NAME);
  EXPECT_EQ(seen, "d");
}

TEST(ListIteration, ReferencesReachTheElementsHeldInTheCells) {
  VALUE v = call("F", {read("x"), read("y")});
  for (ARGUMENT &a : v->V_CALL.ARGUMENTS) a.A_VALUE.FORMAL = PRESENT_VARIABLE(variable("p"));
  for (const ARGUMENT &a : v->V_CALL.ARGUMENTS) EXPECT_EQ(a.A_VALUE.FORMAL.TAG, TAG_PRESENT);
}

// The children of a node, by kind, as VISIT_CHILDREN gives them.
template <typename T> std::string children(T &&x) {
  std::string kinds;
  VISIT_CHILDREN(x, VISITOR{[&](VALUE v) { kinds += std::string("value ") + name_of(v) + "; "; },
                            [&](INSTRUCTION) { kinds += "instruction; "; },
                            [&](FUNCTION f) { kinds += std::string("function ") + SPELLING_TEXT(f->NAME) + "; "; },
                            [&](VARIABLE x) { kinds += std::string("variable ") + SPELLING_TEXT(x->NAME) + "; "; },
                            [&](EVENT) { kinds += "event; "; },
                            [&](ARGUMENT &) { kinds += "argument; "; },
                            [&](TYPE_SET &) { kinds += "types; "; },
                            [&](SPELLING &s) { kinds += std::string("spelling ") + SPELLING_TEXT(s) + "; "; },
                            [&](auto &) { kinds += "other; "; }});
  return kinds;
}

TEST(VisitChildren, GivesEveryChildInFieldOrderThroughListsAndOptions) {
  INSTRUCTION branch = xI_NULL(0);
  INSTRUCTION i = xI_IF(xVALUE_LIST_CONS(read("a"), xVALUE_LIST_CONS(read("b"), xVALUE_LIST_NIL())),
                        xINSTRUCTION_LIST_CONS(branch, xINSTRUCTION_LIST_CONS(branch, xINSTRUCTION_LIST_NIL())), 0);
  EXPECT_EQ(children(i), "value a; value b; instruction; instruction; ");

  // Options give their payload when present; a null node is no child.
  EXPECT_EQ(children(xI_ASSERT(read("c"), ABSENT_EVENT(), 0)), "value c; ");
  EXPECT_EQ(children(xI_ASSERT(read("c"), PRESENT_EVENT(xEVENT(NAMED("E"), nullptr)), 0)), "value c; event; ");
  EXPECT_EQ(children(xI_BREAK(nullptr, 0)), "");

  // Values held whole come by reference, arguments included.
  EXPECT_EQ(children(call("F", {read("x")})), "function F; argument; types; ");
  ARGUMENT a = A_VALUE(PRESENT_VARIABLE(variable("p")), read("y"));
  EXPECT_EQ(children(a), "variable p; value y; ");
}

TEST(VisitChildren, ANamedEntityGivesItsNameButNeverItsBinding) {
  VARIABLE x = xVARIABLE(NAMED("x"), xVARIABLE_BINDING(MODE_IN, nullptr, false, 0));
  EXPECT_EQ(children(x), "spelling x; ");
}

TEST(Inspect, VisitsDepthFirstAndPrunesWhereTheVisitorSaysSo) {
  // F (x, G (y, z), H (w))
  VALUE v = call("F", {read("x"), call("G", {read("y"), read("z")}), call("H", {read("w")})});
  std::string order;
  INSPECT(v, VISITOR{[&](VALUE e) {
                       order += name_of(e);
                       return true;
                     },
                     [](auto &) { return true; }});
  EXPECT_EQ(order, "FxGyzHw");

  order.clear();
  INSPECT(v, VISITOR{[&](VALUE e) {
                       order += name_of(e);
                       return e->TAG != TAG_V_CALL || e == v; // below F, not into G or H
                     },
                     [](auto &) { return true; }});
  EXPECT_EQ(order, "FxGH");
}

// One walk for both families: the twins met, depth first.
template <typename S> void twins_met(S s, std::string &out) {
  switch (TWIN_OF(s)) {
  case TWIN_SEQUENCE:
    for (S e : TWINS<S>::ELEMENTS(s)) twins_met(e, out);
    return;
  case TWIN_VAR:
    out += "var(";
    twins_met(TWIN_FIELDS<TWIN_VAR>(s).BODY, out);
    out += ") ";
    return;
  case TWIN_LOOP:
    out += "loop(";
    twins_met(TWIN_FIELDS<TWIN_LOOP>(s).BODY, out);
    out += ") ";
    return;
  case TWIN_IF:
    out += "if(";
    for (S branch : TWIN_FIELDS<TWIN_IF>(s).BRANCHES) twins_met(branch, out);
    out += ") ";
    return;
  case TWIN_ASSIGN:
    out += std::string(SPELLING_TEXT(TWIN_FIELDS<TWIN_ASSIGN>(s).VARIABLE->NAME)) + ":= ";
    return;
  case TWIN_NULL:
    out += "null ";
    return;
  case TWIN_BREAK:
  case TWIN_RAISE:
  case TWIN_ASSERT:
  case TWIN_USE:
  case TWIN_ACCESS:
  case TWIN_ARRAY_ASSIGN:
  case TWIN_CASE:
  case TWIN_TRAP:
  case TWIN_WHILE:
  case TWIN_FOR:
  case TWIN_CALL:
    out += "other ";
    return;
  case TWIN_NONE:
    out += "own ";
    return;
  }
}

// var X in loop X := x end loop; null; <own>; if ... null else X := x end if
// end var, in family S, built with its twins' constructors.
template <typename S> S sample(S own) {
  using T = TWINS<S>;
  S assign = T::xASSIGN(variable("X"), read("x"), 0);
  S conditional;
  S sequence;
  if constexpr (std::is_same_v<S, INSTRUCTION>) {
    conditional = xI_IF(xVALUE_LIST_CONS(read("c"), xVALUE_LIST_NIL()),
                        T::CONS(T::xNULL(0), T::CONS(assign, T::NIL())), 0);
    sequence = xI_SEQUENCE(T::CONS(T::xLOOP(ABSENT_LOOP(), assign, 0),
                                   T::CONS(T::xNULL(0), T::CONS(own, T::CONS(conditional, T::NIL())))));
  } else {
    conditional = xB_IF(false, xVALUE_LIST_CONS(read("c"), xVALUE_LIST_NIL()),
                        T::CONS(T::xNULL(0), T::CONS(assign, T::NIL())), 0);
    sequence = xB_SEQUENCE(T::CONS(T::xLOOP(ABSENT_LOOP(), assign, 0),
                                   T::CONS(T::xNULL(0), T::CONS(own, T::CONS(conditional, T::NIL())))));
  }
  return T::xVAR(variables({variable("X")}), sequence, 0);
}

TEST(Twins, OneWalkServesBothFamilies) {
  std::string instructions, behaviours;
  twins_met(sample<INSTRUCTION>(xI_RETURN(0)), instructions);
  twins_met(sample<BEHAVIOUR>(xB_STOP(0)), behaviours);
  EXPECT_EQ(instructions, "var(loop(X:= ) null own if(null X:= ) ) ");
  EXPECT_EQ(behaviours, instructions);
}

} // namespace
