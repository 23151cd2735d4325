// What is known of one NAT value: the values a fact admits after the
// operations that paths and conditions combine it with.
#include <gtest/gtest.h>

#include <string>

#include "codegen/nat_facts.h"

namespace {

// The values below LIMIT that FACT admits, as "0 2 5".
std::string admitted(const NAT_FACT &fact, uint64_t limit = 12) {
  std::string values;
  for (uint64_t v = 0; v < limit; ++v) {
    if (fact.ADMITS(v)) values += (values.empty() ? "" : " ") + std::to_string(v);
  }
  return values;
}

} // namespace

TEST(NatFacts, ExcludedValuesFoldIntoTheBound) {
  // "case N in 0 -> ... | 1 -> ... | any": N is at least 2
  EXPECT_EQ(NAT_FACT::NOT_EQUAL(0).MEET(NAT_FACT::NOT_EQUAL(1)).LEAST(), 2u);
  // in either order, and past values excluded further up
  const NAT_FACT f = NAT_FACT::NOT_EQUAL(3).MEET(NAT_FACT::NOT_EQUAL(1)).MEET(NAT_FACT::NOT_EQUAL(0));
  EXPECT_EQ(f.LEAST(), 2u);
  EXPECT_EQ(admitted(f), "2 4 5 6 7 8 9 10 11");
  EXPECT_EQ(f.MEET(NAT_FACT::NOT_EQUAL(2)).LEAST(), 4u);
}

TEST(NatFacts, JoinKeepsWhatHoldsOnBothSides) {
  // N >= 3 on one path, N != 1 on the other: only 1 is excluded
  EXPECT_EQ(admitted(NAT_FACT::AT_LEAST(3).JOIN(NAT_FACT::NOT_EQUAL(1))), "0 2 3 4 5 6 7 8 9 10 11");
  EXPECT_EQ(admitted(NAT_FACT::AT_LEAST(2).JOIN(NAT_FACT::AT_LEAST(5).MEET(NAT_FACT::NOT_EQUAL(7)))),
            "2 3 4 5 6 7 8 9 10 11");
  EXPECT_EQ(admitted(NAT_FACT::NOT_EQUAL(4).JOIN(NAT_FACT::NOT_EQUAL(4).MEET(NAT_FACT::NOT_EQUAL(6)))),
            "0 1 2 3 5 6 7 8 9 10 11");
  EXPECT_TRUE(NAT_FACT::AT_LEAST(3).IMPLIES(NAT_FACT::NOT_EQUAL(1)));
  EXPECT_FALSE(NAT_FACT::NOT_EQUAL(1).IMPLIES(NAT_FACT::AT_LEAST(3)));
  EXPECT_TRUE(NAT_FACT::AT_LEAST(5).MEET(NAT_FACT::NOT_EQUAL(7)).IMPLIES(NAT_FACT::AT_LEAST(4)));
}

// Beyond the room for excluded values the largest ones are dropped: the
// fact admits more, never less.
TEST(NatFacts, ExcludedValuesBeyondTheRoomAreDropped) {
  NAT_FACT f;
  for (uint64_t v = 18; v >= 2; v -= 2) f = f.MEET(NAT_FACT::NOT_EQUAL(v));
  EXPECT_EQ(admitted(f, 22), "0 1 3 5 7 9 11 13 15 17 18 19 20 21");
  EXPECT_EQ(f.MEET(NAT_FACT::NOT_EQUAL(0)).MEET(NAT_FACT::NOT_EQUAL(1)).LEAST(), 3u);
}

TEST(NatFacts, DifferencesAndSuccessorsShiftTheFact) {
  // A := N - 2 where N >= 3 and N != 6: A >= 1 and A != 4
  const NAT_FACT n = NAT_FACT::AT_LEAST(3).MEET(NAT_FACT::NOT_EQUAL(6));
  EXPECT_EQ(admitted(n.MINUS(2)), "1 2 3 5 6 7 8 9 10 11");
  EXPECT_EQ(admitted(n.MINUS(2).PLUS(2)), admitted(n));
}
