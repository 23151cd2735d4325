// The phase driver's globals and services.
//
// main (driver.cpp, MOLVEN_MAIN) reads the command line, derives the source,
// module and C file names, opens the compiler's outermost trap and runs the
// parse and the phases in their fixed order, stopping at the end of each when
// delayed errors are pending.  The globals below are set by it and live for
// the whole run; the phases read them.
#pragma once

#include <csetjmp>
#include <cstdint>
#include <cstdio>

// The compiler records no routine names and prints no call stack.
#ifndef MOLVEN_LIB_NO_DIAGNOSTICS
#define MOLVEN_LIB_NO_DIAGNOSTICS
#endif
#include "runtime/exceptions/keldar_exceptions.h"

#include "parser_runtime/varnok.h"

// Room of every file and module name held by the driver, terminator included.
constexpr unsigned FILE_NAME_SIZE = 1024;

// Longest module name (message 4).
constexpr unsigned MODULE_NAME_MAX = 254;

// The compiler's version, printed "%.2f".
constexpr double MOLVEN_VERSION = 3.13;

// Begins every progress line and every message without location.
extern const char *const PROGRAM_NAME;

extern bool VERBOSE_FLAG;      // progress lines, banner, unbuffered output
extern bool DEPEND_FLAG;       // "-depend": parse, list the files read, stop
extern bool ANALYSIS_FLAG;     // "-analysis": every check, no C file
extern bool NOINDENT_FLAG;     // "-noindent": leave the C file as written
extern bool C_GENERATION_FLAG; // "-c" (default) sets, "-lotos" clears

// The source as named (no leading "./", ".kdr" appended when missing), its
// module name, and the C file written in the current directory; C_FILE_NAME
// stays empty until known, so that an earlier fatal stop deletes nothing.
extern char SOURCE_FILE_NAME[FILE_NAME_SIZE];
extern char MODULE_NAME[FILE_NAME_SIZE];
extern char C_FILE_NAME[FILE_NAME_SIZE];

extern FILE *C_FILE;      // the C file being written by the generator
extern FILE *SHOW_STREAM; // explanations and the notation printer

// The compiler's outermost trap and its UNEXPECTED event, raised by every
// routine that meets an impossible case.
extern jmp_buf MOLVEN_EVENT_CONTEXT;
extern MOLVEN_LIB_EVENT MOLVEN_EVENT_UNEXPECTED_0;

// String tables, each text held once and named by its index:
//   IDENTIFIER_TABLE        texts as written (the parser runtime's own table)
//   NAME_TABLE              upper-case texts; its next free index is the
//                           identifier count that sizes per-identifier tables
//   C_IDENTIFIER_TABLE      C reserved words (up to C_RESERVED_LAST), then
//                           the C names given in pragmas
//   LOTOS_IDENTIFIER_TABLE  the same for LOTOS (LOTOS_RESERVED_LAST)
//   INCLUDED_FILE_TABLE     the path of every file read, predefined library
//                           first
inline qz_string_table &IDENTIFIER_TABLE = qz_global_string_table;
extern qz_string_table NAME_TABLE;
extern qz_string_table C_IDENTIFIER_TABLE;
extern qz_string_table LOTOS_IDENTIFIER_TABLE;
extern qz_string_table INCLUDED_FILE_TABLE;
extern QZINT C_RESERVED_LAST;
extern QZINT LOTOS_RESERVED_LAST;

// Ends the run with status 1, deleting the C file once its name is known.
[[noreturn]] void FATAL_EXIT();

// DEST := BASE_NAME(SOURCE, ".kdr"); message 4 when longer than 254.
void SET_MODULE_NAME(const char *source, char dest[FILE_NAME_SIZE]);

// Initialises the exception runtime, opens the outermost trap in its own
// frame, declares MOLVEN_EVENT_UNEXPECTED_0 in it, then runs REST (the rest
// of the run, which ends the process itself) under that trap.  When the
// UNEXPECTED event reaches the trap it prints the trap dump and raises
// SIGTERM; any other event number is unreachable.
[[noreturn]] void MOLVEN_INIT(void (*rest)());

// The value of an environment variable, "" when unset.
const char *GET_ENVIRONMENT_VARIABLE(const char *name);

void SHOW_TO_STDOUT();
void SHOW_STRING(const char *text);

bool IS_C_GENERATION();

// The whole compiler; called by main, never returns.
[[noreturn]] void MOLVEN_MAIN(int argc, char **argv);
