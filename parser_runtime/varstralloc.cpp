// Creation and growth of variable-length strings.  A string of capacity c
// owns c + 1 bytes, so that a zero byte can always stand at `end`.
#include <cstring>

#include "parser_runtime/qz_internal.h"
#include "parser_runtime/qz_varstr.h"

varstr *varstr_alloc(QZINT capacity) {
  if (capacity < 1) capacity = 1;
  varstr *v = static_cast<varstr *>(qz_malloc(sizeof(varstr)));
  v->first = static_cast<char *>(qz_malloc((std::size_t)capacity + 1));
  v->current = v->first;
  v->end = v->first + capacity;
  *v->first = 0;
  *v->end = 0;
  return v;
}

varstr *varstr_grow(varstr *v) {
  QZINT capacity = v->end - v->first, length = v->current - v->first;
  v->first = static_cast<char *>(qz_realloc(v->first, (std::size_t)(2 * capacity) + 1));
  v->current = v->first + length;
  v->end = v->first + 2 * capacity;
  *v->end = 0;
  return v;
}
