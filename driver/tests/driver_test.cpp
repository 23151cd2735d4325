// The driver's module name; the command line and the order of the phases
// are covered end to end (tests/e2e).
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "driver/driver.h"

namespace {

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

} // namespace
