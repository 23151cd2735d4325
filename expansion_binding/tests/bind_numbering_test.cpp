// The numbers that binding gives events, loop labels and functions, and the
// bindings of their uses, on parsed programs.
#include <gtest/gtest.h>

#include <string>

#include "base/string_tables.h"
#include "expansion_binding/bind.h"
#include "expansion_binding/bind_table.h"
#include "expansion_binding/tests/binding_test_support.h"

namespace {

using keldar_test::bind_program;
using keldar_test::main_function;
using keldar_test::main_process;
using keldar_test::main_type;
using keldar_test::predefined_library;

std::string name(SPELLING s) { return IDENTIFIER_TABLE.entries[s.TEXT].text; }

void append(std::string &text, SPELLING s, uint32_t number) {
  text += name(s) + "=" + std::to_string(number) + " ";
}

void append_events(std::string &text, EVENT_LIST l) {
  for (; l->TAG == TAG_CONS; l = l->TAIL) append(text, l->HEAD->NAME, l->HEAD->BINDING->NUMBER);
}

// UNEXPECTED is event 0 and "i" event 1 even when the first routine walked
// is a process, which sees "i" first; the declared events follow in the
// order of their declarations, a trap's after its handlers.
TEST(Numbering, Events) {
  const auto run = bind_program(
      {predefined_library(),
       {"M.kdr", "module M is\n"
                 "  process P [G : NONE] is\n"
                 "    trap E1 : EXIT -> hide H : NONE in H end hide in raise E1 end trap\n"
                 "  end process\n"
                 "  process Q [G2 : NONE] is G2; i end process\n"
                 "end module\n"}},
      [] {
        std::string text;
        append(text, GET_UNEXPECTED_EVENT()->NAME, GET_UNEXPECTED_EVENT()->BINDING->NUMBER);
        append(text, GET_I_EVENT()->NAME, GET_I_EVENT()->BINDING->NUMBER);
        const PROCESS_BINDING p = main_process(0)->BINDING;
        append_events(text, p->EVENTS);
        const BEHAVIOUR trap = p->BODY;
        append_events(text, trap->B_TRAP.BRANCHES->HEAD->B_HIDE.GATES);
        append_events(text, trap->B_TRAP.EVENTS);
        append_events(text, main_process(1)->BINDING->EVENTS);
        // Uses share the declaration's binding record.
        const BEHAVIOUR q = main_process(1)->BINDING->BODY;
        const BEHAVIOUR_LIST seq = q->B_SEQUENCE.BEHAVIOURS;
        text += seq->HEAD->B_ACTION.GATE->BINDING == main_process(1)->BINDING->EVENTS->HEAD->BINDING ? "G2 bound "
                                                                                                      : "G2 unbound ";
        text += seq->TAIL->HEAD->B_ACTION.GATE->BINDING == GET_I_EVENT()->BINDING ? "i bound" : "i unbound";
        return text;
      });
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.summary, "UNEXPECTED=0 i=1 G=2 H=3 E1=4 G2=5 G2 bound i bound");
}

// A function sees UNEXPECTED but not "i", also after a process of an
// earlier module was walked; its exception parameters are numbered from 2.
TEST(Numbering, FunctionEventsAndTheEventI) {
  const auto run = bind_program(
      {predefined_library(),
       {"A.kdr", "module A is process P [G : NONE] is i end process end module\n"},
       {"M.kdr", "module M (A) is\n"
                 "  function F [E1, E2 : EXIT] is\n"
                 "    raise UNEXPECTED;\n"
                 "    raise i\n"
                 "  end function\n"
                 "end module\n"}},
      [] { return std::string(); });
  EXPECT_EQ(run.output, "M.kdr:4: error: event i is not declared\n");
  EXPECT_EQ(run.status, 1);

  const auto clean = bind_program({predefined_library(),
                                   {"M.kdr", "module M is\n"
                                             "  function F [E1, E2 : EXIT] is raise UNEXPECTED end function\n"
                                             "end module\n"}},
                                  [] {
                                    std::string text;
                                    append_events(text, main_function(0)->BINDING->EVENTS);
                                    return text;
                                  });
  EXPECT_EQ(clean.output, "");
  EXPECT_EQ(clean.summary, "E1=2 E2=3 ");
}

