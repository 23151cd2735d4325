// Shared helpers of the generator's walks.
//
// GENERATOR_IMPOSSIBLE () raises the compiler's UNEXPECTED event for a case
// that the earlier phases rule out (an impossible kind, pass or count).
// Lists of the tree are walked with range-for: for (TYPE t : types) ...
#pragma once

#include "base/outermost_trap.h"
#include "base/string_tables.h"
#include "tree/tree.h"

// Raises UNEXPECTED at FILE (its base name) and LINE.
[[noreturn]] void GENERATOR_IMPOSSIBLE_AT(const char *file, int line);
#define GENERATOR_IMPOSSIBLE() GENERATOR_IMPOSSIBLE_AT(__FILE__, __LINE__)

// The text of a spelling in upper case (SPELLING_TEXT, in tree/tree.h, gives
// it as written).
inline const char *SPELLING_UPPER(SPELLING s) { return NAME_TEXT(s.UPPER); }
