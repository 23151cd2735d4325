// After type checking a clean program is typed through and through, as the
// later checks and the C generator need: every value and pattern carries
// exactly one type, every call and constructor pattern is bound to one
// function, every brace list to the functions that build or take it apart,
// and numerals that stand for calls have become those calls.
#include <gtest/gtest.h>

#include <string>

#include "base/messages.h"
#include "base/string_tables.h"
#include "checks/checks.h"
#include "expansion_binding/bind_table.h"
#include "expansion_binding/expansion_binding.h"
#include "front_end/semantic_frame.h"
#include "front_end/tests/program_harness.h"

namespace {

using keldar_test::SourceFiles;

// What is not typed or bound, one line each; empty when all is.
class Audit {
public:
  std::string problems;

  void modules(MODULE_LIST l) {
    for (; l->TAG == TAG_CONS; l = l->TAIL) {
      const MODULE_BINDING m = l->HEAD->BINDING;
      for (TYPE_LIST t = m->TYPES; t->TAG == TAG_CONS; t = t->TAIL) type(t->HEAD);
      functions(m->FUNCTIONS);
      for (PROCESS_LIST p = m->PROCESSES; p->TAG == TAG_CONS; p = p->TAIL) {
        guarantees(p->HEAD->BINDING->REQUIRE);
        guarantees(p->HEAD->BINDING->ENSURE);
        behaviour(p->HEAD->BINDING->BODY);
      }
    }
  }

private:
  void problem(const char *what, SOURCE_LOCATION at) {
    problems += std::string(what) + " at line " + std::to_string(LOCATION_LINE(at)) + "\n";
  }

  void typed(TYPE_SET s, SOURCE_LOCATION at) {
    if (s.TAG != TAG_SOME_TYPES || s.SOME_TYPES.TYPES->TAG != TAG_CONS ||
        s.SOME_TYPES.TYPES->TAIL->TAG != TAG_NIL)
      problem("not one type", at);
  }

  void bound(FUNCTION f, SOURCE_LOCATION at) {
    if (f->BINDING == nullptr) problem("unbound function", at);
  }

  void type(TYPE t) {
    if (t->BINDING->SCHEME.TAG == TAG_SCHEME_PREDICATE)
      value(t->BINDING->SCHEME.SCHEME_PREDICATE.CONDITION);
    functions(t->BINDING->WITH_FUNCTIONS);
  }

  void functions(FUNCTION_LIST l) {
    for (; l->TAG == TAG_CONS; l = l->TAIL) {
      guarantees(l->HEAD->BINDING->REQUIRE);
      guarantees(l->HEAD->BINDING->ENSURE);
      instruction(l->HEAD->BINDING->BODY);
    }
  }

  void guarantees(GUARANTEE_LIST l) {
    for (; l->TAG == TAG_CONS; l = l->TAIL) value(l->HEAD.CONDITION);
  }

  void values(VALUE_LIST l) {
    for (; l->TAG == TAG_CONS; l = l->TAIL) value(l->HEAD);
  }

  void arguments(ARGUMENT_LIST l) {
    for (; l->TAG == TAG_CONS; l = l->TAIL) {
      if (l->HEAD.TAG == TAG_A_VALUE) value(l->HEAD.A_VALUE.VALUE);
      if (l->HEAD.TAG == TAG_A_PATTERN) pattern(l->HEAD.A_PATTERN.PATTERN);
    }
  }

  void value(VALUE v) {
    const SOURCE_LOCATION at = LOCATION_OF_VALUE(v);
    typed(TYPES_OF_VALUE(v), at);
    switch (v->TAG) {
    case TAG_V_CONSTANT:
    case TAG_V_RESULT:
    case TAG_V_VARIABLE: return;
    case TAG_V_ARRAY:
      value(v->V_ARRAY.VALUE);
      value(v->V_ARRAY.INDEX);
      return;
    case TAG_V_FIELD: value(v->V_FIELD.VALUE); return;
    case TAG_V_UPDATE:
      value(v->V_UPDATE.VALUE);
      arguments(v->V_UPDATE.ARGUMENTS);
      return;
    case TAG_V_COERCION: value(v->V_COERCION.VALUE); return;
    case TAG_V_CALL:
      bound(v->V_CALL.FUNCTION, at);
      arguments(v->V_CALL.ARGUMENTS);
      return;
    case TAG_V_LIST:
      bound(v->V_LIST.NIL, at);
      if (v->V_LIST.ELEMENTS->TAG == TAG_CONS && v->V_LIST.INSERT->BINDING == nullptr)
        bound(v->V_LIST.CONS, at);
      values(v->V_LIST.ELEMENTS);
      return;
    }
  }

