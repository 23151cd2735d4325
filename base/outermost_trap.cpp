// The compiler's outermost trap.
#include "base/outermost_trap.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

jmp_buf MOLVEN_EVENT_CONTEXT;

void MOLVEN_INIT(void (*rest)()) {
  MOLVEN_LIB_EVENT_INIT();
  const int event_number = MOLVEN_LIB_TRAP_ENTRY(MOLVEN_EVENT_CONTEXT);
  if (event_number == 0) {
    MOLVEN_EVENT_UNEXPECTED_0 = MOLVEN_LIB_EVENT_CREATE(MOLVEN_EVENT_CONTEXT);
    rest();
  } else if (event_number == 1) {
    MOLVEN_LIB_TRAP_DUMP("UNEXPECTED", MOLVEN_LIB_ROUTINE_DIAGNOSTICS);
    MOLVEN_LIB_TRAP_LEAVE();
    fflush(nullptr); // every stream: the messages and the C file written so far
    raise(SIGTERM);
    abort(); // SIGTERM was ignored or handled: stop abnormally all the same
  }
  MOLVEN_LIB_UNREACHEABLE();
}
