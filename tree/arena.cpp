// The tree's arena: chunks of CHUNK_SIZE bytes, handed out by moving a
// pointer.  A request larger than a chunk gets a chunk of its own.  Nothing
// is freed; the process's end releases it all.  Chunks are fresh anonymous
// mappings aligned on huge pages and marked for them, since a large tree
// otherwise spends much of its building time in the faults of small pages
// (calloc is the fallback).
#include "tree/arena.h"

#include <sys/mman.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Large enough that chunk allocation is rare, small enough to waste little.
constexpr size_t CHUNK_SIZE = 1 << 22;
constexpr size_t HUGE_PAGE_SIZE = 1 << 21;


[[noreturn]] void memory_shortage(const char *declared, const char *function, const char *file,
                                  int line) {
  printf("memory shortage in the KELDAR function %s implemented by the C function %s [%s:%d]\n",
         declared, function, file, line);
  fflush(nullptr); // every stream, the C file being written among them
  raise(SIGTERM);
  abort(); // a handler of SIGTERM returned: the run cannot go on
}

// SIZE zero-filled bytes (a multiple of the huge page size) at a huge-page
// boundary, or null.
char *mapped_chunk(size_t size) {
  const size_t span = size + HUGE_PAGE_SIZE;
  void *mapped = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  const uintptr_t start = reinterpret_cast<uintptr_t>(mapped);
  const uintptr_t aligned = (start + HUGE_PAGE_SIZE - 1) & ~(uintptr_t{HUGE_PAGE_SIZE} - 1);
  // The unaligned head and the tail beyond the chunk go back at once.
  if (aligned > start) munmap(mapped, aligned - start);
  if (start + span > aligned + size) munmap(reinterpret_cast<void *>(aligned + size), start + span - aligned - size);
  char *chunk = reinterpret_cast<char *>(aligned);
  madvise(chunk, size, MADV_HUGEPAGE);
  return chunk;
}

} // namespace

char *TREE_CHUNK_NEXT = nullptr;
size_t TREE_CHUNK_LEFT = 0;

void *TREE_ALLOCATE_FROM_NEW_CHUNK(size_t size, const char *declared, const char *function,
                                   const char *file, int line) {
  if (size > SIZE_MAX - HUGE_PAGE_SIZE) memory_shortage(declared, function, file, line);
  size_t chunk = size > CHUNK_SIZE ? (size + HUGE_PAGE_SIZE - 1) & ~(HUGE_PAGE_SIZE - 1) : CHUNK_SIZE;
  char *fresh = mapped_chunk(chunk);
  if (fresh == nullptr) fresh = static_cast<char *>(calloc(1, chunk));
  if (fresh == nullptr) memory_shortage(declared, function, file, line);
  TREE_CHUNK_NEXT = fresh + size;
  TREE_CHUNK_LEFT = chunk - size;
  return fresh;
}
