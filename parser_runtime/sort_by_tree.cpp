// Sorting of an index array under a caller's less-than: a bottom-up merge
// sort through one temporary array, stable, so that records that compare
// equal keep the order in which they were issued.
#include <cstring>

#include "parser_runtime/qz_internal.h"

void sort_by_tree(QZINT *indexes, QZINT first, QZINT last, bool (*before)(QZINT, QZINT)) {
  QZINT n = last - first + 1;
  if (n < 2) return;
  QZINT *a = indexes + first;
  QZINT *tmp = static_cast<QZINT *>(qz_malloc((std::size_t)n * sizeof(QZINT)));
  for (QZINT width = 1; width < n; width *= 2) {
    for (QZINT lo = 0; lo < n; lo += 2 * width) {
      QZINT mid = lo + width < n ? lo + width : n;
      QZINT hi = lo + 2 * width < n ? lo + 2 * width : n;
      QZINT i = lo, j = mid, k = lo;
      while (i < mid && j < hi) tmp[k++] = before(a[j], a[i]) ? a[j++] : a[i++];
      while (i < mid) tmp[k++] = a[i++];
      while (j < hi) tmp[k++] = a[j++];
    }
    std::memcpy(a, tmp, (std::size_t)n * sizeof(QZINT));
  }
  qz_free(tmp);
}
