// Format check of a tables record: both analysers compare its magic number
// before they read anything else from it.
#include "parser_runtime/qz_internal.h"

void qzcheck_magic(QZINT found, QZINT expected, const char *label) {
  if (found == expected) return;
  std::fprintf(qz_err(), "\n%s: Tables garbled, code %ld.\n", label, (long)found);
  qzexit(3);
}
