// After type checking a clean program is typed through and through, as the
// later checks and the C generator need: every value and pattern carries
// exactly one type, every call and constructor pattern is bound to one
// function, every brace list to the functions that build or take it apart;
// numerals and conversions that stand for calls have become those calls,
// plain parameters in "ensure" clauses have their ".in" or ".out", and a
// field that some constructor lacks raises UNEXPECTED.
#include <gtest/gtest.h>

#include <string>

#include "base/messages.h"
#include "base/string_tables.h"
#include "checks/checks.h"
#include "expansion_binding/bind.h"
#include "expansion_binding/bind_table.h"
#include "expansion_binding/expansion_binding.h"
#include "expansion_binding/tests/expansion_harness.h"
#include "front_end/semantic_frame.h"
#include "notation/notation_printer.h"

namespace {

// Run in the child after the expansion: binding and type checking in the
// driver's order (each ending the child after an error), then WHAT, which
// may read what type checking returned.
std::string (*what)() = nullptr;
TYPING_SURVEY survey;

std::string bind_type_and_describe() {
  SHOW_TO_STDOUT();
  BIND_TABLE_ALLOCATE(static_cast<uint64_t>(NAME_TABLE.top));
  for (void (*phase)() : {BIND_TYPES, BIND_CHANNELS, BIND_VARIABLES, BIND_EVENTS, BIND_LOOPS,
                          BIND_PROCESSES, BIND_FUNCTIONS}) {
    phase();
    STOP_IF_DELAYED_ERRORS();
  }
  survey = CHECK_TYPES();
  STOP_IF_DELAYED_ERRORS();
  return what();
}

expansion_test::ExpansionRun type_program(const std::string &module, std::string (*describe)()) {
  what = describe;
  return expansion_test::expand_program(module, bind_type_and_describe);
}

// What is not typed or bound in the whole program, one line each.
std::string untyped_or_unbound() {
  std::string problems;
  auto problem = [&](const char *what, SOURCE_LOCATION at) {
    problems += std::string(what) + " at " + std::to_string(LOCATION_FILE_INDEX(at)) + ":" +
                std::to_string(LOCATION_LINE(at)) + "\n";
  };
  auto typed = [&](TYPE_SET s, SOURCE_LOCATION at) {
    if (s.TAG != TAG_SOME_TYPES || s.SOME_TYPES.TYPES->TAG != TAG_CONS ||
        s.SOME_TYPES.TYPES->TAIL->TAG != TAG_NIL)
      problem("not one type", at);
  };
  auto bound = [&](FUNCTION f, SOURCE_LOCATION at) {
    if (f->BINDING == nullptr) problem("unbound function", at);
  };
  const auto audit =
      VISITOR{[&](VALUE v) {
                const SOURCE_LOCATION at = LOCATION_OF_VALUE(v);
                typed(TYPES_OF_VALUE(v), at);
                if (v->TAG == TAG_V_CALL) bound(v->V_CALL.FUNCTION, at);
                if (v->TAG == TAG_V_LIST) {
                  bound(v->V_LIST.NIL, at);
                  if (v->V_LIST.ELEMENTS->TAG == TAG_CONS && v->V_LIST.INSERT->BINDING == nullptr)
                    bound(v->V_LIST.CONS, at);
                }
                return true;
              },
              [&](PATTERN p) {
                const SOURCE_LOCATION at = LOCATION_OF_PATTERN(p);
                typed(TYPES_OF_PATTERN(p), at);
                if (p->TAG == TAG_D_CALL) bound(p->D_CALL.FUNCTION, at);
                if (p->TAG == TAG_D_LIST) {
                  bound(p->D_LIST.NIL, at);
                  if (p->D_LIST.ELEMENTS->TAG == TAG_CONS) bound(p->D_LIST.CONS, at);
                }
                return true;
              },
              [&](INSTRUCTION i) {
                if (i->TAG == TAG_I_CALL) bound(i->I_CALL.FUNCTION, i->I_CALL.LOCATION);
                return true;
              },
              [&](BEHAVIOUR b) {
                if (b->TAG == TAG_B_CALL) bound(b->B_CALL.FUNCTION, b->B_CALL.LOCATION);
                return true;
              },
              // Declarations are reached below through their binding records.
              [](TYPE_SET &) { return false; }, [](auto &) { return true; }};
  for (MODULE m : PROGRAM_MODULE_LIST) {
    for (TYPE t : m->BINDING->TYPES) {
      INSPECT(t->BINDING->SCHEME, audit);
      for (FUNCTION f : t->BINDING->WITH_FUNCTIONS) INSPECT(f->BINDING, audit);
    }
    for (FUNCTION f : m->BINDING->FUNCTIONS) INSPECT(f->BINDING, audit);
    for (PROCESS p : m->BINDING->PROCESSES) INSPECT(p->BINDING, audit);
  }
  return problems;
}

// A module that uses every construct typing resolves: overloaded calls and
// operators, numerals, user numeral and sign functions, fields, conversions,
// brace lists of lists and sets, arrays, "case" patterns, actions on channels
// and process calls.
const char *const EVERYTHING = R"(module m is
  type T is A, B end type
  type SHAPE is CIRCLE (R : NAT), RECT (W, H : NAT) with get, set end type
  type NAT_LIST is list of NAT end type
  type NAT_SET is set of NAT end type
  type TABLE is array [0 .. 3] of BOOL end type
  type DIGIT is range 0 .. 9 of NAT with <> end type
  type SMALL is X : DIGIT where X <> 9 of DIGIT end type
  channel C is (N : NAT, B : BOOL) end channel
  function 12 : T is return A end function
  function - (X : NAT) : T is return B end function
  function F (X : NAT) : NAT is return X + 1 end function
  function F (X : NAT) : BOOL is return X > 0 end function
  function G (S : SHAPE, N : NAT, out M : NAT) : NAT is
    require N > 0;
    ensure result >= N;
    ensure M == N;
    var X : NAT, U : T, B : BOOL, I : INT, R : REAL, L : NAT_LIST, Z : NAT_SET, Q : TABLE,
        D : SMALL, S2 : SHAPE in
      U := 12;
      U := -3;
      I := -3;
      X := S.R;
      D := N of SMALL;
      M := N;
      X := F (N) + 1;
      B := F (X) and (N == 0 or X <= 12);
      R := -1.5 * 2.0;
      S2 := S.{W -> 1};
      L := {1, 2};
      Z := {3};
      Q [0] := B;
      B := Q [1];
      if B then X := 0 elsif not (B) then null end if;
      while X > 0 loop X := X - 1 end loop;
      case S, N, L var K : NAT in
        CIRCLE (K), 0, any -> return K
      | RECT (W -> K, ...), any NAT, {} -> return K + N
      | any, K where K > 3, {K, any} -> return K
      | any, any, any -> return 0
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
  const auto run = type_program(EVERYTHING, untyped_or_unbound);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.description, "");
}

