// Allocation wrappers of the runtime.  They never return a null pointer:
// when the C library cannot provide memory the process ends with status 3,
// or as the user's handler ends it.
// A request of zero bytes asks for one, so that a legitimate null result of
// the C library is never mistaken for exhaustion.
#include <cstdlib>
#include <cstring>

#include "parser_runtime/qz_internal.h"

void (*qz_memory_exhausted_handler)() = nullptr;

void qz_memory_exhausted() {
  if (qz_memory_exhausted_handler != nullptr) qz_memory_exhausted_handler();
  std::fprintf(qz_err(), "\tNO MORE ALLOCATION POSSIBLE...%c\n", ' ');
  qzexit(3);
}

void *qz_malloc(std::size_t size) {
  void *p = std::malloc(size ? size : 1);
  if (p == nullptr) qz_memory_exhausted();
  return p;
}

void *qz_calloc(std::size_t count, std::size_t size) {
  void *p = (count && size) ? std::calloc(count, size) : std::calloc(1, 1);
  if (p == nullptr) qz_memory_exhausted();
  return p;
}

void *qz_realloc(void *pointer, std::size_t size) {
  void *p = std::realloc(pointer, size ? size : 1);
  if (p == nullptr) qz_memory_exhausted();
  return p;
}

void *qz_realloc_zero(void *pointer, std::size_t old_size, std::size_t new_size) {
  char *p = static_cast<char *>(qz_realloc(pointer, new_size));
  if (new_size > old_size) std::memset(p + old_size, 0, new_size - old_size);
  return p;
}

void qz_free(void *pointer) {
  if (pointer == nullptr) {
    std::fprintf(qz_err(), "\tInternal error%s: freeing NULL...%c\n", " (bypassed)", ' ');
    return;
  }
  std::free(pointer);
}
