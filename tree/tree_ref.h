// References to tree nodes and list cells in 32 bits.
//
// Every node and cell lives in the tree's arena, one contiguous reservation
// of address space made when the process starts (tree/arena.cpp).  A
// reference holds the node's distance from the arena's base in 8-byte
// units instead of its address: half the room of a pointer in every field
// and cell that refers to a node, so that the tree takes about half the
// fresh memory.  0 is the null reference.
//
// TREE_REF<NODE> reads like a NODE *: it converts implicitly from and to
// one (null to and from null), and has ->, *, ==, != and a test of
// presence.  The first bytes of the arena are zero and never written: the
// empty list of every list type lies there, at a fixed offset, so that a
// test for the empty list is one comparison of offsets.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <functional>

// The arena's first byte; fixed before any node is made (arena.cpp).
extern char *TREE_ARENA_BASE;
// The bytes reserved from TREE_ARENA_BASE (for the debug checks).
extern size_t TREE_ARENA_RESERVED;

// A reference counts units of TREE_UNIT bytes, the alignment of every node,
// so 32 bits reach 32 GiB of tree.
inline constexpr size_t TREE_UNIT = 8;

// The zero block at the arena's start, and the offsets in it of the empty
// list of every list type and of the spare empty list of a word variant
// (TYPE_SET's ANY_TYPE).  The first node is made after the block.
inline constexpr size_t TREE_ZERO_BLOCK = 512;
inline constexpr uint32_t TREE_EMPTY_LIST = 1;
inline constexpr uint32_t TREE_SPARE_EMPTY_LIST = 2;

template <typename NODE> class TREE_REF {
public:
  TREE_REF() = default;
  constexpr TREE_REF(std::nullptr_t) : offset_(0) {}
  TREE_REF(NODE *node) : offset_(node == nullptr ? 0 : offset_of(node)) {}

  // The reference of a node known to be there (no test for null).
  static TREE_REF TO(NODE *node) { return AT(offset_of(node)); }
  // The reference at a fixed offset (the empty lists).
  static constexpr TREE_REF AT(uint32_t offset) {
    TREE_REF ref;
    ref.offset_ = offset;
    return ref;
  }
  constexpr uint32_t OFFSET() const { return offset_; }

  operator NODE *() const { return offset_ == 0 ? nullptr : address(); }
  NODE *operator->() const { return address(); }
  NODE &operator*() const { return *address(); }
  explicit operator bool() const { return offset_ != 0; }

  friend bool operator==(TREE_REF a, TREE_REF b) { return a.offset_ == b.offset_; }
  friend bool operator==(TREE_REF a, std::nullptr_t) { return a.offset_ == 0; }
  friend bool operator==(TREE_REF a, const NODE *b) { return static_cast<NODE *>(a) == b; }

private:
  NODE *address() const {
    return reinterpret_cast<NODE *>(TREE_ARENA_BASE + size_t{offset_} * TREE_UNIT);
  }
  static uint32_t offset_of(NODE *node) {
    const uintptr_t distance = reinterpret_cast<uintptr_t>(node) - reinterpret_cast<uintptr_t>(TREE_ARENA_BASE);
    // Only nodes of the arena have a reference.
    assert(distance < TREE_ARENA_RESERVED && distance % TREE_UNIT == 0);
    return static_cast<uint32_t>(distance / TREE_UNIT);
  }

  uint32_t offset_;
};

// Hashed by offset, as a pointer is by address.
template <typename NODE> struct std::hash<TREE_REF<NODE>> {
  size_t operator()(TREE_REF<NODE> ref) const { return ref.OFFSET(); }
};
