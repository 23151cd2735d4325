// Two instances of one library function share no node that a later phase
// writes into: every node of a copy is its own, down to the records of
// variables, events, loop labels and called functions and their bindings.
// Only type records (the substitutes and NAT, BOOL, ...) are shared.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "expansion_binding/expand.h"
#include "expansion_binding/tests/expansion_harness.h"

namespace expansion_test {
namespace {

// A library function that holds every kind of node a body may hold.
constexpr const char *EVERY_NODE = R"(
function EVERYTHING [E : EXIT] (in var L : KDR_T1, N : NAT) : NAT is
   require N > 0 raise E;
   ensure result >= 0;
   var I : NAT, H : KDR_T2 in
      I := 0;
      trap
         F : EXIT -> I := 1
      in
         while I < N loop W in
            I := I + 1;
            if I == 3 then raise F end if;
            if I == 4 then break W end if
         end loop
      end trap;
      for I := 0 while I < N by I := I + 1 loop FL in
         case L in
            {} -> break FL
          | CONS (H, L) where H == H -> L := {H}
          | any -> use I
         end case
      end loop;
      loop LL in
         access E;
         break LL
      end loop;
      assert I >= 0 raise E;
      I := EVERYTHING [E] (!?L, I of NAT);
      return I div [E] N
   end var
end function
)";

// Every node reachable from a function, type records excepted.
struct Nodes {
  std::set<const void *> seen;
  void add(const void *p) {
    if (p != nullptr) seen.insert(p);
  }

