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

// ------------------------------------------------------------ routines

// Calls VISIT for each routine of L (functions or processes), in order.  A
// routine's list cell, node and binding record lie far from what was read
// before, in an order the processor cannot guess, so that their first reads
// would each wait for memory: they are asked for ahead (a prefetch, which
// changes nothing but when they arrive), the cell and node two routines
// ahead, the record one routine ahead, once the cell and node that give
// their addresses have arrived.  VISIT may remove its routine from L: the
// rest of the list is read as it was.
template <typename List, typename Visit> void VISIT_ROUTINES(List l, Visit visit) {
  for (; l->TAG == TAG_CONS; l = l->TAIL) {
    const List next = l->TAIL;
    if (next->TAG == TAG_CONS) {
      const char *record = reinterpret_cast<const char *>(&*next->HEAD->BINDING);
      __builtin_prefetch(record);
      __builtin_prefetch(record + 64); // a record spans two cache lines
      const List after = next->TAIL;
      if (after->TAG == TAG_CONS) {
        __builtin_prefetch(after->HEAD);
        __builtin_prefetch(after->TAIL);
      }
    }
    visit(l->HEAD);
  }
}

// ------------------------------------------------------------- messages

// Messages are reported by name with REPORT (base/messages.h).

// The file name and line of a location, for the "at %s:%u" of messages.
inline const char *file_of(SOURCE_LOCATION l) { return GET_FILE_NAME(LOCATION_FILE_INDEX(l)); }
inline unsigned line_of(SOURCE_LOCATION l) { return LOCATION_LINE(l); }

// Message 70: NAME, a KIND ("event", "variable"), declared at the same level
// as EARLIER.
inline void report_already_declared(const char *kind, SPELLING name, SPELLING earlier) {
  REPORT(MSG_ALREADY_DECLARED, name.LOCATION, kind, SPELLING_TEXT(name), file_of(earlier.LOCATION),
         line_of(earlier.LOCATION));
}

} // namespace binding
