// The shapes of the C and LOTOS names that pragmas give.
#include <gtest/gtest.h>

#include "expansion_binding/expand.h"

namespace {

TEST(IdentifierShapes, CIdentifiers) {
  for (const char *name : {"f", "_f", "F_1", "my_fn", "_"}) EXPECT_TRUE(IS_C_IDENTIFIER(name)) << name;
  for (const char *name : {"", "2x", "x-y", "a b", "f$", "\xe9t\xe9"}) EXPECT_FALSE(IS_C_IDENTIFIER(name)) << name;
  EXPECT_FALSE(IS_C_IDENTIFIER(nullptr));
}

TEST(IdentifierShapes, LotosIdentifiers) {
  // Letters, digits and inner underscores; or operator characters only.
  for (const char *name : {"f_1", "F1", "1f", "a_b_c", "+", "<=", "==>", "#%&*+-./>=<@\\^~{}"}) {
    EXPECT_TRUE(IS_LOTOS_IDENTIFIER(name)) << name;
  }
  for (const char *name : {"", "_f", "f_", "f-g", "+a", "a+", "f g", "_"}) {
    EXPECT_FALSE(IS_LOTOS_IDENTIFIER(name)) << name;
  }
  EXPECT_FALSE(IS_LOTOS_IDENTIFIER(nullptr));
}

} // namespace