  void pattern(PATTERN p) {
    const SOURCE_LOCATION at = LOCATION_OF_PATTERN(p);
    typed(TYPES_OF_PATTERN(p), at);
    switch (p->TAG) {
    case TAG_D_ANY:
    case TAG_D_CONSTANT:
    case TAG_D_VARIABLE: return;
    case TAG_D_AS: pattern(p->D_AS.PATTERN); return;
    case TAG_D_COERCION: pattern(p->D_COERCION.PATTERN); return;
    case TAG_D_CONDITION:
      pattern(p->D_CONDITION.PATTERN);
      value(p->D_CONDITION.CONDITION);
      return;
    case TAG_D_CALL:
      bound(p->D_CALL.FUNCTION, at);
      arguments(p->D_CALL.ARGUMENTS);
      return;
    case TAG_D_LIST:
      bound(p->D_LIST.NIL, at);
      if (p->D_LIST.ELEMENTS->TAG == TAG_CONS) bound(p->D_LIST.CONS, at);
      for (PATTERN_LIST l = p->D_LIST.ELEMENTS; l->TAG == TAG_CONS; l = l->TAIL) pattern(l->HEAD);
      return;
    }
  }

  void case_patterns(PATTERN_LIST_LIST_LIST l) {
    for (; l->TAG == TAG_CONS; l = l->TAIL)
      for (PATTERN_LIST_LIST a = l->HEAD; a->TAG == TAG_CONS; a = a->TAIL)
        for (PATTERN_LIST t = a->HEAD; t->TAG == TAG_CONS; t = t->TAIL) pattern(t->HEAD);
  }

  void instructions(INSTRUCTION_LIST l) {
    for (; l->TAG == TAG_CONS; l = l->TAIL) instruction(l->HEAD);
  }

  void instruction(INSTRUCTION i) {
    switch (i->TAG) {
    case TAG_I_NULL:
    case TAG_I_RETURN:
    case TAG_I_BREAK:
    case TAG_I_RAISE:
    case TAG_I_USE:
    case TAG_I_ACCESS: return;
    case TAG_I_RESULT: value(i->I_RESULT.VALUE); return;
    case TAG_I_ASSERT: value(i->I_ASSERT.VALUE); return;
    case TAG_I_ASSIGN: value(i->I_ASSIGN.VALUE); return;
    case TAG_I_ARRAY_ASSIGN:
      value(i->I_ARRAY_ASSIGN.INDEX);
      value(i->I_ARRAY_ASSIGN.VALUE);
      return;
    case TAG_I_VAR: instruction(i->I_VAR.BODY); return;
    case TAG_I_SEQUENCE: instructions(i->I_SEQUENCE.INSTRUCTIONS); return;
    case TAG_I_IF:
      values(i->I_IF.CONDITIONS);
      instructions(i->I_IF.BRANCHES);
      return;
    case TAG_I_CASE:
      values(i->I_CASE.VALUES);
      case_patterns(i->I_CASE.PATTERNS);
      instructions(i->I_CASE.BRANCHES);
      return;
    case TAG_I_TRAP:
      instructions(i->I_TRAP.BRANCHES);
      instruction(i->I_TRAP.BODY);
      return;
    case TAG_I_LOOP: instruction(i->I_LOOP.BODY); return;
    case TAG_I_WHILE:
      value(i->I_WHILE.CONDITION);
      instruction(i->I_WHILE.BODY);
      return;
    case TAG_I_FOR:
      instruction(i->I_FOR.INIT);
      value(i->I_FOR.CONDITION);
      instruction(i->I_FOR.STEP);
      instruction(i->I_FOR.BODY);
      return;
    case TAG_I_CALL:
      bound(i->I_CALL.FUNCTION, i->I_CALL.LOCATION);
      arguments(i->I_CALL.ARGUMENTS);
      return;
    }
  }

