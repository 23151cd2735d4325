// The options of the run and the names it works on.
//
// The driver sets these from the command line before the parse and leaves
// them alone afterwards; every phase may read them.  They live for the whole
// run.  FATAL_EXIT is the one way a run stops on an error.
#pragma once

#include <atomic>

// Room of every file and module name held here, terminator included.
constexpr unsigned FILE_NAME_SIZE = 1024;

// Longest module name (message 4).
constexpr unsigned MODULE_NAME_MAX = 254;

// The compiler's version, printed "%.2f".
constexpr double MOLVEN_VERSION = 3.13;

// Begins every progress line and every message without location.
extern const char *const PROGRAM_NAME;

extern bool VERBOSE_FLAG;      // progress lines, banner, line-buffered output
extern bool DEPEND_FLAG;       // "-depend": parse, list the files read, stop
extern bool ANALYSIS_FLAG;     // "-analysis": every check, no C file
extern bool NOINDENT_FLAG;     // "-noindent": leave the C file as written
extern bool C_GENERATION_FLAG; // "-c" (default) sets, "-lotos" clears

// The source as named (no leading "./", ".kdr" appended when missing) and
// its module name.  The driver puts the file argument there, without its
// "./", before it opens the outermost trap (MOLVEN_INIT hands the rest of
// the run no argument), and completes it under the trap before any phase
// reads it.
extern char SOURCE_FILE_NAME[FILE_NAME_SIZE];
extern char MODULE_NAME[FILE_NAME_SIZE];

// The C file written in the current directory; empty until known, so that
// an earlier fatal stop deletes nothing.  Global because every stop on an
// error must reach it wherever the run stands (DISCARD_C_FILE_ON_ERROR,
// from FATAL_EXIT and from the handler of the stack's exhaustion); the
// driver passes it to the C file's writing.
extern char C_FILE_NAME[FILE_NAME_SIZE];

// The name of the temporary file that holds the C file's text until it
// takes the C file's place (null when there is none, or while it is
// unnamed, which nothing needs to remove): a stop before then removes it,
// from a signal handler too, so that a run that fails leaves no file of its
// own making.
extern std::atomic<const char *> C_FILE_TEMPORARY;

// Removes the C file's temporary, if any, once the toolbox program being
// waited for (the indenter working on it) is stopped by SIGTERM, so that
// it cannot write after the removal.  Async-signal-safe: the end of every
// stop that is not an exit's (the fault handler, the internal failure).
void REMOVE_C_FILE_TEMPORARY();

// What every stop on an error does to the C file: removes its temporary
// (REMOVE_C_FILE_TEMPORARY) and, once the C file's name is known, has the
// deletion command delete the C file, unless this user may not write it.
// Once per run (an exit after a fatal stop may find standard output lost,
// another stop on an error).  Takes no heap memory: the handler of the
// stack's exhaustion runs it too.
void DISCARD_C_FILE_ON_ERROR();

// Ends the run with status 1, after DISCARD_C_FILE_ON_ERROR.  A stream
// still open on the C file's temporary is left open: the exit flushes it
// after the temporary is removed, so that its text goes to no file.
[[noreturn]] void FATAL_EXIT();

// The value of an environment variable, "" when unset.
const char *GET_ENVIRONMENT_VARIABLE(const char *name);

bool IS_C_GENERATION();
