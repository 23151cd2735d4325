// The process's limit of address space (ulimit -v) and how much of it is
// mapped, which the tree's arena and the compiler's deep stack size
// themselves by.
#pragma once

#include <cstddef>

struct ADDRESS_SPACE_USE {
  size_t limit = 0;   // the soft limit, in bytes
  size_t mapped = 0;  // what the process has mapped, when KNOWN
  bool known = false; // false when the mapped size could not be read
};

// False when the address space is not limited; else fills USE.
bool ADDRESS_SPACE_LIMITED(ADDRESS_SPACE_USE &use);
