// What is known of one NAT value: the values a fact admits after the
// operations that paths and conditions combine it with.
#include <gtest/gtest.h>

#include <bitset>
#include <random>
#include <string>
#include <vector>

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

// ------------------------------------------------------------ properties
//
// Each operation checked against the sets of numbers that the facts stand
// for.  The facts below are made of numbers under SMALL, shifted by less
// than SMALL, so that each admits every number from WINDOW - SMALL on: the
// numbers under WINDOW show the whole set.  What the analysis relies on
// (soundness): a fact admits every value the variable may have, so MEET
// admits at least what both sides do, JOIN what either does, MINUS and PLUS
// what X - K and X + K may be, and IMPLIES holds only where every value of
// the one is a value of the other.  What the header promises beyond that
// (precision) is checked apart.

namespace {

constexpr uint64_t SMALL = 24, WINDOW = 4 * SMALL;

using NUMBERS = std::bitset<WINDOW>;

NUMBERS numbers_of(const NAT_FACT &f) {
  NUMBERS n;
  for (uint64_t v = 0; v < WINDOW; ++v) n[v] = f.ADMITS(v);
  return n;
}

// Whether F admits every number from WINDOW - SMALL to twice WINDOW, so
// that the window shows what F is.
bool shown_whole(const NAT_FACT &f) {
  for (uint64_t v = WINDOW - SMALL; v < 2 * WINDOW; ++v) {
    if (!f.ADMITS(v)) return false;
  }
  return true;
}

bool subset(const NUMBERS &a, const NUMBERS &b) { return (a & ~b).none(); }

// The lower bound L and the numbers in EXCLUDED above it.
NAT_FACT fact_of(uint64_t least, const std::vector<uint64_t> &excluded) {
  NAT_FACT f = NAT_FACT::AT_LEAST(least);
  for (uint64_t v : excluded) f = f.MEET(NAT_FACT::NOT_EQUAL(v));
  return f;
}

// Every fact of a bound under 7 and exclusions under 7, each with the
// numbers it stands for.
std::vector<std::pair<NAT_FACT, NUMBERS>> every_small_fact() {
  constexpr uint64_t top = 7;
  std::vector<std::pair<NAT_FACT, NUMBERS>> facts;
  for (uint64_t least = 0; least < top; ++least) {
    for (uint32_t mask = 0; mask < 1u << (top - least - 1); ++mask) {
      std::vector<uint64_t> excluded;
      NUMBERS n;
      for (uint64_t v = least; v < WINDOW; ++v) n[v] = true;
      for (uint64_t v = least + 1; v < top; ++v) {
        if ((mask >> (v - least - 1) & 1) == 0) continue;
        excluded.push_back(v);
        n[v] = false;
      }
      facts.push_back({fact_of(least, excluded), n});
    }
  }
  return facts;
}

// A random fact: a bound or some exclusions (at times more than there is
// room for), or an operation on smaller ones.
NAT_FACT random_fact(std::mt19937 &random, int depth = 3) {
  const auto below = [&random](uint64_t n) { return static_cast<uint64_t>(random() % n); };
  switch (depth == 0 ? below(2) : below(6)) {
  case 0: return NAT_FACT::AT_LEAST(below(SMALL / 2));
  case 1: {
    std::vector<uint64_t> excluded(below(2 * NAT_FACT::EXCLUDED_LIMIT));
    for (uint64_t &v : excluded) v = below(SMALL / 2);
    return fact_of(below(4), excluded);
  }
  case 2: return random_fact(random, depth - 1).MEET(random_fact(random, depth - 1));
  case 3: return random_fact(random, depth - 1).JOIN(random_fact(random, depth - 1));
  case 4: return random_fact(random, depth - 1).MINUS(below(4));
  default: return random_fact(random, depth - 1).PLUS(below(3));
  }
}

// The laws of the operations on A and B (and the shifts by K), which stand
// for the numbers NA and NB.
void expect_laws(const NAT_FACT &a, const NUMBERS &na, const NAT_FACT &b, const NUMBERS &nb, uint64_t k) {
  SCOPED_TRACE("A admits " + admitted(a, WINDOW) + "; B admits " + admitted(b, WINDOW) + "; K " + std::to_string(k));
  const NUMBERS meet = numbers_of(a.MEET(b)), join = numbers_of(a.JOIN(b));
  const NAT_FACT minus = a.MINUS(k), plus = a.PLUS(k);
  // soundness
  EXPECT_TRUE(subset(na & nb, meet)) << "MEET lost a value of both";
  EXPECT_TRUE(subset(na | nb, join)) << "JOIN lost a value of one";
  EXPECT_FALSE(a.IMPLIES(b) && !subset(na, nb)) << "IMPLIES where A admits a value that B does not";
  for (uint64_t v = 0; v < WINDOW; ++v) {
    if (!na[v]) continue;
    EXPECT_GE(v, a.LEAST()) << "LEAST above a value";
    if (v >= k) {
      EXPECT_TRUE(minus.ADMITS(v - k)) << "MINUS lost " << v << " - K";
    }
    EXPECT_TRUE(plus.ADMITS(v + k)) << "PLUS lost " << v << " + K";
  }
  // precision
  EXPECT_EQ(join, na | nb) << "JOIN admits a value of neither";
  EXPECT_EQ(a.IMPLIES(b), subset(na, nb));
  EXPECT_TRUE(a.ADMITS(a.LEAST()));
  for (uint64_t v = 0; v < WINDOW; ++v) {
    EXPECT_EQ(minus.ADMITS(v), a.ADMITS(v + k)) << "MINUS at " << v;
    EXPECT_EQ(plus.ADMITS(v), v >= k && na[v - k]) << "PLUS at " << v;
  }
  // MEET drops values only when its exclusions are full, the largest first
  const NAT_FACT m = a.MEET(b);
  const NUMBERS lost = meet & ~(na & nb);
  if (lost.any()) {
    uint64_t first_lost = 0;
    while (!lost[first_lost]) ++first_lost;
    uint64_t named = 0;
    for (uint64_t v = m.LEAST(); v < WINDOW; ++v) {
      if (!meet[v]) {
        ++named;
        EXPECT_LT(v, first_lost) << "MEET kept an exclusion above one it dropped";
      }
    }
    EXPECT_EQ(named, NAT_FACT::EXCLUDED_LIMIT) << "MEET dropped an exclusion with room left";
  }
}

} // namespace

TEST(NatFactLaws, OnEveryFactOfSmallNumbers) {
  const auto facts = every_small_fact();
  for (const auto &[f, n] : facts) ASSERT_EQ(numbers_of(f), n) << admitted(f, WINDOW);
  for (const auto &[a, na] : facts) {
    for (const auto &[b, nb] : facts) expect_laws(a, na, b, nb, (na.count() + nb.count()) % 5);
    if (HasFailure()) return;
  }
}

TEST(NatFactLaws, OnRandomFacts) {
  std::mt19937 random(5);
  for (int round = 0; round < 20000 && !HasFailure(); ++round) {
    const NAT_FACT a = random_fact(random), b = random_fact(random);
    ASSERT_TRUE(shown_whole(a) && shown_whole(b)) << admitted(a, WINDOW) << " / " << admitted(b, WINDOW);
    expect_laws(a, numbers_of(a), b, numbers_of(b), random() % 6);
  }
}
