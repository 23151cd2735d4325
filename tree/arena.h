// The tree's allocator (internal to tree/).
//
// Nodes and list cells live until the process ends, so they are carved from
// large zero-filled chunks by moving a pointer, and never freed.
#pragma once

#include <cstddef>

// SIZE zero-filled bytes, aligned for any tree node.  When memory runs out,
// prints "memory shortage in the KELDAR function DECLARED implemented by the
// C function FUNCTION [FILE:LINE]" on standard output, flushes it and raises
// SIGTERM: it never returns null.
void *TREE_ALLOCATE(size_t size, const char *declared, const char *function, const char *file,
                    int line);
