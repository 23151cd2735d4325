// The C text of a writer (see program_builder.h).
#include "codegen/tests/program_builder.h"

#include <cstdio>
#include <cstdlib>

#include "codegen/writers.h"

namespace codegen_test {

std::string c_text(const std::function<void(GENERATOR &)> &write) {
  char *buffer = nullptr;
  size_t size = 0;
  FILE *file = open_memstream(&buffer, &size);
  {
    GENERATOR g(file, CONTINUATION_MEMO());
    write(g);
    FLUSH_C_FILE(g);
  }
  fclose(file);
  std::string text(buffer, size);
  free(buffer);
  return text;
}

} // namespace codegen_test
