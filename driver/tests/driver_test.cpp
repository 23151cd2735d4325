// Driver services: the outermost trap, module names, the explanation stream.
//
// The command line and the order of the phases are covered end to end
// (tests/e2e); here are the pieces that a run cannot reach on demand, such
// as an internal failure raising the compiler's UNEXPECTED event.
#include <unistd.h>

#include <csignal>
#include <string>

#include <gtest/gtest.h>

#include "driver/driver.h"
#include "driver/messages.h"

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

TEST(SetModuleName, LongestNameIs254) {
  char dest[FILE_NAME_SIZE];
  std::string name254(254, 'm');
  SET_MODULE_NAME(("dir/" + name254 + ".KDR").c_str(), dest);
  EXPECT_EQ(std::string(dest), name254);
  std::string name255(255, 'm');
  EXPECT_EXIT(
      {
        dup2(2, 1);
        SET_MODULE_NAME((name255 + ".kdr").c_str(), dest);
      },
      testing::ExitedWithCode(1),
      "^molven: error: too long \"\\.kdr\" file name \\(maximum length is 254\\)\n$");
}

TEST(Environment, UnsetVariableIsEmpty) {
  unsetenv("MOLVEN_TEST_UNSET");
  EXPECT_STREQ(GET_ENVIRONMENT_VARIABLE("MOLVEN_TEST_UNSET"), "");
  setenv("MOLVEN_TEST_SET", "2021-b", 1);
  EXPECT_STREQ(GET_ENVIRONMENT_VARIABLE("MOLVEN_TEST_SET"), "2021-b");
}

TEST(ShowString, WritesTheTextUninterpreted) {
  SHOW_TO_STDOUT();
  testing::internal::CaptureStdout();
  SHOW_STRING("100% %s %d\n");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "100% %s %d\n");
}

} // namespace
