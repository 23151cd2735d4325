// The runtime's streams.  The driver may point qz_error_stream somewhere
// before the runtime starts; qzopentty only fills the streams still unset.
#include <unistd.h>

#include "parser_runtime/qz_internal.h"

FILE *qz_error_stream = nullptr;
FILE *qz_output_stream = nullptr;
FILE *qz_tty_stream = nullptr;

void qzopentty(void) {
  if (qz_output_stream == nullptr) qz_output_stream = stdout;
  if (qz_error_stream == nullptr) qz_error_stream = stderr;
  if (qz_tty_stream != nullptr) return;
  // Neither stream is left to the programs the compiler starts ("e").
  qz_tty_stream = std::fopen("/dev/tty", "ae");
  if (qz_tty_stream != nullptr) {
    if (isatty(fileno(qz_tty_stream))) {
      std::setvbuf(qz_tty_stream, nullptr, _IONBF, 0);
      return;
    }
    std::fclose(qz_tty_stream);
  }
  qz_tty_stream = std::fopen("/dev/null", "we");
}
