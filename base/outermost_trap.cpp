// The compiler's outermost trap.
//
// The UNEXPECTED event ends the run where it is raised: the trap is opened
// (the runtime records the raise in its cell, which the dump reads), but no
// raise jumps back to it, since a jump would leave the frames of the phases
// between the raise and the trap without running their destructors.  The
// one place that catches a raise of its own (the literal conversion) jumps
// over C frames only.
#include "base/outermost_trap.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "base/options.h"

jmp_buf MOLVEN_EVENT_CONTEXT;

namespace {

// The end of a run on an internal failure, at the raise of UNEXPECTED.
void unexpected_ends_the_run() {
  MOLVEN_LIB_TRAP_DUMP("UNEXPECTED", MOLVEN_LIB_ROUTINE_DIAGNOSTICS);
  MOLVEN_LIB_TRAP_LEAVE();
  fflush(nullptr); // every stream: the messages
  // The text of a C file begun is no C file: removed here, SIGTERM being
  // perhaps ignored (the C file itself is left as it was).
  REMOVE_C_FILE_TEMPORARY();
  raise(SIGTERM);
  abort(); // SIGTERM was ignored or handled: stop abnormally all the same
}

} // namespace

void MOLVEN_INIT(void (*rest)()) {
  MOLVEN_LIB_EVENT_INIT();
  if (MOLVEN_LIB_TRAP_ENTRY(MOLVEN_EVENT_CONTEXT) == 0) {
    MOLVEN_EVENT_UNEXPECTED_0 = MOLVEN_LIB_EVENT_CREATE(MOLVEN_EVENT_CONTEXT);
    MOLVEN_LIB_EVENT_ENDS_AT_RAISE(MOLVEN_EVENT_UNEXPECTED_0, unexpected_ends_the_run);
    rest();
  }
  MOLVEN_LIB_UNREACHEABLE(); // no event of this trap jumps back to it
}
