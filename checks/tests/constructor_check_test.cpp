// Constructor checking: the FINITE and PRODUCTIVE flags of types, with the
// types reported unproductive (170) and the fields of one name with
// different types (112).
#include <gtest/gtest.h>

#include <string>

#include "checks/checks.h"
#include "checks/tests/checked_program.h"
#include "front_end/semantic_frame.h"

namespace {

// "NAME finite productive" for each type of the main module, in the order
// of its type list.
std::string flags_after_check() {
  CHECK_CONSTRUCTORS();
  std::string lines;
  for (TYPE_LIST t = keldar_test::main_module_binding()->TYPES; t->TAG == TAG_CONS; t = t->TAIL) {
    lines += std::string(SPELLING_TEXT(t->HEAD->NAME)) + (t->HEAD->BINDING->FINITE ? " finite" : "") +
             (t->HEAD->BINDING->PRODUCTIVE ? " productive" : "") + "\n";
  }
  return lines;
}

TEST(ConstructorCheck, FiniteAndProductiveTypes) {
  const auto run = checks_test::check_program(R"(module M is
  type SELF is S (X : SELF) end type
  type ODD is O (E : EVEN) end type
  type EVEN is V (O : ODD) end type
  type LIST is NIL, CONS (H : NAT, T : LIST) end type
  type COLOUR is RED, GREEN end type
  type PAIR is P (C : COLOUR, B : BOOL, K : CHAR) end type
  type USES_SELF is U (S : SELF) end type
  type NUMBER is N (X : NAT) end type
  type CLASH is C1 (X : NAT), C2 (X : BOOL), C3 (x : BOOL), C4 (Y : nat), C5 (y : NAT) end type
end module
)",
                                              checks_test::LAST_CHECK::TYPES, flags_after_check);
  EXPECT_EQ(run.output, "M.kdr:2: error: unproductive type SELF\n"
                        "M.kdr:3: error: unproductive type ODD\n"
                        "M.kdr:4: error: unproductive type EVEN\n"
                        "M.kdr:10: error: multiple fields X with different types in definition of type CLASH\n");
  EXPECT_EQ(run.dump, "SELF\n"
                      "ODD\n"
                      "EVEN\n"
                      "LIST productive\n"
                      "COLOUR finite productive\n"
                      "PAIR finite productive\n"
                      "USES_SELF productive\n"
                      "NUMBER productive\n"
                      "CLASH productive\n");
}

} // namespace
