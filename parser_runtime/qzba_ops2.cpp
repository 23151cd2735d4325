// Bit array scans.  The first word is masked to the positions after (or
// before) the start, then words are examined until one is not empty; the
// bit inside it is located by halving (16, 8, then 4 bits) and a 16-entry
// table for the last four bits.  The clear-bit scans work on complemented
// words, masked to the length.
#include "parser_runtime/qz_bitsarray.h"

static inline QZINT words_for(QZINT n) { return (n + 63) >> 6; }

static const int lowest_in_nibble[16] = {0, 0, 1, 0, 2, 0, 1, 0, 3, 0, 1, 0, 2, 0, 1, 0};
static const int highest_in_nibble[16] = {0, 0, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3};

static int lowest_bit(std::uint64_t w) {
  int p = 0;
  if ((w & 0xFFFFFFFFu) == 0) { w >>= 32; p += 32; }
  while ((w & 0xFFFF) == 0) { w >>= 16; p += 16; }
  if ((w & 0xFF) == 0) { w >>= 8; p += 8; }
  if ((w & 0xF) == 0) { w >>= 4; p += 4; }
  return p + lowest_in_nibble[w & 0xF];
}

static int highest_bit(std::uint64_t w) {
  int p = 0;
  if (w >> 32) { w >>= 32; p += 32; }
  if (w >> 16) { w >>= 16; p += 16; }
  if (w >> 8) { w >>= 8; p += 8; }
  if (w >> 4) { w >>= 4; p += 4; }
  return p + highest_in_nibble[w & 0xF];
}

// Word k (1-based) of the array, complemented and masked to the length when
// scanning for clear bits.
static std::uint64_t word(const std::uint64_t *ba, QZINT k, bool clear) {
  std::uint64_t w = ba[k];
  if (!clear) return w;
  w = ~w;
  QZINT n = (QZINT)ba[0];
  if (k == words_for(n) && n % 64) w &= ((std::uint64_t)1 << (n % 64)) - 1;
  return w;
}

static QZINT scan_forward(const std::uint64_t *ba, QZINT i, bool clear) {
  QZINT n = (QZINT)ba[0];
  QZINT start = i < 0 ? 0 : i + 1;
  if (start >= n) return -1;
  QZINT k = 1 + (start >> 6);
  std::uint64_t w = word(ba, k, clear) & (~(std::uint64_t)0 << (start & 63));
  for (QZINT last = words_for(n);;) {
    if (w) return ((k - 1) << 6) + lowest_bit(w);
    if (++k > last) return -1;
    w = word(ba, k, clear);
  }
}

static QZINT scan_backward(const std::uint64_t *ba, QZINT i, bool clear) {
  QZINT n = (QZINT)ba[0];
  QZINT bound = i < n ? i : n; // positions below the bound
  if (bound < 1) return -1;
  QZINT top = bound - 1, k = 1 + (top >> 6);
  int shift = 63 - (int)(top & 63);
  std::uint64_t w = word(ba, k, clear) & (~(std::uint64_t)0 >> shift);
  for (;;) {
    if (w) return ((k - 1) << 6) + highest_bit(w);
    if (--k < 1) return -1;
    w = word(ba, k, clear);
  }
}

QZINT qzba_next_set(const std::uint64_t *ba, QZINT i) { return scan_forward(ba, i, false); }
QZINT qzba_next_clear(const std::uint64_t *ba, QZINT i) { return scan_forward(ba, i, true); }
QZINT qzba_prev_set(const std::uint64_t *ba, QZINT i) { return scan_backward(ba, i, false); }
QZINT qzba_prev_clear(const std::uint64_t *ba, QZINT i) { return scan_backward(ba, i, true); }

QZINT qzba_take_next_set(qzba ba, QZINT i) {
  QZINT found = qzba_next_set(ba, i);
  if (found >= 0) qzba_clear_bit(ba, found);
  return found;
}
