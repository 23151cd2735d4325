// The services of base/options.h that a run cannot reach on demand.
#include <cstdlib>

#include <gtest/gtest.h>

#include "base/options.h"

namespace {

TEST(Environment, UnsetVariableIsEmpty) {
  unsetenv("MOLVEN_TEST_UNSET");
  EXPECT_STREQ(GET_ENVIRONMENT_VARIABLE("MOLVEN_TEST_UNSET"), "");
  setenv("MOLVEN_TEST_SET", "2021-b", 1);
  EXPECT_STREQ(GET_ENVIRONMENT_VARIABLE("MOLVEN_TEST_SET"), "2021-b");
}

} // namespace
