// Variable-length byte strings and the comment store built on them.
// A varstr's text runs from `first` to `current`, where a zero byte stands;
// `end` is first + capacity, and appends write only strictly before it.
#ifndef MOLVEN_PARSER_RUNTIME_QZ_VARSTR_H
#define MOLVEN_PARSER_RUNTIME_QZ_VARSTR_H

#include "parser_runtime/varnok.h"

struct varstr {
  char *first;
  char *current;
  char *end;
};

varstr *varstr_alloc(QZINT capacity);
varstr *varstr_grow(varstr *v);
void varstr_free(varstr *v);
varstr *varstr_raz(varstr *v);
varstr *varstr_append_bytes(varstr *v, const char *text, QZINT n);
varstr *varstr_append(varstr *v, const char *text);
varstr *varstr_append_reversed(varstr *v, const char *text, QZINT n);
varstr *varstr_append_quoted(varstr *v, const char *text);
varstr *varstr_append_requoted(varstr *v, const char *text, QZINT n);
varstr *varstr_append_requoted_text(varstr *v, const char *text);
varstr *varstr_append_escaped(varstr *v, const char *text, QZINT n, const char *set);
varstr *varstr_append_escaped_after_brace(varstr *v, const char *text, QZINT n, const char *set);
varstr *varstr_replace(varstr *v, QZINT offset, QZINT old_length, const char *text, QZINT new_length);

// Texts handed out by a store keep their address until the store is freed.
struct qz_comment_store {
  QZINT current;   // buffer being filled
  QZINT allocated; // entries of `buffers`
  varstr **buffers;
};
extern qz_comment_store qz_comments; // the runtime's store, owned by the scanner

// -3 (QZINT capacity): open the runtime's store; -10: free it
void qzcomment_mngr(QZINT what, QZINT capacity);
char *qz_comment_reserve(qz_comment_store *store, QZINT n);
void qz_comment_store_init(qz_comment_store *store, QZINT capacity);
void qz_comment_store_reset(qz_comment_store *store);
void qz_comment_store_free(qz_comment_store *store);

#endif
