// Declarations of variables, parameters and events, and the clobbered
// variables of traps.
#include <gtest/gtest.h>

#include "codegen/clobbered.h"
#include "codegen/declarations.h"
#include "codegen/tests/program_builder.h"
#include "front_end/semantic_frame.h"

namespace codegen_test {
namespace {

VARIABLE_LIST list_of(std::vector<VARIABLE> v) {
  VARIABLE_LIST l = xVARIABLE_LIST_NIL();
  for (auto x = v.rbegin(); x != v.rend(); ++x) l = xVARIABLE_LIST_CONS(*x, l);
  return l;
}

EVENT event(const char *name, uint32_t number) {
  return xEVENT(MAKE_SPELLING(name, 0), xEVENT_BINDING(nullptr, number, nullptr, nullptr));
}

TEST(Declarations, ByModeWithClobberedLocalsAndValueParameters) {
  PROGRAM p;
  VARIABLE in = p.variable("x", "NAT", MODE_IN), in_out = p.variable("y", "NAT", MODE_IN_OUT);
  VARIABLE out = p.variable("z", "BOOL", MODE_OUT_VAR), local = p.variable("v", "INT");
  VARIABLE marked_parameter = p.variable("w", "INT", MODE_IN_VAR);
  p.finish();
  local->BINDING->CLOBBERED = marked_parameter->BINDING->CLOBBERED = in_out->BINDING->CLOBBERED = true;
  EXPECT_EQ(c_text([&](GENERATOR &g) { WRITE_PARAMETER_DECLARATIONS(g, list_of({in, in_out, out}), ", "); }),
            "ADT_NAT MOLVEN_VAR_X, ADT_NAT *MOLVEN_VAR_Y, ADT_BOOL *MOLVEN_VAR_Z");
  EXPECT_EQ(c_text([&](GENERATOR &g) { WRITE_PARAMETER_DECLARATIONS(g, list_of({local, marked_parameter}), ";\n"); }),
            "MOLVEN_CLOBBERED ADT_INT MOLVEN_VAR_V;\nADT_INT MOLVEN_ARG_W;\n");
  // A clobbered parameter by value lives in a volatile local; one by
  // address holds an address that nothing assigns.
  EXPECT_EQ(c_text([&](GENERATOR &g) { WRITE_CLOBBERED_PARAMETER_COPIES(g, list_of({in, marked_parameter, in_out})); }),
            "MOLVEN_CLOBBERED ADT_INT MOLVEN_VAR_W = MOLVEN_ARG_W;\n");
  EXPECT_EQ(c_text([&](GENERATOR &g) { WRITE_PARAMETER_DECLARATIONS(g, xVARIABLE_LIST_NIL(), ", "); }), "");
  EXPECT_EQ(c_text([&](GENERATOR &g) { WRITE_VARIABLE_ACCESS(g, in_out); }), "*MOLVEN_VAR_Y");
  EXPECT_EQ(c_text([&](GENERATOR &g) { WRITE_VARIABLE_ACCESS(g, in); }), "MOLVEN_VAR_X");
  EXPECT_EQ(c_text([&](GENERATOR &g) { WRITE_PARAMETER_NAMES(g, list_of({in, out})); }), "MOLVEN_VAR_X, MOLVEN_VAR_Z");
  EVENT_LIST events = xEVENT_LIST_CONS(event("E", 1), xEVENT_LIST_CONS(event("F", 2), xEVENT_LIST_NIL()));
  EXPECT_EQ(c_text([&](GENERATOR &g) { WRITE_EVENT_DECLARATIONS(g, events, ", ", false); }),
            "MOLVEN_LIB_EVENT MOLVEN_EVENT_E_1, MOLVEN_LIB_EVENT MOLVEN_EVENT_F_2");
  EXPECT_EQ(c_text([&](GENERATOR &g) { WRITE_EVENT_DECLARATIONS(g, events, ";\n", true); }),
            "MOLVEN_CLOBBERED MOLVEN_LIB_EVENT MOLVEN_EVENT_E_1;\nMOLVEN_CLOBBERED MOLVEN_LIB_EVENT MOLVEN_EVENT_F_2;\n");
}

// Instruction builders for the trap walks.
INSTRUCTION_LIST instructions(std::vector<INSTRUCTION> v) {
  INSTRUCTION_LIST l = xINSTRUCTION_LIST_NIL();
  for (auto i = v.rbegin(); i != v.rend(); ++i) l = xINSTRUCTION_LIST_CONS(*i, l);
  return l;
}
INSTRUCTION sequence(std::vector<INSTRUCTION> v) { return xI_SEQUENCE(instructions(v)); }
INSTRUCTION assign(VARIABLE x) { return xI_ASSIGN(x, xV_RESULT(ANY_TYPE(), 0), 0); }
INSTRUCTION declare(VARIABLE x, INSTRUCTION body) { return xI_VAR(list_of({x}), body, 0); }
INSTRUCTION trap(INSTRUCTION handler, INSTRUCTION body) {
  return xI_TRAP(xEVENT_LIST_CONS(event("E", 1), xEVENT_LIST_NIL()), instructions({handler}), body, 0);
}
INSTRUCTION call_into(VARIABLE result, VARIABLE out) {
  ARGUMENT_LIST arguments = xARGUMENT_LIST_CONS(A_RESULT(ABSENT_VARIABLE(), out), xARGUMENT_LIST_NIL());
  return xI_CALL(PRESENT_VARIABLE(result), xFUNCTION(MAKE_SPELLING("f", 0), nullptr), xJUNCTION_LIST_NIL(),
                 arguments, false, false, 0);
}
// A "case" whose one pattern binds X; it declares DECLARED.
INSTRUCTION case_binding(VARIABLE x, VARIABLE_LIST declared = xVARIABLE_LIST_NIL()) {
  PATTERN_LIST alternative = xPATTERN_LIST_CONS(xD_VARIABLE(x, ANY_TYPE(), 0), xPATTERN_LIST_NIL());
  PATTERN_LIST_LIST branch = xPATTERN_LIST_LIST_CONS(alternative, xPATTERN_LIST_LIST_NIL());
  return xI_CASE(xVALUE_LIST_NIL(), declared,
                 xPATTERN_LIST_LIST_LIST_CONS(branch, xPATTERN_LIST_LIST_LIST_NIL()),
                 instructions({xI_NULL(0)}), true, 0);
}

TEST(Clobbered, VariablesAssignedInsideATrapDeclaredOutsideIt) {
  PROGRAM p;
  VARIABLE parameter = p.variable("p", "NAT", MODE_IN);
  VARIABLE outer = p.variable("outer", "NAT"), inner = p.variable("inner", "NAT");
  VARIABLE handled = p.variable("handled", "NAT"), nested = p.variable("nested", "NAT");
  VARIABLE result = p.variable("result", "NAT"), out = p.variable("out", "NAT");
  VARIABLE bound = p.variable("bound", "NAT"), untouched = p.variable("untouched", "NAT");
  VARIABLE in_with = p.variable("in_with", "NAT");
  FUNCTION f = p.function("f", {}, "");
  // a "with" function that expansion gave a body is walked too
  FUNCTION g = p.with(p.type("T", {{"C"}}), "g", {}, "");
  p.finish();
  g->BINDING->BODY = declare(in_with, trap(xI_NULL(0), assign(in_with)));
  f->BINDING->PARAMETERS = list_of({parameter});
  // var outer, handled, result, out, bound, untouched in
  //   trap E => handled := ... in
  //     outer := ...; p := ...; f (?out) into result; case ... of bound -> null;
  //     var inner in inner := ...; var nested in trap E => null in nested := ... end end
  //   end; untouched := ...
  INSTRUCTION body = sequence({
      assign(outer), assign(parameter), call_into(result, out), case_binding(bound),
      declare(inner, sequence({assign(inner), declare(nested, trap(xI_NULL(0), assign(nested)))})),
  });
  f->BINDING->BODY = declare(outer, declare(handled, declare(result, declare(out, declare(bound, declare(untouched,
                         sequence({trap(assign(handled), body), assign(untouched)})))))));
  COMPUTE_CLOBBERED_VARIABLES();
  for (VARIABLE x : {outer, handled, result, out, bound, nested, parameter, in_with}) {
    EXPECT_TRUE(x->BINDING->CLOBBERED) << SPELLING_TEXT(x->NAME);
  }
  for (VARIABLE x : {inner, untouched}) EXPECT_FALSE(x->BINDING->CLOBBERED) << SPELLING_TEXT(x->NAME);
  EXPECT_EQ(nested->BINDING->TRAP_DEPTH, 1u);
  // A parameter passed by value only brings the value of its volatile local.
  EXPECT_EQ(c_text([&](GENERATOR &g) { WRITE_VARIABLE_DECLARATION(g, parameter, ""); }), "ADT_NAT MOLVEN_ARG_P");
}

// A "case" inside a trap declares its variables at the trap's depth before
// its patterns bind them; "target := f (?out)" inside a trap writes both.
TEST(Clobbered, CaseVariablesAndResultArgumentsOfAnAssignedCall) {
  PROGRAM p;
  VARIABLE own = p.variable("own", "NAT"), target = p.variable("target", "NAT"), out = p.variable("out", "NAT");
  FUNCTION f = p.function("f", {}, "");
  p.finish();
  ARGUMENT_LIST arguments = xARGUMENT_LIST_CONS(A_RESULT(ABSENT_VARIABLE(), out), xARGUMENT_LIST_NIL());
  VALUE call = xV_CALL(xFUNCTION(MAKE_SPELLING("f", 0), nullptr), xJUNCTION_LIST_NIL(), arguments, false, false,
                       false, false, false, ANY_TYPE(), 0);
  f->BINDING->BODY = declare(target, declare(out, trap(xI_NULL(0), sequence({case_binding(own, list_of({own})),
                                                                             xI_ASSIGN(target, call, 0)}))));
  COMPUTE_CLOBBERED_VARIABLES();
  EXPECT_FALSE(own->BINDING->CLOBBERED);
  EXPECT_EQ(own->BINDING->TRAP_DEPTH, 1u);
  EXPECT_TRUE(target->BINDING->CLOBBERED);
  EXPECT_TRUE(out->BINDING->CLOBBERED);
}

} // namespace
} // namespace codegen_test
