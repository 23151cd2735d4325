// Scheme types after expansion: their constructors and their "with"
// functions in order, with profiles and C names.
#include <gtest/gtest.h>

#include <string>

#include "expansion_binding/tests/expansion_harness.h"
#include "front_end/semantic_frame.h"

namespace expansion_test {
namespace {

// Small modules are expanded in a child process and the result is compared as text. Most cases go
// through expect_expansion, where an ExpansionCase gives the module, the description expected from
// describe_types and, where needed, the expected messages and library files. The texts are
// compared whole, so the order of types, constructors and functions counts as much as the profiles
// and C names. The case on library versions calls expand_program directly, because it needs
// another describing function.
struct ExpansionCase {
  const char *name;
  const char *module;
  const char *description; // describe_types () of the expanded module
  // By default no message is expected, so a case must spell out each warning its module causes.
  const char *output = "";
  // Left empty, the source tree's libraries are used as they are; an entry named scheme_list.kdr
  // takes the place of the tree's file.
  Libraries libraries = {};
};

void expect_expansion(const ExpansionCase &c) {
  // The failing line reported lies in this shared function, so the trace adds the name of the
  // case.
  SCOPED_TRACE(c.name);
  const ExpansionRun run = expand_program(c.module, describe_types, c.libraries);
  // None of the three checks stops the case, so a failed run shows its messages, its description
  // and its status together.
  EXPECT_EQ(run.output, c.output);
  EXPECT_EQ(run.description, c.description);
  EXPECT_EQ(run.status, 0);
}

// The list library with OVER declared N times, the k-th taking k naturals.
Libraries list_library_with_overloads(int n) {
  std::string text = "with !version \"test\"\n"
                     "type KDR_T1 is NIL, CONS (HEAD : KDR_T2, TAIL : KDR_T1) end type\n"
                     "function INSERT (X : KDR_T2, L : KDR_T1) : KDR_T1 is return CONS (X, L) end function\n"
                     "function KDR_REVAPPEND (in out L1 : kdr_t1, L2 : KDR_T1) is null end function\n";
  // The type is written in lower case here and in capitals elsewhere; the expected "L : L" shows
  // that it is substituted whatever its letter case.
  std::string parameters = "L : kdr_t1";
  for (int k = 1; k <= n; ++k) {
    // The list grows from one round to the next: k = 1 gives (L, N1) and k = 2 gives (L, N1, N2),
    // so no two overloads have the same profile.
    parameters += ", N" + std::to_string(k) + " : NAT";
    text += "function OVER (" + parameters + ") : NAT is return N1 end function\n";
  }
  return {{"scheme_list.kdr", text}};
}

TEST(SchemeExpansion, EveryKindGetsItsConstructorsAndFunctionsInOrder) {
  // GET sets a flag on each type, while LENGTH reaches only the two list types, ahead of their own
  // entries such as APPEND. Array fields are numbered by index, not position: bounds 5 .. 5 give
  // X_5. A also gets a function A taking one BOOL; A1 and A5 do not, as their constructors already
  // have that shape. Range and "where" types get a conversion each way before the functions asked
  // for, and the base type keeps its spelling, as in "NAT (X : R) : nat".
  expect_expansion({"every kind", R"(module m with GET, LENGTH is
   type LI is list of NAT with APPEND, TAIL end type
   type SL is sorted list of NAT with MEMBER end type
   type S is set of NAT end type
   type A is array [0 .. 2] of BOOL with == end type
   type A1 is array [0 .. 0] of BOOL end type
   type A5 is array [5 .. 5] of BOOL end type
   type R is range 0 .. 9 of nat with SUCC end type
   type P is X : INT where X > 0 with STRING end type
   type C is RED, GREEN with == end type
end module
)",
                    R"(type LI get
  constructor NIL : LI
  constructor CONS (HEAD : NAT, TAIL : LI) : LI
  with KDR_REVAPPEND (in out L1 : LI, L2 : LI)
  with INSERT (L : LI, N : NAT, X : NAT) : LI
  with LENGTH (L : LI) : NAT
  with APPEND (L1 : LI, L2 : LI) : LI
  with TAIL (L : LI) : LI
type SL get
  constructor NIL : SL
  constructor CONS (HEAD : NAT, TAIL : SL) : SL
  with KDR_REVAPPEND (in out L1 : SL, L2 : SL)
  with INSERT (X : NAT, L : SL) : SL
  with LENGTH (L : SL) : NAT
  with MEMBER (L : SL, X : NAT) : BOOL
type S get
  constructor NIL : S
  constructor CONS (HEAD : NAT, TAIL : S) : S
  with KDR_REVAPPEND (in out S1 : S, S2 : S)
  with INSERT (X : NAT, S : S) : S
type A get
  constructor A (X_0 : BOOL, X_1 : BOOL, X_2 : BOOL) : A
  with == (X : A, Y : A) : BOOL
  with A (X : BOOL) : A
type A1 get
  constructor A1 (X_0 : BOOL) : A1
type A5 get
  constructor A5 (X_5 : BOOL) : A5
type R get
  constructor KDR_RANGE (X : nat) : R
  with NAT (X : R) : nat
  with R (X : nat) : R
  with SUCC (X : R) : R
type P get
  constructor KDR_WHERE (X : INT) : P
  with INT (X : P) : INT
  with P (X : INT) : P
  with STRING (X : P) : STRING
type C get
  constructor RED : C
  constructor GREEN : C
  with == (X : C, Y : C) : BOOL
)"});
}

TEST(SchemeExpansion, WithEntriesNamingConstructorsGiveThemTheirPragmas) {
  expect_expansion({"NIL and CONS",
                    "module m is\n"
                    "   type L is list of NAT with NIL !implementedby \"my_nil\", TAIL, cons end type\n"
                    "end module\n",
                    "type L\n"
                    "  constructor NIL : L = my_nil\n"
                    "  constructor CONS (HEAD : NAT, TAIL : L) : L\n"
                    "  with INSERT (L : L, N : NAT, X : NAT) : L\n"
                    "  with TAIL (L : L) : L\n",
                    "m.kdr:2: warning: useless clause \"with cons\" in type L\n"});
}

TEST(SchemeExpansion, OverloadedLibraryFunctionsGiveOneEntryEachWithDistinctCNames) {
  // One entry with one C name covers three functions, but each needs a C name of its own: the
  // first keeps G, the second becomes MOLVEN_DUP_G and the third MOLVEN_DUP_1_G. INSERT is there
  // without being asked for, whereas KDR_REVAPPEND, though declared in the same library, is not.
  expect_expansion({"three overloads", "module m is\n"
                                       "   type L is list of NAT with OVER !implementedby \"G\" end type\n"
                                       "end module\n",
                    "type L\n"
                    "  constructor NIL : L\n"
                    "  constructor CONS (HEAD : NAT, TAIL : L) : L\n"
                    "  with INSERT (X : NAT, L : L) : L\n"
                    "  with OVER (L : L, N1 : NAT) : NAT = G\n"
                    "  with OVER (L : L, N1 : NAT, N2 : NAT) : NAT = MOLVEN_DUP_G\n"
                    "  with OVER (L : L, N1 : NAT, N2 : NAT, N3 : NAT) : NAT = MOLVEN_DUP_1_G\n",
                    "", list_library_with_overloads(3)});
}

// The LOTOS names that library functions bring are more than the table of
// LOTOS names was sized for: it grows, and the copies for different types
// share the name, their profiles differing.
TEST(SchemeExpansion, LibraryLotosNamesAreSharedByTheCopies) {
  // The text begins with "LOTOS:", so it gives a LOTOS name and no C name; that is why the
  // expected INSERT lines have no " = " part. The three element types NAT, BOOL and CHAR make the
  // three copies differ in profile.
  Libraries libraries = {{"scheme_list.kdr", "with !version \"test\"\n"
                                             "type KDR_T1 is NIL, CONS (HEAD : KDR_T2, TAIL : KDR_T1) end type\n"
                                             "function INSERT (X : KDR_T2, L : KDR_T1) : KDR_T1 is\n"
                                             "   !implementedby \"LOTOS:list_insert\"\n"
                                             "   return CONS (X, L)\n"
                                             "end function\n"
                                             "function KDR_REVAPPEND (in out L1, L2 : KDR_T1) is null end function\n"}};
  expect_expansion({"LOTOS names", "module m is\n"
                                   "   type L1 is list of NAT end type\n"
                                   "   type L2 is list of BOOL end type\n"
                                   "   type L3 is list of CHAR end type\n"
                                   "end module\n",
                    "type L1\n"
                    "  constructor NIL : L1\n"
                    "  constructor CONS (HEAD : NAT, TAIL : L1) : L1\n"
                    "  with INSERT (X : NAT, L : L1) : L1\n"
                    "type L2\n"
                    "  constructor NIL : L2\n"
                    "  constructor CONS (HEAD : BOOL, TAIL : L2) : L2\n"
                    "  with INSERT (X : BOOL, L : L2) : L2\n"
                    "type L3\n"
                    "  constructor NIL : L3\n"
                    "  constructor CONS (HEAD : CHAR, TAIL : L3) : L3\n"
                    "  with INSERT (X : CHAR, L : L3) : L3\n",
                    "", libraries});
}

// The "!version" texts of the predefined module, one a line.
std::string predefined_versions() {
  std::string text;
  // The predefined module is parsed first and so heads the list, whereas main_module takes the
  // last one.
  for (const PRAGMA &p : PROGRAM_MODULE_LIST->HEAD->BINDING->PRAGMAS) {
    if (p.TAG == TAG_PRAGMA_VERSION) text += std::string(p.PRAGMA_VERSION.TEXT) + "\n";
  }
  return text;
}

// A library's version goes to the predefined module when a type of the
// program has its kind; a general type counts only with constructors.
TEST(SchemeExpansion, TheVersionsOfTheLibrariesInUseGoToThePredefinedModule) {
  // E is external and has no constructors, so its kind adds no version. S is declared before L,
  // yet scheme_list comes first in the result: the order is not that of the declarations.
  const ExpansionRun run = expand_program("module m is\n"
                                          "   type S is set of NAT end type\n"
                                          "   type E is !external !implementedby \"my_e\" end type\n"
                                          "   type L is list of NAT end type\n"
                                          "end module\n",
                                          predefined_versions);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.description, "scheme_list 1.0\nscheme_set 1.0\n");
  EXPECT_EQ(run.status, 0);
}

TEST(SchemeExpansion, ModuleEntriesGoToTheTypesWhoseLibraryDeclaresThem) {
  // REVERSE is given once for the whole module: L receives it, and S is passed over without a
  // warning. S still shows KDR_REVAPPEND and INSERT, which no entry asked for, while L shows only
  // INSERT besides REVERSE.
  expect_expansion({"module entry", "module m with REVERSE is\n"
                                    "   type L is list of NAT end type\n"
                                    "   type S is set of NAT end type\n"
                                    "end module\n",
                    "type L\n"
                    "  constructor NIL : L\n"
                    "  constructor CONS (HEAD : NAT, TAIL : L) : L\n"
                    "  with INSERT (L : L, N : NAT, X : NAT) : L\n"
                    "  with REVERSE (L : L) : L\n"
                    "type S\n"
                    "  constructor NIL : S\n"
                    "  constructor CONS (HEAD : NAT, TAIL : S) : S\n"
                    "  with KDR_REVAPPEND (in out S1 : S, S2 : S)\n"
                    "  with INSERT (X : NAT, S : S) : S\n"});
}

} // namespace
} // namespace expansion_test
