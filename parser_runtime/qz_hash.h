// The string table's hash (qz_hash), inline for the table's own look-ups,
// which every scanned token text makes.
#ifndef MOLVEN_PARSER_RUNTIME_QZ_HASH_H
#define MOLVEN_PARSER_RUNTIME_QZ_HASH_H

#include "parser_runtime/varnok.h"

// The length plus a few bytes, taken as signed 8-bit values, shifted to fixed
// places.  Texts of 8 bytes or more mix their first three, middle two and
// last two bytes.  All arithmetic is unsigned (modulo 2^64).
inline std::uint64_t qz_hash_inline(const char *t, QZINT n) {
  auto byte_at = [t](QZINT i, int shift) { return (std::uint64_t)(std::int64_t)(signed char)t[i] << shift; };
  std::uint64_t h = (std::uint64_t)n;
  switch (n) {
  case 0: return 0;
  case 1: return h + byte_at(0, 8);
  case 2: return h + byte_at(0, 28) + byte_at(1, 8);
  case 3: return h + byte_at(0, 12) + byte_at(1, 28) + byte_at(2, 8);
  case 4: return h + byte_at(0, 4) + byte_at(1, 12) + byte_at(2, 28) + byte_at(3, 8);
  case 5:
    return h + byte_at(0, 20) + byte_at(1, 4) + byte_at(2, 12) + byte_at(3, 28) + byte_at(4, 8);
  case 6:
    return h + byte_at(0, 24) + byte_at(1, 20) + byte_at(2, 4) + byte_at(3, 12) + byte_at(4, 28) +
           byte_at(5, 8);
  case 7:
    return h + byte_at(0, 16) + byte_at(1, 24) + byte_at(2, 20) + byte_at(3, 4) + byte_at(4, 12) +
           byte_at(5, 28) + byte_at(6, 8);
  default: {
    QZINT m = n / 2;
    return h + byte_at(n - 1, 16) + byte_at(n - 2, 24) + byte_at(m, 20) + byte_at(m - 1, 4) +
           byte_at(0, 12) + byte_at(1, 28) + byte_at(2, 8);
  }
  }
}

#endif
