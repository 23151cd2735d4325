// The function section as molven writes it for whole programs: the shape
// of the C text where the behaviour of the program cannot show it (where
// setjmp stands, trap frames closed, copies of clobbered variables), the
// main program, and message 75 for every construct that a process body may
// not use yet.  The programs' behaviour is tested end to end by the
// fixtures of tests/phases/generation.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "codegen/tests/compiled_program.h"

using namespace codegen_test;

namespace {

// The definition of the static C function of result NAT (or RESULT) whose
// name begins with NAME, up to the separator after it.
std::string definition(const std::string &c_text, const std::string &name, const std::string &result = "ADT_NAT") {
  const size_t head = c_text.find("\nstatic " + result + " " + name);
  if (head == std::string::npos) return "";
  return c_text.substr(head, c_text.find("\n/* ---", head) - head);
}

size_t count(const std::string &text, const std::string &piece) {
  size_t n = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
  return n;
}

const char *const TRAPS = R"(module traps is

   function FAIL [E : EXIT] (X : NAT) : NAT is
      if X == 0 then
         raise E
      end if;
      return X
   end function

   function F (in var X : NAT) : NAT is
      var Y : NAT in
         Y := 1;
         loop L in
            trap E : EXIT -> return Y in
               Y := FAIL [E] (X);
               X := X + 1;
               loop M in
                  break M
               end loop;
               if Y > 10 then
                  break L
               end if
            end trap
         end loop;
         trap E : EXIT -> null in
            SUM (!?Y, X)
         end trap;
         return Y
      end var
   end function

   function SUM (in out Y : NAT, X : NAT) is
      Y := Y + X
   end function

   process MAIN [G : any] is
      G (F (0), F (1))
   end process

end module
)";

TEST(FunctionSection, TrapsStandWhereCAllowsSetjmpAndCloseTheirFrames) {
  const COMPILATION c = compile_module("traps", TRAPS);
  ASSERT_EQ(c.status, 0) << c.output;
  const std::string f = definition(c.c_text, "MOLVEN_FUNCTION_F_");
  ASSERT_NE(f, "");
  // setjmp alone in the controlling expression of an "if", the index from
  // the runtime
  EXPECT_EQ(count(f, "setjmp"), 2u);
  EXPECT_EQ(count(f, "MOLVEN_LIB_TRAP_ENTERING ();\nif (setjmp (MOLVEN_EVENT_CONTEXT) == 0)\n"
                     "MOLVEN_EVENT_INDEX = 0;\nelse\nMOLVEN_EVENT_INDEX = MOLVEN_LIB_EXCEPTION_NUMBER ();\n"),
            2u);
  // the first trap's frame is closed before "break L" leaves it and when its
  // body ends, not before "break M", whose loop is inside it; the handlers
  // close it as they did
  const std::string close = "MOLVEN_LIB_EVENT_DELETE (MOLVEN_EVENT_E_";
  const size_t break_m = f.find("goto MOLVEN_BREAK_M_");
  const size_t break_l = f.find("goto MOLVEN_BREAK_L_");
  ASSERT_NE(break_m, std::string::npos);
  ASSERT_NE(break_l, std::string::npos);
  EXPECT_EQ(f.rfind("MOLVEN_LIB_TRAP_LEAVE ();\n", break_m), f.find("MOLVEN_LIB_TRAP_LEAVE ();\n"))
      << "no frame closed before break M";
  EXPECT_NE(f.substr(break_l - 80, 80).find("MOLVEN_LIB_TRAP_LEAVE ();\n"), std::string::npos);
  EXPECT_EQ(count(f, "MOLVEN_LIB_TRAP_LEAVE ();\n"), 2u * 2 + 1);
  EXPECT_EQ(count(f, close), 2u * 2 + 1);
  // variables and "in var" parameters changed in a trap body survive the
  // jump back: declared volatile (a parameter's value in a volatile local
  // of its own), passed to a callee through a copy
  EXPECT_NE(f.find("(ADT_NAT MOLVEN_ARG_X)\n{\n"), std::string::npos);
  EXPECT_NE(f.find("MOLVEN_CLOBBERED ADT_NAT MOLVEN_VAR_X = MOLVEN_ARG_X;\n"), std::string::npos);
  EXPECT_NE(f.find("MOLVEN_CLOBBERED ADT_NAT MOLVEN_VAR_Y;"), std::string::npos);
  EXPECT_NE(f.find("{\nADT_NAT MOLVEN_COPY_Y = MOLVEN_VAR_Y;\nMOLVEN_FUNCTION_SUM_"), std::string::npos);
  EXPECT_NE(f.find("(&MOLVEN_COPY_Y, MOLVEN_VAR_X);\nMOLVEN_VAR_Y = MOLVEN_COPY_Y;\n}\n"), std::string::npos);
  const PROGRAM_RUN run = build_and_run(c);
  EXPECT_EQ(run.output, "\"G !1 !23\"\n");
}