  void behaviours(BEHAVIOUR_LIST l) {
    for (; l->TAG == TAG_CONS; l = l->TAIL) behaviour(l->HEAD);
  }

  void behaviour(BEHAVIOUR b) {
    switch (b->TAG) {
    case TAG_B_STOP:
    case TAG_B_NULL:
    case TAG_B_BREAK:
    case TAG_B_RAISE:
    case TAG_B_USE:
    case TAG_B_ACCESS: return;
    case TAG_B_ASSERT: value(b->B_ASSERT.VALUE); return;
    case TAG_B_ASSIGN: value(b->B_ASSIGN.VALUE); return;
    case TAG_B_ARRAY_ASSIGN:
      value(b->B_ARRAY_ASSIGN.INDEX);
      value(b->B_ARRAY_ASSIGN.VALUE);
      return;
    case TAG_B_ANY:
      if (b->B_ANY.WHERE.TAG == TAG_PRESENT) value(b->B_ANY.WHERE.VALUE);
      return;
    case TAG_B_ACTION:
      arguments(b->B_ACTION.OFFERS);
      if (b->B_ACTION.WHERE.TAG == TAG_PRESENT) value(b->B_ACTION.WHERE.VALUE);
      return;
    case TAG_B_VAR: behaviour(b->B_VAR.BODY); return;
    case TAG_B_SEQUENCE: behaviours(b->B_SEQUENCE.BEHAVIOURS); return;
    case TAG_B_IF:
      values(b->B_IF.CONDITIONS);
      behaviours(b->B_IF.BRANCHES);
      return;
    case TAG_B_ALT: behaviours(b->B_ALT.BRANCHES); return;
    case TAG_B_CASE:
      values(b->B_CASE.VALUES);
      case_patterns(b->B_CASE.PATTERNS);
      behaviours(b->B_CASE.BRANCHES);
      return;
    case TAG_B_TRAP:
      behaviours(b->B_TRAP.BRANCHES);
      behaviour(b->B_TRAP.BODY);
      return;
    case TAG_B_LOOP: behaviour(b->B_LOOP.BODY); return;
    case TAG_B_WHILE:
      value(b->B_WHILE.CONDITION);
      behaviour(b->B_WHILE.BODY);
      return;
    case TAG_B_FOR:
      behaviour(b->B_FOR.INIT);
      value(b->B_FOR.CONDITION);
      behaviour(b->B_FOR.STEP);
      behaviour(b->B_FOR.BODY);
      return;
    case TAG_B_CALL:
      bound(b->B_CALL.FUNCTION, b->B_CALL.LOCATION);
      arguments(b->B_CALL.ARGUMENTS);
      return;
    case TAG_B_HIDE: behaviour(b->B_HIDE.BODY); return;
    case TAG_B_DISRUPT:
      behaviour(b->B_DISRUPT.BODY);
      behaviour(b->B_DISRUPT.DISRUPTING);
      return;
    case TAG_B_PAR: behaviours(b->B_PAR.BRANCHES); return;
    case TAG_B_PROCESS: arguments(b->B_PROCESS.ARGUMENTS); return;
    }
  }
};

std::string (*case_summary)() = nullptr;

// Run in the child after a clean parse: binding and type checking in the
// driver's order, each stopping the child after an error.
std::string bind_and_type() {
  BIND_TABLE_ALLOCATE(static_cast<uint64_t>(NAME_TABLE.top));
  for (void (*phase)() : {BIND_TYPES, BIND_CHANNELS, BIND_VARIABLES, BIND_EVENTS, BIND_LOOPS,
                          BIND_PROCESSES, BIND_FUNCTIONS, CHECK_TYPES}) {
    phase();
    STOP_IF_DELAYED_ERRORS();
  }
  std::string summary = case_summary();
  fflush(stdout);
  return summary;
}

keldar_test::ProgramRun type_program(const std::string &module, std::string (*summary)()) {
  case_summary = summary;
  const SourceFiles files = {
      {"keldar_predefined.kdr",
       keldar_test::read_file(MOLVEN_SOURCE_DIR "/lib/keldar_predefined.kdr")},
      {"M.kdr", module}};
  return keldar_test::parse_program(files, bind_and_type);
}

std::string audit_program() {
  Audit audit;
  audit.modules(PROGRAM_MODULE_LIST);
  return audit.problems;
}

// A module that uses every construct typing resolves: overloaded calls and
// operators, constants and numerals, user numeral and sign functions,
// fields, coercions, "case" patterns, actions and process calls.
const char *const EVERYTHING = R"(module M is
  type T is A, B end type
  type SHAPE is CIRCLE (R : NAT), RECT (W, H : NAT) end type
  channel C is (N : NAT, B : BOOL) end channel
  function 12 : T is return A end function
  function - (X : NAT) : T is return B end function
  function F (X : NAT) : NAT is return X + 1 end function
  function F (X : NAT) : BOOL is return X > 0 end function
  function G (S : SHAPE, N : NAT) : NAT is
    require N > 0;
    ensure result >= N;
    var X : NAT, U : T, B : BOOL, I : INT, R : REAL in
      X := F (N) + 1;
      B := F (X) and (N == 0 or X <= 12);
      U := 12;
      U := -3;
      I := -3;
      R := -1.5 * 2.0;
      U := A of T;
      if B then X := 0 elsif not (B) then null end if;
      while X > 0 loop X := X - 1 end loop;
      case S, N var K : NAT in
        CIRCLE (K), 0 -> return K
      | RECT (W -> K, ...), any NAT -> return K + N
      | any, K where K > 3 -> return K
      | any, any -> return 0
      end case
    end var
  end function
  process P [E : C, ANY_GATE : any] (N : NAT) is
    var B : BOOL in
      E (N, ?B) where B;
      ANY_GATE (N, "text", 'c');
      P [E, ANY_GATE] (N + 1)
    end var
  end process
end module
)";

