// What the binding phases share in their own code: a hash index and the
// places that messages name.  Not for use outside the binding files.
#pragma once

#include <cstdint>
#include <vector>

#include "base/location.h"
#include "base/messages.h"
#include "tree/tree.h"

namespace binding {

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
  // Room for COUNT keys, made at once (an empty index only).
  void reserve(size_t count);
  bool empty() const { return used == 0; }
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