// The first statements of G's body, in order.
INSTRUCTION_LIST body_of_g() {
  FUNCTION g = nullptr;
  for (FUNCTION f : expansion_test::main_module()->FUNCTIONS)
    if (strcmp(SPELLING_TEXT(f->NAME), "G") == 0) g = f;
  return g->BINDING->BODY->I_VAR.BODY->I_SEQUENCE.INSTRUCTIONS;
}

VALUE assigned(INSTRUCTION_LIST l, int position) {
  for (; position > 0; --position) l = l->TAIL;
  return l->HEAD->I_ASSIGN.VALUE;
}

bool is_call_of(VALUE v, const char *name) {
  return v->TAG == TAG_V_CALL && strcmp(SPELLING_TEXT(v->V_CALL.FUNCTION->NAME), name) == 0;
}

VALUE operand(VALUE call) { return call->V_CALL.ARGUMENTS->HEAD.A_VALUE.VALUE; }

// "ok" or what is wrong.
std::string check(bool holds, const char *what) { return holds ? "" : std::string(what) + "; "; }

std::string rewritten_nodes() {
  const INSTRUCTION_LIST body = body_of_g();
  const VALUE twelve = assigned(body, 0), minus_three_t = assigned(body, 1),
              minus_three_int = assigned(body, 2), field = assigned(body, 3),
              conversion = assigned(body, 4);
  const GUARANTEE_LIST ensure = [] {
    for (FUNCTION f : expansion_test::main_module()->FUNCTIONS)
      if (strcmp(SPELLING_TEXT(f->NAME), "G") == 0) return f->BINDING->ENSURE;
    return xGUARANTEE_LIST_NIL();
  }();
  const VALUE n_in_ensure = ensure->HEAD.CONDITION->V_CALL.ARGUMENTS->TAIL->HEAD.A_VALUE.VALUE;
  const VALUE m_in_ensure = ensure->TAIL->HEAD.CONDITION->V_CALL.ARGUMENTS->HEAD.A_VALUE.VALUE;
  return check(is_call_of(twelve, "12") && twelve->V_CALL.ARGUMENTS->TAG == TAG_NIL,
               "12 of type T is no call of 12") +
         check(is_call_of(minus_three_t, "-") && operand(minus_three_t)->TAG == TAG_V_CONSTANT,
               "-3 of type T is no call of - on the literal 3") +
         check(minus_three_int->TAG == TAG_V_CONSTANT, "-3 of type INT is no literal") +
         check(field->V_FIELD.EXCEPTION.TAG == TAG_PRESENT &&
                   field->V_FIELD.EXCEPTION.EVENT == GET_UNEXPECTED_EVENT(),
               "S.R does not raise UNEXPECTED") +
         check(is_call_of(conversion, "SMALL") && is_call_of(operand(conversion), "DIGIT") &&
                   operand(operand(conversion))->TAG == TAG_V_COERCION,
               "N of SMALL is no SMALL (DIGIT (N of NAT))") +
         check(n_in_ensure->V_VARIABLE.QUALIFIER == QUALIFIER_IN, "N in ensure is no N.in") +
         check(m_in_ensure->V_VARIABLE.QUALIFIER == QUALIFIER_OUT, "M in ensure is no M.out");
}

