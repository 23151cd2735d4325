// Comment store: room for the texts of comments, at addresses that stay
// valid until the store is freed.  Texts are packed into one buffer after
// the other; a buffer that cannot take the next text is left untouched and
// the next one (about twice as large, or large enough) is started.
#include <cstring>

#include "parser_runtime/qz_internal.h"
#include "parser_runtime/qz_varstr.h"

qz_comment_store qz_comments;

void qz_comment_store_init(qz_comment_store *store, QZINT capacity) {
  store->buffers = static_cast<varstr **>(qz_calloc(1, sizeof(varstr *)));
  store->buffers[0] = varstr_alloc(capacity + 1);
  store->current = 0;
  store->allocated = 1;
}

void qz_comment_store_free(qz_comment_store *store) {
  if (store->buffers == nullptr) return;
  for (QZINT i = 0; i <= store->current; i++)
    if (store->buffers[i]) varstr_free(store->buffers[i]);
  for (QZINT i = store->current + 1; i < store->allocated; i++)
    if (store->buffers[i]) varstr_free(store->buffers[i]);
  qz_free(store->buffers);
  store->buffers = nullptr;
  store->current = store->allocated = 0;
}

void qz_comment_store_reset(qz_comment_store *store) {
  for (QZINT i = 0; i <= store->current; i++) varstr_raz(store->buffers[i]);
  store->current = 0;
}

void qzcomment_mngr(QZINT what, QZINT capacity) {
  if (what == QZ_COMMENT_OPEN) qz_comment_store_init(&qz_comments, capacity);
  else if (what == QZ_COMMENT_FREE) qz_comment_store_free(&qz_comments);
}

static char *take(varstr *b, QZINT n) {
  char *room = b->current;
  room[n] = 0;
  b->current = room + n + 1;
  return room;
}

char *qz_comment_reserve(qz_comment_store *store, QZINT n) {
  varstr *b = store->buffers[store->current];
  if (b->end - b->current > n) return take(b, n);
  QZINT full_capacity = b->end - b->first;
  store->current += 1;
  if (store->current == store->allocated) {
    QZINT grown = 2 * store->allocated;
    store->buffers = static_cast<varstr **>(
        qz_realloc(store->buffers, (std::size_t)grown * sizeof(varstr *)));
    for (QZINT i = store->allocated; i < grown; i++) store->buffers[i] = nullptr;
    store->allocated = grown;
  }
  varstr *next = store->buffers[store->current];
  if (next != nullptr) {
    varstr_raz(next);
    while (next->end - next->first <= n) varstr_grow(next);
  } else {
    QZINT capacity = 2 * full_capacity > n ? 2 * full_capacity + 1 : n + 2;
    next = store->buffers[store->current] = varstr_alloc(capacity);
  }
  return take(next, n);
}
