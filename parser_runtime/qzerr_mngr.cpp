// Error manager: messages at source positions, the message file, and the
// runtime's trap for internal impossibilities.
#include "parser_runtime/qz_internal.h"

void qz_internal_error(const char *name, const char *action) {
  std::fprintf(qz_err(), "\nInternal system ERROR in \"%s\" during \"%s\".%c\n", name, action, ' ');
  qzexit(3);
}