TEST(TypedProgram, NodesThatStandForOthersAreRewritten) {
  const auto run = type_program(EVERYTHING, rewritten_nodes);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.description, "");
}

// A literal that stays a literal must fit its type, in every radix and
// with either sign; message 18 ends the run at the first that does not.
// Each row is a program of its own: the literal as an argument of a
// constructor of a field of TYPE, and as a pattern of that type.
TEST(TypedProgram, LiteralsOutsideTheirTypeAreMessage18) {
  struct ROW {
    const char *type, *literal;
    bool fits;
  };
  const ROW rows[] = {
      {"NAT", "0", true},
      {"NAT", "4294967295", true},
      {"NAT", "4_294_967_295", true},
      {"NAT", "0xFFFF_FFFF", true},
      {"NAT", "0o37777777777", true},
      {"NAT", "0b11111111111111111111111111111111", true},
      {"NAT", "4294967296", false},
      {"NAT", "4_294_967_296", false},
      {"NAT", "0x1_0000_0000", false},
      {"NAT", "0o40000000000", false},
      {"NAT", "0b100000000000000000000000000000000", false},
      {"NAT", "99999999999999999999", false},
      {"INT", "2147483647", true},
      {"INT", "+2147483647", true},
      {"INT", "-2147483648", true},
      {"INT", "-2_147_483_648", true},
      {"INT", "-0x8000_0000", true},
      {"INT", "-0o20000000000", true},
      {"INT", "-0b10000000000000000000000000000000", true},
      {"INT", "0x7FFFFFFF", true},
      {"INT", "2147483648", false},
      {"INT", "+2147483648", false},
      {"INT", "-2147483649", false},
      {"INT", "-0x80000001", false},
      {"INT", "0x80000000", false},
      {"INT", "-0o20000000001", false},
      {"INT", "0b10000000000000000000000000000000", false},
      {"INT", "-4294967295", false},
      {"INT", "+4294967295", false},
      {"INT", "4294967296", false},
      {"REAL", "1.7976931348623157E308", true},
      {"REAL", "-1.7976931348623157E308", true},
      {"REAL", "4.9E-324", true},
      {"REAL", "1E-320", true},
      {"REAL", "1.7976931348623159E308", false},
      {"REAL", "-1E309", false},
      {"REAL", "1E-999", false},
  };
  for (const ROW &row : rows) {
    for (const char *use : {"return B (%s)", "case B (%s) in B (%s) -> return true | any -> return false end case"}) {
      char statement[512];
      snprintf(statement, sizeof statement, use, row.literal, row.literal);
      const std::string module = std::string("module m is\n  type T is B (X : ") + row.type +
                                 ") with ==, != end type\n  function F : " +
                                 (strncmp(use, "return", 6) == 0 ? "T" : "BOOL") + " is\n    " + statement +
                                 "\n  end function\nend module\n";
      const auto run = type_program(module, [] { return std::string(); });
      std::string shown = row.literal;
      if (shown[0] == '+') shown.erase(0, 1);
      EXPECT_EQ(run.output, row.fits ? "" : "m.kdr:4: error: too large natural constant " + shown + "\n")
          << row.type << " " << statement;
      EXPECT_EQ(run.status, row.fits ? 0 : 1) << row.type << " " << statement;
    }
  }
}

std::string junctions_survey() { return survey.JUNCTIONS_ALL_POSITIONAL ? "positional" : "not positional"; }

// Type checking tells its caller whether every call passes its events by
// position, so that junction checking may be skipped: not when one call
// names an event or leaves events to "...", in a process or a function.
TEST(TypedProgram, TheSurveySaysWhetherEveryCallPassesItsEventsByPosition) {
  const auto with_call = [](const char *call) {
    return std::string("module m is\n"
                       "  channel C is (N : NAT) end channel\n"
                       "  function F [X : EXIT] (N : NAT) : NAT is\n"
                       "    if N == 0 then raise X end if; return N\n"
                       "  end function\n"
                       "  process P [E : C] is E (1) end process\n"
                       "  process MAIN [E : C] is\n"
                       "    trap X : EXIT -> stop in E (F [X] (1)); ") +
           call + "\n    end trap\n  end process\nend module\n";
  };
  const struct {
    std::string module;
    const char *expected;
  } cases[] = {
      {EVERYTHING, "positional"},
      {with_call("P [E]"), "positional"},
      {with_call("P [E -> E]"), "not positional"},
      {with_call("P [...]"), "not positional"},
      {with_call("E (F [X -> X] (2))"), "not positional"},
      {with_call("E (F [...] (2))"), "not positional"},
  };
  for (const auto &c : cases) {
    const auto run = type_program(c.module, junctions_survey);
    EXPECT_EQ(run.output, "") << c.module;
    EXPECT_EQ(run.status, 0) << c.module;
    EXPECT_EQ(run.description, c.expected) << c.module;
  }
}

} // namespace
