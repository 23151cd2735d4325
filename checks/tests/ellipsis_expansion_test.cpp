// Normalised junction, argument, offer and pattern-argument lists: after the
// junction and argument checks every list holds one entry per formal, in
// the callee's order, each naming its formal; "..." and named entries are
// resolved by name (letter case ignored), positional ones by position.
#include <gtest/gtest.h>

#include <string>

#include "checks/tests/checked_program.h"
#include "front_end/tests/program_harness.h"

namespace {

using checks_test::LAST_CHECK;

// Gives the name as spelled at that place in the tree, so the expected text can show where a
// normalised entry keeps the letter case of the call.
std::string text(SPELLING s) { return SPELLING_TEXT(s); }

// Kinds of pattern the test does not expect come out as a fixed word, so a wrong tree shows as a
// difference in the text instead of a crash.
std::string pattern_text(PATTERN p) {
  switch (p->TAG) {
  case TAG_D_ANY: return "any";
  case TAG_D_VARIABLE: return text(p->D_VARIABLE.VARIABLE->NAME);
  case TAG_D_CONSTANT: return p->D_CONSTANT.CONSTANT.TAG == TAG_K_NATURAL ? text(p->D_CONSTANT.CONSTANT.K_NATURAL.DIGITS) : "constant";
  case TAG_D_CALL: return text(p->D_CALL.FUNCTION->NAME);
  default: return "pattern";
  }
}

std::string value_text(VALUE v) {
  switch (v->TAG) {
  case TAG_V_VARIABLE: {
    const QUALIFIER q = v->V_VARIABLE.QUALIFIER;
    // The qualifier is printed because "..." in an "ensure" clause has to choose one for each
    // parameter, as the first expected line shows.
    return text(v->V_VARIABLE.VARIABLE->NAME) + (q == QUALIFIER_IN ? ".in" : q == QUALIFIER_OUT ? ".out" : "");
  }
  case TAG_V_CONSTANT: return v->V_CONSTANT.CONSTANT.TAG == TAG_K_NATURAL ? text(v->V_CONSTANT.CONSTANT.K_NATURAL.DIGITS) : "constant";
  case TAG_V_CALL: return text(v->V_CALL.FUNCTION->NAME);
  default: return "value";
  }
}

std::string argument_text(ARGUMENT a) {
  const VARIABLE_OPTION formal = GET_ARGUMENT_FORMAL(a);
  // An entry without a formal prints no arrow, so a list that was not fully normalised differs
  // from the expected text.
  std::string s = formal.TAG == TAG_PRESENT ? text(formal.VARIABLE->NAME) + " -> " : "";
  switch (a.TAG) {
  case TAG_A_VALUE: return s + value_text(a.A_VALUE.VALUE);
  case TAG_A_RESULT: return s + "?" + text(a.A_RESULT.VARIABLE->NAME);
  case TAG_A_VALUE_RESULT: return s + "!?" + text(a.A_VALUE_RESULT.VARIABLE->NAME);
  case TAG_A_PATTERN: return s + pattern_text(a.A_PATTERN.PATTERN);
  }
  return s;
}

std::string list_text(ARGUMENT_LIST l) {
  std::string s;
  for (; l->TAG == TAG_CONS; l = l->TAIL) s += (s.empty() ? "" : ", ") + argument_text(l->HEAD);
  return "(" + s + ")";
}

// The junction counterpart of the overload above, in square brackets, so that a call prints as "G
// [...] (...)".
std::string list_text(JUNCTION_LIST l) {
  std::string s;
  for (; l->TAG == TAG_CONS; l = l->TAIL) {
    const EVENT_OPTION formal = l->HEAD.FORMAL;
    s += (s.empty() ? "" : ", ") + (formal.TAG == TAG_PRESENT ? text(formal.EVENT->NAME) + " -> " : "") +
         text(l->HEAD.ACTUAL->NAME);
  }
  return "[" + s + "]";
}

// The call of the "ensure" clause of the main module's last function, the
// calls assigned in its body, the first pattern of its "case", and the
// action of its process, one a line.
std::string normalised_lists() {
  // Finds each list by its place in the tree, so the test module must keep its shape: F last among
  // the functions, its body a "var" around a sequence, and P the first process with a "var" around
  // one action.
  const MODULE_BINDING m = keldar_test::main_module_binding();
  FUNCTION_LIST f = m->FUNCTIONS;
  while (f->TAIL->TAG == TAG_CONS) f = f->TAIL;
  const auto &ensured = f->HEAD->BINDING->ENSURE->HEAD.CONDITION->V_CALL;
  std::string lines = text(ensured.FUNCTION->NAME) + " " + list_text(ensured.ARGUMENTS) + "\n";
  for (INSTRUCTION_LIST i = f->HEAD->BINDING->BODY->I_VAR.BODY->I_SEQUENCE.INSTRUCTIONS; i->TAG == TAG_CONS; i = i->TAIL) {
    // Assignments of anything but a call are passed over; "O := 0" leaves no line in the result.
    if (i->HEAD->TAG == TAG_I_ASSIGN && i->HEAD->I_ASSIGN.VALUE->TAG == TAG_V_CALL) {
      const auto &c = i->HEAD->I_ASSIGN.VALUE->V_CALL;
      lines += text(c.FUNCTION->NAME) + " " + list_text(c.JUNCTIONS) + " " + list_text(c.ARGUMENTS) + "\n";
    }
    if (i->HEAD->TAG == TAG_I_CASE) {
      // The three HEADs pick the first branch, its first alternative and the pattern for the first
      // value.
      const PATTERN p = i->HEAD->I_CASE.PATTERNS->HEAD->HEAD->HEAD;
      lines += text(p->D_CALL.FUNCTION->NAME) + " " + list_text(p->D_CALL.ARGUMENTS) + "\n";
    }
  }
  const BEHAVIOUR action = m->PROCESSES->HEAD->BINDING->BODY->B_VAR.BODY;
  lines += text(action->B_ACTION.GATE->NAME) + " " + list_text(action->B_ACTION.OFFERS) + "\n";
  return lines;
}

TEST(EllipsisExpansion, ListsFollowTheCalleeWithTheirFormals) {
  const auto run = checks_test::check_program(R"(module M is
  type R is C (X, Y : NAT) end type
  channel THREE is (X, Y, Z : NAT) end channel
  function G [E1, E2, E3 : EXIT] (X : NAT, Y : BOOL, out W : NAT) : NAT is
    W := X; return X
  end function
  function OK (X, O : NAT) : BOOL is
    return X < O
  end function
  function F [E1, E2, E3 : EXIT] (X : NAT, Y : BOOL, V : R, out O : NAT) : NAT is
    ensure OK (...);
    var N, W : NAT in
      O := 0;
      N := G [E2 -> E1, ...] (Y -> true, ...);
      N := G [E3, E2, E1] (1, false, ?W);
      N := G [e3 -> E1, E1 -> E2, ...] (w -> ?W, X -> 2, ...);
      case V in C (Y -> 0, ...) -> null | any -> null end case;
      return N
    end var
  end function
  process P [G : THREE] is
    var N : NAT in G (Y -> ?N, ...) end var
  end process
end module
)",
                                              LAST_CHECK::ARGUMENTS, normalised_lists);
  EXPECT_EQ(run.output, "");
  // In the second line E2 and Y were given by name, and "..." filled in E1, E3, X and W with the
  // caller's variables of those names, W as "?W" because it is an out parameter. The third is
  // purely positional: E3, E2, E1 go to E1, E2, E3. In the fourth the entries move into the
  // callee's order, yet "e3" and "w" keep the spelling of the call. In the pattern and the offer,
  // "..." becomes "any". OK gets X.in and O.out, after the modes of F's parameters.
  EXPECT_EQ(run.dump, "OK (X -> X.in, O -> O.out)\n"
                      "G [E1 -> E1, E2 -> E1, E3 -> E3] (X -> X, Y -> true, W -> ?W)\n"
                      "G [E1 -> E3, E2 -> E2, E3 -> E1] (X -> 1, Y -> false, W -> ?W)\n"
                      "G [E1 -> E2, E2 -> E2, e3 -> E1] (X -> 2, Y -> Y, w -> ?W)\n"
                      "C (X -> any, Y -> 0)\n"
                      "G (X -> any, Y -> N, Z -> any)\n");
}

} // namespace
