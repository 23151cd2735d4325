// The C text of a writer (see program_builder.h).
#include "codegen/tests/program_builder.h"

#include <cstdio>
#include <cstdlib>

#include "base/options.h"
#include "codegen/writers.h"

namespace codegen_test {

std::string c_text(const std::function<void()> &write) {
  char *buffer = nullptr;
  size_t size = 0;
  FILE *saved = C_FILE;
  C_FILE = open_memstream(&buffer, &size);
  write();
  FLUSH_C_FILE();
  fclose(C_FILE);
  C_FILE = saved;
  std::string text(buffer, size);
  free(buffer);
  return text;
}

} // namespace codegen_test