// Labels are numbered in the order of the walk over the whole program;
// "break" binds to the innermost visible label of its name.
TEST(Numbering, Loops) {
  const auto run = bind_program(
      {predefined_library(),
       {"M.kdr", "module M is\n"
                 "  function F is\n"
                 "    loop A in loop B in break A end loop end loop;\n"
                 "    loop A in loop break A end loop end loop\n"
                 "  end function\n"
                 "  process P is loop C in break C end loop end process\n"
                 "end module\n"}},
      [] {
        std::string text;
        const INSTRUCTION_LIST seq = main_function(0)->BINDING->BODY->I_SEQUENCE.INSTRUCTIONS;
        const INSTRUCTION first = seq->HEAD, second = seq->TAIL->HEAD;
        const LOOP a1 = first->I_LOOP.LABEL.LOOP, b = first->I_LOOP.BODY->I_LOOP.LABEL.LOOP;
        const LOOP a2 = second->I_LOOP.LABEL.LOOP;
        const LOOP c = main_process(0)->BINDING->BODY->B_LOOP.LABEL.LOOP;
        for (LOOP l : {a1, b, a2, c}) append(text, l->NAME, l->BINDING->NUMBER);
        const LOOP break1 = first->I_LOOP.BODY->I_LOOP.BODY->I_BREAK.LOOP;
        const LOOP break2 = second->I_LOOP.BODY->I_LOOP.BODY->I_BREAK.LOOP;
        text += break1->BINDING == a1->BINDING && break2->BINDING == a2->BINDING ? "bound" : "unbound";
        return text;
      });
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.summary, "A=0 B=1 A=2 C=3 bound");
}

// Functions are numbered per module: each type's constructors, type after
// type, then the module's functions; KDR_AND_THEN takes the name of its
// operator; the overloads of a name come the one declared last first.
TEST(Numbering, Functions) {
  const auto run = bind_program(
      {predefined_library("type BOOL is FALSE, TRUE end type\n"
                          "function NOT (X : BOOL) : BOOL is return X end function\n"
                          "function KDR_AND_THEN (X, Y : BOOL) : BOOL is return X end function\n"),
       {"M.kdr", "module M is\n"
                 "  type T is A, B (X : BOOL) end type\n"
                 "  type U is C end type\n"
                 "  function NOT (X : T) : T is return X end function\n"
                 "end module\n"}},
      [] {
        std::string text;
        for (FUNCTION_LIST l = main_type(0)->BINDING->CONSTRUCTORS; l->TAG == TAG_CONS; l = l->TAIL)
          append(text, l->HEAD->NAME, l->HEAD->BINDING->NUMBER);
        append(text, main_type(1)->BINDING->CONSTRUCTORS->HEAD->NAME,
               main_type(1)->BINDING->CONSTRUCTORS->HEAD->BINDING->NUMBER);
        append(text, main_function(0)->NAME, main_function(0)->BINDING->NUMBER);
        const FUNCTION_LIST nots = BIND_TABLE_GET_FUNCTIONS(main_function(0)->NAME.UPPER);
        for (FUNCTION_LIST l = nots; l->TAG == TAG_CONS; l = l->TAIL) append(text, l->HEAD->NAME, l->HEAD->BINDING->NUMBER);
        const FUNCTION_LIST and_then = BIND_TABLE_GET_FUNCTIONS(MAKE_SPELLING("and then", 0).UPPER);
        for (FUNCTION_LIST l = and_then; l->TAG == TAG_CONS; l = l->TAIL) append(text, l->HEAD->NAME, l->HEAD->BINDING->NUMBER);
        return text;
      });
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.summary, "A=4 B=5 C=6 NOT=7 NOT=7 NOT=2 AND THEN=3 ");
}

} // namespace
