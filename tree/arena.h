// The tree's allocator (internal to tree/).
//
// Nodes and list cells live until the process ends, so they are carved from
// one zero-filled arena by moving a pointer, and never freed.  The arena is
// one reservation of address space, so that a node is referred to by its
// offset from the arena's base (tree/tree_ref.h).
#pragma once

#include <cstddef>

// The free part of the arena's committed memory, and the allocation that
// commits more (the rare path of TREE_ALLOCATE, with SIZE already rounded
// up).
extern char *TREE_CHUNK_NEXT;
extern size_t TREE_CHUNK_LEFT;
[[gnu::returns_nonnull]] void *TREE_ALLOCATE_FROM_NEW_CHUNK(size_t size);

// SIZE zero-filled bytes of the arena, aligned for any tree node.  When
// memory runs out, message 190 ends the run (MEMORY_SHORTAGE): it never
// returns null.  Inline: it runs for every node.
[[gnu::returns_nonnull]] inline void *TREE_ALLOCATE(size_t size) {
  // Every tree node holds at most 8-byte scalars (string addresses), and a
  // reference counts 8-byte units.
  constexpr size_t ALIGNMENT = 8;
  size = (size + ALIGNMENT - 1) & ~(ALIGNMENT - 1);
  if (size > TREE_CHUNK_LEFT) return TREE_ALLOCATE_FROM_NEW_CHUNK(size);
  void *block = TREE_CHUNK_NEXT;
  TREE_CHUNK_NEXT += size;
  TREE_CHUNK_LEFT -= size;
  return block;
}
