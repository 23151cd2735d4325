// The two rewrites of binding, on parsed programs: a bare name that is no
// visible variable becomes a constant call, and an action on an undeclared
// gate becomes a process call.
#include <gtest/gtest.h>

#include <string>

#include "expansion_binding/tests/binding_test_support.h"

namespace {

using keldar_test::bind_program;
using keldar_test::main_function;
using keldar_test::main_process;
using keldar_test::predefined_library;

// Each case binds a small library and a module M through bind_program, which parses them and runs
// the binding phases in a child process. The lambda runs in that child, where the bound tree
// lives, and can answer only with a string, which comes back as the run's summary. check turns a
// condition into nothing or a complaint, and the complaints are joined, so a tree of the expected
// shape gives an empty summary.
const auto BOOL_LIBRARY = predefined_library("type BOOL is FALSE, TRUE end type");

// "ok" or what is wrong, for EXPECT_EQ to show.
std::string check(bool holds, const char *what) { return holds ? "" : std::string(what) + "; "; }

// The call must still be unresolved after all the binding phases: its function has no binding and
// its type is the any type. The tag is tested first, because the V_CALL fields belong to that kind
// of node only.
bool is_constant_call(VALUE v, SOURCE_LOCATION at) {
  return v->TAG == TAG_V_CALL && v->V_CALL.FROM_IDENTIFIER && v->V_CALL.FUNCTION->BINDING == nullptr &&
         v->V_CALL.ARGUMENTS->TAG == TAG_NIL && v->V_CALL.JUNCTIONS->TAG == TAG_NIL &&
         v->V_CALL.TYPES.TAG == TAG_ANY_TYPE && v->V_CALL.LOCATION == at;
}

// The same test for a pattern, again with the tag ahead of the D_CALL fields.
bool is_constant_pattern(PATTERN p, SOURCE_LOCATION at) {
  return p->TAG == TAG_D_CALL && p->D_CALL.FROM_IDENTIFIER && p->D_CALL.FUNCTION->BINDING == nullptr &&
         p->D_CALL.ARGUMENTS->TAG == TAG_NIL && p->D_CALL.LOCATION == at;
}

TEST(Rewrites, BareNames) {
  const auto run = bind_program(
      {BOOL_LIBRARY,
       {"M.kdr", "module M is\n"
                 "  function F (X : BOOL) : BOOL is\n"
                 "    case X var Y : BOOL in\n"
                 "      TRUE -> return TRUE\n"
                 "    | Y -> return X\n"
                 "    end case\n"
                 "  end function\n"
                 "end module\n"}},
      [] {
        const FUNCTION_BINDING f = main_function(0)->BINDING;
        // The case is the whole body of F, so it is read without a tag test; a change to the
        // program text must keep this path valid.
        const auto &c = f->BODY->I_CASE;
        // PATTERNS runs parallel to BRANCHES: its first entry belongs to "TRUE ->" and its second
        // to "Y ->".
        const PATTERN p1 = c.PATTERNS->HEAD->HEAD->HEAD, p2 = c.PATTERNS->TAIL->HEAD->HEAD->HEAD;
        const VALUE v1 = c.BRANCHES->HEAD->I_RESULT.VALUE, v2 = c.BRANCHES->TAIL->HEAD->I_RESULT.VALUE;
        return check(is_constant_pattern(p1, MAKE_LOCATION(1, 4)), "TRUE is no constant pattern") +
               check(p2->TAG == TAG_D_VARIABLE &&
                         p2->D_VARIABLE.VARIABLE->BINDING == c.VARIABLES->HEAD->BINDING,
                     "Y is not the case's variable") +
               check(is_constant_call(v1, MAKE_LOCATION(1, 4)), "TRUE is no constant call") +
               check(v2->TAG == TAG_V_VARIABLE && v2->V_VARIABLE.VARIABLE->BINDING == f->PARAMETERS->HEAD->BINDING,
                     "X is not the parameter");
      });
  // A phase that reports an error ends the run before the lambda is called, so the messages are
  // checked beside the summary.
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.summary, "");
}

// An action on a name that is no event, with an emission and a reception of
// a variable and no "where", is a call of the process of that name.
TEST(Rewrites, ActionOnUndeclaredGate) {
  const auto run = bind_program(
      {BOOL_LIBRARY,
       {"M.kdr", "module M is\n"
                 "  process P is\n"
                 "    var Z : BOOL in\n"
                 "      Q (TRUE, ?Z, ...)\n"
                 "    end var\n"
                 "  end process\n"
                 "  process Q (X : BOOL, out Y : BOOL) is null end process\n"
                 "end module\n"}},
      [] {
        // Q is declared after P, so the rewrite in P must also find a process that comes later in
        // the module.
        const BEHAVIOUR var = main_process(0)->BINDING->BODY;
        const BEHAVIOUR b = var->B_VAR.BODY;
        // The B_PROCESS fields can be read only from a node with that tag, hence the early return.
        if (b->TAG != TAG_B_PROCESS) return std::string("still an action");
        const auto &call = b->B_PROCESS;
        const ARGUMENT_LIST a = call.ARGUMENTS;
        // The "..." in the action must end up as the argument ellipsis, not the junction one.
        return check(call.PROCESS->BINDING == main_process(1)->BINDING, "not bound to Q") +
               check(call.JUNCTIONS->TAG == TAG_NIL && !call.JUNCTION_ELLIPSIS && call.ARGUMENT_ELLIPSIS,
                     "junctions or ellipses") +
               check(call.LOCATION == MAKE_LOCATION(1, 4), "location") +
               check(a->HEAD.TAG == TAG_A_VALUE && is_constant_call(a->HEAD.A_VALUE.VALUE, MAKE_LOCATION(1, 4)),
                     "first argument") +
               check(a->TAIL->HEAD.TAG == TAG_A_RESULT &&
                         a->TAIL->HEAD.A_RESULT.VARIABLE->BINDING == var->B_VAR.VARIABLES->HEAD->BINDING,
                     "second argument");
      });
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.summary, "");
}

} // namespace