// A "return" before the end jumps to the return label where something runs
// there (the routine's leave, "ensure"); elsewhere it is a C return.
TEST(FunctionSection, ReturnLabelAndEntryCopiesOnlyWhereNeeded) {
  const COMPILATION c = compile_module("copies", R"(module copies is
   function TAIL (in var X : NAT, Y : NAT) : NAT is
      ensure result > X.in + Y.in;
      X := X + 1;
      return X + Y
   end function
   function MIDDLE (X : NAT) : NAT is
      if X > 1 then
         return 1
      end if;
      return 2
   end function
   function ENSURED (X : NAT) : NAT is
      ensure result > 0;
      if X > 1 then
         return 1
      end if;
      return 2
   end function
   function RAISING [E : EXIT] (X : NAT) : NAT is
      if X > 1 then
         return 1
      elsif X == 1 then
         raise E
      end if;
      return 2
   end function
   function PROCEDURE (X : NAT, out Y : NAT) is
      Y := 0;
      if X > 1 then
         return
      end if;
      Y := 1
   end function
end module
)");
  ASSERT_EQ(c.status, 0) << c.output;
  const std::string tail = definition(c.c_text, "MOLVEN_FUNCTION_TAIL_");
  EXPECT_EQ(tail.find("MOLVEN_RETURN"), std::string::npos);
  EXPECT_NE(tail.find("ADT_NAT MOLVEN_IN_X;"), std::string::npos);
  EXPECT_EQ(tail.find("MOLVEN_IN_Y"), std::string::npos) << "Y never changes: Y.in is Y";
  EXPECT_NE(tail.find("ADT_GT_NAT (MOLVEN_RESULT, ADT_PLUS_NAT (MOLVEN_IN_X, MOLVEN_VAR_Y))"), std::string::npos);
  const struct {
    const char *name, *result, *early; // the text of the early "return"
    bool jumps;
  } routines[] = {{"MIDDLE", "ADT_NAT", "return 1;\n}", false},
                  {"ENSURED", "ADT_NAT", "MOLVEN_RESULT = 1;\ngoto MOLVEN_RETURN;\n}", true},
                  {"RAISING", "ADT_NAT", "MOLVEN_RESULT = 1;\ngoto MOLVEN_RETURN;\n}", true},
                  {"PROCEDURE", "void", "{\nreturn;\n}", false}};
  for (const auto &r : routines) {
    const std::string text = definition(c.c_text, std::string("MOLVEN_FUNCTION_") + r.name + "_", r.result);
    EXPECT_EQ(count(text, r.early), 1u) << text;
    EXPECT_EQ(count(text, "goto MOLVEN_RETURN;"), r.jumps ? 1u : 0u) << text;
    EXPECT_EQ(count(text, "\nMOLVEN_RETURN:\n"), r.jumps ? 1u : 0u) << text;
  }
}

