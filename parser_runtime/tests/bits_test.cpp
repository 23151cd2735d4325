// Bit arrays: lengths and words, resizing, counting, forward and backward
// scans, ranges and copies, and the sorted-set lookup.
#include <gtest/gtest.h>

#include <set>

#include "parser_runtime/qz_bitsarray.h"

namespace {

// Starts at -1 because qzba_next_set looks strictly after the given index, so bit 0 is found too.
// The result -1 ends the walk, and the bits stay set, unlike with qzba_take_next_set.
std::set<QZINT> members(const std::uint64_t *ba) {
  std::set<QZINT> s;
  for (QZINT i = qzba_next_set(ba, -1); i >= 0; i = qzba_next_set(ba, i)) s.insert(i);
  return s;
}

} // namespace

// Element 0 holds the length in bits and the words start at element 1. With 64 bits there is no
// partial last word, so the mask for the tail must keep all bits, and a scan after bit 63 must end
// without a further word.
TEST(Bits, LengthSixtyFourHasOneFullWord) {
  qzba ba = qzba_alloc(64);
  qzba_set_all(ba);
  EXPECT_EQ(ba[0], 64u);
  EXPECT_EQ(ba[1], ~(std::uint64_t)0);
  EXPECT_EQ(qzba_count(ba), 64);
  EXPECT_EQ(qzba_next_set(ba, 63), -1);
  qz_free(ba);
}

// 70 = 64 + 6, so the second word keeps only its six low bits, 0x3F. The zero tail above them is
// not reported as clear bits, because scans stop at the length.
TEST(Bits, SetAllLeavesTheTailOfTheLastWordClear) {
  qzba ba = qzba_alloc(70);
  qzba_set_all(ba);
  EXPECT_EQ(ba[2], 0x3Fu);
  EXPECT_EQ(qzba_count(ba), 70);
  EXPECT_EQ(qzba_next_clear(ba, -1), -1);
  qz_free(ba);
}

// The returned pointer replaces the old one after each resize. Bit 64 is dropped with its word at
// length 64 and must not reappear when the array grows to 200.
TEST(Bits, ResizeKeepsOrDropsWords) {
  qzba ba = qzba_alloc(70);
  qzba_set_all(ba);
  ba = qzba_resize(ba, 65);
  EXPECT_EQ(ba[2], 1u); // bits 65..69 cleared, word kept
  EXPECT_EQ(qzba_count(ba), 65);
  ba = qzba_resize(ba, 64);
  EXPECT_EQ(qzba_count(ba), 64);
  ba = qzba_resize(ba, 200);
  EXPECT_EQ(qzba_count(ba), 64); // new words are zero
  EXPECT_EQ(qzba_next_set(ba, 63), -1);
  qz_free(ba);
}

TEST(Bits, CountAndScans) {
  qzba ba = qzba_alloc(300);
  for (QZINT i : {0, 63, 64, 200, 299}) qzba_set_bit(ba, i);
  EXPECT_EQ(qzba_count(ba), 5);
  // Any start below 0 scans from bit 0, just as a backward start beyond the end, 1000 below,
  // begins at the last bit.
  EXPECT_EQ(qzba_next_set(ba, -5), 0);
  EXPECT_EQ(qzba_next_set(ba, 0), 63);
  EXPECT_EQ(qzba_next_set(ba, 64), 200);
  EXPECT_EQ(qzba_next_set(ba, 299), -1);
  EXPECT_EQ(qzba_prev_set(ba, 200), 64);
  EXPECT_EQ(qzba_prev_set(ba, 1000), 299);
  EXPECT_EQ(qzba_prev_set(ba, 0), -1);
  // Bits 63 and 64 are both set, so each scan has to step over the word boundary: forward from 62
  // to 65, backward from 64 to 62.
  EXPECT_EQ(qzba_next_clear(ba, 62), 65);
  EXPECT_EQ(qzba_prev_clear(ba, 64), 62);
  EXPECT_EQ(qzba_next_clear(ba, 298), -1);
  EXPECT_TRUE(qzba_test_bit(ba, 200));
  EXPECT_FALSE(qzba_test_bit(ba, 201));
  qz_free(ba);
}

TEST(Bits, TakingVisitsEveryMemberOnceInOrder) {
  qzba ba = qzba_alloc(130);
  const QZINT in[] = {1, 5, 64, 127, 129};
  for (QZINT i : in) qzba_set_bit(ba, i);
  std::vector<QZINT> seen;
  for (QZINT i = qzba_take_next_set(ba, -1); i >= 0; i = qzba_take_next_set(ba, i)) seen.push_back(i);
  EXPECT_EQ(seen, std::vector<QZINT>(std::begin(in), std::end(in)));
  EXPECT_EQ(qzba_count(ba), 0);
  qz_free(ba);
}

TEST(Bits, RangesCopiesAndSubtraction) {
  qzba a = qzba_alloc(200), b = qzba_alloc(200);
  qzba_set_range(a, 60, 10); // 60..69 across a word boundary
  EXPECT_EQ(qzba_count(a), 10);
  EXPECT_EQ(qzba_next_set(a, -1), 60);
  EXPECT_EQ(qzba_prev_set(a, 200), 69);
  // Clears 62..64, again across the boundary, which leaves seven members; the subtraction below
  // therefore gives 200 - 7 = 193.
  qzba_clear_range(a, 62, 3);
  EXPECT_EQ(members(a), (std::set<QZINT>{60, 61, 65, 66, 67, 68, 69}));
  qzba_set_range(b, 0, 200);
  qzba_subtract(b, a);
  EXPECT_EQ(qzba_count(b), 193);
  qzba_clear_all(b);
  // Each member moves up by 130 - 58 = 72, so 60 becomes 132 and 69 becomes 141.
  qzba_copy_range(b, a, 130, 58, 20); // source 58..77 to 130..149
  EXPECT_EQ(members(b), (std::set<QZINT>{132, 133, 137, 138, 139, 140, 141}));
  qzba_copy_range(b, a, 190, 60, 50); // cut to the destination's length
  EXPECT_TRUE(qzba_test_bit(b, 190));
  EXPECT_TRUE(qzba_test_bit(b, 199));
  qzba c = qzba_alloc(64);
  qzba_copy(c, a); // as many words as the destination needs
  EXPECT_EQ(members(c), (std::set<QZINT>{60, 61}));
  qz_free(a);
  qz_free(b);
  qz_free(c);
}

// Element 0 is the number of members, which follow in ascending order. The result is the 1-based
// position, or 0 when absent, so 0 in the empty set must not match the count itself.
TEST(Bits, SortedSetLookup) {
  const QZINT set[] = {5, 4, 5, 37, 39, 96};
  EXPECT_EQ(qzgetbit(set, 4), 1);
  EXPECT_EQ(qzgetbit(set, 96), 5);
  EXPECT_EQ(qzgetbit(set, 38), 0);
  const QZINT empty[] = {0};
  EXPECT_EQ(qzgetbit(empty, 0), 0);
  const QZINT one[] = {1, 7};
  EXPECT_EQ(qzgetbit(one, 7), 1);
  EXPECT_EQ(qzgetbit(one, 6), 0);
}
