// The phase driver.
//
// MOLVEN_MAIN (driver.cpp) reads the command line, derives the source,
// module and C file names (base/options.h), opens the compiler's outermost
// trap (base/outermost_trap.h) and runs the parse and the phases in their
// fixed order, stopping at the end of each when delayed errors are pending.
#pragma once

#include "base/options.h"

// DEST := BASE_NAME(SOURCE, ".kdr"); message 4 when longer than 254.
void SET_MODULE_NAME(const char *source, char dest[FILE_NAME_SIZE]);

// The whole compiler; called by main, never returns.
[[noreturn]] void MOLVEN_MAIN(int argc, char **argv);
