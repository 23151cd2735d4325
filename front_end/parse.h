// The parse entry: the only code that drives the parser runtime on the
// KELDAR grammar (GRAMMAR_TABLES).  The driver parses the program with
// PARSE_PROGRAM; the expansion's scheme loader parses each scheme library
// with PARSE_SCHEME_LIBRARY; the driver then ends the runtime with
// END_PARSING.  Each call makes the runtime's whole sequence of manager
// calls for its source, in the protocol's order; the runtime's streams, the
// opening of the predefined library and the listing of the files read go
// through it too.
#pragma once

#include <cstdio>

// Parses the predefined library (LIBRARY, already open for reading, read
// from PATH) and the user's source and everything they include: the
// scanner actions push the user's source when the predefined library ends,
// and every library or imported module after it.  Opens the runtime and
// the string tables (OPEN_STRING_TABLES, INCLUDED_FILE_TABLE with PATH as
// include index 0); the parser's messages are headed by their file and
// line; exhausted memory in the runtime is message 190 (MEMORY_SHORTAGE).
// Closes LIBRARY and the analysers; leaves the tree in
// PROGRAM_MODULE_LIST, the verdicts in HAS_PARSE_ERRORS and
// HAS_PARSE_WARNINGS, and the files read in INCLUDED_FILE_TABLE.
void PARSE_PROGRAM(FILE *library, const char *path);

// Parses the scheme library LIBRARY (open for reading, read from PATH,
// which must live to the end of the run: the tokens' positions keep it)
// after PARSE_PROGRAM, reopening the analysers for the first one.  The
// library is recorded in INCLUDED_FILE_TABLE, so that its locations name
// it; its messages get the runtime's default header.  Leaves its type,
// functions and version in PARSED_SCHEME_TYPE (ABSENT_TYPE without one),
// PARSED_SCHEME_FUNCTIONS and PARSED_SCHEME_VERSION (an empty version at
// NO_LOCATION without one); closes LIBRARY.  True when the parse reported
// no message and no error.
bool PARSE_SCHEME_LIBRARY(FILE *library, const char *path);

// After the scheme libraries: closes any included file left open and the
// runtime, keeping IDENTIFIER_TABLE for the later phases.
void END_PARSING();

// The parser runtime's services around the parse, so that no other layer
// calls the runtime on the parse's behalf:
// Sends the runtime's messages to STREAM (the driver: standard output, or
// the null device under "-depend"), opening its other streams when unset.
void SEND_PARSER_MESSAGES_TO(FILE *stream);
// After PARSE_PROGRAM: the files it read but the user's source (include
// index 1), one path per line on STREAM, in the order of their include
// indexes: the "-depend" listing.
void LIST_INCLUDED_FILES(FILE *stream);
