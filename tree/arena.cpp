// The tree's arena: chunks of CHUNK_SIZE bytes from calloc, handed out by
// moving a pointer.  A request larger than a chunk gets a chunk of its own.
// Nothing is freed; the process's end releases it all.
#include "tree/arena.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

// Large enough that chunk allocation is rare, small enough to waste little.
constexpr size_t CHUNK_SIZE = 1 << 20;

// Every tree node holds at most 8-byte scalars (pointers, 64-bit indexes).
constexpr size_t ALIGNMENT = 8;

char *chunk_next = nullptr;
size_t chunk_left = 0;

[[noreturn]] void memory_shortage(const char *declared, const char *function, const char *file,
                                  int line) {
  printf("memory shortage in the KELDAR function %s implemented by the C function %s [%s:%d]\n",
         declared, function, file, line);
  fflush(stdout);
  raise(SIGTERM);
  abort(); // a handler of SIGTERM returned: the run cannot go on
}

} // namespace

void *TREE_ALLOCATE(size_t size, const char *declared, const char *function, const char *file,
                    int line) {
  size = (size + ALIGNMENT - 1) & ~(ALIGNMENT - 1);
  if (size > chunk_left) {
    size_t chunk = size > CHUNK_SIZE ? size : CHUNK_SIZE;
    char *fresh = static_cast<char *>(calloc(1, chunk));
    if (fresh == nullptr) memory_shortage(declared, function, file, line);
    chunk_next = fresh;
    chunk_left = chunk;
  }
  void *block = chunk_next;
  chunk_next += size;
  chunk_left -= size;
  return block;
}
