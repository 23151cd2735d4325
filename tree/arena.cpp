// The tree's arena: one reservation of address space, made when the process
// starts, whose pages are committed a chunk of CHUNK_SIZE bytes at a time
// as nodes need them, and handed out by moving a pointer.  Nothing is
// freed; the process's end releases it all.
//
// One reservation, because a node is referred to by its offset from the
// arena's base (tree/tree_ref.h).  Its layout:
//   [0, 4 KiB)            zeros, read only: the empty lists (TREE_EMPTY_LIST)
//   [4 KiB, 2 MiB)        never used, so that the nodes start on a huge page
//   [2 MiB, committed)    the nodes, in chunks marked for huge pages, since a
//                         large tree otherwise spends much of its building
//                         time in the faults of small pages
//   [committed, end)      reserved, inaccessible until committed
// The reservation asks for the 32 GiB that references reach; where the
// address space is limited (ulimit -v) it takes a third of what the
// limit leaves at the start, the rest going to the compiler's other memory
// (its deep stack, heap and parse stacks: a deeply nested source takes far
// more of them than of the tree), so that a run near the limit may
// report the memory shortage where separate mappings would have shared
// the limit otherwise.  A shortage is message 190, which ends the run, as
// every memory shortage of the compiler does.
#include "tree/arena.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/address_space.h"
#include "base/messages.h"
#include "tree/tree.h"
#include "tree/tree_ref.h"

namespace {

// Large enough that committing is rare, small enough to waste little.
constexpr size_t CHUNK_SIZE = 1 << 22;
constexpr size_t HUGE_PAGE_SIZE = 1 << 21;
constexpr size_t ZERO_PAGE_SIZE = 4096;
// What 32-bit references reach.
constexpr size_t LARGEST_RESERVATION = size_t{1} << 35;
// The smallest worth having: the first huge page and one chunk.
constexpr size_t SMALLEST_RESERVATION = HUGE_PAGE_SIZE + CHUNK_SIZE;

static_assert(TREE_ZERO_BLOCK <= ZERO_PAGE_SIZE && UINT32_MAX * TREE_UNIT >= LARGEST_RESERVATION - TREE_UNIT);

// The reservation's end, and the end of its committed part.
char *reserved_end = nullptr;
char *committed_end = nullptr;

// The zero block that the empty lists read when no reservation could be
// made at all (every allocation then reports a memory shortage).
alignas(TREE_UNIT) const char no_arena[TREE_ZERO_BLOCK] = {};


// SIZE bytes of inaccessible address space at a huge-page boundary, or null.
char *reserve(size_t size) {
  const size_t span = size + HUGE_PAGE_SIZE;
  void *mapped = mmap(nullptr, span, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  const uintptr_t start = reinterpret_cast<uintptr_t>(mapped);
  const uintptr_t aligned = (start + HUGE_PAGE_SIZE - 1) & ~(uintptr_t{HUGE_PAGE_SIZE} - 1);
  // The unaligned head and the tail beyond SIZE go back at once.
  if (aligned > start) munmap(mapped, aligned - start);
  if (start + span > aligned + size) munmap(reinterpret_cast<void *>(aligned + size), start + span - aligned - size);
  return reinterpret_cast<char *>(aligned);
}

// Whether a reservation of SIZE bytes can be made now.
bool can_reserve(size_t size) {
  char *trial = reserve(size);
  if (trial != nullptr) munmap(trial, size);
  return trial != nullptr;
}

// Before any other initialisation of the process, so that no reference is
// ever made against another base.
[[gnu::constructor(101)]] void reserve_arena() {
  size_t size = LARGEST_RESERVATION;
  char *base = reserve(size);
  if (base == nullptr) {
    // Limited: the largest reservation allowed, to a chunk (FITS can be
    // made, TOO_LARGE cannot), of which a third is kept.
    size_t fits = 0, too_large = LARGEST_RESERVATION;
    while (too_large - fits > CHUNK_SIZE) {
      const size_t middle = (fits + (too_large - fits) / 2) & ~(CHUNK_SIZE - 1);
      if (can_reserve(middle)) fits = middle;
      else too_large = middle;
    }
    size = (fits / 3) & ~(CHUNK_SIZE - 1);
    if (size >= SMALLEST_RESERVATION) base = reserve(size);
  }
  if (base == nullptr || mprotect(base, ZERO_PAGE_SIZE, PROT_READ) != 0) {
    TREE_ARENA_BASE = const_cast<char *>(no_arena);
    return;
  }
  TREE_ARENA_BASE = base;
  TREE_ARENA_RESERVED = size;
  reserved_end = base + size;
  committed_end = base + HUGE_PAGE_SIZE;
  TREE_CHUNK_NEXT = committed_end;
}

// Whether SIZE more committed bytes keep the process within its limit of
// address space (ulimit -v).  The kernel counts the whole reservation and
// not what is committed in it, so a limit set after the reservation was
// made would never stop the arena: the limit is applied here to the mapped
// address space with the arena's committed part counted once more, which
// stops the arena about where mappings of its own would have been refused.
bool within_address_limit(size_t size) {
  ADDRESS_SPACE_USE use;
  if (!ADDRESS_SPACE_LIMITED(use)) return true;
  if (!use.known) return false;
  const size_t committed = static_cast<size_t>(committed_end - TREE_ARENA_BASE) - HUGE_PAGE_SIZE;
  return use.mapped + committed + size <= use.limit;
}

} // namespace

char *TREE_ARENA_BASE = const_cast<char *>(no_arena);
size_t TREE_ARENA_RESERVED = 0;
char *TREE_CHUNK_NEXT = nullptr;
size_t TREE_CHUNK_LEFT = 0;

void *TREE_ALLOCATE_FROM_NEW_CHUNK(size_t size) {
  // The committed part grows by whole chunks (or by the huge pages that one
  // larger request needs) until the free part holds SIZE.
  if (committed_end == nullptr || size > static_cast<size_t>(reserved_end - TREE_CHUNK_NEXT))
    MEMORY_SHORTAGE();
  const size_t needed = size - TREE_CHUNK_LEFT;
  size_t chunk = needed > CHUNK_SIZE ? (needed + HUGE_PAGE_SIZE - 1) & ~(HUGE_PAGE_SIZE - 1) : CHUNK_SIZE;
  if (chunk > static_cast<size_t>(reserved_end - committed_end)) chunk = static_cast<size_t>(reserved_end - committed_end);
  if (!within_address_limit(chunk) || mprotect(committed_end, chunk, PROT_READ | PROT_WRITE) != 0)
    MEMORY_SHORTAGE();
  madvise(committed_end, chunk, MADV_HUGEPAGE);
  committed_end += chunk;
  void *block = TREE_CHUNK_NEXT;
  TREE_CHUNK_NEXT += size;
  TREE_CHUNK_LEFT = static_cast<size_t>(committed_end - TREE_CHUNK_NEXT);
  return block;
}

const char *TREE_TEXT(const char *text, size_t length) {
  char *copy = static_cast<char *>(TREE_ALLOCATE(length + 1));
  memcpy(copy, text, length);
  copy[length] = '\0';
  return copy;
}