  void variable(VARIABLE x) {
    add(x);
    add(x->BINDING);
  }
  void variables(VARIABLE_LIST l) {
    for (; l->TAG == TAG_CONS; l = l->TAIL) add(l), variable(l->HEAD);
  }
  void event(EVENT e) {
    add(e);
    if (e->BINDING != nullptr) add(e->BINDING), add(e->BINDING->CHANNEL);
  }
  void event_option(EVENT_OPTION e) {
    if (e.TAG == TAG_PRESENT) event(e.EVENT);
  }
  void events(EVENT_LIST l) {
    for (; l->TAG == TAG_CONS; l = l->TAIL) add(l), event(l->HEAD);
  }
  void loop(LOOP_OPTION l) {
    if (l.TAG == TAG_PRESENT) add(l.LOOP), add(l.LOOP->BINDING);
  }
  void junctions(JUNCTION_LIST l) {
    for (; l->TAG == TAG_CONS; l = l->TAIL) add(l), event_option(l->HEAD.FORMAL), event(l->HEAD.ACTUAL);
  }
  void arguments(ARGUMENT_LIST l) {
    for (; l->TAG == TAG_CONS; l = l->TAIL) {
      add(l);
      const ARGUMENT &a = l->HEAD;
      const VARIABLE_OPTION formal = GET_ARGUMENT_FORMAL(a);
      if (formal.TAG == TAG_PRESENT) variable(formal.VARIABLE);
      switch (a.TAG) {
      case TAG_A_VALUE: value(a.A_VALUE.VALUE); break;
      case TAG_A_RESULT: variable(a.A_RESULT.VARIABLE); break;
      case TAG_A_VALUE_RESULT: variable(a.A_VALUE_RESULT.VARIABLE); break;
      case TAG_A_PATTERN: pattern(a.A_PATTERN.PATTERN); break;
      }
    }
  }
  void values(VALUE_LIST l) {
    for (; l->TAG == TAG_CONS; l = l->TAIL) add(l), value(l->HEAD);
  }
  void value(VALUE v) {
    add(v);
    switch (v->TAG) {
    case TAG_V_CONSTANT:
    case TAG_V_RESULT: return;
    case TAG_V_VARIABLE: variable(v->V_VARIABLE.VARIABLE); return;
    case TAG_V_ARRAY: value(v->V_ARRAY.VALUE), value(v->V_ARRAY.INDEX); return;
    case TAG_V_FIELD:
      value(v->V_FIELD.VALUE), event_option(v->V_FIELD.EXCEPTION), variable(v->V_FIELD.VARIABLE);
      return;
    case TAG_V_UPDATE:
      value(v->V_UPDATE.VALUE), event_option(v->V_UPDATE.EXCEPTION), arguments(v->V_UPDATE.ARGUMENTS);
      return;
    case TAG_V_COERCION: value(v->V_COERCION.VALUE); return;
    case TAG_V_CALL:
      add(v->V_CALL.FUNCTION), junctions(v->V_CALL.JUNCTIONS), arguments(v->V_CALL.ARGUMENTS);
      return;
    case TAG_V_LIST:
      values(v->V_LIST.ELEMENTS), add(v->V_LIST.INSERT), add(v->V_LIST.CONS), add(v->V_LIST.NIL);
      return;
    }
  }
  void patterns(PATTERN_LIST l) {
    for (; l->TAG == TAG_CONS; l = l->TAIL) add(l), pattern(l->HEAD);
  }
  void pattern(PATTERN p) {
    add(p);
    switch (p->TAG) {
    case TAG_D_ANY:
    case TAG_D_CONSTANT: return;
    case TAG_D_VARIABLE: variable(p->D_VARIABLE.VARIABLE); return;
    case TAG_D_AS: variable(p->D_AS.VARIABLE), pattern(p->D_AS.PATTERN); return;
    case TAG_D_COERCION: pattern(p->D_COERCION.PATTERN); return;
    case TAG_D_CONDITION: pattern(p->D_CONDITION.PATTERN), value(p->D_CONDITION.CONDITION); return;
    case TAG_D_CALL: add(p->D_CALL.FUNCTION), arguments(p->D_CALL.ARGUMENTS); return;
    case TAG_D_LIST: patterns(p->D_LIST.ELEMENTS), add(p->D_LIST.CONS), add(p->D_LIST.NIL); return;
    }
  }
  void instructions(INSTRUCTION_LIST l) {
    for (; l->TAG == TAG_CONS; l = l->TAIL) add(l), instruction(l->HEAD);
  }
  void instruction(INSTRUCTION i) {
    add(i);
    switch (i->TAG) {
    case TAG_I_NULL:
    case TAG_I_RETURN: return;
    case TAG_I_RESULT: value(i->I_RESULT.VALUE); return;
    case TAG_I_BREAK: add(i->I_BREAK.LOOP); return;
    case TAG_I_RAISE: event(i->I_RAISE.EVENT); return;
    case TAG_I_ASSERT: value(i->I_ASSERT.VALUE), event_option(i->I_ASSERT.EXCEPTION); return;
    case TAG_I_USE: variables(i->I_USE.VARIABLES); return;
    case TAG_I_ACCESS: events(i->I_ACCESS.EVENTS); return;
    case TAG_I_ASSIGN: variable(i->I_ASSIGN.VARIABLE), value(i->I_ASSIGN.VALUE); return;
    case TAG_I_ARRAY_ASSIGN:
      variable(i->I_ARRAY_ASSIGN.VARIABLE), value(i->I_ARRAY_ASSIGN.INDEX), value(i->I_ARRAY_ASSIGN.VALUE);
      return;
    case TAG_I_VAR: variables(i->I_VAR.VARIABLES), instruction(i->I_VAR.BODY); return;
    case TAG_I_SEQUENCE: instructions(i->I_SEQUENCE.INSTRUCTIONS); return;
    case TAG_I_IF: values(i->I_IF.CONDITIONS), instructions(i->I_IF.BRANCHES); return;
    case TAG_I_CASE:
      values(i->I_CASE.VALUES), variables(i->I_CASE.VARIABLES);
      for (PATTERN_LIST_LIST_LIST b = i->I_CASE.PATTERNS; b->TAG == TAG_CONS; b = b->TAIL) {
        add(b);
        for (PATTERN_LIST_LIST a = b->HEAD; a->TAG == TAG_CONS; a = a->TAIL) add(a), patterns(a->HEAD);
      }
      instructions(i->I_CASE.BRANCHES);
      return;
    case TAG_I_TRAP: events(i->I_TRAP.EVENTS), instructions(i->I_TRAP.BRANCHES), instruction(i->I_TRAP.BODY); return;
    case TAG_I_LOOP: loop(i->I_LOOP.LABEL), instruction(i->I_LOOP.BODY); return;
    case TAG_I_WHILE: value(i->I_WHILE.CONDITION), loop(i->I_WHILE.LABEL), instruction(i->I_WHILE.BODY); return;
    case TAG_I_FOR:
      instruction(i->I_FOR.INIT), value(i->I_FOR.CONDITION), instruction(i->I_FOR.STEP);
      loop(i->I_FOR.LABEL), instruction(i->I_FOR.BODY);
      return;
    case TAG_I_CALL: {
      const VARIABLE_OPTION result = i->I_CALL.RESULT;
      if (result.TAG == TAG_PRESENT) variable(result.VARIABLE);
      add(i->I_CALL.FUNCTION), junctions(i->I_CALL.JUNCTIONS), arguments(i->I_CALL.ARGUMENTS);
      return;
    }
    }
  }
  void guarantees(GUARANTEE_LIST l) {
    for (; l->TAG == TAG_CONS; l = l->TAIL) add(l), value(l->HEAD.CONDITION), event_option(l->HEAD.EXCEPTION);
  }
  void function(FUNCTION f) {
    add(f);
    FUNCTION_BINDING b = f->BINDING;
    add(b);
    variables(b->PARAMETERS), events(b->EVENTS), guarantees(b->REQUIRE), guarantees(b->ENSURE);
    instruction(b->BODY);
  }
};

std::string shared_nodes() {
  Nodes first, second;
  first.function(main_type("L1")->BINDING->WITH_FUNCTIONS->TAIL->HEAD);
  second.function(main_type("L2")->BINDING->WITH_FUNCTIONS->TAIL->HEAD);
  std::vector<const void *> both;
  for (const void *p : first.seen) {
    if (second.seen.count(p) != 0) both.push_back(p);
  }
  return std::to_string(first.seen.size()) + " nodes, " + std::to_string(both.size()) + " shared";
}

TEST(SchemeCopy, TwoInstancesShareNoNode) {
  const Libraries libraries = {
      {"scheme_list.kdr", std::string("with !version \"test\"\n"
                                      "type KDR_T1 is NIL, CONS (HEAD : KDR_T2, TAIL : KDR_T1) end type\n"
                                      "function INSERT (X : KDR_T2, L : KDR_T1) : KDR_T1 is return CONS (X, L) end function\n"
                                      "function KDR_REVAPPEND (in out L1, L2 : KDR_T1) is null end function\n") +
                              EVERY_NODE}};
  const ExpansionRun run = expand_program("module m is\n"
                                          "   type L1 is list of NAT with EVERYTHING end type\n"
                                          "   type L2 is list of NAT with EVERYTHING end type\n"
                                          "end module\n",
                                          shared_nodes, libraries);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.description.find(" nodes, 0 shared"), std::string::npos) << run.description;
}

} // namespace
} // namespace expansion_test
