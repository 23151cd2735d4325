// Bit array operations on ranges and between arrays, word by word.
#include "parser_runtime/qz_bitsarray.h"

// Subtracts arrays, sets or clears runs of positions and copies runs between arrays, changing the
// target in place. Word 0 holds the length in bits; position p is bit p & 63 of word 1 + (p >> 6).
static inline QZINT words_for(QZINT n) { return (n + 63) >> 6; }

// The length of lhs alone bounds the loop, so rhs needs at least as many words.
qzba qzba_subtract(qzba lhs, const std::uint64_t *rhs) {
  for (QZINT k = 1; k <= words_for((QZINT)lhs[0]); k++) lhs[k] &= ~rhs[k];
  return lhs;
}

// Applies `set` or clear to positions start .. start + count - 1.
static qzba range(qzba ba, QZINT start, QZINT count, bool set) {
  QZINT end = start + count; // exclusive
  while (start < end) {
    QZINT k = 1 + (start >> 6);
    int from = (int)(start & 63);
    int to = end - ((k - 1) << 6) < 64 ? (int)(end - ((k - 1) << 6)) : 64;
    // A shift by 64 is undefined, hence the full-word case. Start 60, count 10 masks bits 60..63,
    // then 0..5 of the next word.
    std::uint64_t mask = (to == 64 ? ~(std::uint64_t)0 : (((std::uint64_t)1 << to) - 1)) &
                         (~(std::uint64_t)0 << from);
    if (set) ba[k] |= mask;
    else ba[k] &= ~mask;
    start = ((k - 1) << 6) + to;
  }
  return ba;
}

qzba qzba_set_range(qzba ba, QZINT start, QZINT count) { return range(ba, start, count, true); }
qzba qzba_clear_range(qzba ba, QZINT start, QZINT count) { return range(ba, start, count, false); }

qzba qzba_copy_range(qzba dst, const std::uint64_t *src, QZINT dst_start, QZINT src_start, QZINT count) {
  QZINT dst_room = (QZINT)dst[0] - dst_start, src_room = (QZINT)src[0] - src_start;
  if (count > dst_room) count = dst_room;
  if (count > src_room) count = src_room;
  if (count <= 0) return dst;
  // The loop below only ORs bits in, so old ones must go first.
  range(dst, dst_start, count, false);
  for (QZINT q = 0; q < count;) {
    // Copy up to the end of the current source or destination word.
    QZINT s = src_start + q, d = dst_start + q;
    int sbit = (int)(s & 63), dbit = (int)(d & 63);
    // With sbit 60 and dbit 10 the chunk is 4; then sbit 0 and dbit 14 give 50.
    QZINT chunk = 64 - (sbit > dbit ? sbit : dbit);
    if (chunk > count - q) chunk = count - q;
    std::uint64_t bits = src[1 + (s >> 6)] >> sbit;
    if (chunk < 64) bits &= ((std::uint64_t)1 << chunk) - 1;
    dst[1 + (d >> 6)] |= bits << dbit;
    q += chunk;
  }
  return dst;
}