// Routines are static, so that C compilers inline them and drop those
// that nothing calls; the initialisation marks them all used, for the C
// compiler's sake, also one that only calls itself.
TEST(FunctionSection, RoutinesAreStaticAndMarkedUsed) {
  const COMPILATION c = compile_module("routines", R"(module routines is
   type T is A, B end type
   function STRING (X : T) : STRING is
      case X in A -> return "a" | B -> return "b" end case
   end function
   function CALLED (X : NAT) : NAT is
      return X + 1
   end function
   function ITSELF (X : NAT) : NAT is
      if X == 0 then
         return 0
      end if;
      return ITSELF (X - 1)
   end function
   function UNCALLED (X : NAT) : NAT is
      return CALLED (X)
   end function
end module
)");
  ASSERT_EQ(c.status, 0) << c.output;
  for (const char *name : {"CALLED", "ITSELF", "UNCALLED"}) {
    const std::string routine = std::string("MOLVEN_FUNCTION_") + name + "_";
    EXPECT_EQ(count(c.c_text, "/* forward */ static ADT_NAT " + routine), 1u) << name;
    EXPECT_NE(definition(c.c_text, routine), "") << name;
    EXPECT_EQ(count(c.c_text, "molven_use (" + routine), 1u) << name;
  }
  EXPECT_EQ(count(c.c_text, "static ADT_STRING MOLVEN_FUNCTION_STRING_"), 0u);
  EXPECT_NE(c.c_text.find("void MOLVEN_INIT (void) {\nMOLVEN_LIB_EVENT_INIT ();\n"
                          "MOLVEN_LIB_GUARD_STACK (MOLVEN_LIB_ROUTINE_DIAGNOSTICS);\nmolven_use (MOLVEN_FUNCTION_"),
            std::string::npos);
}

// Only routines that may be active at a raise take a routine cell: the
// query follows calls (mutual recursion included) and knows the NAT
// arithmetic that cannot fail.  A call of a predefined wrapper is written
// as the operation with the wrapper's deferral.
TEST(FunctionSection, RoutineCellsOnlyWhereARaiseCanSeeThem) {
  const COMPILATION c = compile_module("cells", R"(module cells is
   function SQUARE (X : NAT) : NAT is return X * X + 1 end function
   function CALLER (X : NAT) : NAT is return SQUARE (X) + SQUARE (X + 1) end function
   function EVEN (X : NAT) : NAT is
      if X == 0 then return 1 end if;
      return ODD (X - 1)
   end function
   function ODD (X : NAT) : NAT is
      if X == 0 then return 0 end if;
      return EVEN (X - 1)
   end function
   function DOWN (X : NAT) : NAT is
      if X == 0 then return 0 end if;
      return UP (X - 2)
   end function
   function UP (X : NAT) : NAT is return DOWN (X) end function
   function GUARDED (X : NAT) : NAT is
      if X == 0 then return 0 elsif X == 1 then return 1 else return X - 1 end if
   end function
   function POSITIVE (X : NAT) : NAT is
      if X > 0 then return X - 1 end if;
      return 0
   end function
   function FIB (N : NAT) : NAT is
      if N < 2 then return N end if;
      return FIB (N - 1) + FIB (N - 2)
   end function
   function BOUNDS (N : NAT) : NAT is
      if 3 > N then return 0 elsif N <= 4 then return N - 3 else return N - 5 end if
   end function
   function TOO_FAR (N : NAT) : NAT is
      if N < 2 then return N end if;
      return N - 3
   end function
   function ACK (M, N : NAT) : NAT is
      case M, N in
         0, any -> return N + 1
      |  any, 0 -> return ACK (M - 1, 1)
      |  any, any -> return ACK (M - 1, ACK (M, N - 1))
      end case
   end function
   function ZERO_ZERO (M, N : NAT) : NAT is
      case M, N in
         0, 0 -> return 0
      |  any, any -> return M - 1
      end case
   end function
   function UNGUARDED (X : NAT) : NAT is return X - 1 end function
   function ASSIGNED (in var X : NAT) : NAT is
      if X == 0 then return 0 end if;
      X := X - 1;
      return X - 1
   end function
   function HALF (X : NAT) : NAT is return (X div 2) + (X mod 7) end function
   function DIVIDED (X, Y : NAT) : NAT is return X div Y end function
   function IS_ZERO (X : NAT) : BOOL is return X == 0 end function
   function LOOPING (X, ACC : NAT) : NAT is
      if IS_ZERO (X) then return ACC end if;
      return LOOPING (X - 1, ACC + 1)
   end function
   function TRAPPED (X : NAT) : NAT is
      trap E : EXIT -> return 0 in
         if X == 0 then raise E end if;
         return X
      end trap
   end function
   process MAIN [G : any] is
      G (CALLER (2), EVEN (7), UP (6), GUARDED (5), UNGUARDED (5), ASSIGNED (5), HALF (9), DIVIDED (9, 2),
         LOOPING (3, 0), TRAPPED (0), POSITIVE (4), ACK (2, 3), ZERO_ZERO (3, 0), FIB (10), BOUNDS (4),
         BOUNDS (9), TOO_FAR (3))
   end process
end module
)");
  ASSERT_EQ(c.status, 0) << c.output;
  const struct {
    const char *name;
    bool cell;
  } routines[] = {{"SQUARE", false}, {"CALLER", false}, {"EVEN", false},     {"ODD", false},
                  {"DOWN", true},    {"UP", true},      {"GUARDED", false},  {"POSITIVE", false}, {"FIB", false}, {"BOUNDS", false}, {"TOO_FAR", true},
                  {"ACK", false},    {"ZERO_ZERO", true}, {"UNGUARDED", true},
                  {"ASSIGNED", true}, {"HALF", false},   {"DIVIDED", true},   {"LOOPING", true},
                  {"TRAPPED", true}};
  for (const auto &r : routines) {
    const std::string text = definition(c.c_text, std::string("MOLVEN_FUNCTION_") + r.name + "_");
    ASSERT_NE(text, "") << r.name;
    EXPECT_EQ(count(text, "MOLVEN_LIB_CELL MOLVEN_CALLER = MOLVEN_LIB_ROUTINE_ENTER ("), r.cell ? 1u : 0u) << r.name;
    EXPECT_EQ(count(text, "MOLVEN_LIB_ROUTINE_RETURN"), r.cell ? 1u : 0u) << r.name;
  }
  const std::string looping = definition(c.c_text, "MOLVEN_FUNCTION_LOOPING_");
  EXPECT_EQ(count(looping, "MOLVEN_LIB_ROUTINE_REPEAT ();\ngoto MOLVEN_TAIL_CALL;"), 1u);
  EXPECT_EQ(count(looping, "MOLVEN_LIB_ROUTINE_RETURN_REPEATED (MOLVEN_CALLER);"), 1u);
  EXPECT_EQ(count(definition(c.c_text, "MOLVEN_FUNCTION_TRAPPED_"),
                  "MOLVEN_LIB_ROUTINE_RETURN_OVER_TRAPS (MOLVEN_CALLER);"), 1u);
  EXPECT_NE(definition(c.c_text, "MOLVEN_FUNCTION_DIVIDED_")
                .find("ADT_DIV_NAT (MOLVEN_VAR_X, MOLVEN_VAR_Y, &MOLVEN_DEFERRAL_NAT_DIV)"),
            std::string::npos);
  EXPECT_EQ(count(c.c_text, "static struct MOLVEN_LIB_EVENT_RECORD MOLVEN_DEFERRAL_NAT_DIV =\n"
                            "MOLVEN_LIB_DEFERRAL (MOLVEN_LIB_ROUTINE_NAME (\"div [keldar_predefined.kdr:"), 1u);
  EXPECT_EQ(build_and_run(c).output, "\"G !15 !0 !0 !4 !4 !3 !6 !4 !3 !0 !3 !9 !2 !55 !1 !4 !0\"\n");
}

