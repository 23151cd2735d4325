// Exit wrapper: every fatal path of the runtime ends the process through
// here, after flushing the message stream so that no message is lost.
#include <cstdlib>

#include "parser_runtime/qz_internal.h"

void qzexit(int status) {
  std::fflush(nullptr);
  std::exit(status);
}

void qz_out_of_date(const char *entry) {
  std::fprintf(qz_err(), "The function \"%s\" is out of date with respect to its specification.\n",
               entry);
  qzexit(1);
}
