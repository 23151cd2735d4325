// The generator's raise of an impossible case.
#include "codegen/walk.h"

#include <cstring>

void GENERATOR_IMPOSSIBLE_AT(const char *file, int line) {
  const char *slash = strrchr(file, '/');
  TREE_SELECTION_FAILED(MOLVEN_EVENT_UNEXPECTED_0, slash != nullptr ? slash + 1 : file, line);
}