// A "case" whose patterns compare scalar values with constants is a tree of
// switches: the first alternative, which tests its second value alone, is
// decided first; one with "where", or with an alternative that no path
// would reach and that binds a variable, keeps its chain of "if".  A branch
// that returns a constant is written in the arms, as their "return", where
// nothing runs at the return label; another branch, or one of a routine
// with "ensure", is jumped to.
TEST(FunctionSection, CasesOnScalarValuesAreSwitches) {
  const COMPILATION c = compile_module("switches", R"(module switches is
   type T is A, B, C end type
   function TWO (X : T, N : NAT) : NAT is
      case X, N var M : NAT in
         any, 0 -> return 0
      |  A, 1 | B, 1 -> return 1
      |  C, M -> return M
      |  any, any -> return 2
      end case
   end function
   function WHERE (N : NAT) : NAT is
      case N var M : NAT in
         M where M > 5 -> return 1
      |  any -> return 2
      end case
   end function
   function NEVER (N : NAT) : NAT is
      case N var M : NAT in
         1 -> return 1
      |  M as 1 -> return M
      |  any -> return 2
      end case
   end function
   function ID (N : NAT) : NAT is
      return N
   end function
   function JUMPS (N : NAT) : NAT is
      case N in
         0 -> return ID (N)
      |  any -> return 2
      end case
   end function
   function ENSURED (N : NAT) : NAT is
      ensure result < 3;
      case N in
         0 -> return 1
      |  any -> return 2
      end case
   end function
   process MAIN [G : any] is
      G (TWO (A, 0), TWO (B, 1), TWO (C, 7), TWO (C, 1), TWO (A, 3), WHERE (9), NEVER (1));
      G (JUMPS (0), JUMPS (1), ENSURED (0), ENSURED (1))
   end process
end module
)");
  ASSERT_EQ(c.status, 0) << c.output;
  const std::string two = definition(c.c_text, "MOLVEN_FUNCTION_TWO_");
  EXPECT_NE(two.find("switch (MOLVEN_VAR_N) {\ncase 0:\nreturn 0;\n"), std::string::npos) << two;
  EXPECT_NE(two.find("default:\nswitch (MOLVEN_VAR_X) {\ncase 0: /* A */\nswitch (MOLVEN_VAR_N) {\ncase 1:\n"
                     "return 1;\ndefault:\nreturn 2;\n}\n"),
            std::string::npos)
      << two;
  EXPECT_NE(two.find("case 2: /* C */\nMOLVEN_VAR_M = MOLVEN_VAR_N;\ngoto MOLVEN_CASE_LABEL_"), std::string::npos) << two;
  EXPECT_EQ(count(two, "goto MOLVEN_CASE_LABEL_"), 1u) << two;
  EXPECT_EQ(count(two, ":\nreturn MOLVEN_VAR_M;\n"), 1u) << two;
  EXPECT_EQ(count(definition(c.c_text, "MOLVEN_FUNCTION_WHERE_"), "switch ("), 0u);
  EXPECT_EQ(count(definition(c.c_text, "MOLVEN_FUNCTION_NEVER_"), "switch ("), 0u);
  const std::string jumps = definition(c.c_text, "MOLVEN_FUNCTION_JUMPS_");
  EXPECT_NE(jumps.find("switch (MOLVEN_VAR_N) {\ncase 0:\ngoto MOLVEN_CASE_LABEL_"), std::string::npos) << jumps;
  EXPECT_NE(jumps.find("default:\nreturn 2;\n}\nMOLVEN_CASE_LABEL_"), std::string::npos) << jumps;
  EXPECT_EQ(count(jumps, ":\nreturn MOLVEN_FUNCTION_ID_"), 1u) << jumps;
  const std::string ensured = definition(c.c_text, "MOLVEN_FUNCTION_ENSURED_");
  EXPECT_EQ(count(ensured, "goto MOLVEN_CASE_LABEL_"), 2u) << ensured;
  EXPECT_EQ(count(ensured, "goto MOLVEN_RETURN;"), 2u) << ensured;
  const PROGRAM_RUN run = build_and_run(c);
  EXPECT_EQ(run.output, "\"G !0 !1 !7 !1 !2 !1 !1\"\n\"G !0 !2 !1 !2\"\n");
}

