// Prime sizes for hashed tables: entry k (k >= 2) of the table is a prime a
// little above 2^k; a table for n entries gets the entry of the smallest k
// with 2^k >= n.  Beyond the table the size is 2n + 1.
#include "parser_runtime/qz_internal.h"

static const QZINT primes[22] = {1,    2,     5,     11,    17,     37,     67,     131,
                                 257,  521,   1031,  2053,  4099,   8209,   16411,  32771,
                                 65539, 131101, 262217, 524309, 1048583, 2097169};

// Number of significant bits of a 4-bit value.
static const int nibble_bits[16] = {0, 1, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4};

QZINT qz_next_prime(QZINT n) {
  if (n >= 2097169) return 2 * n + 1;
  if (n < 0) n = 0;
  QZINT v = n;
  int b = 0;
  if (v >> 16) { b += 16; v >>= 16; }
  if (v >> 8) { b += 8; v >>= 8; }
  if (v >> 4) { b += 4; v >>= 4; }
  b += nibble_bits[v];
  if (b > 0 && n == (QZINT)1 << (b - 1)) b -= 1;
  if (b > 21) return n;
  return primes[b];
}
