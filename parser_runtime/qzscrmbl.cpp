// Hash of a text for the string table: the length plus a few bytes, taken as
// signed 8-bit values, shifted to fixed places.  Texts of 8 bytes or more
// mix their first three, middle two and last two bytes.  All arithmetic is
// unsigned (modulo 2^64).
#include "parser_runtime/qz_internal.h"

static inline std::uint64_t byte_at(const char *text, QZINT i, int shift) {
  return (std::uint64_t)(std::int64_t)(signed char)text[i] << shift;
}

std::uint64_t qz_hash(const char *t, QZINT n) {
  std::uint64_t h = (std::uint64_t)n;
  switch (n) {
  case 0: return 0;
  case 1: return h + byte_at(t, 0, 8);
  case 2: return h + byte_at(t, 0, 28) + byte_at(t, 1, 8);
  case 3: return h + byte_at(t, 0, 12) + byte_at(t, 1, 28) + byte_at(t, 2, 8);
  case 4: return h + byte_at(t, 0, 4) + byte_at(t, 1, 12) + byte_at(t, 2, 28) + byte_at(t, 3, 8);
  case 5:
    return h + byte_at(t, 0, 20) + byte_at(t, 1, 4) + byte_at(t, 2, 12) + byte_at(t, 3, 28) +
           byte_at(t, 4, 8);
  case 6:
    return h + byte_at(t, 0, 24) + byte_at(t, 1, 20) + byte_at(t, 2, 4) + byte_at(t, 3, 12) +
           byte_at(t, 4, 28) + byte_at(t, 5, 8);
  case 7:
    return h + byte_at(t, 0, 16) + byte_at(t, 1, 24) + byte_at(t, 2, 20) + byte_at(t, 3, 4) +
           byte_at(t, 4, 12) + byte_at(t, 5, 28) + byte_at(t, 6, 8);
  default: {
    QZINT m = n / 2;
    return h + byte_at(t, n - 1, 16) + byte_at(t, n - 2, 24) + byte_at(t, m, 20) +
           byte_at(t, m - 1, 4) + byte_at(t, 0, 12) + byte_at(t, 1, 28) + byte_at(t, 2, 8);
  }
  }
}