// The alternatives of a case on two values, the first N testing both, the
// next N the second only, then "any, any".
std::string wide_case(const std::string &name, int n) {
  std::string alternatives;
  for (int i = 0; i < n; ++i) {
    alternatives += "      |  " + std::to_string(i) + ", " + std::to_string(i) + " -> return 1\n";
  }
  for (int i = 0; i < n; ++i) alternatives += "      |  any, " + std::to_string(i) + " -> return 2\n";
  return "   function " + name + " (X, Y : NAT) : NAT is\n      case X, Y in\n         " + alternatives.substr(9) +
         "      |  any, any -> return 3\n      end case\n   end function\n";
}

// Constants whose arms lead to one branch share the arm of the first, also
// when other constants stand between them, whether the arm returns or
// jumps.  Wide cases give the branch of the first alternative that
// matches, whether written as switches or, where the switches would copy
// the alternatives after them into too many arms, as their chain of "if".
TEST(FunctionSection, CaseSwitchesShareArmsAndWideCasesMatchInOrder) {
  const COMPILATION c = compile_module("shared", R"(module shared is
   function ID (N : NAT) : NAT is
      return N
   end function
   function SHARE (N : NAT) : NAT is
      case N in
         1 | 3 -> return 1
      |  2 -> return 2
      |  7 | 5 -> return ID (3)
      |  any -> return 0
      end case
   end function
)" + wide_case("NARROW", 10) + wide_case("WIDE", 20) + R"(
   process MAIN [G : any] is
      G (SHARE (3), SHARE (5), SHARE (4), NARROW (9, 9), NARROW (1, 9), NARROW (1, 12), NARROW (0, 0), NARROW (10, 10));
      G (WIDE (19, 19), WIDE (1, 19), WIDE (1, 20), WIDE (0, 0), WIDE (7, 3), WIDE (20, 20), WIDE (19, 0))
   end process
end module
)");
  ASSERT_EQ(c.status, 0) << c.output;
  const std::string share = definition(c.c_text, "MOLVEN_FUNCTION_SHARE_");
  EXPECT_NE(share.find("switch (MOLVEN_VAR_N) {\ncase 1:\ncase 3:\nreturn 1;\n"), std::string::npos) << share;
  EXPECT_NE(share.find("case 2:\nreturn 2;\n"), std::string::npos) << share;
  EXPECT_NE(share.find("case 7:\ncase 5:\ngoto MOLVEN_CASE_LABEL_"), std::string::npos) << share;
  const PROGRAM_RUN run = build_and_run(c);
  EXPECT_EQ(run.output, "\"G !1 !3 !0 !1 !2 !3 !1 !3\"\n\"G !1 !2 !3 !1 !2 !3 !2\"\n");
}

