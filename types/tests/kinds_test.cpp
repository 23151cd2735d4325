// Type kinds, the isomorphic base type and the pragmas a kind forbids.
#include <gtest/gtest.h>

#include "types/tests/program_builder.h"
#include "base/messages.h"
#include "front_end/semantic_frame.h"
#include "types/kinds.h"

namespace types_test {
namespace {

struct KIND_CASE {
  const char *what;
  void (*declare)(PROGRAM &p); // the type under test is named T
  KIND expected;
};

// Searches the modules in list order and returns the first match, so finish() must have run. The
// result is null for an undeclared name, and the tests dereference it directly.
TYPE find_type(const char *name) {
  for (MODULE m : PROGRAM_MODULE_LIST) {
    for (TYPE t : m->BINDING->TYPES) {
      if (strcmp(SPELLING_TEXT(t->NAME), name) == 0) return t;
    }
  }
  return nullptr;
}

// Types H of 16 values and E of 8, and T of two constructors with seven H
// fields and one E field each: 2 * 16^7 * 8 = 2^32 values, the most that a
// cascade's codes hold, and one more with a third constructor.
void declare_wide_cascade(PROGRAM &p, bool one_more) {
  p.type("H", {{"H0"}, {"H1"}, {"H2"}, {"H3"}, {"H4"}, {"H5"}, {"H6"}, {"H7"},
               {"H8"}, {"H9"}, {"H10"}, {"H11"}, {"H12"}, {"H13"}, {"H14"}, {"H15"}});
  p.type("E", {{"E0"}, {"E1"}, {"E2"}, {"E3"}, {"E4"}, {"E5"}, {"E6"}, {"E7"}});
  const std::vector<FIELD> fields = {{"p1", "H"}, {"p2", "H"}, {"p3", "H"}, {"p4", "H"},
                                     {"p5", "H"}, {"p6", "H"}, {"p7", "H"}, {"p8", "E"}};
  std::vector<CONSTRUCTOR> constructors = {{"A", fields}, {"B", fields}};
  // A constructor without fields adds exactly one value, which takes the total from 2^32 to 2^32 +
  // 1.
  if (one_more) constructors.push_back({"Z"});
  p.type("T", constructors);
}

const KIND_CASE KIND_CASES[] = {
    {"three constructors without parameters", [](PROGRAM &p) { p.type("T", {{"A"}, {"B"}, {"C"}}); },
     KIND_ENUMERATION},
    {"one constructor without parameters", [](PROGRAM &p) { p.type("T", {{"A"}}); }, KIND_SINGLETON},
    {"one constructor of singleton parameters",
     [](PROGRAM &p) {
       // U has one value, so A(x, y) has 1 * 1 = 1 value and T is a singleton despite its two
       // fields.
       p.type("U", {{"U0"}});
       p.type("T", {{"A", {{"x", "U"}, {"y", "U"}}}});
     },
     KIND_SINGLETON},
    {"an enumeration parameter",
     [](PROGRAM &p) {
       // A carries one of two values and B stands alone, so T has 2 + 1 = 3 values.
       p.type("E", {{"E1"}, {"E2"}});
       p.type("T", {{"A", {{"e", "E"}}}, {"B"}});
     },
     KIND_CASCADE},
    {"enumeration parameters giving 2^32 values", [](PROGRAM &p) { declare_wide_cascade(p, false); }, KIND_CASCADE},
    {"enumeration parameters giving 2^32 + 1 values", [](PROGRAM &p) { declare_wide_cascade(p, true); },
     KIND_ORDINARY},
    {"a zero and a successor", [](PROGRAM &p) { p.type("T", {{"Z"}, {"S", {{"x", "T"}}}}); }, KIND_NUMERAL},
    {"a successor with a singleton field",
     [](PROGRAM &p) {
       // The singleton field u carries no information, so S still counts as a plain successor of
       // x.
       p.type("U", {{"U0"}});
       p.type("T", {{"Z"}, {"S", {{"u", "U"}, {"x", "T"}}}});
     },
     KIND_NUMERAL},
    {"a successor with a further NAT field", [](PROGRAM &p) { p.type("T", {{"Z"}, {"S", {{"x", "T"}, {"n", "NAT"}}}}); },
     KIND_ORDINARY},
    {"one constructor with two NAT fields", [](PROGRAM &p) { p.type("T", {{"A", {{"x", "NAT"}, {"y", "NAT"}}}}); },
     KIND_TUPLE},
    {"one constructor with one NAT field", [](PROGRAM &p) { p.type("T", {{"A", {{"x", "NAT"}}}}); },
     KIND_ISOMORPHIC},
    {"no constructor at all", [](PROGRAM &p) { p.type("T", {}); }, KIND_ORDINARY},
    {"two mutually recursive one-field types",
     [](PROGRAM &p) {
       // Each type has one field of the other, so following the fields for a base would go round
       // without end; the expected kind is therefore not isomorphic.
       p.type("T", {{"A", {{"u", "U"}}}});
       p.type("U", {{"B", {{"t", "T"}}}});
     },
     KIND_ORDINARY},
    {"two mutually recursive two-field types",
     [](PROGRAM &p) {
       // The NAT field beside the recursive one leaves two fields that count, so the cycle does
       // not matter here.
       p.type("T", {{"A", {{"u", "U"}, {"n", "NAT"}}}});
       p.type("U", {{"B", {{"t", "T"}, {"n", "NAT"}}}});
     },
     KIND_TUPLE},
    {"a singleton type of a later module counts as non-singleton",
     [](PROGRAM &p) {
       // U goes to module 2, which finish() places after T's module. Its single value does not
       // count for T, which is therefore expected to be ordinary although U has just one
       // constructor without parameters.
       p.type("T", {{"A", {{"u", "U"}}}, {"B"}});
       p.type("U", {{"U0"}}, 2);
     },
     KIND_ORDINARY},
    {"a singleton of its own component counts as non-singleton",
     [](PROGRAM &p) {
       // T and U refer to each other. Field u still counts beside n, so T is a tuple; were u
       // dropped, n alone would remain and T would be isomorphic to NAT.
       p.type("T", {{"A", {{"u", "U"}, {"n", "NAT"}}}});
       p.type("U", {{"B", {{"t", "T"}}}, {"C", {{"u", "U"}}}});
     },
     KIND_TUPLE},
};

TEST(TypeKinds, DecisionTable) {
  for (const KIND_CASE &c : KIND_CASES) {
    // A fresh PROGRAM for each row lets the rows reuse names such as T and U; finish() then
    // replaces the global module list.
    PROGRAM p;
    c.declare(p);
    p.finish();
    COMPUTE_KINDS();
    EXPECT_EQ(find_type("T")->BINDING->KIND, c.expected) << c.what;
  }
}

TEST(TypeKinds, PredefinedTypesAreOrdinaryWhateverTheirConstructors) {
  PROGRAM p;
  TYPE boolean = p.predefined("BOOL");
  // BOOL borrows the constructor list of B2, so both types have the same two constructors and
  // differ in origin. B2 coming out as an enumeration shows that the list itself would qualify.
  boolean->BINDING->CONSTRUCTORS = p.type("B2", {{"FALSE"}, {"TRUE"}}, 2)->BINDING->CONSTRUCTORS;
  p.finish();
  COMPUTE_KINDS();
  EXPECT_EQ(boolean->BINDING->KIND, KIND_ORDINARY);
  EXPECT_EQ(find_type("B2")->BINDING->KIND, KIND_ENUMERATION);
}

TEST(TypeKinds, TheIsomorphicBaseIsTheFirstNonSingletonField) {
  PROGRAM p;
  p.type("U", {{"U0"}});
  p.type("T", {{"A", {{"u", "U"}, {"n", "NAT"}}}});
  p.finish();
  COMPUTE_KINDS();
  TYPE t = find_type("T");
  EXPECT_EQ(t->BINDING->KIND, KIND_ISOMORPHIC);
  // Bindings are compared, not TYPE nodes, because finish() makes a new node for each use of a
  // type and lets it share the declared binding.
  EXPECT_EQ(GET_ISOMORPHIC_BASE_TYPE(t)->BINDING, p.predefined("NAT")->BINDING);
}

std::string kinds_with_pragmas(const std::vector<CONSTRUCTOR> &constructors, std::vector<PRAGMA> list,
                               KIND expected) {
  PROGRAM p;
  TYPE t = p.type("T", constructors);
  t->BINDING->PRAGMAS = pragmas(list);
  p.finish();
  const uint32_t delayed = DELAYED_ERROR_COUNT;
  testing::internal::CaptureStdout();
  COMPUTE_KINDS();
  std::string output = testing::internal::GetCapturedStdout();
  EXPECT_EQ(t->BINDING->KIND, expected);
  EXPECT_EQ(DELAYED_ERROR_COUNT - delayed, static_cast<uint32_t>(std::count(output.begin(), output.end(), '\n')));
  return output;
}

TEST(TypeKinds, ForbiddenRepresentationPragmasAreReportedInOrder) {
  const SOURCE_LOCATION at = MAKE_LOCATION(USER_FILE_INDEX, 3), later = MAKE_LOCATION(USER_FILE_INDEX, 4);
  EXPECT_EQ(kinds_with_pragmas({{"A"}, {"B"}}, {PRAGMA_NOPOINTER(at), PRAGMA_BITS(4, later)}, KIND_ENUMERATION),
            "m.kdr:3: error: forbidden pragma !nopointer for enumeration type T\n"
            "m.kdr:4: error: forbidden pragma !bits for enumeration type T\n");
  EXPECT_EQ(kinds_with_pragmas({{"A"}}, {PRAGMA_CARD(7, at), PRAGMA_POINTER(later)}, KIND_SINGLETON),
            "m.kdr:3: error: forbidden pragma !card for singleton type T\n"
            "m.kdr:4: error: forbidden pragma !pointer for singleton type T\n");
  // A numeral allows "!bits" and "!card" but no pointer pragma; the other
  // kinds forbid nothing.
  EXPECT_EQ(kinds_with_pragmas({{"Z"}, {"S", {{"x", "T"}}}}, {PRAGMA_BITS(4, at), PRAGMA_POINTER(later)},
                               KIND_NUMERAL),
            "m.kdr:4: error: forbidden pragma !pointer for numeral type T\n");
  EXPECT_EQ(kinds_with_pragmas({{"A", {{"x", "NAT"}, {"y", "NAT"}}}}, {PRAGMA_NOPOINTER(at)}, KIND_TUPLE), "");
}

} // namespace
} // namespace types_test
