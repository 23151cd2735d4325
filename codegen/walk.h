// Shared helpers of the generator's walks.
//
// ELEMENTS (list) lets a range-for walk any list type of the tree:
//   for (TYPE t : ELEMENTS (module->BINDING->TYPES)) ...
// GENERATOR_IMPOSSIBLE () raises the compiler's UNEXPECTED event for a case
// that the earlier phases rule out (an impossible kind, pass or count).
#pragma once

#include "base/outermost_trap.h"
#include "base/string_tables.h"
#include "tree/tree.h"

template <class LIST> class LIST_ELEMENTS {
public:
  explicit LIST_ELEMENTS(LIST list) : list_(list) {}
  class iterator {
  public:
    explicit iterator(LIST cell) : cell_(cell) {}
    decltype(LIST{}->HEAD) operator*() const { return cell_->HEAD; }
    iterator &operator++() {
      cell_ = cell_->TAIL;
      return *this;
    }
    bool operator!=(const iterator &end) const { return cell_->TAG == TAG_CONS && end.cell_ == nullptr; }

  private:
    LIST cell_;
  };
  iterator begin() const { return iterator(list_); }
  iterator end() const { return iterator(nullptr); }

private:
  LIST list_;
};

template <class LIST> LIST_ELEMENTS<LIST> ELEMENTS(LIST list) { return LIST_ELEMENTS<LIST>(list); }

// Raises UNEXPECTED at FILE (its base name) and LINE.
[[noreturn]] void GENERATOR_IMPOSSIBLE_AT(const char *file, int line);
#define GENERATOR_IMPOSSIBLE() GENERATOR_IMPOSSIBLE_AT(__FILE__, __LINE__)

// The text of a spelling in upper case (SPELLING_TEXT, in tree/tree.h, gives
// it as written).
inline const char *SPELLING_UPPER(SPELLING s) { return NAME_TEXT(s.UPPER); }