// A case on enumerations alone whose every combination of constants leads
// to a branch returning a constant or a matched value, in a routine that
// returns directly, looks its result up in a table first; no table where a
// branch returns anything else, an alternative binds a variable, a value
// is no enumeration, the routine keeps its cell, or the table would hold
// more than 1024 elements.
TEST(FunctionSection, CasesOnEnumerationsReturningConstantsAreTables) {
  std::string big;
  for (int i = 0; i < 40; ++i) big += (i == 0 ? "K" : ", K") + std::to_string(i);
  const COMPILATION c = compile_module("tables", R"(module tables is
   type S is IDLE, BUSY, DONE with ==, != end type
   type I is GO, STOP end type
   type BIG is )" + big + R"( end type
   function NEXT (X : S, Y : I) : S is
      case X, Y in
         IDLE, GO -> return BUSY
      |  BUSY, STOP -> return DONE
      |  any, any -> return X
      end case
   end function
   function BOUND (X : S) : NAT is
      case X var Z : S in
         Z as IDLE -> return 0
      |  any -> return 1
      end case
   end function
   function ORD (X : S) : NAT is
      case X in
         IDLE -> return 0
      |  BUSY -> return 1
      |  DONE -> return 2
      end case
   end function
   function CALLS (X : S) : NAT is
      case X in
         IDLE -> return ORD (X)
      |  any -> return 1
      end case
   end function
   function MIXED (X : S, N : NAT) : NAT is
      case X, N in
         IDLE, 0 -> return 0
      |  any, any -> return 1
      end case
   end function
   function CHECKED (X : S) : NAT is
      require X != DONE;
      case X in
         IDLE -> return 0
      |  any -> return 1
      end case
   end function
   function WIDE (X, Y : BIG) : NAT is
      case X, Y in
         K0, K0 -> return 0
      |  any, any -> return 1
      end case
   end function
   process MAIN [G : any] is
      G (NEXT (IDLE, GO), NEXT (BUSY, STOP), NEXT (DONE, GO), BOUND (IDLE), CALLS (BUSY), MIXED (IDLE, 0));
      G (CHECKED (IDLE), WIDE (K0, K0), WIDE (K0, K1), ORD (DONE))
   end process
end module
)");
  ASSERT_EQ(c.status, 0) << c.output;
  const std::string next = definition(c.c_text, "MOLVEN_FUNCTION_NEXT_", "MOLVEN_TYPE_S");
  EXPECT_NE(next.find("static const MOLVEN_TYPE_S MOLVEN_CASE_TABLE_6[3][2] = {\n{1, 0},\n{1, 2},\n{2, 2}\n};\n"
                      "if (!MOLVEN_LIB_UNLIKELY (MOLVEN_VAR_X >= 3 || MOLVEN_VAR_Y >= 2)) {\n"
                      "return MOLVEN_LIB_BELOW (MOLVEN_CASE_TABLE_6[MOLVEN_VAR_X][MOLVEN_VAR_Y], 3);\n}\n}\n"
                      "switch (MOLVEN_VAR_X) {\n"),
            std::string::npos)
      << next;
  EXPECT_NE(definition(c.c_text, "MOLVEN_FUNCTION_ORD_").find("static const unsigned char MOLVEN_CASE_TABLE_19[3] = "
                                                             "{0, 1, 2};\nif (!MOLVEN_LIB_UNLIKELY (MOLVEN_VAR_X >= 3)) "
                                                             "{\nreturn MOLVEN_CASE_TABLE_19[MOLVEN_VAR_X];\n"),
            std::string::npos);
  for (const char *name : {"BOUND", "CALLS", "MIXED", "CHECKED", "WIDE"}) {
    const std::string f = definition(c.c_text, std::string("MOLVEN_FUNCTION_") + name + "_");
    EXPECT_NE(f.find("switch ("), std::string::npos) << f;
    EXPECT_EQ(f.find("MOLVEN_CASE_TABLE_"), std::string::npos) << f;
  }
  const PROGRAM_RUN run = build_and_run(c);
  EXPECT_EQ(run.output, "\"G !BUSY !DONE !DONE !0 !1 !0\"\n\"G !0 !0 !1 !2\"\n");
}

