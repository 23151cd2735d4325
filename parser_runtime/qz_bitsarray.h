// Bit arrays: sets of small non-negative integers.  One block of 64-bit
// words: word 0 holds the length n in bits, bit i is bit i % 64 of word
// 1 + i / 64.  Bits at positions n and above are always 0.  Positions passed
// to the operations must lie in 0..n - 1; nothing checks them.
#ifndef MOLVEN_PARSER_RUNTIME_QZ_BITSARRAY_H
#define MOLVEN_PARSER_RUNTIME_QZ_BITSARRAY_H

#include "parser_runtime/varnok.h"

typedef std::uint64_t *qzba;

qzba qzba_alloc(QZINT n);
qzba qzba_resize(qzba ba, QZINT n);
void qzba_clear_all(qzba ba);
void qzba_set_all(qzba ba);
qzba qzba_clear_bit(qzba ba, QZINT i);
qzba qzba_set_bit(qzba ba, QZINT i);
bool qzba_test_bit(const std::uint64_t *ba, QZINT i);
QZINT qzba_count(const std::uint64_t *ba);
QZINT qzba_next_set(const std::uint64_t *ba, QZINT i);
QZINT qzba_take_next_set(qzba ba, QZINT i);
QZINT qzba_prev_set(const std::uint64_t *ba, QZINT i);
QZINT qzba_next_clear(const std::uint64_t *ba, QZINT i);
QZINT qzba_prev_clear(const std::uint64_t *ba, QZINT i);
qzba qzba_copy(qzba dst, const std::uint64_t *src);
qzba qzba_subtract(qzba lhs, const std::uint64_t *rhs);
qzba qzba_set_range(qzba ba, QZINT start, QZINT count);
qzba qzba_clear_range(qzba ba, QZINT start, QZINT count);
qzba qzba_copy_range(qzba dst, const std::uint64_t *src, QZINT dst_start, QZINT src_start, QZINT count);

// Position of `value` in a sorted QZINT set (element 0 the count, then the
// values in ascending order), 0 when absent.
QZINT qzgetbit(const QZINT *set, QZINT value);

#endif
