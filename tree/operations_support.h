// What the generated per-type operations and the tree queries share
// (internal to tree/).
#pragma once

#include <cstring>

#include "tree/tree.h"

// Raises EVENT with an empty text as its data at FILE:LINE.  When the text
// cannot be allocated, message 190 ends the run instead.
[[noreturn]] void TREE_RAISE_WITH_EMPTY_TEXT(MOLVEN_LIB_EVENT event, const char *file, int line);

// The raise of the head of an empty list, at the list scheme library's
// position (line 304 of "scheme_list.kdr").
[[noreturn]] void TREE_RAISE_EMPTY_LIST(MOLVEN_LIB_EVENT event);

// The pairs of binding records whose comparison is under way, innermost
// last: BEING_COMPARED tells whether (A, B) is among them, COMPARING pushes
// it, COMPARED pops the last.
bool BEING_COMPARED(const void *a, const void *b);
void COMPARING(const void *a, const void *b);
void COMPARED();

// Texts equal character by character; a missing text equals only another
// missing one.
inline bool same_text(const char *a, const char *b) {
  if (a == nullptr || b == nullptr) return a == b;
  return strcmp(a, b) == 0;
}
