// What the binding phases share in their own code: iteration over tree
// lists and the places that messages name.  Not for use
// outside the binding files.
#pragma once

#include <cstdint>
#include <vector>

#include "base/location.h"
#include "base/messages.h"
#include "tree/tree.h"

namespace binding {

// ------------------------------------------------------------ iteration

// The elements of a tree list, for a range-for: for (VALUE v : each(l)).
template <typename List> struct list_range {
  struct iterator {
    List cell;
    auto operator*() const { return cell->HEAD; }
    iterator &operator++() {
      cell = cell->TAIL;
      return *this;
    }
    bool operator!=(const iterator &) const { return cell->TAG == TAG_CONS; }
  };
  List list;
  iterator begin() const { return {list}; }
  iterator end() const { return {list}; }
};

template <typename List> list_range<List> each(List list) { return {list}; }

// ------------------------------------------------------------- indexes

// A hash table from 64-bit keys other than 0 to 32-bit values, kept in one
// array with linear probing: fast enough to look up every routine of a
// large program once per phase.  Memory shortage reports message 190.
class HASH_INDEX {
public:
  // The value of KEY, made VALUE when KEY is new.
  uint32_t &at(uint64_t key, uint32_t value);
  // The value of KEY, or null.
  const uint32_t *find(uint64_t key) const;
  void clear();

private:
  struct SLOT {
    uint64_t key; // 0: free
    uint32_t value;
  };
  std::vector<SLOT> slots;
  size_t used = 0;
  size_t position(uint64_t key) const;
  void grow();
};

// ------------------------------------------------------------- messages

// Messages are reported by name with REPORT (base/messages.h).

// The file name and line of a location, for the "at %s:%u" of messages.
inline const char *file_of(SOURCE_LOCATION l) { return GET_FILE_NAME(LOCATION_FILE_INDEX(l)); }
inline unsigned line_of(SOURCE_LOCATION l) { return LOCATION_LINE(l); }

} // namespace binding
