// Memory manager and small utilities: prime sizes, zero-extending
// reallocation, copy-allocation, integer stacks, and the fatal paths.
#include <gtest/gtest.h>

#include <cstring>

#include "parser_runtime/varnok.h"

// Under AddressSanitizer a request the allocator cannot meet ends the
// process in the sanitizer unless it may return null; the exhaustion test
// below is about the memory manager's own report of that null.
#if defined(__SANITIZE_ADDRESS__)
#define WITH_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WITH_ADDRESS_SANITIZER 1
#endif
#endif
#ifdef WITH_ADDRESS_SANITIZER
// The sanitizer runtime calls this function at startup and finds it by this exact name and C
// linkage, so the option holds without any environment setting.
extern "C" const char *__asan_default_options() { return "allocator_may_return_null=1"; }
#endif

TEST(NextPrime, SizesFollowThePrimeTable) {
  // The steps lie at powers of two, not at the primes: 4 gives 5 but 5 already gives 11, and 1024
  // gives 1031 but 1025 gives 2053. 2097160 and 2097168 come back unchanged, so a result need not
  // be prime.
  const struct { QZINT n, prime; } cases[] = {
      {0, 1},         {1, 1},         {2, 2},         {3, 5},         {4, 5},
      {5, 11},        {8, 11},        {9, 17},        {1000, 1031},   {1024, 1031},
      {1025, 2053},   {8209, 16411},  {2097152, 2097169}, {2097153, 2097153},
      {2097160, 2097160}, {2097168, 2097168}, {2097169, 4194339}, {5000000, 10000001},
  };
  for (const auto &c : cases) EXPECT_EQ(qz_next_prime(c.n), c.prime) << "n = " << c.n;
}

TEST(Memory, ReallocZeroKeepsOldBytesAndClearsNewOnes) {
  unsigned char *p = static_cast<unsigned char *>(qz_malloc(16));
  // The old bytes are all nonzero (0xA0 to 0xAF), so a wrongly cleared byte cannot pass for a kept
  // one.
  for (int i = 0; i < 16; i++) p[i] = (unsigned char)(0xA0 + i);
  p = static_cast<unsigned char *>(qz_realloc_zero(p, 16, 32));
  for (int i = 0; i < 16; i++) EXPECT_EQ(p[i], 0xA0 + i);
  for (int i = 16; i < 32; i++) EXPECT_EQ(p[i], 0);
  qz_free(p);
}

TEST(Memory, ZeroSizedRequestsStillGiveAPointer) {
  void *p = qz_malloc(0);
  ASSERT_NE(p, nullptr);
  // The standard realloc may return null for size 0; here the result must be a block that the
  // caller still owns and frees.
  p = qz_realloc(p, 0);
  ASSERT_NE(p, nullptr);
  qz_free(p);
  void *q = qz_calloc(0, 8);
  ASSERT_NE(q, nullptr);
  qz_free(q);
}

TEST(Memory, AllocAndCopyZeroesTheTail) {
  const char source[4] = {'a', 'b', 'c', 'd'};
  // Three elements of 4 bytes make a 12-byte block; the copy fills bytes 0 to 3 and leaves 4 to 11
  // to be zeroed.
  char *p = static_cast<char *>(qz_alloc_and_copy(3, 4, source, 4));
  EXPECT_EQ(std::memcmp(p, "abcd", 4), 0);
  for (int i = 4; i < 12; i++) EXPECT_EQ(p[i], 0);
  qz_free(p);
}

TEST(Memory, NewIntegerStackIsEmpty) {
  QZINT *h = SS_alloc(50);
  EXPECT_EQ(h[-1], 50);
  EXPECT_EQ(h[0], 2);
  EXPECT_EQ(h[0], h[1]);
  // The stack pointer lies one element inside its block, after the capacity at h[-1], so the block
  // to free starts at h - 1.
  qz_free(h - 1);
}

TEST(MemoryDeathTest, FreeingNullIsReportedAndBypassed) {
  qz_error_stream = stderr;
  EXPECT_EXIT(
      {
        qz_free(nullptr);
        std::fprintf(stderr, "continued\n");
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "\tInternal error \\(bypassed\\): freeing NULL\\.\\.\\. \ncontinued");
}

TEST(MemoryDeathTest, ExhaustionEndsWithStatus3) {
  qz_error_stream = stderr;
  EXPECT_EXIT(qz_malloc((std::size_t)1 << 62), ::testing::ExitedWithCode(3),
              "\tNO MORE ALLOCATION POSSIBLE\\.\\.\\. \n");
}

TEST(MemoryDeathTest, CopyLargerThanTheBlockIsAnInternalError) {
  qz_error_stream = stderr;
  const char source[16] = {};
  // The block holds 2 * 4 = 8 bytes, one fewer than the 9 to copy.
  EXPECT_EXIT(qz_alloc_and_copy(2, 4, source, 9), ::testing::ExitedWithCode(3),
              "allocated size is too small \\(nbelem 2/ size_elem 4/ copy_size 9\\)\n"
              "Internal system ERROR in \"qzmem_mngr\" during \"qz_alloc_and_copy\\(\\)\"\\. \n");
}
