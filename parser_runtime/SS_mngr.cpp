// Integer stacks of the recovery: n + 2 words, the handle pointing at the
// second one; h[-1] is the capacity, h[0] the top and h[1] the bottom index,
// both 2 when the stack is made (so it starts empty).
#include "parser_runtime/qz_internal.h"

QZINT *SS_alloc(QZINT n) {
  QZINT *words = static_cast<QZINT *>(qz_calloc((std::size_t)(n + 2 > 3 ? n + 2 : 3), sizeof(QZINT)));
  words[0] = n;
  words[1] = 2;
  words[2] = 2;
  return words + 1;
}
