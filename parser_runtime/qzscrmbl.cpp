// Hash of a text for the string table; the body is in qz_hash.h, where the
// table's own look-ups inline it.
#include "parser_runtime/qz_hash.h"

std::uint64_t qz_hash(const char *t, QZINT n) { return qz_hash_inline(t, n); }
