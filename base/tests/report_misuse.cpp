// Calls of the typed reports that must not compile.  Built once per case by
// the tests report_misuse_<N> (base/CMakeLists.txt): case 0 is correct and
// compiles; every other case must fail with the diagnostic its test expects.
#include "base/messages.h"

void report_misuse(SOURCE_LOCATION at, uint64_t wide, bool flag) {
  (void)at, (void)wide, (void)flag;
#if MISUSE == 0
  REPORT(MSG_NOT_DECLARED, at, "variable", "X");
  REPORT_AT(MSG_TOO_MANY_LINES, "m.kdr", 3, 16777215u);
  REPORT_UNLOCATED(MSG_FILE_NOT_WRITABLE, "m.c");
#elif MISUSE == 1 // a value missing
  REPORT(MSG_NOT_DECLARED, at, "variable");
#elif MISUSE == 2 // a value too many
  REPORT_UNLOCATED(MSG_MISSING_SOURCE_FILE, "m.kdr");
#elif MISUSE == 3 // a number for %s
  REPORT(MSG_NOT_DECLARED, at, "variable", 7u);
#elif MISUSE == 4 // a text for %u
  REPORT_AT(MSG_TOO_MANY_LINES, "m.kdr", 3, "16777215");
#elif MISUSE == 5 // a signed number for %u
  REPORT_AT(MSG_TOO_MANY_LINES, "m.kdr", 3, 16777215);
#elif MISUSE == 6 // a 64-bit number for %u
  REPORT_AT(MSG_TOO_MANY_LINES, "m.kdr", 3, wide);
#elif MISUSE == 7 // a bool for %u
  REPORT_AT(MSG_TOO_MANY_LINES, "m.kdr", 3, flag);
#elif MISUSE == 8 // a located message without a place
  REPORT_UNLOCATED(MSG_NOT_DECLARED, "variable", "X");
#elif MISUSE == 9 // an unlocated message with a location
  REPORT(MSG_FILE_NOT_WRITABLE, at, "m.c");
#elif MISUSE == 10 // a bare message number
  SIGNAL_ERROR(72, "m.kdr", 4, "variable", "X");
#endif
}
