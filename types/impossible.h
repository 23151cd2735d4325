// The raise of a case that the earlier phases rule out (an impossible list
// shape or search state): the compiler's UNEXPECTED event, at this file's
// base name and line.
#pragma once

#include "base/outermost_trap.h"
#include "tree/tree.h"

#define TYPES_IMPOSSIBLE() TREE_SELECTION_FAILED(MOLVEN_EVENT_UNEXPECTED_0, __FILE_NAME__, __LINE__)
