// The outermost trap: an internal failure raising the compiler's UNEXPECTED
// event ends the run with the trap dump and SIGTERM; a run without one ends
// as its rest decides.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

#include "base/outermost_trap.h"

namespace {

// Raises UNEXPECTED from inside a routine nested under an inner trap that
// does not declare it, as a phase meeting an impossible case would.
void inner_failure() {
  MOLVEN_LIB_ROUTINE_ENTRY(MOLVEN_LIB_ROUTINE_NAME("INNER"));
  MOLVEN_LIB_EVENT_RAISE(MOLVEN_EVENT_UNEXPECTED_0, MOLVEN_LIB_NO_DATA, "tree.cpp", 42,
                         MOLVEN_LIB_KIND_RAISE);
}

void phases_that_fail() {
  jmp_buf context;
  if (MOLVEN_LIB_TRAP_ENTRY(context) == 0) {
    MOLVEN_LIB_EVENT other = MOLVEN_LIB_EVENT_CREATE(context);
    (void)other;
    printf("phase output\n");
    inner_failure();
  }
  printf("the inner trap caught it\n");
  exit(0);
}

TEST(MolvenInit, UnexpectedEventEndsTheRunWithTheDumpAndSigterm) {
  EXPECT_EXIT(
      {
        dup2(2, 1);
        setvbuf(stdout, nullptr, _IOFBF, 1 << 16); // the dump must still come out
        MOLVEN_INIT(phases_that_fail);
      },
      testing::KilledBySignal(SIGTERM),
      "^phase output\ntree.cpp:42: \"UNEXPECTED\" event raised\n$");
}

void phases_that_finish() {
  printf("done\n");
  exit(0);
}

TEST(MolvenInit, RunsTheRestUnderTheTrap) {
  EXPECT_EXIT(
      {
        dup2(2, 1);
        MOLVEN_INIT(phases_that_finish);
      },
      testing::ExitedWithCode(0), "^done\n$");
}

} // namespace