// The elements of a table of NATs or INTs take the narrowest C type that
// holds them all, so that the C compiler knows the range of an element it
// reads; past the limits of every narrower type, the result's own.
TEST(FunctionSection, TableElementsOfNarrowerTypes) {
  struct ELEMENTS {
    const char *result, *first, *other, *c_type;
  };
  const std::vector<ELEMENTS> cases = {
      {"NAT", "255", "0", "unsigned char"},       {"NAT", "256", "0", "unsigned short"},
      {"NAT", "0xFFFF", "0", "unsigned short"},   {"NAT", "65536", "0", "ADT_NAT"},
      {"INT", "255", "+0", "unsigned char"},      {"INT", "-128", "127", "signed char"},
      {"INT", "-129", "0", "short"},              {"INT", "128", "-1", "short"},
      {"INT", "-32768", "32767", "short"},        {"INT", "65535", "0", "unsigned short"},
      {"INT", "-32769", "0", "ADT_INT"},          {"INT", "32768", "-1", "ADT_INT"},
      {"CHAR", "'a'", "'b'", "ADT_CHAR"},
  };
  std::string module = "module narrow is\n   type S is A, B, C end type\n";
  for (size_t k = 0; k < cases.size(); ++k) {
    module += "   function F" + std::to_string(k) + " (X : S) : " + cases[k].result + " is\n      case X in A -> return " +
              cases[k].first + " | any -> return " + cases[k].other + " end case\n   end function\n";
  }
  module += "   process MAIN [G : any] is\n      G (";
  for (size_t k = 0; k < cases.size(); ++k) module += (k > 0 ? ", F" : "F") + std::to_string(k) + " (A), F" +
                                                      std::to_string(k) + " (C)";
  module += ")\n   end process\nend module\n";
  const COMPILATION c = compile_module("narrow", module);
  ASSERT_EQ(c.status, 0) << c.output;
  std::string printed = "\"G";
  for (size_t k = 0; k < cases.size(); ++k) {
    const std::string f = "MOLVEN_FUNCTION_F" + std::to_string(k) + "_";
    const std::string result = cases[k].result == std::string("CHAR") ? "ADT_CHAR" : std::string("ADT_") + cases[k].result;
    const std::string text = definition(c.c_text, f, result);
    EXPECT_NE(text.find(std::string("static const ") + cases[k].c_type + " MOLVEN_CASE_TABLE_"), std::string::npos)
        << text;
    for (const char *v : {cases[k].first, cases[k].other}) {
      const std::string spelled = v;
      printed += " !" + (spelled == "0xFFFF" ? "65535" : spelled[0] == '+' ? spelled.substr(1) : spelled);
    }
  }
  EXPECT_EQ(build_and_run(c).output, printed + "\"\n");
}

