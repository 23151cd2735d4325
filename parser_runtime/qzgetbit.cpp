// Lookup in a sorted QZINT set (element 0 the count, then ascending values)
// by bisection; the result is the value's position, 0 when absent.
#include "parser_runtime/qz_bitsarray.h"

QZINT qzgetbit(const QZINT *set, QZINT value) {
  QZINT lo = 1, hi = set[0];
  while (lo <= hi) {
    QZINT mid = lo + (hi - lo) / 2;
    if (set[mid] == value) return mid;
    if (set[mid] < value) lo = mid + 1;
    else hi = mid - 1;
  }
  return 0;
}
