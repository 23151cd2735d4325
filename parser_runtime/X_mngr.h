// Hashed tables (X_root, module X_root_mngr) and integer sets on top of them
// (X_header, module X_mngr).
//
// An X_root maps keys to dense element indexes 1, 2, 3, ... in the order of
// insertion; the elements themselves live in arrays of the table's owner,
// which the root reaches only through its procedures:
//   scrmbl(root, i)       the key of element i,
//   cmp(root, i, key)     element i against a key (negative, 0, positive),
//   assign(root, i, key)  store the key being inserted as element i.
// A key's bucket is the key, taken unsigned, modulo `hash_size` (a prime);
// each bucket chain is linked through `hash_lnk` and kept in increasing
// order under `cmp`.  An element whose link has the sign bit set is erased:
// it stays in its chain, is found again (and revived) by an insertion, and
// goes to the free list, linked through `hash_lnk` as well, when the erased
// elements are gathered.  The free list's head is `free_buckets`; the sign
// bit alone (X_root_80) is the empty list.
//
// When `top` would pass `size` the table grows: `hash_size` becomes the next
// prime size, `size` doubles, the owner's arrays follow through
// `system_oflw`, the chains are rebuilt with `scrmbl` and `user_oflw` is
// told.  Compiled-in tables (`is_static`) are copied, never resized or
// freed.  An X_header is an X_root whose elements are the 64-bit integers
// of `display`.
#ifndef MOLVEN_PARSER_RUNTIME_X_MNGR_H
#define MOLVEN_PARSER_RUNTIME_X_MNGR_H

#include <cstdio>

#include "parser_runtime/varnok.h"

// The empty free list (the sign bit alone); printed tables name it.
constexpr QZINT X_root_80 = INT64_MIN;

struct X_root;
typedef void (*X_system_oflw)(X_root *root, QZINT old_size);
typedef void (*X_user_oflw)(X_root *root, QZINT old_size, QZINT new_size);
typedef int (*X_cmp)(X_root *root, QZINT i, QZINT key);
typedef QZINT (*X_scrmbl)(X_root *root, QZINT i);
typedef void (*X_suppress)(X_root *root, QZINT i);
typedef void (*X_assign)(X_root *root, QZINT i, QZINT key);

struct X_root { // fields in the order of the printed initialiser
  const char *name;
  QZINT *hash_display; // hash_size bucket heads, 0 for an empty bucket
  QZINT *hash_lnk;     // per element: next in its chain; sign bit = erased
  QZINT hash_size;
  QZINT top;  // highest element index in use
  QZINT size; // indexes available before the table grows
  QZINT free_buckets;
  bool has_free_buckets; // erased elements not yet on the free list
  X_system_oflw system_oflw;
  X_user_oflw user_oflw;
  X_cmp cmp;
  X_scrmbl scrmbl;
  X_suppress suppress;
  X_assign assign;
  FILE *stat_file;
  bool is_locked;
  bool is_static;
  bool is_allocated;
};

void X_root_create(X_root *root, const char *name, QZINT size, QZINT ratio, X_system_oflw system_oflw,
                   X_user_oflw user_oflw, X_cmp cmp, X_scrmbl scrmbl, X_suppress suppress,
                   X_assign assign, FILE *stat_file);
void X_root_make_empty(X_root *root);
void X_root_print_statistics(FILE *stream, const X_root *root);
void X_root_release(X_root *root);
// The element's index when found; else 0 when the key would go first in its
// chain, or minus the element after which it would go.
QZINT X_root_find(X_root *root, QZINT key);
// Marks element i erased (it stays in its chain until gathered).
void X_root_erase(X_root *root, QZINT i);
QZINT X_root_gather_erased(X_root *root);
bool X_root_insert(X_root *root, QZINT key, QZINT *index);
void X_root_lock(X_root *root);
bool X_root_write(const X_root *root, int descriptor);
bool X_root_read(X_root *root, int descriptor);
void X_root_print_arrays_as_c(const X_root *root, FILE *stream, const char *name);
void X_root_print_fields_as_c(const X_root *root, FILE *stream, const char *name);
void X_root_reuse(X_root *root, const char *name, X_system_oflw system_oflw, X_user_oflw user_oflw,
                  X_cmp cmp, X_scrmbl scrmbl, X_suppress suppress, X_assign assign, FILE *stat_file);

// Whole-buffer transfers on a descriptor, retried after interruptions and
// partial transfers; false on failure or a premature end.
bool X_write_bytes(int descriptor, const void *data, std::size_t n);
bool X_read_bytes(int descriptor, void *data, std::size_t n);

struct X_elem {
  QZINT value;
};

struct X_header {
  X_root root;
  X_elem *display; // element i's integer at index i
};

void X_create(X_header *header, const char *name, QZINT size, QZINT ratio, X_user_oflw user_oflw,
              FILE *stat_file);
void X_make_empty(X_header *header);
void X_release(X_header *header);
void X_print_statistics(FILE *stream, const X_header *header);
QZINT X_find(X_header *header, QZINT key); // 0 when absent or erased
bool X_set(X_header *header, QZINT key, QZINT *index);
QZINT X_gather_erased(X_header *header);
void X_lock(X_header *header);
bool X_write(const X_header *header, int descriptor);
bool X_read(X_header *header, int descriptor, X_user_oflw user_oflw, FILE *stat_file);
void X_print_as_c(const X_header *header, FILE *stream, const char *name, bool is_static);
void X_reuse(X_header *header, const char *name, X_user_oflw user_oflw, FILE *stat_file);

#endif
