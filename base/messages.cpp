// The printer of numbered messages.
//
// The attributes of every message come from the MOLVEN_MESSAGES table of
// messages.h, expanded there once into an array indexed by number.  A call
// checks the table's invariants and the caller's location arguments, prints
// one line on standard output (nothing under "-depend"), then applies the
// message's effect: a delayed error is counted and stops the run at the
// driver's next STOP_IF_DELAYED_ERRORS, any other fatal message ends the run
// at once through FATAL_EXIT.
#include "base/messages.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/options.h"

const char NO_FILE[1024] = "";
uint32_t DELAYED_ERROR_COUNT = 0;
bool MESSAGE_PRINTED[MESSAGE_NUMBER_LAST + 1];

namespace {

constexpr MESSAGE_ATTRIBUTES UNKNOWN_MESSAGE = {CLASS_BUG, "unknown error code", false, false,
                                                true, false, 0};

// Printed words of the classes, in the order of MESSAGE_CLASS.
constexpr const char *CLASS_WORDS[] = {"error", "warning", "WARNING", "limitation", "bug"};

// A violated invariant is a fault of the compiler's own code, never of the
// user's input: report it plainly and stop.
[[noreturn]] void invariant_failed(MESSAGE_NUMBER code, const char *what) {
  fflush(stdout);
  fprintf(stderr, "%s: internal error: message %u called with %s\n", PROGRAM_NAME,
          static_cast<unsigned>(code), what);
  abort();
}

void check_invariants(MESSAGE_NUMBER code, const MESSAGE_ATTRIBUTES &a, const char *filename,
                      uint32_t line) {
  if ((a.CLASS == CLASS_WARNING || a.CLASS == CLASS_HIGHLIGHT_WARNING) && a.FATAL)
    invariant_failed(code, "a fatal warning");
  if (a.DELAYED && !a.FATAL) invariant_failed(code, "a delayed, non-fatal effect");
  if (!a.LOCATION && (filename == nullptr || strcmp(filename, NO_FILE) != 0 || line != NO_LINE))
    invariant_failed(code, "a location although it has none");
  if (a.LOCATION && filename == nullptr) invariant_failed(code, "a null file name");
}

} // namespace

MESSAGE_ATTRIBUTES GET_MESSAGE_ATTRIBUTES(MESSAGE_NUMBER code) {
  const message_table::TABLE &table = message_table::ROWS;
  if (code > MESSAGE_NUMBER_LAST || !table.ROWS[code].DEFINED) return UNKNOWN_MESSAGE;
  return table.ROWS[code].ATTRIBUTES;
}

void SIGNAL_ERROR(MESSAGE message, const char *filename, uint32_t line, ...) {
  const MESSAGE_NUMBER code = message;
  const MESSAGE_ATTRIBUTES a = GET_MESSAGE_ATTRIBUTES(code);
  check_invariants(code, a, filename, line);
  const bool numbered = code <= MESSAGE_NUMBER_LAST;
  const bool repeated = a.ONCE && numbered && MESSAGE_PRINTED[code];
  if (!DEPEND_FLAG && !repeated) {
    if (a.LOCATION) {
      if (strncmp(filename, "./", 2) == 0) filename += 2;
      printf("%s:%u: ", filename, static_cast<unsigned>(line));
    } else {
      printf("%s: ", PROGRAM_NAME);
    }
    printf("%s: ", CLASS_WORDS[a.CLASS]);
    va_list values;
    va_start(values, line);
    vprintf(a.FORMAT, values);
    va_end(values);
    putchar('\n');
  }
  if (numbered) MESSAGE_PRINTED[code] = true;
  if (a.DELAYED) {
    DELAYED_ERROR_COUNT += 1;
  } else if (a.FATAL) {
    FATAL_EXIT();
  }
}

void INIT_ERRORS() {
  DELAYED_ERROR_COUNT = 0;
  memset(MESSAGE_PRINTED, 0, sizeof MESSAGE_PRINTED);
}

void STOP_IF_DELAYED_ERRORS() {
  if (DELAYED_ERROR_COUNT != 0) FATAL_EXIT();
}

void MEMORY_SHORTAGE() {
  REPORT_UNLOCATED(MSG_MEMORY_SHORTAGE);
  FATAL_EXIT(); // not reached: the message stops the run
}
