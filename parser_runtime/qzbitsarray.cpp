// Bit arrays: allocation, resizing, clearing and filling, single bits and
// counting.  Counting skips empty half-words and adds byte counts from a
// 256-entry table.
#include <cstring>

#include "parser_runtime/qz_bitsarray.h"
#include "parser_runtime/qz_internal.h"

// Manages arrays whose word 0 is the length in bits and whose bits start in word 1. Unused bits of
// the last word are kept zero: allocation zeroes them and trim clears them after bulk changes.
// Resizing and counting rely on this, since they work on whole words.
static inline QZINT words_for(QZINT n) { return (n + 63) >> 6; }
static inline QZINT length_of(const std::uint64_t *ba) { return (QZINT)ba[0]; }

qzba qzba_alloc(QZINT n) {
  if (n < 0) n = 0;
  qzba ba = static_cast<qzba>(qz_calloc((std::size_t)words_for(n) + 1, sizeof(std::uint64_t)));
  ba[0] = (std::uint64_t)n;
  return ba;
}

// Clears the bits from the length on in the last word.
static void trim(qzba ba) {
  QZINT n = length_of(ba);
  // At length 0 the index would hit the length word itself. For n = 70, word 2 keeps its low 6
  // bits.
  if (n % 64) ba[words_for(n)] &= ((std::uint64_t)1 << (n % 64)) - 1;
}

// The block may move, so callers must go on with the returned pointer.
qzba qzba_resize(qzba ba, QZINT n) {
  if (n < 0) n = 0;
  QZINT old_length = length_of(ba), w = words_for(old_length), w2 = words_for(n);
  if (w2 != w) {
    ba = static_cast<qzba>(qz_realloc(ba, ((std::size_t)w2 + 1) * sizeof(std::uint64_t)));
    // Words added by realloc are undefined; growth within a word, say 10 to 20, finds its bits
    // already zero.
    if (w2 > w) std::memset(ba + w + 1, 0, (std::size_t)(w2 - w) * sizeof(std::uint64_t));
  }
  ba[0] = (std::uint64_t)n;
  if (n < old_length) trim(ba);
  return ba;
}

void qzba_clear_all(qzba ba) {
  std::memset(ba + 1, 0, (std::size_t)words_for(length_of(ba)) * sizeof(std::uint64_t));
}

void qzba_set_all(qzba ba) {
  std::memset(ba + 1, 0xFF, (std::size_t)words_for(length_of(ba)) * sizeof(std::uint64_t));
  trim(ba);
}

qzba qzba_clear_bit(qzba ba, QZINT i) {
  ba[1 + (i >> 6)] &= ~((std::uint64_t)1 << (i & 63));
  return ba;
}

// There is no range check: i must be at least 0 and below the length.
qzba qzba_set_bit(qzba ba, QZINT i) {
  ba[1 + (i >> 6)] |= (std::uint64_t)1 << (i & 63);
  return ba;
}

bool qzba_test_bit(const std::uint64_t *ba, QZINT i) { return (ba[1 + (i >> 6)] >> (i & 63)) & 1; }

namespace {
struct byte_counts {
  unsigned char bits[256];
  constexpr byte_counts() : bits{} {
    for (int b = 0; b < 256; b++)
      for (int v = b; v; v >>= 1) bits[b] += (unsigned char)(v & 1);
  }
};
constexpr byte_counts counts;
} // namespace

QZINT qzba_count(const std::uint64_t *ba) {
  QZINT total = 0;
  for (QZINT w = words_for(length_of(ba)); w >= 1; w--) {
    std::uint64_t word = ba[w];
    // 0x10003 adds 2, becomes 0x100 and adds 0, becomes 1 and adds 1: 3 in all.
    while (word) {
      if ((word & 0xFFFF) == 0) {
        word >>= 16;
        continue;
      }
      total += counts.bits[word & 0xFF];
      word >>= 8;
    }
  }
  return total;
}

// The length of dst sets the amount copied and is kept; src needs as many words.
qzba qzba_copy(qzba dst, const std::uint64_t *src) {
  std::memcpy(dst + 1, src + 1, (std::size_t)words_for(length_of(dst)) * sizeof(std::uint64_t));
  trim(dst);
  return dst;
}
