// What the binding phases share in their own code: iteration over tree
// lists, the texts of spellings, and their messages by name.  Not for use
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

// The messages that binding issues.
enum BINDING_MESSAGE : MESSAGE_NUMBER {
  MSG_FORBIDDEN_WITH_FUNCTION = 57,   // "%s function %s in \"with\" clause of %s %s"
  MSG_FORBIDDEN_EVENT = 67,           // "forbidden declaration of event %s"
  MSG_INFIX_PRIORITY = 68,            // "infix operator \"%s\" has a different priority ..."
  MSG_INTERPRETED_AS_EVENT = 69,      // "%s interpreted as event (might be a process)"
  MSG_ALREADY_DECLARED = 70,          // "%s %s is already declared at %s:%u"
  MSG_ALREADY_DEFINED = 71,           // "%s %s is already defined%s at %s:%u"
  MSG_NOT_DECLARED = 72,              // "%s %s is not declared"
  MSG_NOT_DEFINED = 73,               // "%s %s is not defined"
  MSG_UNEXPECTED_OFFER = 167,         // "unexpected offer \"!?%s\""
  MSG_MEMORY_SHORTAGE = 190,          // "shortage of allocated memory" (no location)
};

// The text of a name as written.
inline const char *text(SPELLING s) { return IDENTIFIER_TABLE.entries[s.TEXT].text; }

// The file name and line of a location, for the "at %s:%u" of messages.
inline const char *file_of(SOURCE_LOCATION l) { return GET_FILE_NAME(LOCATION_FILE_INDEX(l)); }
inline unsigned line_of(SOURCE_LOCATION l) { return LOCATION_LINE(l); }

// Message M located at AT, with its values.
template <typename... Values> void report(BINDING_MESSAGE m, SOURCE_LOCATION at, Values... values) {
  SIGNAL_ERROR(m, file_of(at), line_of(at), values...);
}

} // namespace binding
