// Copy-allocation: a zeroed block of nbelem elements holding a copy of a
// smaller (or equal) source; a copy that does not fit is an internal error.
#include <cstring>

#include "parser_runtime/qz_internal.h"

void *qz_alloc_and_copy(std::size_t nbelem, std::size_t size_elem, const void *source,
                        std::size_t copy_size) {
  if (copy_size > nbelem * size_elem) {
    std::fprintf(qz_err(), "allocated size is too small (nbelem %lu/ size_elem %lu/ copy_size %lu)",
                 (unsigned long)nbelem, (unsigned long)size_elem, (unsigned long)copy_size);
    qz_internal_error("qzmem_mngr", "qz_alloc_and_copy()");
  }
  void *p = qz_calloc(nbelem, size_elem);
  if (copy_size) std::memcpy(p, source, copy_size);
  return p;
}
