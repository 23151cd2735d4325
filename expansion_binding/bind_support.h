// What the binding phases share in their own code: iteration over tree
// lists and the places that messages name.  Not for use
// outside the binding files.
#pragma once

#include <cstdint>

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

// ------------------------------------------------------------- messages

// Messages are reported by name with REPORT (base/messages.h).

// The file name and line of a location, for the "at %s:%u" of messages.
inline const char *file_of(SOURCE_LOCATION l) { return GET_FILE_NAME(LOCATION_FILE_INDEX(l)); }
inline unsigned line_of(SOURCE_LOCATION l) { return LOCATION_LINE(l); }

} // namespace binding