TEST(TypedProgram, EveryValuePatternAndCallIsResolved) {
  const auto run = type_program(EVERYTHING, audit_program);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.dump, "");
}

// "12" of type T became the call of the constant function 12, "-3" of type
// T the call of "-" on the natural 3; "-3" of type INT stayed a literal.
std::string numeral_shapes() {
  MODULE_BINDING m = keldar_test::main_module_binding();
  FUNCTION_LIST f = m->FUNCTIONS;
  while (f->TAIL->TAG == TAG_CONS) f = f->TAIL;
  // The body of G: var ... in X := ...; B := ...; U := 12; U := -3; I := -3; ...
  INSTRUCTION_LIST body = f->HEAD->BINDING->BODY->I_VAR.BODY->I_SEQUENCE.INSTRUCTIONS;
  const VALUE twelve = body->TAIL->TAIL->HEAD->I_ASSIGN.VALUE;
  const VALUE minus_three_t = body->TAIL->TAIL->TAIL->HEAD->I_ASSIGN.VALUE;
  const VALUE minus_three_int = body->TAIL->TAIL->TAIL->TAIL->HEAD->I_ASSIGN.VALUE;
  std::string shapes;
  shapes += twelve->TAG == TAG_V_CALL && twelve->V_CALL.ARGUMENTS->TAG == TAG_NIL ? "call " : "? ";
  shapes += minus_three_t->TAG == TAG_V_CALL &&
                    minus_three_t->V_CALL.ARGUMENTS->HEAD.A_VALUE.VALUE->TAG == TAG_V_CONSTANT
                ? "call-of-literal "
                : "? ";
  shapes += minus_three_int->TAG == TAG_V_CONSTANT ? "literal" : "?";
  return shapes;
}

TEST(TypedProgram, NumeralsStandingForCallsBecomeCalls) {
  const auto run = type_program(EVERYTHING, numeral_shapes);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.dump, "call call-of-literal literal");
}

} // namespace