TEST(FunctionSection, OneMainForTheModuleNamedOnTheCommandLine) {
  const COMPILATION c = compile_module("no_process", "module no_process is\nend module\n");
  ASSERT_EQ(c.status, 0) << c.output;
  EXPECT_EQ(c.c_text.find("main"), std::string::npos);
  EXPECT_NE(c.c_text.find("\nMOLVEN_LIB_EVENT MOLVEN_EVENT_UNEXPECTED_0;\n"), std::string::npos);
  EXPECT_NE(c.c_text.find("void MOLVEN_INIT (void) {\nMOLVEN_LIB_EVENT_INIT ();\n"
                          "MOLVEN_LIB_GUARD_STACK (MOLVEN_LIB_ROUTINE_DIAGNOSTICS);\n}\n"), std::string::npos);
}

// A field selected on a value of another constructor, with no event named,
// and a checked predefined operation that fails: UNEXPECTED reaches the
// outermost trap of main, which dumps it and stops the program.
TEST(FunctionSection, UnexpectedEndsTheProgramWithItsDump) {
  struct CASE {
    const char *name, *offer, *place;
  };
  for (const CASE &c : std::vector<CASE>{{"field", "LEFT (A)", "field.c:"}, {"minus", "A.M - 3", "keldar_predefined.h:683: "}}) {
    const std::string module = std::string("module ") + c.name + R"( is
   type T is LEFT (N : NAT), RIGHT (M : NAT) with get end type
   process MAIN [G : any] is
      var A : T in
         A := RIGHT (2);
         G (A.M);
         G ()" + c.offer + R"()
      end var
   end process
end module
)";
    const COMPILATION compiled = compile_module(c.name, std::string(c.name) == "field"
                                                           ? std::regex_replace(module, std::regex("LEFT \\(A\\)"), "A.N")
                                                           : module);
    ASSERT_EQ(compiled.status, 0) << compiled.output;
    const PROGRAM_RUN run = build_and_run(compiled);
    EXPECT_EQ(run.status, 128 + 15) << run.output;
    EXPECT_EQ(run.output.find("\"G !2\"\n"), 0u) << run.output;
    EXPECT_NE(run.output.find(c.place), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("\"UNEXPECTED\" event raised\nroutine call stack:\n"), std::string::npos)
        << run.output;
  }
}

// Message 75 for each construct that main cannot run yet, at its place:
// in a body, each construct comes after an action, on line 5.
TEST(FunctionSection, ProcessesNotYetFullyImplemented) {
  const std::vector<const char *> constructs = {
      "var X : NAT in X := any NAT; G (X) end var",
      "var X : NAT in X := 1; use X end var",
      "access G",
      "if TRUE then G end if",
      "alt G [] G end alt",
      "case 1 of NAT in 0 -> G | any -> G end case",
      "trap E : EXIT -> null in G end trap",
      "loop G end loop",
      "while TRUE loop G end loop",
      "var X : NAT in for X := 0 while X < 2 by X := X + 1 loop G end loop end var",
      "eval F ()",
      "Q [G]",
      "hide H : any in H end hide",
      "disrupt G by G end disrupt",
      "par G || G end par",
      "var X : NAT in G (?X) end var",
      "G (X -> 1 of NAT)",
      "G (...)",
      "G (1 of NAT) where TRUE",
  };
  const std::string imported = "module q is\n   process Q [G : any] is\n      G\n   end process\nend module\n";
  auto expect_75 = [&](const std::string &module, int line) {
    const COMPILATION compiled = compile_module("limited", module, {{"q.kdr", imported}});
    EXPECT_EQ(compiled.status, 1) << module;
    const std::string message = "limited.kdr:" + std::to_string(line) + ": limitation: processes not yet fully implemented\n";
    EXPECT_NE(compiled.output.find(message), std::string::npos) << module << compiled.output;
  };
  for (const char *construct : constructs) {
    expect_75(std::string("module limited (q) is\n   function F is null end function\n   process MAIN [G : any] is\n") +
                  "      G;\n      " + construct + "\n   end process\nend module\n",
              5);
  }
  // a second process, at its name; value parameters, at the process's name
  expect_75("module limited is\n   process P [G : any] is G end process\n\n   process MAIN [G : any] is G end process\n"
            "end module\n",
            4);
  expect_75("module limited is\n\n   process MAIN [G : any] (N : NAT) is G (N) end process\nend module\n", 3);
}

} // namespace
